// Shortening: the names that each top-level function declares get short names from
// the short-name table, in the order they are collected.
//
// Collected are the function's own parameters (only the names they bind), the first
// name or pattern of every "var" and every name of a "let" or "const". A collected
// name is renamed at every token written like it within the scope of its declaration,
// where the token stands for a variable (never a property name, key, shorthand
// property, method or class member name, label or the function's own name). A name
// keeps its spelling in the whole function when a shorthand property, a template
// substitution or a keyword use of a contextual word shows it, and no name is renamed
// in a function where eval, with, import or export could read names unseen. Short
// names that equal a token staying as written in the function, and keywords, are
// skipped, so no two names meet.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/NameScopes.h"
#include "engine/ScriptShrinker.h"
#include "engine/TokenKinds.h"
#include "engine/TokenList.h"

using TokenLists::At;
using TokenLists::Count;

CScriptShrinker::CScriptShrinker() = default;

namespace {

using NameScopes::NameId;

// What the shortening of one function works with; the buffers serve one function
// after the other.
class CShortening {
public:
    explicit CShortening(CShortNameTable& table) : m_table(table) {}

    template <class List>
    int Shorten(List& output, int start);

private:
    void NumberNames();
    void DecideRenamedTokens();
    bool FixNamesRenamedOnlyInPart();
    void CollectKeptWords(bool anyLength);
    bool IsKept(int x) const;
    size_t ChooseShortNames();
    // What entry x of the table is, the entries before it known.
    struct SEntry {
        std::int16_t ordinal;  // as CNameTable::SName::ordinal
        std::uint8_t length;   // of the name, at most 255
        bool keyword;
    };
    const SEntry& Entry(int x);

    CShortNameTable& m_table;
    NameScopes::CNameScanner m_scanner;
    NameScopes::SFunctionNames* m_names = nullptr;
    // Each collected name's position: the place of its first collection. A name
    // collected again uses up a position that no token is renamed with. Per word,
    // valid when its generation is the current one.
    std::vector<int> m_positionOfName;
    std::vector<std::uint32_t> m_nameGeneration;
    std::uint32_t m_generation = 0;
    std::vector<int> m_positionOfDeclaration;
    std::vector<int> m_positionOfVariable;  // per variable token: the position of its name, or -1
    std::vector<char> m_fixedPosition;      // per position: its name keeps its spelling
    std::vector<int> m_renamedTo;           // per variable token: the position whose short name it gets, or -1
    int m_highest = -1;                     // the highest of them
    std::vector<std::pair<int, int>> m_events;
    std::vector<int> m_inReach;
    std::vector<char> m_everywhere;
    std::unordered_map<std::uint64_t, char> m_ways;
    // The kept words of one to three letters, by their ordinal, and of any length, by
    // their number: kept when the entry is the current generation.
    std::vector<std::uint32_t> m_keptShort;
    std::vector<std::uint32_t> m_keptName;
    std::uint32_t m_keptGeneration = 0;
    bool m_keptAll = false;  // m_keptName holds the kept words of every length
    std::vector<SEntry> m_entries;
    std::vector<int> m_chosen;
};

const CShortening::SEntry& CShortening::Entry(int x) {
    while (static_cast<int>(m_entries.size()) <= x) {
        const std::string_view name = m_table.At(static_cast<int>(m_entries.size())).View();
        m_entries.push_back({static_cast<std::int16_t>(NameScopes::ShortWordOrdinal(name)),
                             static_cast<std::uint8_t>(std::min<size_t>(name.size(), 255)),
                             TokenKinds::IsKeyword(name)});
    }
    return m_entries[static_cast<size_t>(x)];
}

void CShortening::NumberNames() {
    const size_t words = m_scanner.Names().Count();
    if (m_nameGeneration.size() < words) {
        m_nameGeneration.resize(words * 2, 0);
        m_positionOfName.resize(words * 2, 0);
    }
    if (++m_generation == 0) {
        std::fill(m_nameGeneration.begin(), m_nameGeneration.end(), 0);
        m_generation = 1;
    }
    m_positionOfDeclaration.clear();
    int next = 0;
    for (const NameScopes::SDeclaration& d : m_names->declarations) {
        if (m_nameGeneration[d.name] != m_generation) {
            m_nameGeneration[d.name] = m_generation;
            m_positionOfName[d.name] = next;
        }
        m_positionOfDeclaration.push_back(m_positionOfName[d.name]);
        ++next;
    }
    m_fixedPosition.assign(static_cast<size_t>(next), 0);
    if (!m_names->fixed.empty()) {
        for (size_t d = 0; d < m_positionOfDeclaration.size(); ++d) {
            const int position = m_positionOfDeclaration[d];
            if (position == static_cast<int>(d) && m_names->IsFixed(m_names->declarations[d].name))
                m_fixedPosition[d] = 1;
        }
    }
}

// For each variable token, the position whose short name it gets, or -1 when it stays
// as written: it must be written like a collected name that keeps no fixed spelling,
// and lie within the reach of a declaration of that name.
void CShortening::DecideRenamedTokens() {
    const size_t count = m_positionOfDeclaration.size();
    m_everywhere.assign(count, 0);
    m_events.clear();  // (token, +position+1 entering a reach / -(position+1) leaving it)
    for (size_t d = 0; d < count; ++d) {
        const int position = m_positionOfDeclaration[d];
        if (m_fixedPosition[static_cast<size_t>(position)]) continue;
        const NameScopes::SDeclaration& decl = m_names->declarations[d];
        if (decl.everywhere) {
            m_everywhere[static_cast<size_t>(position)] = 1;
        } else {
            m_events.emplace_back(decl.begin, position + 1);
            m_events.emplace_back(decl.end + 1, -(position + 1));
        }
    }
    std::sort(m_events.begin(), m_events.end());
    m_inReach.assign(count, 0);
    const std::vector<NameScopes::SNamedToken>& variables = m_names->variables;
    m_renamedTo.resize(variables.size());
    m_positionOfVariable.resize(variables.size());
    int highest = -1;
    size_t e = 0;
    for (size_t v = 0; v < variables.size(); ++v) {
        const int m = variables[v].token;
        for (; e < m_events.size() && m_events[e].first <= m; ++e)
            m_inReach[static_cast<size_t>(std::abs(m_events[e].second) - 1)] += m_events[e].second > 0 ? 1 : -1;
        const NameId name = variables[v].name;
        const int position = m_nameGeneration[name] == m_generation ? m_positionOfName[name] : -1;
        m_positionOfVariable[v] = position;
        int renamedTo = -1;
        if (position >= 0 && !m_fixedPosition[static_cast<size_t>(position)] &&
            (m_everywhere[static_cast<size_t>(position)] || m_inReach[static_cast<size_t>(position)] > 0)) {
            renamedTo = position;
            highest = std::max(highest, position);
        }
        m_renamedTo[v] = renamedTo;
    }
    m_highest = highest;
}

// A name that some variable tokens of one function (written with "function") would
// carry renamed and others as written keeps its spelling: the output check holds a
// name to one spelling within such a function. Returns whether any name was fixed.
bool CShortening::FixNamesRenamedOnlyInPart() {
    if (!m_names->partialReaches) return false;  // every reach is a whole function
    if (m_ways.bucket_count() > 4096) m_ways = {};
    m_ways.clear();  // (function, position) -> bit 1 renamed, bit 2 as written
    bool fixedAny = false;
    const std::vector<NameScopes::SNamedToken>& variables = m_names->variables;
    for (size_t v = 0; v < variables.size(); ++v) {
        const int position = m_positionOfVariable[v];
        if (position < 0 || m_fixedPosition[static_cast<size_t>(position)]) continue;
        const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                                       m_names->functionOf[static_cast<size_t>(variables[v].token)]))
                                   << 32) |
                                  static_cast<std::uint32_t>(position);
        char& way = m_ways[key];
        way = static_cast<char>(way | (m_renamedTo[v] >= 0 ? 1 : 2));
        if (way == 3) {
            m_fixedPosition[static_cast<size_t>(position)] = 1;
            fixedAny = true;
        }
    }
    return fixedAny;
}

