#include "util/GzipSize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <vector>

namespace {

// Counts what deflate writes for the bytes fed to it; the output itself is dropped.
class CGzipCounter {
public:
    CGzipCounter() {
        // windowBits 15 + 16: the gzip wrapper, as gzip writes it for standard input.
        m_ok = deflateInit2(&m_stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~CGzipCounter() {
        if (m_ok) deflateEnd(&m_stream);
    }
    CGzipCounter(const CGzipCounter&) = delete;
    CGzipCounter& operator=(const CGzipCounter&) = delete;

    bool Feed(const char* data, size_t size, bool last) {
        if (!m_ok) return false;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_stream.avail_in = static_cast<uInt>(size);
        int result = Z_OK;
        do {
            m_stream.next_out = m_out;
            m_stream.avail_out = sizeof m_out;
            result = deflate(&m_stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR) return m_ok = false;
            m_total += static_cast<long long>(sizeof m_out - m_stream.avail_out);
        } while (m_stream.avail_out == 0 || (last && result != Z_STREAM_END));
        return true;
    }
    long long Total() const { return m_ok ? m_total : -1; }

private:
    z_stream m_stream{};
    Bytef m_out[1 << 15];
    long long m_total = 0;
    bool m_ok = false;
};

}  // namespace

long long GzipSizeOfBytes(const char* data, size_t size) {
    CGzipCounter counter;
    // Fed in pieces that fit zlib's 32-bit counters.
    constexpr size_t kPiece = size_t{1} << 30;
    do {
        const size_t n = size < kPiece ? size : kPiece;
        if (!counter.Feed(data, n, n == size)) return -1;
        data += n;
        size -= n;
    } while (size > 0);
    return counter.Total();
}

namespace {

// Feeds the open file to the counter to its end; false on a read error or a stop.
bool FeedFile(int fd, CGzipCounter& counter, const std::atomic<bool>* stop) {
    std::vector<char> buf(1 << 16);
    for (;;) {
        if (stop != nullptr && stop->load()) return false;
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (!counter.Feed(buf.data(), static_cast<size_t>(n), n == 0)) return false;
        if (n == 0) return true;
    }
}

}  // namespace

long long GzipSizeOfFile(const std::string& path, const std::atomic<bool>* stop) {
    // Opening a device or a fifo can itself do something (or wait): only a regular
    // file is opened, without blocking, and checked again once open, in case the name
    // was given to something else in between.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    CGzipCounter counter;
    const bool ok = FeedFile(fd, counter, stop);
    ::close(fd);
    return ok ? counter.Total() : -1;
}
