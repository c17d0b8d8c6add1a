#include "engine/TokenList.h"

#include "platform/Exceptions.h"

namespace {

constexpr std::uint64_t kMaxOffset = 0xFFFFFFFFu;
constexpr std::uint64_t kMaxLength = (1u << 30) - 1;

}  // namespace

std::string_view CTokenList::NameView(std::uint32_t x) const { return (*m_names)[static_cast<int>(x)].View(); }

void CTokenList::ReserveForSource(size_t bytes) { ReserveTokens(bytes / 3 + 16); }

void CTokenList::ReserveTokens(size_t count) {
    m_refs.reserve(m_refs.size() + count);
    m_flags.reserve(m_flags.size() + count);
}

void CTokenList::AddSpan(size_t offset, size_t length, std::uint8_t flags) {
    // A text of at most 4 GB and tokens of at most 1 GB.
    if (offset + length > kMaxOffset || length > kMaxLength) throw CMemoryException();
    m_refs.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length), kText});
    m_flags.push_back(flags);
}

void CTokenList::Add(std::string_view bytes, std::uint8_t flags) {
    if (m_bytes.size() + bytes.size() > kMaxOffset || bytes.size() > kMaxLength) throw CMemoryException();
    m_refs.push_back({static_cast<std::uint32_t>(m_bytes.size()), static_cast<std::uint32_t>(bytes.size()), kOwn});
    m_flags.push_back(flags);
    m_bytes.append(bytes);
}

void CTokenList::AddFrom(const CTokenList& from, int i) {
    const Ref r = from.m_refs[static_cast<size_t>(i)];
    if (r.kind == kText) {
        m_text = from.m_text;
    } else if (r.kind == kOwn) {
        m_ownFrom = &from.OwnBytes();
    } else if (r.kind == kName) {
        m_names = from.m_names;
    }
    m_refs.push_back(r);
    m_flags.push_back(from.m_flags[static_cast<size_t>(i)]);
}

void CTokenList::AddSeparator(char separator) {
    const std::uint32_t at = separator == ';' ? 1u : separator == '\n' ? 2u : 0u;
    m_refs.push_back({at, 1, kSeparator});
    m_flags.push_back(0);
}

void CTokenList::SetName(int i, const CStringArray& names, int x) {
    m_names = &names;
    m_refs[static_cast<size_t>(i)] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(names[x].GetLength()),
                                      kName};
}

void CTokenList::RemoveAll() {
    m_bytes.clear();
    m_refs.clear();
    m_flags.clear();
    m_ownFrom = nullptr;
}
