// CTokenList: the engine's compact token list for whole files. The bytes of all tokens
// lie in one buffer and each token is an 8-byte reference into it, so a file of a
// million tokens needs no million strings. An output list refers to the bytes of the
// token list it was joined from, to the two separators and to the short-name table,
// and holds no bytes of its own.
//
// The engine's steps are written once for both list types: CStringArray (the form the
// steps take one by one) and CTokenList (the form a whole run uses). The overloads at
// the end give the steps one vocabulary over both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CStringArray.h"

class CTokenList {
public:
    int GetSize() const { return static_cast<int>(m_refs.size()); }
    bool IsEmpty() const { return m_refs.empty(); }
    std::string_view View(int i) const {
        const Ref r = m_refs[static_cast<size_t>(i)];
        switch (r.kind) {
            case kOwn: return std::string_view(m_bytes.data() + r.offset, r.length);
            case kSource: return std::string_view(m_source->data() + r.offset, r.length);
            case kSeparator: return std::string_view(&s_separators[r.offset], 1);
            default: return NameView(r.offset);
        }
    }
    // Room for the tokens of a source of `bytes` bytes, which never hold more bytes.
    void ReserveForSource(size_t bytes);
    // Room for `count` more tokens.
    void ReserveTokens(size_t count) { m_refs.reserve(m_refs.size() + count); }

    // A new token whose bytes are copied into this list.
    void Add(std::string_view bytes);
    // The token i of `from` (a list that outlives this one), by reference.
    void AddFrom(const CTokenList& from, int i);
    // " " or ";".
    void AddSeparator(char separator);
    // Replaces token i by entry x of a table of names that outlives this list.
    void SetName(int i, const CStringArray& names, int x);
    // Appends a byte to the last token, which must be the last one added with Add.
    void AppendToLast(char ch);
    // Token `first - 1` without its last byte followed by token `first` becomes one
    // token; both must have been added with Add, after each other.
    void JoinWithPrevious(int first);
    void RemoveAll();
    // Forgets the tokens but keeps their bytes, which output lists may refer to.
    void ReleaseTokens() { std::vector<Ref>().swap(m_refs); }
    CStringArray ToArray() const;

private:
    enum Kind : std::uint32_t { kOwn = 0, kSource = 1, kSeparator = 2, kName = 3 };
    struct Ref {
        std::uint32_t offset;      // byte offset, or entry index for names
        std::uint32_t length : 30;
        std::uint32_t kind : 2;
    };

    std::string_view NameView(std::uint32_t x) const;
    static constexpr char s_separators[] = " ;";

    std::string m_bytes;
    std::vector<Ref> m_refs;
    const std::string* m_source = nullptr;  // bytes of the list that kSource refers to
    const CStringArray* m_names = nullptr;  // table that kName refers to
};

namespace TokenLists {

inline int Count(const CStringArray& l) { return l.GetSize(); }
inline int Count(const CTokenList& l) { return l.GetSize(); }
inline std::string_view At(const CStringArray& l, int i) { return l.GetAt(i).View(); }
inline std::string_view At(const CTokenList& l, int i) { return l.View(i); }
inline void Add(CStringArray& l, std::string_view t) { l.Add(CString(t)); }
inline void Add(CTokenList& l, std::string_view t) { l.Add(t); }
inline void AddFrom(CStringArray& out, const CStringArray& in, int i) { out.Add(in[i]); }
inline void AddFrom(CTokenList& out, const CTokenList& in, int i) { out.AddFrom(in, i); }
inline void AddSeparator(CStringArray& out, char ch) { out.Add(CString(ch)); }
inline void AddSeparator(CTokenList& out, char ch) { out.AddSeparator(ch); }
inline void ReserveForSource(CStringArray&, size_t) {}
inline void ReserveForSource(CTokenList& l, size_t bytes) { l.ReserveForSource(bytes); }
inline void ReserveTokens(CStringArray& l, size_t count) { l.Reserve(l.GetSize() + static_cast<int>(count)); }
inline void ReserveTokens(CTokenList& l, size_t count) { l.ReserveTokens(count); }
inline void SetName(CStringArray& l, int i, const CStringArray& names, int x) { l.SetAt(i, names[x]); }
inline void SetName(CTokenList& l, int i, const CStringArray& names, int x) { l.SetName(i, names, x); }
inline void AppendToLast(CStringArray& l, char ch) { l.ElementAt(l.GetUpperBound()) += ch; }
inline void AppendToLast(CTokenList& l, char ch) { l.AppendToLast(ch); }
inline void JoinWithPrevious(CStringArray& l, int first) {
    CString& joined = l.ElementAt(first - 1);
    joined.Str().pop_back();
    joined += l[first];
    l.RemoveAt(first);
}
inline void JoinWithPrevious(CTokenList& l, int first) { l.JoinWithPrevious(first); }

}  // namespace TokenLists
