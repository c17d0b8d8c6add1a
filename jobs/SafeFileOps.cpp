// Safe file operations over POSIX calls. The one pattern everywhere: new content goes
// into a hidden file in the target's own folder (".<name>.<random>~"), is flushed, and
// is then renamed (or, for a target that must not be replaced, hard-linked) to the
// target name. A name the user can see therefore always names a complete file.
#include "jobs/SafeFileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>

namespace {

std::atomic<bool> g_forceCrossDevice{false};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Two paths whose folders differ count as different file systems while the test
// switch is on; a move within one folder is always allowed to stay a rename.
bool ForcedApart(const std::string& a, const std::string& b) {
    return g_forceCrossDevice.load() && FolderOf(a) != FolderOf(b);
}

// Errors of link/rename after which copying may still succeed.
bool NeedsCopy(int err) {
    return err == EXDEV || err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK;
}

void CloseFd(int fd) {
    if (fd >= 0) ::close(fd);
}

// Writes all of buf; FALSE on any error.
bool WriteAll(int fd, const char* buf, size_t len) {
    while (len > 0) {
        const ssize_t n = ::write(fd, buf, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        buf += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

bool CopyBytes(int in, int out) {
    static thread_local std::string buf(1 << 16, '\0');
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!WriteAll(out, buf.data(), static_cast<size_t>(n))) return false;
    }
}

// Creates a new, empty, hidden file in folder with a name no one else uses; the fd
// and the path are returned, or -1.
int CreateHiddenFile(const std::string& folder, const std::string& name, std::string& tempPath) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%012llx~",
                      static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFull));
        tempPath = folder + "/." + name + "." + suffix;
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Copies the regular file src into a new hidden file beside dst, with the permission
// bits mode and, when times is given, src's access and modification times; flushed
// when flush is set. Returns the hidden file's path, or empty after cleaning up.
std::string CopyToHiddenFile(const std::string& src, const std::string& dst, const mode_t* mode,
                             bool keepTimes, bool flush) {
    const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return {};
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        CloseFd(in);
        return {};
    }
    std::string temp;
    const int out = CreateHiddenFile(FolderOf(dst), NameOf(dst), temp);
    if (out < 0) {
        CloseFd(in);
        return {};
    }
    bool ok = CopyBytes(in, out);
    ok = ok && ::fchmod(out, mode ? *mode : (st.st_mode & 07777)) == 0;
    if (ok && keepTimes) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ::futimens(out, times) == 0;
    }
    ok = ok && (!flush || ::fsync(out) == 0);
    ok = (::close(out) == 0) && ok;
    CloseFd(in);
    if (!ok) {
        ::unlink(temp.c_str());
        return {};
    }
    return temp;
}

// Gives temp the name dst without ever replacing an existing dst.
bool LinkNoReplace(const std::string& temp, const std::string& dst) {
    if (::link(temp.c_str(), dst.c_str()) == 0) {
        ::unlink(temp.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    // File systems without hard links can still rename without replacing.
    return ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

BOOL CopyFile(const CString& src, const CString& dst, BOOL bFailIfExists, BOOL bFlush) {
    const std::string target = dst.Str();
    if (bFailIfExists) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) return FALSE;
    }
    const std::string temp = CopyToHiddenFile(src.Str(), target, nullptr, true, bFlush != FALSE);
    if (temp.empty()) return FALSE;
    const bool placed = bFailIfExists ? LinkNoReplace(temp, target)
                                      : ::rename(temp.c_str(), target.c_str()) == 0;
    if (!placed) {
        ::unlink(temp.c_str());
        return FALSE;
    }
    if (bFlush) SyncFolder(FolderOf(target));
    return TRUE;
}

BOOL MakeBackup(const CString& path, const CString& backup) {
    const std::string from = path.Str();
    const std::string to = backup.Str();
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
    // The original's data must be on disk before anything depends on it.
    if (!FlushFile(path)) return FALSE;
    if (!ForcedApart(from, to)) {
        // A hard link shares the bytes, permission bits and times; it never replaces.
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (!SyncFolder(FolderOf(to))) {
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
    const std::string from = newFile.Str();
    const std::string to = path.Str();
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
    const std::string temp = CopyToHiddenFile(from, to, &bits, false, true);
    if (temp.empty()) return FALSE;
    if (::rename(temp.c_str(), to.c_str()) != 0) {
        ::unlink(temp.c_str());
        return FALSE;
    }
    return TRUE;
}

BOOL RestoreFromBackup(const CString& backup, const CString& path) {
    struct stat st {};
    if (::lstat(path.Str().c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || IsReadOnlyPath(path)) return FALSE;
    } else if (errno != ENOENT) {
        return FALSE;
    }
    return CopyFile(backup, path, FALSE, TRUE);
}

BOOL FlushFile(const CString& path) {
    const int fd = ::open(path.Str().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FALSE;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok ? TRUE : FALSE;
}

BOOL FlushFolder(const CString& folder) {
    return SyncFolder(folder.IsEmpty() ? std::string(".") : folder.Str()) ? TRUE : FALSE;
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
