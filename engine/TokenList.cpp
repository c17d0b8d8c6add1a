#include "engine/TokenList.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"

std::string_view CTokenList::NameView(std::uint32_t x) const { return (*m_names)[static_cast<int>(x)].View(); }

void CTokenList::ReserveForSource(size_t bytes) { ReserveTokens(bytes / 3 + 16); }

void CTokenList::ReserveTokens(size_t count) {
    if (m_capacity - m_count < count) Grow(count);
}

void CTokenList::Grow(size_t more) {
    const size_t capacity = std::max({m_count + more, 2 * m_capacity, size_t{64}});
    // Arrays of plain values, not cleared: only the first m_count entries are ever read.
    auto refs = std::make_unique_for_overwrite<Ref[]>(capacity);
    auto flags = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    if (m_count > 0) {
        std::memcpy(refs.get(), m_refs.get(), m_count * sizeof(Ref));
        std::memcpy(flags.get(), m_flags.get(), m_count);
    }
    m_refs = std::move(refs);
    m_flags = std::move(flags);
    m_capacity = capacity;
}

void CTokenList::ThrowTooLarge() { throw CMemoryException(); }

void CTokenList::Add(std::string_view bytes, std::uint8_t flags) {
    if (m_bytes.size() + bytes.size() > kMaxOffset || bytes.size() > kMaxLength) ThrowTooLarge();
    Append(Ref::Make(m_bytes.size(), bytes.size(), kOwn), flags);
    m_bytes.append(bytes);
}

namespace {

// How many of the n flag bytes have one of the bits of `mask`, eight bytes at a time.
size_t CountMarked(const std::uint8_t* flags, size_t n, std::uint8_t mask) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t masks = kOnes * mask;
    size_t count = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, flags + i, 8);
        word &= masks;
        // The top bit of each byte that is not zero, moved down to a 1, summed by the multiply.
        const std::uint64_t nonZero = (((word & kLow7) + kLow7) | word) & ~kLow7;
        count += static_cast<size_t>(((nonZero >> 7) * kOnes) >> 56);
    }
    for (; i < n; ++i) count += (flags[i] & mask) != 0 ? 1 : 0;
    return count;
}

}  // namespace

void CTokenList::WriteTo(std::string& out, std::uint8_t lineEndFlags) const {
    const size_t n = m_count;
    const Ref* const refs = m_refs.get();
    const std::uint8_t* const flags = m_flags.get();
    size_t bytes = 2 * CountMarked(flags, n, lineEndFlags);
    for (size_t i = 0; i < n; ++i) bytes += refs[i].Length();
    // A short span of the text is copied as one block of kBlock bytes, which may run
    // past its end into room that the next token overwrites; the room after the last
    // token is cut off at the end.
    constexpr size_t kBlock = 16;
    out.clear();
    out.resize(bytes + kBlock);
    char* p = out.data();
    const char* const text = m_text.data();
    // Spans that start before this offset have kBlock bytes of the text to copy from.
    const size_t blockLimit = m_text.size() >= kBlock ? m_text.size() - kBlock + 1 : 0;
    for (size_t i = 0; i < n; ++i) {
        const Ref r = refs[i];
        if (r.lengthAndKind <= kBlock && r.offset < blockLimit) {
            std::memcpy(p, text + r.offset, kBlock);
        } else {
            CopyBytes(p, r);
        }
        p += r.Length();
        if (flags[i] & lineEndFlags) {
            p[0] = '\r';
            p[1] = '\n';
            p += 2;
        }
    }
    out.resize(bytes);
}

void CTokenList::CopyBytes(char* to, Ref r) const {
    switch (r.GetKind()) {
    case kText: std::memcpy(to, m_text.data() + r.offset, r.Length()); break;
    case kOwn: std::memcpy(to, OwnBytes().data() + r.offset, r.Length()); break;
    case kSeparator: *to = s_separators[r.offset]; break;
    default: std::memcpy(to, NameView(r.offset).data(), r.Length()); break;
    }
}

void CTokenList::SetName(int i, const CStringArray& names, int x) {
    m_names = &names;
    // Short names are a few letters long.
    m_refs[static_cast<size_t>(i)] =
        Ref::Make(static_cast<size_t>(x), static_cast<size_t>(names[x].GetLength()), kName);
}

void CTokenList::RemoveAll() {
    m_bytes.clear();
    m_count = 0;
    m_ownFrom = nullptr;
}
