// Safe file operations for commits and restores, over the atomic writer of util/: new
// content goes into a hidden file in the target's own folder, is flushed, and is then
// renamed (or, for a target that must not be replaced, hard-linked) to the target name.
// A name the user can see therefore always names a complete file.
#include "jobs/SafeFileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <atomic>
#include <climits>
#include <string>

#include "platform/AtomicFile.h"

namespace {

using atomic_file::FolderOf;

std::atomic<bool> g_forceCrossDevice{false};

// Two paths whose folders differ count as different file systems while the test
// switch is on; a move within one folder is always allowed to stay a rename.
bool ForcedApart(const std::string& a, const std::string& b) {
    return g_forceCrossDevice.load() && FolderOf(a) != FolderOf(b);
}

// Errors of link/rename after which copying may still succeed.
// (EOPNOTSUPP is the same number as ENOTSUP on Linux.)
bool NeedsCopy(int err) { return err == EXDEV || err == EPERM || err == ENOTSUP || err == EMLINK; }

}  // namespace

BOOL CopyFile(const CString& src, const CString& dst, BOOL bFailIfExists, BOOL bFlush) {
    atomic_file::CopyOptions options;
    options.flush = bFlush != FALSE;
    return atomic_file::CopyFileAtomic(src.Str(), dst.Str(), bFailIfExists == FALSE, options) ? TRUE : FALSE;
}

BOOL MakeBackup(const CString& path, const CString& backup) {
    const std::string& from = path.Str();
    const std::string& to = backup.Str();
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
    // The original's data must be on disk before anything depends on it.
    if (!FlushFile(path)) return FALSE;
    // A file that has another name besides path could be changed through that name
    // after the commit; its backup must own its bytes, so it is copied.
    if (st.st_nlink == 1 && !ForcedApart(from, to)) {
        // A hard link shares the bytes, permission bits and times; it never replaces.
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (!atomic_file::SyncFolder(FolderOf(to))) {
                ::unlink(to.c_str());
                return FALSE;
            }
            return TRUE;
        }
        if (!NeedsCopy(errno)) return FALSE;
    }
    return CopyFile(path, backup, TRUE, TRUE);
}

BOOL ReplaceWithFile(const CString& newFile, const CString& path, unsigned mode) {
    const std::string& from = newFile.Str();
    const std::string& to = path.Str();
    const mode_t bits = static_cast<mode_t>(mode & 07777);
    // Either the old or the new file is at path at every moment, so the rename need
    // not be flushed: after a crash the path may show the old file, never a broken one.
    if (!ForcedApart(from, to)) {
        struct stat st {};
        if (::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
        // Changing nothing keeps a file that was flushed beforehand clean.
        if ((st.st_mode & 07777) != bits && ::chmod(from.c_str(), bits) != 0) return FALSE;
        if (!FlushFile(newFile)) return FALSE;
        if (::rename(from.c_str(), to.c_str()) == 0) return TRUE;
        if (!NeedsCopy(errno)) return FALSE;
    }
    // The copy keeps the new file's modification time, so the stamp taken of the new
    // file before it was put in place still describes it.
    atomic_file::CopyOptions options;
    options.mode = &bits;
    return atomic_file::CopyFileAtomic(from, to, true, options) ? TRUE : FALSE;
}

BOOL RestoreFromBackup(const CString& backup, const CString& path) {
    // A symbolic link stays a link: the file it leads to is restored.
    const CString target(atomic_file::ResolveLinks(path.Str()));
    if (target.IsEmpty()) return FALSE;
    struct stat st {};
    if (::lstat(target.Str().c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || IsReadOnlyPath(target)) return FALSE;
    } else if (errno != ENOENT) {
        return FALSE;
    }
    const mode_t mode = RestoredMode(backup, target);
    atomic_file::CopyOptions options;
    options.mode = &mode;
    return atomic_file::CopyFileAtomic(backup.Str(), target.Str(), true, options) ? TRUE : FALSE;
}

unsigned RestoredMode(const CString& backup, const CString& path) {
    struct stat kept {};
    if (::stat(backup.Str().c_str(), &kept) != 0) return 0600;
    struct stat now {};
    const mode_t others = ::stat(path.Str().c_str(), &now) == 0 && S_ISREG(now.st_mode) ? (now.st_mode & 07077) : 0;
    return (kept.st_mode & 0700) | others;
}

CString KeepFurtherBackup(const CString& path, const CString& backup) {
    const std::string folder = atomic_file::FolderOf(backup.Str());
    std::string name = atomic_file::NameOf(backup.Str());
    for (int n = 1; n < 1000; ++n) {
        const std::string suffix = "." + std::to_string(n);
        std::string base = name;
        // The added number must not push the name past the file-name limit.
        if (base.size() + suffix.size() > NAME_MAX) {
            size_t keep = NAME_MAX - suffix.size();
            while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
            base.resize(keep);
        }
        std::string candidate = folder;
        candidate += '/';
        candidate += base;
        candidate += suffix;
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) == 0) continue;
        const std::string source = atomic_file::ResolveLinks(path.Str());
        struct stat original {};
        const mode_t mode = ::stat(source.c_str(), &original) == 0 ? (original.st_mode & 0700) : 0600;
        atomic_file::CopyOptions options;
        options.mode = &mode;
        if (atomic_file::CopyFileAtomic(source, candidate, false, options)) return CString(candidate);
        if (::lstat(candidate.c_str(), &st) != 0) break;  // failed for another reason than a race
    }
    return CString();
}

BOOL FlushFile(const CString& path) { return atomic_file::SyncFile(path.Str()) ? TRUE : FALSE; }

BOOL FlushFolder(const CString& folder) {
    return atomic_file::SyncFolder(folder.IsEmpty() ? std::string(".") : folder.Str()) ? TRUE : FALSE;
}

BOOL IsReadOnlyPath(const CString& path) {
    struct stat st {};
    if (::stat(path.Str().c_str(), &st) != 0) return FALSE;
    if ((st.st_mode & S_IWUSR) == 0) return TRUE;
    return ::access(path.Str().c_str(), W_OK) != 0 ? TRUE : FALSE;
}

namespace safe_file_ops_testing {
void ForceCrossDevice(bool on) { g_forceCrossDevice.store(on); }
bool IsCrossDeviceForced() { return g_forceCrossDevice.load(); }
}  // namespace safe_file_ops_testing
