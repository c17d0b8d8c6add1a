/*
 * Makes paths absolute and resolves their links in two stages: a relative path is joined to a base
 * or the current folder, then realpath is applied as far as the path exists. RealPathOf resolves
 * the whole path, while ResolveEntryPath usually resolves only the folder part and puts the last
 * name back. IsInsideFolder compares two results of RealPathOf as text.
 */
#include "util/ResolvedPaths.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Absolute(const std::string& path, const std::string& base) {
    if (!path.empty() && path[0] == '/') return path;
    std::string from = base;
    if (from.empty()) {
        char* current = ::getcwd(nullptr, 0);
        if (current == nullptr) return path;
        from = current;
        std::free(current);
    }
    return from + "/" + path;
}

// The steps of an absolute path, without empty and "." steps.
std::vector<std::string> Steps(const std::string& path) {
    std::vector<std::string> steps;
    size_t start = 0;
    // The bound includes the size itself, which yields one empty last step for a path ending in a
    // slash; the filter drops it.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string step = path.substr(start, slash - start);
        if (!step.empty() && step != ".") steps.push_back(step);
        start = slash + 1;
    }
    return steps;
}

// realpath of the existing folder prefix, then the remaining steps applied by name.
std::string Resolve(const std::string& absolute) {
    if (char* whole = ::realpath(absolute.c_str(), nullptr)) {  // all of it exists: one call
        std::string resolved = whole;
        std::free(whole);
        return resolved;
    }
    const std::vector<std::string> steps = Steps(absolute);
    std::string resolved = "/";
    size_t i = 0;
    for (; i < steps.size(); ++i) {
        const std::string next = (resolved == "/" ? "/" : resolved + "/") + steps[i];
        char* real = ::realpath(next.c_str(), nullptr);
        if (real == nullptr) break;
        resolved = real;
        std::free(real);
    }
    // With /a/link leading to /b, /a/link/new/../x stops at the missing new with resolved at /b;
    // the rest then gives /b/new, /b and /b/x.
    for (; i < steps.size(); ++i) {
        if (steps[i] == "..") {
            const size_t slash = resolved.rfind('/');
            resolved = slash == 0 ? std::string("/") : resolved.substr(0, slash);
        } else {
            if (resolved != "/") resolved += '/';
            resolved += steps[i];
        }
    }
    return resolved;
}

}  // namespace

CString RealPathOf(const CString& path) {
    if (path.IsEmpty()) return CString();
    return CString(Resolve(Absolute(path.Str(), std::string())));
}

CString ResolveEntryPath(const CString& path, const CString& base) {
    if (path.IsEmpty()) return path;
    std::string absolute = Absolute(path.Str(), base.Str());
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    // The part before this slash is what gets resolved: with /a leading to /r, /a/link becomes
    // /r/link, even when link points elsewhere.
    const size_t slash = absolute.rfind('/');
    const std::string name = absolute.substr(slash + 1);
    // "." and ".." as the last step name a folder by its steps: resolved whole.
    if (name == "." || name == ".." || name.empty()) return CString(Resolve(absolute));
    const std::string folder = Resolve(slash == 0 ? std::string("/") : absolute.substr(0, slash));
    return CString((folder == "/" ? std::string("/") : folder + "/") + name);
}

BOOL IsInsideFolder(const CString& path, const CString& folder) {
    const std::string inner = RealPathOf(path).Str();
    std::string outer = RealPathOf(folder).Str();
    if (inner.empty() || outer.empty()) return FALSE;
    if (inner == outer) return TRUE;
    // The added slash keeps /a/bc from counting as inside /a/b; the root already ends in one.
    if (outer != "/") outer += '/';
    return inner.compare(0, outer.size(), outer) == 0 ? TRUE : FALSE;
}
