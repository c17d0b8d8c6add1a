// CTokenList: the engine's token list. A token is an 8-byte reference: a span of the
// source text, bytes that the list keeps itself (a string whose line continuations
// were taken out), a separator, or an entry of a table of names. Beside each token the
// list keeps its flags (TokenFlag). An output list refers to the text and the bytes of
// the token list it was joined from, and holds no bytes of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CStringArray.h"

class CTokenList {
public:
    CTokenList() = default;
    CTokenList(const CTokenList&) = delete;
    CTokenList& operator=(const CTokenList&) = delete;

    int GetSize() const { return static_cast<int>(m_refs.size()); }
    bool IsEmpty() const { return m_refs.empty(); }
    std::string_view View(int i) const {
        const Ref r = m_refs[static_cast<size_t>(i)];
        switch (r.kind) {
        case kText: return std::string_view(m_text.data() + r.offset, r.length);
        case kOwn: return std::string_view(OwnBytes().data() + r.offset, r.length);
        case kSeparator: return std::string_view(&s_separators[r.offset], 1);
        default: return NameView(r.offset);
        }
    }
    std::uint8_t Flags(int i) const { return m_flags[static_cast<size_t>(i)]; }

    // The text that spans refer to; it must outlive this list and the lists joined from it.
    void SetText(std::string_view text) { m_text = text; }
    std::string_view Text() const { return m_text; }
    // Room for the tokens of a text of `bytes` bytes.
    void ReserveForSource(size_t bytes);
    // Room for `count` more tokens.
    void ReserveTokens(size_t count);

    // A span of the text.
    [[gnu::always_inline]] void AddSpan(size_t offset, size_t length, std::uint8_t flags) {
        // A text of at most 4 GB and tokens of at most 1 GB.
        if (offset + length > kMaxOffset || length > kMaxLength) ThrowTooLarge();
        m_refs.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length & kMaxLength), kText});
        m_flags.push_back(flags);
    }
    // A token whose bytes are copied into this list.
    void Add(std::string_view bytes, std::uint8_t flags = 0);
    // Refers to the text, the kept bytes and the table of names of `from` (a list that
    // outlives this one), so that AddRefOf can take its tokens without a check each.
    void ShareSourcesOf(const CTokenList& from) {
        if (from.m_text.data() != nullptr) m_text = from.m_text;
        if (!from.OwnBytes().empty()) m_ownFrom = &from.OwnBytes();
        if (from.m_names != nullptr) m_names = from.m_names;
    }
    // The token i of a list whose sources ShareSourcesOf took, by reference, with its flags.
    [[gnu::always_inline]] void AddRefOf(const CTokenList& from, int i) {
        m_refs.push_back(from.m_refs[static_cast<size_t>(i)]);
        m_flags.push_back(from.m_flags[static_cast<size_t>(i)]);
    }
    // " ", ";" or a line feed.
    void AddSeparator(char separator) {
        const std::uint32_t at = separator == ';' ? 1u : separator == '\n' ? 2u : 0u;
        m_refs.push_back({at, 1, kSeparator});
        m_flags.push_back(0);
    }
    // The bytes of all tokens, in order, into `out` (emptied first), with "\r\n" after
    // each token that carries one of `lineEndFlags`.
    void WriteTo(std::string& out, std::uint8_t lineEndFlags) const;
    // Replaces token i by entry x of a table of names that outlives this list.
    void SetName(int i, const CStringArray& names, int x);
    void RemoveAll();

private:
    enum Kind : std::uint32_t { kText = 0, kOwn = 1, kSeparator = 2, kName = 3 };
    static constexpr std::uint64_t kMaxOffset = 0xFFFFFFFFu;
    static constexpr std::uint64_t kMaxLength = (1u << 30) - 1;
    struct Ref {
        std::uint32_t offset;  // byte offset, or entry index for names
        std::uint32_t length : 30;
        std::uint32_t kind : 2;
    };

    const std::string& OwnBytes() const { return m_ownFrom ? *m_ownFrom : m_bytes; }
    [[noreturn]] static void ThrowTooLarge();
    std::string_view NameView(std::uint32_t x) const;
    static constexpr char s_separators[] = " ;\n";

    std::string_view m_text;
    std::string m_bytes;
    const std::string* m_ownFrom = nullptr;  // the kept bytes of the list joined from
    std::vector<Ref> m_refs;
    std::vector<std::uint8_t> m_flags;
    const CStringArray* m_names = nullptr;  // table that kName refers to
};

// One vocabulary over CStringArray (lists built by hand in tests) and CTokenList.
namespace TokenLists {

inline int Count(const CStringArray& l) { return l.GetSize(); }
inline int Count(const CTokenList& l) { return l.GetSize(); }
inline std::string_view At(const CStringArray& l, int i) { return l.GetAt(i).View(); }
inline std::string_view At(const CTokenList& l, int i) { return l.View(i); }
inline void SetName(CStringArray& l, int i, const CStringArray& names, int x) { l.SetAt(i, names[x]); }
inline void SetName(CTokenList& l, int i, const CStringArray& names, int x) { l.SetName(i, names, x); }

}  // namespace TokenLists
