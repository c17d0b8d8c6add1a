#include "jobs/BatchFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace batch_files {

namespace {

// From this many files and folders on, one flush of the whole file system costs less
// than a flush of each.
constexpr size_t kWholeFileSystemFrom = 16;

// Flushes each file system that holds one of the folders once; a folder that cannot
// be opened fails the flush.
bool SyncFileSystems(const std::set<std::string>& folders) {
    bool ok = true;
    std::set<dev_t> devices;
    for (const std::string& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            ok = false;
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ok = false;
        } else if (devices.insert(st.st_dev).second && ::syncfs(fd) != 0) {
            ok = false;
        }
        ::close(fd);
    }
    return ok;
}

}  // namespace

bool SyncAll(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
    if (files.size() + folders.size() >= kWholeFileSystemFrom) {
        // A file lies on the file system of its folder.
        std::set<std::string> where(folders.begin(), folders.end());
        for (const std::string& file : files) where.insert(FolderOf(file));
        return SyncFileSystems(where);
    }
    bool ok = true;
    for (const std::string& file : files)
        if (!atomic_file::SyncFile(file)) ok = false;
    for (const std::string& folder : folders)
        if (!atomic_file::SyncFolder(folder)) ok = false;
    return ok;
}

}  // namespace batch_files