// The words that stay as written in the function and that a short name could equal:
// the tokens not renamed and the words of template substitutions. Words of more than
// three letters only when `anyLength` is set.
void CShortening::CollectKeptWords(bool anyLength) {
    m_keptAll = anyLength;
    const NameScopes::CNameTable& words = m_scanner.Names();
    if (m_keptShort.empty() || ++m_keptGeneration == 0) {
        m_keptShort.assign(NameScopes::kShortWordOrdinals, 0);
        std::fill(m_keptName.begin(), m_keptName.end(), 0);
        m_keptGeneration = 1;
    }
    if (m_keptName.size() < words.Count()) m_keptName.resize(words.Count() * 2, 0);
    // Whether a token is renamed: the tokens are asked in order, the variable tokens
    // are walked alongside.
    const std::vector<NameScopes::SNamedToken>& variables = m_names->variables;
    size_t v = 0;
    const auto renamed = [&](int token) {
        while (v < variables.size() && variables[v].token < token) ++v;
        return v < variables.size() && variables[v].token == token && m_renamedTo[v] >= 0;
    };
    const auto keep = [&](NameId word) {
        const NameScopes::CNameTable::SName& name = words[word];
        if (name.ordinal >= 0) m_keptShort[static_cast<size_t>(name.ordinal)] = m_keptGeneration;
        if (anyLength && name.lowercase) m_keptName[word] = m_keptGeneration;
    };
    if (anyLength) {
        const std::span<const NameScopes::STokenInfo> tokens = m_scanner.Tokens();
        for (size_t m = 0; m < tokens.size(); ++m)
            if (tokens[m].Name() != NameScopes::kNoName && !renamed(static_cast<int>(m))) keep(tokens[m].Name());
    } else {
        for (const NameScopes::SNamedToken& w : m_names->shortWords)
            if (!renamed(w.token)) keep(w.name);
    }
    for (const NameId word : m_names->fixed) keep(word);
}

