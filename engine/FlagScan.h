// Finding the next token whose flags stand out from the rest, eight flag bytes at a
// time, as such tokens are rare: the joiner looks for the places where it has to
// decide a separator, the writer for the tokens that end a line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace FlagScan {

// The index of the first of the flag bytes [from, n) whose bits of `mask` are other
// than `expected`, or n.
inline size_t NextDiffering(const std::uint8_t* flags, size_t from, size_t n, std::uint8_t mask,
                            std::uint8_t expected) {
    const std::uint64_t masks = 0x0101010101010101u * mask;
    const std::uint64_t wanted = 0x0101010101010101u * expected;
    size_t i = from;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, flags + i, 8);
        // A byte of `differs` is non-zero where that token stands out; the lowest byte
        // belongs to the first token.
        const std::uint64_t differs = (word & masks) ^ wanted;
        if (differs != 0) {
            if constexpr (std::endian::native == std::endian::little) return i + std::countr_zero(differs) / 8;
            break;
        }
    }
    for (; i < n; ++i)
        if ((flags[i] & mask) != expected) return i;
    return n;
}

}  // namespace FlagScan
