/*
 * Walks a folder tree with a stack of its own instead of recursion and collects the script files
 * in it. SortedNames fixes the order within a folder, and Skipped drops a name before its type is
 * looked at, so a skipped folder is never opened. SplitPatterns makes the pattern list from a
 * single text.
 */
#include "util/FolderScan.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

bool IsScriptName(const std::string& name) {
    for (const char* ext : {".js", ".mjs", ".cjs"}) {
        const size_t n = std::char_traits<char>::length(ext);
        // The name must be longer than the ending, so a file called just ".js" is not a script.
        if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) return true;
    }
    return false;
}

// Patterns meet the bare name, not the path, so one containing "/" matches nothing.
bool Skipped(const std::string& name, const std::vector<std::string>& skip) {
    for (const std::string& pattern : skip)
        if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
    return false;
}

std::vector<std::string> SortedNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened counts as empty, and the scan goes on with the others.
    if (dir == nullptr) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<CString> FindScripts(const CString& folder, const std::vector<std::string>& skip) {
    std::vector<CString> found;
    // Folders still to read, deepest last; each folder's files come before its
    // sub-folders' files.
    std::vector<std::string> pending{folder.Str()};
    while (!pending.empty()) {
        const std::string current = pending.back();
        pending.pop_back();
        std::vector<std::string> subFolders;
        for (const std::string& name : SortedNames(current)) {
            if (Skipped(name, skip)) continue;
            const std::string path = (current.back() == '/' ? current : current + "/") + name;
            struct stat st {};
            // lstat shows a link as a link, so a linked folder is not entered; the later stat
            // follows it, so a link to a regular file is still taken.
            if (::lstat(path.c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                subFolders.push_back(path);
            } else if (IsScriptName(name) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                found.emplace_back(path.c_str());
            }
        }
        // Pushed in reverse because the back is read first: "a" and "b" go on as "b", "a", and "a"
        // with all below it comes before "b".
        pending.insert(pending.end(), subFolders.rbegin(), subFolders.rend());
    }
    return found;
}

std::vector<std::string> SplitPatterns(const CString& patterns) {
    std::vector<std::string> parts;
    std::string part;
    // Spaces are dropped inside a pattern too, and empty parts vanish: "a b;;c" gives "ab" and
    // "c".
    for (const char c : patterns.View()) {
        if (c == ';') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else if (c != ' ') {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}