bool CShortening::IsKept(int x) const {
    const SEntry& entry = m_entries[static_cast<size_t>(x)];
    if (m_keptAll && entry.ordinal < 0) {
        const NameId word = m_scanner.Names().Find(m_table.Names()[x].View());
        return word != NameScopes::kNoName && m_keptName[word] == m_keptGeneration;
    }
    return entry.ordinal >= 0 && m_keptShort[static_cast<size_t>(entry.ordinal)] == m_keptGeneration;
}

// The table entries the function's positions get, in table order: every entry that is
// no keyword and equals no kept word. Returns the length of the longest one.
size_t CShortening::ChooseShortNames() {
    m_chosen.clear();
    size_t longest = 0;
    for (int x = 0; static_cast<int>(m_chosen.size()) <= m_highest; ++x) {
        const SEntry& entry = Entry(x);
        if (entry.keyword || IsKept(x)) continue;
        m_chosen.push_back(x);
        longest = std::max<size_t>(longest, entry.length);
    }
    return longest;
}

template <class List>
int CShortening::Shorten(List& output, int start) {
    const int end = m_scanner.Read(output, start);
    m_names = &m_scanner.Scan();
    if (m_names->unknowable || m_names->declarations.empty() || m_names->variables.empty()) return end;
    NumberNames();
    DecideRenamedTokens();
    if (FixNamesRenamedOnlyInPart()) DecideRenamedTokens();
    if (m_highest < 0) return end;
    // Kept words longer than the short names in use cannot meet them; short names of
    // more than three letters are seldom needed, and then all kept words are looked at.
    CollectKeptWords(false);
    if (ChooseShortNames() > 3) {
        CollectKeptWords(true);
        ChooseShortNames();
    }
    for (size_t v = 0; v < m_renamedTo.size(); ++v) {
        const int position = m_renamedTo[v];
        if (position >= 0)
            TokenLists::SetName(output, start + m_names->variables[v].token, m_table.Names(),
                                m_chosen[static_cast<size_t>(position)]);
    }
    return end;
}

// A "function" token that starts a function (not a property name or key).
template <class List>
bool StartsFunction(const List& output, int i) {
    if (At(output, i) != "function") return false;
    if (i > 0 && At(output, i - 1) == ".") return false;
    return !(i + 1 < Count(output) && At(output, i + 1) == ":");
}

void ShortenAll(CShortNameTable& table, CTokenList& output) {
    CShortening shortening(table);
    const int n = Count(output);
    for (int i = 0; i < n; ++i)
        if (StartsFunction(output, i)) i = shortening.Shorten(output, i);
}

// A list of tokens built by hand, as a token list of the text they make together: each
// token a span of that text, and each "{" with the flags the tokenizer gives it there.
class CListAsTokens {
public:
    explicit CListAsTokens(const CStringArray& list) : m_list(list) {
        std::vector<size_t> offsets;
        for (const CString& t : list) {
            offsets.push_back(m_text.size());
            m_text += t.View();
        }
        CTokenList scanned;
        CScanState state;
        CScriptShrinker::TokenizeText(scanned, m_text, state);
        std::vector<std::uint8_t> braceFlags(m_text.size() + 1, 0);
        for (int k = 0; k < scanned.GetSize(); ++k) {
            const std::string_view v = scanned.View(k);
            if (v == "{" && v.data() >= m_text.data() && v.data() < m_text.data() + m_text.size())
                braceFlags[static_cast<size_t>(v.data() - m_text.data())] = scanned.Flags(k) & kObjectBrace;
        }
        m_tokens.SetText(m_text);
        for (int i = 0; i < list.GetSize(); ++i) {
            const size_t at = offsets[static_cast<size_t>(i)];
            m_tokens.AddSpan(at, list[i].View().size(), list[i].View() == "{" ? braceFlags[at] : 0);
        }
    }
    CTokenList& Tokens() { return m_tokens; }
    // The shortened names back into the list.
    void CopyBack(CStringArray& list) const {
        for (int i = 0; i < list.GetSize(); ++i)
            if (m_tokens.View(i) != list[i].View()) list.SetAt(i, CString(std::string(m_tokens.View(i))));
    }

private:
    const CStringArray& m_list;
    std::string m_text;
    CTokenList m_tokens;
};

}  // namespace

void CScriptShrinker::ShortenNames(CStringArray& output) const {
    CListAsTokens tokens(output);
    ShortenAll(m_shortNames, tokens.Tokens());
    tokens.CopyBack(output);
}

void CScriptShrinker::ShortenNames(CTokenList& output) const { ShortenAll(m_shortNames, output); }

int CScriptShrinker::ShortenFunction(CStringArray& output, int start) const {
    CListAsTokens tokens(output);
    const int end = CShortening(m_shortNames).Shorten(tokens.Tokens(), start);
    tokens.CopyBack(output);
    return end;
}

int CScriptShrinker::ShortenFunction(CTokenList& output, int start) const {
    return CShortening(m_shortNames).Shorten(output, start);
}
