#include "engine/TokenList.h"

#include "platform/Exceptions.h"

namespace {

constexpr std::uint32_t kMaxOffset = 0xFFFFFFFFu;

}  // namespace

std::string_view CTokenList::NameView(std::uint32_t x) const { return (*m_names)[static_cast<int>(x)].View(); }

void CTokenList::ReserveForSource(size_t bytes) {
    m_bytes.reserve(bytes);
    m_refs.reserve(bytes / 4 + 16);
}

void CTokenList::Add(std::string_view bytes) {
    // A token list holds at most 4 GB of bytes and tokens of at most 1 GB.
    if (m_bytes.size() + bytes.size() > kMaxOffset || bytes.size() >= (1u << 30)) throw CMemoryException();
    m_refs.push_back({static_cast<std::uint32_t>(m_bytes.size()), static_cast<std::uint32_t>(bytes.size()), kOwn});
    m_bytes.append(bytes);
}

void CTokenList::AddFrom(const CTokenList& from, int i) {
    Ref r = from.m_refs[static_cast<size_t>(i)];
    if (r.kind == kOwn) {
        m_source = &from.m_bytes;
        r.kind = kSource;
    } else if (r.kind == kSource) {
        m_source = from.m_source;
    } else if (r.kind == kName) {
        m_names = from.m_names;
    }
    m_refs.push_back(r);
}

void CTokenList::AddSeparator(char separator) {
    m_refs.push_back({separator == ';' ? 1u : 0u, 1, kSeparator});
}

void CTokenList::SetName(int i, const CStringArray& names, int x) {
    m_names = &names;
    m_refs[static_cast<size_t>(i)] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(names[x].GetLength()), kName};
}

void CTokenList::AppendToLast(char ch) {
    Ref& r = m_refs.back();
    m_bytes += ch;
    ++r.length;
}

void CTokenList::JoinWithPrevious(int first) {
    // The two tokens lie side by side in the buffer: drop the byte between them.
    Ref& previous = m_refs[static_cast<size_t>(first - 1)];
    const Ref next = m_refs[static_cast<size_t>(first)];
    const size_t gap = previous.offset + previous.length - 1;
    m_bytes.erase(gap, 1);
    previous.length += next.length - 1;
    m_refs.erase(m_refs.begin() + first);
    for (size_t k = static_cast<size_t>(first); k < m_refs.size(); ++k) --m_refs[k].offset;
}

void CTokenList::RemoveAll() {
    m_bytes.clear();
    m_refs.clear();
}

CStringArray CTokenList::ToArray() const {
    CStringArray out;
    for (int i = 0; i < GetSize(); ++i) out.Add(CString(View(i)));
    return out;
}
