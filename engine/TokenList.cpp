#include "engine/TokenList.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/FlagScan.h"
#include "platform/Exceptions.h"

std::string_view CTokenList::NameView(std::uint32_t x) const { return (*m_names)[static_cast<int>(x)].View(); }

void CTokenList::ReserveForSource(size_t bytes) {
    ReserveTokens(bytes <= kRoomForAllLimit ? bytes + 1 : bytes / 3 + 16);
}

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

// The index of the first of the flag bytes [from, n) that has one of the bits of `mask`, or n.
size_t NextMarked(const std::uint8_t* flags, size_t from, size_t n, std::uint8_t mask) {
    return FlagScan::NextDiffering(flags, from, n, mask, 0);
}

}  // namespace

void CTokenList::WriteTo(std::string& out, std::uint8_t lineEndFlags) const {
    const size_t n = m_count;
    const Ref* const refs = m_refs.get();
    const std::uint8_t* const flags = m_flags.get();
    size_t bytes = 0;
    for (size_t i = NextMarked(flags, 0, n, lineEndFlags); i < n; i = NextMarked(flags, i + 1, n, lineEndFlags))
        bytes += 2;
    // Two sums side by side, which halves the steps of the loop.
    size_t evenBytes = 0;
    size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        bytes += refs[i].Length();
        evenBytes += refs[i + 1].Length();
    }
    bytes += evenBytes + (i < n ? refs[i].Length() : 0);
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
    // The short names, each with room after it for a block copy, by their entry.
    std::string names;
    std::vector<std::uint32_t> nameAt;
    if (m_names != nullptr) {
        nameAt.resize(static_cast<size_t>(m_names->GetSize()));
        for (size_t x = 0; x < nameAt.size(); ++x) {
            nameAt[x] = static_cast<std::uint32_t>(names.size());
            names.append((*m_names)[static_cast<int>(x)].View());
        }
        names.append(kBlock, '\0');
        if (names.size() > 0xFFFFFFFFu) nameAt.clear();  // never with short names; copied one by one then
    }
    constexpr std::uint32_t kShortName = (static_cast<std::uint32_t>(kName) << kKindShift) | kBlock;
    const std::uint32_t* const nameAtData = nameAt.data();
    const size_t nameCount = nameAt.size();
    const char* const nameBytes = names.data();
    // The tokens up to the next one that ends a line, then the line end.
    for (i = 0; i < n;) {
        const size_t end = std::min(NextMarked(flags, i, n, lineEndFlags) + 1, n);
        while (i < end) {
            // The bulk: short spans of the text, whose lengthAndKind is their length.
            char* q = p;
            for (; i < end; ++i) {
                const Ref r = refs[i];
                if (r.lengthAndKind > kBlock || r.offset >= blockLimit) break;
                std::memcpy(q, text + r.offset, kBlock);
                q += r.lengthAndKind;
            }
            p = q;
            if (i == end) break;
            const Ref r = refs[i];
            if (r.lengthAndKind > kShortName - kBlock && r.lengthAndKind <= kShortName && r.offset < nameCount) {
                std::memcpy(p, nameBytes + nameAtData[r.offset], kBlock);
            } else if (r.GetKind() == kSeparator) {
                *p = s_separators[r.offset];
            } else {
                CopyBytes(p, r);
            }
            p += r.Length();
            ++i;
        }
        if (flags[end - 1] & lineEndFlags) {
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
