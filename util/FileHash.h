// SHA-256 digests of bytes and of files, computed by OpenSSL's libcrypto and written
// as 64 lowercase hexadecimal digits. The backups' catalog records them, so that a
// backup can be checked before it is put back and a file can be told by its content.
#pragma once

#include <cstddef>
#include <string>

// The digest of size bytes at data.
std::string Sha256Hex(const void* data, size_t size);

// Incremental digest for data that comes in pieces.
class CSha256 {
public:
    CSha256();
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;
    void Add(const void* data, size_t size);
    // The digest of everything added; the object is spent afterwards.
    std::string Finish();

private:
    void* m_ctx;  // EVP_MD_CTX
};

// The digest of the regular file at path and its length in bytes. False when it is not
// a regular file or cannot be read to its end; a FIFO never blocks the caller.
bool Sha256OfFile(const std::string& path, std::string& hex, long long& size);
