// CTokenList: the engine's token list. A token is an 8-byte reference: a span of the
// source text, bytes that the list keeps itself (a string whose line continuations
// were taken out), a separator, or an entry of a table of names. Beside each token the
// list keeps its flags (TokenFlag). An output list refers to the text and the bytes of
// the token list it was joined from, and holds no bytes of its own.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CStringArray.h"

class CTokenList {
public:
    CTokenList() = default;
    CTokenList(const CTokenList&) = delete;
    CTokenList& operator=(const CTokenList&) = delete;

    int GetSize() const { return static_cast<int>(m_count); }
    bool IsEmpty() const { return m_count == 0; }
    std::string_view View(int i) const {
        const Ref r = m_refs[static_cast<size_t>(i)];
        switch (r.GetKind()) {
        case kText: return std::string_view(m_text.data() + r.offset, r.Length());
        case kOwn: return std::string_view(OwnBytes().data() + r.offset, r.Length());
        case kSeparator: return std::string_view(&s_separators[r.offset], 1);
        default: return NameView(r.offset);
        }
    }
    std::uint8_t Flags(int i) const { return m_flags[static_cast<size_t>(i)]; }
    // A separator the joiner put in, not a token of the text.
    bool IsSeparator(int i) const { return m_refs[static_cast<size_t>(i)].GetKind() == kSeparator; }
    // The flags of all tokens, GetSize() of them.
    const std::uint8_t* FlagData() const { return m_flags.get(); }

    // The text that spans refer to; it must outlive this list and the lists joined from it.
    void SetText(std::string_view text) {
        m_text = text;
        m_spansFit = text.size() <= kMaxLength;
    }
    std::string_view Text() const { return m_text; }
    // Room for the tokens of a text of `bytes` bytes: for every token it can hold (each
    // spans at least one byte) up to a text of kRoomForAllLimit bytes, for a part of
    // them beyond.
    void ReserveForSource(size_t bytes);
    static constexpr size_t kRoomForAllLimit = size_t{64} << 20;
    // Room for `count` more tokens.
    void ReserveTokens(size_t count);
    // How many more tokens fit without growing the list.
    size_t Room() const { return m_capacity - m_count; }
    // Every span of the text fits a token.
    bool SpansFit() const { return m_spansFit; }

    // A span of the text.
    [[gnu::always_inline]] void AddSpan(size_t offset, size_t length, std::uint8_t flags) {
        // A text of at most 4 GB and tokens of at most 1 GB; every span of a text of at
        // most 1 GB fits.
        if (!m_spansFit && (offset + length > kMaxOffset || length > kMaxLength)) ThrowTooLarge();
        Append(Ref::Make(offset, length, kText), flags);
    }
    // The same where Room() and SpansFit() have shown that it fits: no check.
    [[gnu::always_inline]] void AddSpanInRoom(size_t offset, size_t length, std::uint8_t flags) {
        m_refs[m_count] = Ref::Make(offset, length, kText);
        m_flags[m_count] = flags;
        ++m_count;
    }
    // A token whose bytes are copied into this list.
    void Add(std::string_view bytes, std::uint8_t flags = 0);
    // Refers to the text, the kept bytes and the table of names of `from` (a list that
    // outlives this one), so that AddRefOf can take its tokens without a check each.
    void ShareSourcesOf(const CTokenList& from) {
        if (from.m_text.data() != nullptr) SetText(from.m_text);
        if (!from.OwnBytes().empty()) m_ownFrom = &from.OwnBytes();
        if (from.m_names != nullptr) m_names = from.m_names;
    }
    // The token i of a list whose sources ShareSourcesOf took, by reference, with its flags.
    [[gnu::always_inline]] void AddRefOf(const CTokenList& from, int i) {
        Append(from.m_refs[static_cast<size_t>(i)], from.m_flags[static_cast<size_t>(i)]);
    }
    // The tokens [begin, end) of such a list, the same way, in one step.
    void AddRefsOf(const CTokenList& from, int begin, int end) {
        if (end <= begin) return;
        const auto b = static_cast<size_t>(begin);
        const auto count = static_cast<size_t>(end - begin);
        if (m_capacity - m_count < count) Grow(count);
        std::memcpy(&m_refs[m_count], &from.m_refs[b], count * sizeof(Ref));
        std::memcpy(&m_flags[m_count], &from.m_flags[b], count);
        m_count += count;
    }
    // " ", ";" or a line feed.
    void AddSeparator(char separator) {
        const std::uint32_t at = separator == ';' ? 1u : separator == '\n' ? 2u : 0u;
        Append(Ref::Make(at, 1, kSeparator), 0);
    }
    // The bytes of all tokens, in order, into `out` (emptied first), with "\r\n" after
    // each token that carries one of `lineEndFlags`.
    void WriteTo(std::string& out, std::uint8_t lineEndFlags) const;
    // Replaces token i by entry x of a table of names that outlives this list.
    void SetName(int i, const CStringArray& names, int x);
    void RemoveAll();

