#include "util/FileHelpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/CTime.h"
#include "util/OpenFiles.h"
#include "util/UserFolders.h"

BOOL PathExists(const CString& path) {
    struct stat st {};
    return !path.IsEmpty() && ::stat(path.GetString(), &st) == 0 ? TRUE : FALSE;
}

DWORD IsFolderPath(const CString& path) {
    // A path ending with "/" names no entry of a folder, so it is no folder here.
    if (path.IsEmpty() || path[path.GetLength() - 1] == '/') return 0;
    struct stat st {};
    if (::stat(path.GetString(), &st) != 0) return 0;
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
}

BOOL IsFileInUse(const CString& path) { return IsFileOpenElsewhere(path) ? TRUE : FALSE; }

CString JoinPath(const CString& folder, const CString& name) {
    if (folder.IsEmpty()) return name;
    if (folder[folder.GetLength() - 1] == '/') return folder + name;
    return folder + "/" + name;
}

CString GetFileNameOfPath(const CString& path) { return path.Mid(path.ReverseFind('/') + 1); }

CString GetFolderOfPath(const CString& path) { return path.Left(path.ReverseFind('/') + 1); }

namespace {
// A folder without its closing "/", the root staying "/".
std::string WithoutClosingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}
}  // namespace

CString FolderAsShown(const CString& path, const CString& current) {
    const std::string folder = WithoutClosingSlash(GetFolderOfPath(path).Str());
    if (folder.empty()) return ".";
    const std::string base = WithoutClosingSlash(current.Str());
    if (base.empty()) return CString(folder.c_str());
    if (folder == base) return ".";
    const std::string prefix = base == "/" ? base : base + "/";
    if (folder.compare(0, prefix.size(), prefix) == 0) return CString(folder.substr(prefix.size()).c_str());
    return CString(folder.c_str());
}

CString GetModulePath() {
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return CString();
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return CString(std::move(buf));
        }
        buf.resize(buf.size() * 2);
    }
}

// The program's folder is where the backups and the temporary copies go. An installed
// program lies in a folder the user may not write to; the user's data folder then
// takes its place.
CString GetModuleFolder() {
    CString folder = GetFolderOfPath(GetModulePath());
    if (folder.IsEmpty() || ::access(folder, W_OK | X_OK) == 0) return folder;
    return GetUserDataFolder();
}

CString GetFileTimeStamp(const CString& path) {
    struct stat st {};
    if (path.IsEmpty() || ::stat(path.GetString(), &st) != 0) return CString();
    return CTime(st.st_mtim.tv_sec).Format("%Y%m%d%H%M%S");
}

int GetFileSizeOfPath(const CString& path) {
    struct stat st {};
    if (path.IsEmpty() || ::stat(path.GetString(), &st) != 0) return -1;
    // A folder has no size of its own, as the platform's search reports it.
    if (S_ISDIR(st.st_mode)) return 0;
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size) & 0xFFFFFFFFu));
}

void ClearFileAttributes(const CString& path, DWORD mask) {
    if (!(mask & FILE_ATTRIBUTE_READONLY) || path.IsEmpty()) return;
    struct stat st {};
    if (::stat(path.GetString(), &st) != 0) return;
    if (!(st.st_mode & S_IWUSR)) ::chmod(path.GetString(), (st.st_mode & 07777) | S_IWUSR);
}

BOOL ForceDeleteFile(const CString& path) {
    ClearFileAttributes(path, FILE_ATTRIBUTE_READONLY);
    return !path.IsEmpty() && ::unlink(path.GetString()) == 0 ? TRUE : FALSE;
}
