// The size a file would have after "gzip -9": the deflate stream of zlib at its best
// compression with a gzip header (without a file name) and trailer. Qt-free.
#pragma once

#include <cstddef>
#include <string>

// -1 when the file cannot be read or is not a regular file (a fifo is never waited for).
long long GzipSizeOfFile(const std::string& path);
long long GzipSizeOfBytes(const char* data, size_t size);
