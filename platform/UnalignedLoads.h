// Reads of 4 or 8 bytes at any address, as one number in the machine's byte order: the
// word tables of the shortening and of the output check key and compare names by them.
#pragma once

#include <cstdint>
#include <cstring>

namespace UnalignedLoads {

inline std::uint64_t Load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint32_t Load32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace UnalignedLoads