    // Calls f(View(i)) for the tokens i from `begin` on, in order, until f returns true
    // or `end` is reached; returns the index of the token f returned true for, or
    // `end`. A span of the text, the common case, is handed out without the switch
    // over the kinds.
    template <class F>
    [[gnu::always_inline]] int FindView(int begin, int end, F&& f) const {
        const Ref* const refs = m_refs.get();
        const char* const text = m_text.data();
        for (int i = begin; i < end; ++i) {
            const Ref r = refs[static_cast<size_t>(i)];
            if (f(r.GetKind() == kText ? std::string_view(text + r.offset, r.lengthAndKind) : View(i))) return i;
        }
        return end;
    }

private:
    enum Kind : std::uint32_t { kText = 0, kOwn = 1, kSeparator = 2, kName = 3 };
    static constexpr std::uint64_t kMaxOffset = 0xFFFFFFFFu;
    static constexpr std::uint64_t kMaxLength = (1u << 30) - 1;
    static constexpr unsigned kKindShift = 30;
    struct Ref {
        std::uint32_t offset;  // byte offset, or entry index for names
        // The length in the low 30 bits, the kind in the top 2: a span of the text of
        // n bytes has the value n, which lets the writer tell short spans by one compare.
        std::uint32_t lengthAndKind;

        static Ref Make(size_t offset, size_t length, Kind kind) {
            return {static_cast<std::uint32_t>(offset),
                    static_cast<std::uint32_t>(length & kMaxLength) | (static_cast<std::uint32_t>(kind) << kKindShift)};
        }
        std::uint32_t Length() const { return lengthAndKind & static_cast<std::uint32_t>(kMaxLength); }
        Kind GetKind() const { return static_cast<Kind>(lengthAndKind >> kKindShift); }
    };

    const std::string& OwnBytes() const { return m_ownFrom ? *m_ownFrom : m_bytes; }
    [[gnu::always_inline]] void Append(Ref r, std::uint8_t flags) {
        if (m_count == m_capacity) Grow(1);
        m_refs[m_count] = r;
        m_flags[m_count] = flags;
        ++m_count;
    }
    // Room for `more` tokens after the last one.
    void Grow(size_t more);
    // The bytes of a token to `to`.
    void CopyBytes(char* to, Ref r) const;
    [[noreturn]] static void ThrowTooLarge();
    std::string_view NameView(std::uint32_t x) const;
    static constexpr char s_separators[] = " ;\n";

    std::string_view m_text;
    bool m_spansFit = false;  // every span of m_text is short enough
    std::string m_bytes;
    const std::string* m_ownFrom = nullptr;  // the kept bytes of the list joined from
    // The tokens and their flags, m_count of them in arrays of m_capacity.
    std::unique_ptr<Ref[]> m_refs;
    std::unique_ptr<std::uint8_t[]> m_flags;
    size_t m_count = 0;
    size_t m_capacity = 0;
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
