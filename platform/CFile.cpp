/*
 * Reads and writes files through a POSIX descriptor and reports failures as CFileException with
 * the errno value. m_fd is the shared state: -1 means closed, and reading or writing needs a
 * successful Open first. The base class's Read and Write go straight to the descriptor, while the
 * derived class takes lines from m_buf and collects output in m_out. That output reaches the base
 * Write when the buffer would overflow, or on Flush, Close or destruction; Abort drops it.
 */
#include "platform/CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kBufferSize = 1 << 16;
constexpr char kEndOfText = 0x1A;

// modeRead is 0, so it lands in the default case. Truncation needs modeCreate without
// modeNoTruncate: modeCreate | modeWrite (0x2001) empties an existing file, while adding 0x1000
// keeps its content.
int OpenFlagsFor(unsigned flags) {
    int oflags = O_CLOEXEC;
    switch (flags & 0x3u) {
    case CFile::modeWrite: oflags |= O_WRONLY; break;
    case CFile::modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
    }
    if (flags & CFile::modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & CFile::modeNoTruncate)) oflags |= O_TRUNC;
    }
    return oflags;
}

}  // namespace

CFile::CFile(const CString& path, unsigned flags) {
    CFileException error;
    if (!Open(path, flags, &error)) throw error;
}

CFile::~CFile() {
    if (m_fd >= 0) ::close(m_fd);
}

BOOL CFile::Open(const CString& path, unsigned flags, CFileException* error) {
    if (m_fd >= 0) Abort();
    m_strFileName = path;
    int fd;
    do {
        fd = ::open(path.GetString(), OpenFlagsFor(flags), 0666);
    } while (fd < 0 && errno == EINTR);
    // Saved at once, since the fstat and close below may change errno.
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // A folder opens for reading on this platform; a file is expected here.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            fd = -1;
            err = EISDIR;
        }
    }
    if (fd < 0) {
        if (error) *error = CFileException(CFileException::OsErrorToCause(err, path), err, path);
        return FALSE;
    }
    m_fd = fd;
    return TRUE;
}

void CFile::Close() {
    if (m_fd < 0) return;
    const int fd = m_fd;
    // Reset before the close, so that a throw leaves the object closed and the destructor can't
    // close the same number again. EINTR isn't retried, as Linux has released the descriptor by
    // then.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) CFileException::ThrowOsError(errno, m_strFileName);
}

void CFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void CFile::Flush() {}

unsigned CFile::Read(void* buffer, unsigned count) {
    char* p = static_cast<char*>(buffer);
    unsigned done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            CFileException::ThrowOsError(errno, m_strFileName);
        }
        if (n == 0) break;
        done += static_cast<unsigned>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, unsigned count) {
    const char* p = static_cast<const char*>(buffer);
    unsigned done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            CFileException::ThrowOsError(errno, m_strFileName);
        }
        done += static_cast<unsigned>(n);
    }
}

std::uint64_t CFile::GetLength() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) CFileException::ThrowOsError(errno, m_strFileName);
    return static_cast<std::uint64_t>(st.st_size);
}

CStdioFile::CStdioFile(const CString& path, unsigned flags) {
    CFileException error;
    if (!Open(path, flags, &error)) throw error;
}

CStdioFile::~CStdioFile() {
    if (m_fd >= 0) {
        try {
            FlushWriteBuffer();
        } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw
        }
    }
}

BOOL CStdioFile::Open(const CString& path, unsigned flags, CFileException* error) {
    m_text = !(flags & typeBinary);
    m_eof = false;
    m_pos = m_len = 0;
    m_out.clear();
    return CFile::Open(path, flags, error);
}

void CStdioFile::Close() {
    if (m_fd < 0) return;
    try {
        FlushWriteBuffer();
    } catch (...) {
        // A failed flush must still release the descriptor before the caller sees the exception.
        Abort();
        throw;
    }
    CFile::Close();
}

void CStdioFile::Abort() {
    m_out.clear();
    CFile::Abort();
}

void CStdioFile::Flush() { FlushWriteBuffer(); }

// Overwrites m_buf, so call it only when all its bytes are used up. m_eof sticks: once set, no
// further read is tried until the next Open.
bool CStdioFile::FillBuffer() {
    if (m_eof) return false;
    if (m_buf.size() < kBufferSize) m_buf.resize(kBufferSize);
    m_pos = 0;
    m_len = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, m_buf.data(), m_buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // Any read error after a successful open is a generic failure.
            throw CFileException(CFileException::genericException, errno, m_strFileName);
        }
        m_len = static_cast<size_t>(n);
        if (n == 0) m_eof = true;
        return n > 0;
    }
}

BOOL CStdioFile::ReadString(CString& line) {
    line.Empty();
    std::string& out = line.Str();
    bool any = false;
    for (;;) {
        if (m_pos >= m_len && !FillBuffer()) return any ? TRUE : FALSE;
        const char* start = m_buf.data() + m_pos;
        const size_t avail = m_len - m_pos;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
        const size_t span = lf ? static_cast<size_t>(lf - start) : avail;
        if (m_text) {
            // The search stops at the LF, so a 0x1A in a later line waits for its own call. Input
            // of "ab", 0x1A, "cd" gives "ab" here, and the next call returns FALSE.
            const char* eot = static_cast<const char*>(std::memchr(start, kEndOfText, span));
            if (eot) {
                out.append(start, static_cast<size_t>(eot - start));
                any = any || eot != start;
                m_eof = true;
                m_pos = m_len = 0;
                return any ? TRUE : FALSE;
            }
        }
        out.append(start, span);
        any = true;
        if (lf) {
            m_pos += span + 1;
            // Tests the collected line, not the buffer, so a CR that ended one fill still goes
            // when the LF opens the next.
            if (m_text && !out.empty() && out.back() == '\r') out.pop_back();
            return TRUE;
        }
        m_pos = m_len;
    }
}

void CStdioFile::WriteBytes(const char* data, size_t count) {
    // Flushing first keeps the bytes in order. With 60000 bytes waiting, 10000 more would pass
    // 65536, so the old ones are written and the new ones buffered; after a flush, a block of
    // 65536 or more skips the buffer.
    if (m_out.size() + count > kBufferSize) {
        FlushWriteBuffer();
        if (count >= kBufferSize) {
            size_t done = 0;
            while (done < count) {
                const unsigned chunk = static_cast<unsigned>(std::min<size_t>(count - done, 1u << 30));
                Write(data + done, chunk);
                done += chunk;
            }
            return;
        }
    }
    m_out.insert(m_out.end(), data, data + count);
}

void CStdioFile::WriteString(const char* text) { WriteBytes(text, std::strlen(text)); }

void CStdioFile::FlushWriteBuffer() {
    if (m_out.empty() || m_fd < 0) return;
    std::vector<char> pending;
    // Emptied before the write, so that a later flush or the destructor doesn't send the bytes of
    // a failed write again.
    pending.swap(m_out);
    Write(pending.data(), static_cast<unsigned>(pending.size()));
}
