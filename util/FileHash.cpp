/*
 * Computes SHA-256 digests with OpenSSL and writes them as hexadecimal text. A CSha256 object
 * carries the running state from its constructor through the Add calls to Finish, and the
 * functions for a block of memory and for a file are both built on it. Failing to get a context
 * raises no error on the way; it shows only as an empty text from Finish.
 */
#include "util/FileHash.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/AtomicFile.h"

namespace {

std::string Hex(const unsigned char* bytes, unsigned len) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(len * 2);
    for (unsigned i = 0; i < len; ++i) {
        // High half first: the byte 0xA7 becomes "a7".
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 15]);
    }
    return hex;
}

}  // namespace

CSha256::CSha256() : m_ctx(EVP_MD_CTX_new()) {
    if (m_ctx != nullptr) EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_ctx), EVP_sha256(), nullptr);
}

CSha256::~CSha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_ctx)); }

void CSha256::Add(const void* data, size_t size) {
    if (m_ctx != nullptr && size > 0) EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_ctx), data, size);
}

std::string CSha256::Finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    // Without a context (out of memory) there is no digest: an empty text, which
    // equals no recorded digest.
    if (m_ctx == nullptr || EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_ctx), digest, &len) != 1) return {};
    return Hex(digest, len);
}

std::string Sha256Hex(const void* data, size_t size) {
    CSha256 sha;
    sha.Add(data, size);
    return sha.Finish();
}

// On a read error hex and size keep their old values, since both are set only after the loop.
bool Sha256OfFile(const std::string& path, std::string& hex, long long& size) {
    struct stat st {};
    const int fd = atomic_file::OpenRegularForRead(path, &st);
    if (fd < 0) return false;
    CSha256 sha;
    std::vector<char> buf(1 << 16);
    long long total = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        sha.Add(buf.data(), static_cast<size_t>(n));
        // The length is summed from the bytes hashed, not taken from st, so it fits the digest
        // even if the file grows meanwhile.
        total += n;
    }
    ::close(fd);
    if (!ok) return false;
    hex = sha.Finish();
    size = total;
    return !hex.empty();
}
