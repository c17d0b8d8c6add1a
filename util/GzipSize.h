// The size a file would have after "gzip -9": the deflate stream of zlib at its best
// compression with a gzip header (without a file name) and trailer. Qt-free.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

// -1 when the file cannot be read or is not a regular file: what is none (a fifo, a
// device, a folder) is not even opened. Also -1 once *stop is set (checked between
// reads), so that a large file can be given up.
long long GzipSizeOfFile(const std::string& path, const std::atomic<bool>* stop = nullptr);
long long GzipSizeOfBytes(const char* data, size_t size);
