/*
 * Puts complete files in place by writing a hidden sibling first and then giving it the target's
 * name. CopyFileAtomic does this for an existing source through CopyBeside, while CAtomicFile does
 * it for new content through Open, Write and Commit; both get their hidden file from CreateHidden.
 * Because the sibling lies in the target's own folder, the last step is a rename or a hard link
 * and not a second copy. Failure paths remove the hidden file, and the path helpers and checked
 * readers serve these steps.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>

namespace atomic_file {

namespace {

// The longest name one folder entry may have.
constexpr size_t kNameMax = NAME_MAX;

std::uint64_t HashOf(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (const unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A tag no other writer in this or another process is likely to use at the same time;
// the exclusive create below is what guarantees it.
std::string RandomTag() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char tag[16];
    // The mask keeps 48 bits, so the tag is 12 hex digits and "~": 13 characters, which fit the
    // buffer with the terminating null.
    std::snprintf(tag, sizeof tag, "%012llx~", static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFull));
    return tag;
}

}  // namespace

// A short write just moves the window on: if 4096 of 10000 bytes are taken, the next call offers
// the remaining 5904. On failure, part of the data may already be in the file.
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

bool CopyBytes(int in, int out, const std::function<void(const char*, size_t)>& onBytes) {
    // One 64 KiB buffer per thread, kept between calls, so concurrent copies do not share it.
    static thread_local std::string buf(1 << 16, '\0');
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (onBytes) onBytes(buf.data(), static_cast<size_t>(n));
        if (!WriteAll(out, buf.data(), static_cast<size_t>(n))) return false;
    }
}

// Creates a new, empty hidden file beside target with a fresh name; its descriptor,
// or -1.
int CreateHidden(const std::string& target, mode_t mode, std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = HiddenSibling(target, RandomTag());
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        // Only a name already taken is worth another tag; a missing folder or a full disk would
        // fail the same way 100 times.
        if (errno != EEXIST) break;
    }
    temp.clear();
    return -1;
}

// Gives temp the name dst without replacing anything; temp's name is gone afterwards
// when it succeeds.
bool PlaceNoReplace(const std::string& temp, const std::string& dst) {
    if (::link(temp.c_str(), dst.c_str()) == 0) {
        ::unlink(temp.c_str());
        return true;
    }
    // The target exists, so the caller gets false and still has temp to remove.
    if (errno == EEXIST) return false;
    // File systems without hard links can still rename without replacing.
    return ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0;
}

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

std::string HiddenSibling(const std::string& target, const std::string& tag) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = NameOf(target);
    // "." + name + "." + tag must fit into one folder entry.
    const size_t fixed = 2 + tag.size();
    // With a 13-character tag, fixed is 15. Where the limit is 255, a name of 250 bytes gives 265
    // and is cut: the hash takes 17, keep becomes 255 - 15 - 17 = 223, and the result is exactly
    // 255 bytes.
    if (fixed + name.size() > kNameMax) {
        char hash[24];
        std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(HashOf(name)));
        const size_t hashLen = std::char_traits<char>::length(hash);
        size_t keep = kNameMax > fixed + hashLen ? kNameMax - fixed - hashLen : 0;
        if (keep > name.size()) keep = name.size();
        // Never cut a UTF-8 character in two.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        name.resize(keep);
        name += hash;
    }
    return folder + "." + name + "." + tag;
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

int OpenRegularForRead(const std::string& path, struct stat* st) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging; the type is checked on
    // the descriptor, so the file examined is the one opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat local {};
    struct stat* s = st != nullptr ? st : &local;
    if (::fstat(fd, s) != 0 || !S_ISREG(s->st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool ReadRegularFile(const std::string& path, std::string& data) {
    data.clear();
    const int fd = OpenRegularForRead(path, nullptr);
    if (fd < 0) return false;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved because close may change errno, which the caller reads after a failure.
            const int err = errno;
            ::close(fd);
            if (n == 0) return true;
            errno = err;
            data.clear();
            return false;
        }
        data.append(buf, static_cast<size_t>(n));
    }
}

bool SyncFile(const std::string& path) {
    const int fd = OpenRegularForRead(path, nullptr);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // Some links, such as those in /proc, report size 0; PATH_MAX then serves as the buffer
        // size.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0) return current;
        target.resize(static_cast<size_t>(n));
        if (!target.empty() && target.front() == '/') {
            current = target;
        } else {
            // A relative target is relative to the link's own folder.
            const size_t slash = current.rfind('/');
            current.erase(slash == std::string::npos ? 0 : slash + 1);
            current += target;
        }
    }
    // After 40 links the chain counts as a loop.
    return std::string();
}

int MoveNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    // Only these two codes mean that the flag or the call is unsupported. Others, such as EEXIST,
    // are final, and trying the link after them would gain nothing.
    if (err != EINVAL && err != ENOSYS) return err;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) {
        // The file now has both names; dropping the new one restores the state before the call.
        const int unlinkErr = errno;
        ::unlink(to.c_str());
        return unlinkErr;
    }
    return 0;
}

std::string CopyBeside(const std::string& src, const std::string& dst, const CopyOptions& options,
                       const CopyObserver& onBytes) {
    struct stat st {};
    const int in = OpenRegularForRead(src, &st);
    if (in < 0) return {};
    std::string temp;
    // Readable by the owner alone while it fills; the final permission bits are set once the
    // content is complete.
    const int out = CreateHidden(dst, 0600, temp);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        errno = err;
        return {};
    }
    bool ok = CopyBytes(in, out, onBytes);
    ok = ok && ::fchmod(out, options.mode != nullptr ? *options.mode : (st.st_mode & 07777)) == 0;
    if (ok && options.keepTimes) {
        // Set after the last write, since writing would renew the modification time.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ok = ::futimens(out, times) == 0;
    }
    ok = ok && (!options.flush || ::fsync(out) == 0);
    // Closed whatever happened before, and a failure reported only by close still fails the copy.
    ok = (::close(out) == 0) && ok;
    // The caller learns why the copy failed from errno: the clean-up keeps it.
    const int err = errno;
    ::close(in);
    if (!ok) {
        ::unlink(temp.c_str());
        errno = err;
        return {};
    }
    return temp;
}

bool CopyFileAtomic(const std::string& src, const std::string& dst, bool replace, const CopyOptions& options) {
    if (!replace) {
        // Spares copying a file that could not be placed; the link below is what guards.
        struct stat st {};
        // lstat also finds a symbolic link whose target is missing, which occupies the name too.
        if (::lstat(dst.c_str(), &st) == 0) return false;
    }
    const std::string temp = CopyBeside(src, dst, options);
    if (temp.empty()) return false;
    const bool placed = replace ? ::rename(temp.c_str(), dst.c_str()) == 0 : PlaceNoReplace(temp, dst);
    if (!placed) {
        ::unlink(temp.c_str());
        return false;
    }
    // The result is not passed on, because dst is already in place by now.
    if (options.flush) SyncFolder(FolderOf(dst));
    return true;
}

CAtomicFile::CAtomicFile(std::string target) : m_target(std::move(target)) {}

CAtomicFile::~CAtomicFile() { Cancel(); }

bool CAtomicFile::Open(mode_t mode) {
    // Opening again discards an unfinished hidden file, so one object has at most one at a time.
    Cancel();
    m_fd = CreateHidden(m_target, mode, m_temp);
    return m_fd >= 0;
}

bool CAtomicFile::Write(const void* data, size_t size) {
    return m_fd >= 0 && WriteAll(m_fd, static_cast<const char*>(data), size);
}

bool CAtomicFile::Commit(bool replace) {
    // Without a hidden file, either never opened or already committed or cancelled, there is
    // nothing to place.
    if (m_temp.empty()) return false;
    bool ok = true;
    if (m_fd >= 0) {
        ok = ::fsync(m_fd) == 0;
        ok = (::close(m_fd) == 0) && ok;
        // Marks the descriptor as closed, so that Cancel on the failure path does not close a
        // number that another thread may have been given meanwhile.
        m_fd = -1;
    } else {
        // Written by another routine through TempPath.
        ok = SyncFile(m_temp);
    }
    if (ok) ok = replace ? ::rename(m_temp.c_str(), m_target.c_str()) == 0 : PlaceNoReplace(m_temp, m_target);
    if (!ok) {
        Cancel();
        return false;
    }
    // The hidden name is gone after a successful placing; forgetting it keeps the destructor from
    // unlinking it.
    m_temp.clear();
    SyncFolder(FolderOf(m_target));
    return true;
}

// Can be called repeatedly, as both members are reset once released; Open, a failed Commit and the
// destructor rely on this.
void CAtomicFile::Cancel() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

}  // namespace atomic_file
