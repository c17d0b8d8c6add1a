/*
 * Judges by type, owner and permission bits whether a path is the user's alone. The checks on a
 * single entry use lstat, so a symbolic link is judged as a link, and compare the owner with the
 * effective user id. The backup root is instead followed with stat, and its check then climbs from
 * parent to parent until something ends it.
 */
#include "util/PrivateFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

bool IsUsersFolder(const struct stat& st) { return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid(); }

// The folder above path ("/" for a path directly below the root, empty for "/").
std::string Parent(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || folder == "/") return std::string();
    return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

}  // namespace

BOOL MakePrivateFolder(const CString& folder) {
    if (folder.IsEmpty()) return FALSE;
    const std::string& path = folder.Str();
    // EEXIST passes here whatever the entry is; the lstat below decides whether it will do.
    if (::mkdir(path.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return FALSE;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !IsUsersFolder(st)) return FALSE;
    // Runs after the lstat check, since chmod would follow a link. Mode 0755 leaves 055 under the
    // mask and is narrowed; 0700 leaves 0 and needs no chmod.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), kPrivateFolderMode) != 0) return FALSE;
    return TRUE;
}

BOOL IsPrivateFolder(const CString& path) {
    struct stat st {};
    if (path.IsEmpty() || ::lstat(path.Str().c_str(), &st) != 0) return FALSE;
    return IsUsersFolder(st) && (st.st_mode & 077) == 0 ? TRUE : FALSE;
}

BOOL IsMissingOrUsersOwn(const CString& path, BOOL socket) {
    struct stat st {};
    if (::lstat(path.Str().c_str(), &st) != 0) return errno == ENOENT ? TRUE : FALSE;
    const bool kind = socket ? S_ISSOCK(st.st_mode) : S_ISREG(st.st_mode);
    return kind && st.st_uid == ::geteuid() ? TRUE : FALSE;
}

CString WhyBackupRootUnsafe(const CString& root) {
    struct stat st {};
    if (root.IsEmpty() || ::stat(root.Str().c_str(), &st) != 0) return CString();
    if (!S_ISDIR(st.st_mode)) return "フォルダではありません。";
    if (st.st_uid != ::geteuid()) return "他のアカウントが所有しています。";
    if ((st.st_mode & 022) != 0) return "他のアカウントが書き込めます。";
    // Whoever may write to a folder above may rename the root and put another in its place.
    for (std::string folder = Parent(root.Str()); !folder.empty(); folder = Parent(folder)) {
        if (::stat(folder.c_str(), &st) != 0) return "上位のフォルダを確認できません。";
        // Tested before the write bits, so a folder such as /tmp with mode 01777 ends the climb
        // instead of being reported.
        if ((st.st_mode & S_ISVTX) != 0) break;
        if ((st.st_mode & 022) != 0) {
            CString why;
            why.Format("上位のフォルダ %s に他のアカウントが書き込めます。", folder.c_str());
            return why;
        }
        if (st.st_uid == 0) break;
    }
    return CString();
}
