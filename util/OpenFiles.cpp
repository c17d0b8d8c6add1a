#include "util/OpenFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_set>

namespace {

struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId&) const = default;
};

struct FileIdHash {
    size_t operator()(const FileId& id) const noexcept {
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.ino) * 0x9E3779B97F4A7C15ull ^
                                               static_cast<unsigned long long>(id.dev));
    }
};

using Clock = std::chrono::steady_clock;

struct Snapshot {
    std::mutex mutex;
    std::unordered_set<FileId, FileIdHash> open;
    Clock::time_point taken{};
    bool valid = false;
};

Snapshot& TheSnapshot() {
    static Snapshot snapshot;
    return snapshot;
}

bool IsNumber(const char* s) {
    if (*s == '\0') return false;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9') return false;
    }
    return true;
}

// Adds the regular files open in one process (its folder /proc/PID/fd).
void AddProcessFiles(int procFd, const char* pid, std::unordered_set<FileId, FileIdHash>& open) {
    const std::string fdPath = std::string(pid) + "/fd";
    const int dirFd = ::openat(procFd, fdPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;  // gone, or not ours to read
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (!IsNumber(e->d_name)) continue;
        struct stat st {};
        // The descriptor's link leads to the open file itself.
        if (::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) open.insert(FileId{st.st_dev, st.st_ino});
    }
    ::closedir(dir);
}

void TakeSnapshot(Snapshot& s) {
    s.open.clear();
    const int procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0) return;
    DIR* proc = ::fdopendir(::dup(procFd));
    if (proc) {
        const std::string self = std::to_string(::getpid());
        while (const dirent* e = ::readdir(proc)) {
            if (IsNumber(e->d_name) && self != e->d_name) AddProcessFiles(procFd, e->d_name, s.open);
        }
        ::closedir(proc);
    }
    ::close(procFd);
    s.taken = Clock::now();
    s.valid = true;
}

}  // namespace

bool IsFileOpenElsewhere(const CString& path) {
    if (path.IsEmpty()) return true;
    // Non-blocking, so that a FIFO does not wait for a writer.
    const int fd = ::open(path.GetString(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) return true;

    Snapshot& s = TheSnapshot();
    std::lock_guard<std::mutex> lock(s.mutex);
    bool fresh = false;
    if (!s.valid || Clock::now() - s.taken > std::chrono::milliseconds(kSnapshotLifetimeMs)) {
        TakeSnapshot(s);
        fresh = true;
    }
    const FileId id{st.st_dev, st.st_ino};
    if (s.open.count(id) == 0) return false;
    // A kept snapshot may name an inode that was closed, freed and given to a new file
    // since; a hit is rare, so it is confirmed against a new scan before it counts.
    if (!fresh) TakeSnapshot(s);
    return s.open.count(id) != 0;
}

void open_files_testing::ForgetSnapshot() {
    Snapshot& s = TheSnapshot();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.valid = false;
}
