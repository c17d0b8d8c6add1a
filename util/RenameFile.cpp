// RenameFile: a move that never replaces an existing file, also across file systems.
//
// On one file system the move is a single renameat2 with RENAME_NOREPLACE (or, where
// the file system lacks that flag, a hard link, which fails on an existing name, and
// the removal of the old name). Across file systems the file is copied into a hidden
// file beside the new path with its permission bits and times, flushed to disk, linked
// to the new name without replacing anything, and only then is the source removed; if
// any step fails, whatever was made at the destination is removed again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "util/FileHelpers.h"

namespace {

// Moves within one file system without replacing; 0 or the errno value.
int MoveNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS) return err;
    if (::link(from, to) != 0) return errno;
    if (::unlink(from) != 0) {
        const int unlinkErr = errno;
        ::unlink(to);
        return unlinkErr;
    }
    return 0;
}

bool CopyBytes(int in, int out) {
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

void SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes a flushed copy of the regular file from into a new hidden file beside to and
// returns its name, or an empty text.
std::string CopyBeside(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return std::string();
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return std::string();
    }
    const size_t slash = to.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : to.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? to : to.substr(slash + 1);
    static unsigned counter = 0;
    std::string tmp;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        tmp = folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".part";
        out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST) break;
    }
    if (out < 0) {
        ::close(in);
        return std::string();
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    bool ok = CopyBytes(in, out) && ::fchmod(out, st.st_mode & 07777) == 0 && ::futimens(out, times) == 0 &&
              ::fsync(out) == 0;
    if (::close(out) != 0) ok = false;
    ::close(in);
    if (!ok) {
        ::unlink(tmp.c_str());
        return std::string();
    }
    return tmp;
}

bool MoveAcrossFileSystems(const std::string& from, const std::string& to) {
    // Spares copying a file that could not be placed; the link below is what guards.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return false;
    const std::string tmp = CopyBeside(from, to);
    if (tmp.empty()) return false;
    if (MoveNoReplace(tmp.c_str(), to.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolderOf(to);
    if (::unlink(from.c_str()) != 0) {
        // The source stays where it was, so the copy must go again.
        ::unlink(to.c_str());
        return false;
    }
    SyncFolderOf(from);
    return true;
}

}  // namespace

BOOL RenameFile(const CString& oldPath, const CString& newPath) {
    if (oldPath.IsEmpty() || newPath.IsEmpty()) return FALSE;
    const int err = MoveNoReplace(oldPath.GetString(), newPath.GetString());
    if (err == 0) return TRUE;
    if (err != EXDEV) return FALSE;
    return MoveAcrossFileSystems(oldPath.Str(), newPath.Str()) ? TRUE : FALSE;
}
