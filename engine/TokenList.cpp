#include "engine/TokenList.h"

#include <cstring>

#include "platform/Exceptions.h"

std::string_view CTokenList::NameView(std::uint32_t x) const { return (*m_names)[static_cast<int>(x)].View(); }

void CTokenList::ReserveForSource(size_t bytes) { ReserveTokens(bytes / 3 + 16); }

void CTokenList::ReserveTokens(size_t count) {
    m_refs.reserve(m_refs.size() + count);
    m_flags.reserve(m_flags.size() + count);
}

void CTokenList::ThrowTooLarge() { throw CMemoryException(); }

void CTokenList::Add(std::string_view bytes, std::uint8_t flags) {
    if (m_bytes.size() + bytes.size() > kMaxOffset || bytes.size() > kMaxLength) ThrowTooLarge();
    m_refs.push_back(
        {static_cast<std::uint32_t>(m_bytes.size()), static_cast<std::uint32_t>(bytes.size() & kMaxLength), kOwn});
    m_flags.push_back(flags);
    m_bytes.append(bytes);
}

void CTokenList::WriteTo(std::string& out, std::uint8_t lineEndFlags) const {
    size_t bytes = 0;
    for (size_t i = 0; i < m_refs.size(); ++i) bytes += m_refs[i].length + ((m_flags[i] & lineEndFlags) ? 2 : 0);
    out.clear();
    out.resize(bytes);
    char* p = out.data();
    const std::string& own = OwnBytes();
    for (size_t i = 0; i < m_refs.size(); ++i) {
        const Ref r = m_refs[i];
        const char* from;
        switch (r.kind) {
        case kText: from = m_text.data() + r.offset; break;
        case kOwn: from = own.data() + r.offset; break;
        case kSeparator: from = &s_separators[r.offset]; break;
        default: from = NameView(r.offset).data(); break;
        }
        if (r.length == 1) {
            *p++ = *from;
        } else {
            std::memcpy(p, from, r.length);
            p += r.length;
        }
        if (m_flags[i] & lineEndFlags) {
            *p++ = '\r';
            *p++ = '\n';
        }
    }
}

void CTokenList::SetName(int i, const CStringArray& names, int x) {
    m_names = &names;
    // Short names are a few letters long.
    m_refs[static_cast<size_t>(i)] = {
        static_cast<std::uint32_t>(x),
        static_cast<std::uint32_t>(names[x].GetLength()) & static_cast<std::uint32_t>(kMaxLength), kName};
}

void CTokenList::RemoveAll() {
    m_bytes.clear();
    m_refs.clear();
    m_flags.clear();
    m_ownFrom = nullptr;
}
