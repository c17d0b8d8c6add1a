#include "jobs/BatchFiles.h"

#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <set>

namespace batch_files {

namespace {

// From this many files and folders on, one flush of the whole file system costs less
// than a flush of each.
constexpr size_t kWholeFileSystemFrom = 16;

}  // namespace

std::string CopyBeside(const std::string& src, const std::string& target, const mode_t* mode, bool keepTimes) {
    struct stat st {};
    const int in = atomic_file::OpenRegularForRead(src, &st);
    if (in < 0) return {};
    std::string hidden;
    const int out = atomic_file::CreateHidden(target, 0600, hidden);
    if (out < 0) {
        ::close(in);
        return {};
    }
    bool ok = atomic_file::CopyBytes(in, out);
    ok = ok && ::fchmod(out, mode ? *mode : (st.st_mode & 07777)) == 0;
    if (ok && keepTimes) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ::futimens(out, times) == 0;
    }
    ok = (::close(out) == 0) && ok;
    ::close(in);
    if (!ok) {
        ::unlink(hidden.c_str());
        return {};
    }
    return hidden;
}

bool CopyPlain(const std::string& src, const std::string& dst) {
    struct stat st {};
    const int in = atomic_file::OpenRegularForRead(src, &st);
    if (in < 0) return false;
    const int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = atomic_file::CopyBytes(in, out);
    ok = (::close(out) == 0) && ok;
    ::close(in);
    if (!ok) ::unlink(dst.c_str());
    return ok;
}

bool SyncAll(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
    std::vector<int> fds;
    fds.reserve(files.size() + folders.size());
    bool ok = true;
    for (const std::string& file : files) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            ok = false;
            continue;
        }
        // Start writing now; the flush below then mostly waits for what is under way.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        fds.push_back(fd);
    }
    for (const std::string& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            ok = false;
            continue;
        }
        fds.push_back(fd);
    }
    if (fds.size() >= kWholeFileSystemFrom) {
        std::set<dev_t> devices;
        for (const int fd : fds) {
            struct stat st {};
            if (::fstat(fd, &st) != 0) {
                ok = false;
                continue;
            }
            if (devices.insert(st.st_dev).second && ::syncfs(fd) != 0) ok = false;
        }
    } else {
        for (const int fd : fds)
            if (::fsync(fd) != 0) ok = false;
    }
    for (const int fd : fds) ::close(fd);
    return ok;
}

bool LinkNoReplace(const std::string& temp, const std::string& target) {
    if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    // File systems without hard links can still rename without replacing.
    return ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace batch_files
