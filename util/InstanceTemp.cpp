#include "util/InstanceTemp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "util/PrivateFolders.h"

namespace {

const char kPrefix[] = "instance-";
const char kLockName[] = ".lock";

// Removes every entry of the folder (files and links, never followed; empty folders),
// then the folder itself.
void RemoveFolderFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const int fd = ::dirfd(dir);
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    for (const std::string& name : names) {
        if (::unlinkat(fd, name.c_str(), 0) != 0) ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
    ::closedir(dir);
    ::rmdir(folder.c_str());
}

// Opens the folder's lock file and takes its lock; -1 when another holds it (or the
// file cannot be opened).
int TakeLock(const std::string& folder, bool create) {
    const std::string path = folder + "/" + kLockName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int RemoveAbandonedInstanceFolders(const std::string& base) {
    DIR* dir = ::opendir(base.c_str());
    if (dir == nullptr) return 0;
    std::vector<std::string> folders;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, sizeof kPrefix - 1, kPrefix) == 0) folders.push_back(base + "/" + name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& folder : folders) {
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        // A folder being made has its lock within moments; one without a lock file
        // that old was never finished.
        int fd = TakeLock(folder, false);
        if (fd < 0) {
            struct stat lock {};
            if (::lstat((folder + "/" + kLockName).c_str(), &lock) == 0 || ::time(nullptr) - st.st_mtime < 60) continue;
        }
        RemoveFolderFiles(folder);
        if (fd >= 0) ::close(fd);
        ++removed;
    }
    return removed;
}

CInstanceTempFolder::CInstanceTempFolder(const std::string& base) {
    if (!MakePrivateFolder(base.c_str())) return;
    RemoveAbandonedInstanceFolders(base);
    std::string pattern = base + "/" + kPrefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    m_lockFd = TakeLock(pattern, true);
    if (m_lockFd < 0) {
        ::rmdir(pattern.c_str());
        return;
    }
    m_path = pattern;
}

CInstanceTempFolder::~CInstanceTempFolder() {
    if (m_path.empty()) return;
    RemoveFolderFiles(m_path);
    ::close(m_lockFd);
}
