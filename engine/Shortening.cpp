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
#include <unordered_set>
#include <vector>

#include "engine/NameScopes.h"
#include "engine/ScriptShrinker.h"
#include "engine/TokenKinds.h"
#include "engine/TokenList.h"

using TokenLists::At;
using TokenLists::Count;

CScriptShrinker::CScriptShrinker() = default;

namespace {

// The "}" that closes the function's body: the parameter list is passed over (a
// pattern or default in it may hold braces), then the "}" that brings the brace depth
// back to 0 ends it; the last token when there is none.
template <class List>
int FindFunctionEnd(const List& output, int start) {
    const int n = Count(output);
    int body = start;
    for (int i = start + 1; i < n; ++i) {
        const std::string_view t = At(output, i);
        if (t == "{") break;
        if (t != "(") continue;
        for (int depth = 0; i < n; ++i) {
            const std::string_view p = At(output, i);
            if (p == "(") {
                ++depth;
            } else if (p == ")" && --depth == 0) {
                body = i;
                break;
            }
        }
        break;
    }
    for (int i = body, depth = 0; i < n; ++i) {
        const std::string_view t = At(output, i);
        if (t == "{") {
            ++depth;
        } else if (t == "}" && --depth == 0) {
            return i;
        }
    }
    return n - 1;
}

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
    void CollectKeptWords(size_t longest);
    size_t ChooseShortNames();

    CShortNameTable& m_table;
    NameScopes::CNameScanner m_scanner;
    NameScopes::SFunctionNames* m_names = nullptr;
    std::vector<std::string_view> m_tokens;
    // Each collected name's position: the place of its first collection. A name
    // collected again uses up a position that no token is renamed with.
    std::unordered_map<std::string_view, int> m_positionOfName;
    std::vector<int> m_positionOfDeclaration;
    std::vector<int> m_positionOfToken;  // per token written like a collected name, else -1
    std::vector<char> m_fixedPosition;   // per position: its name keeps its spelling
    std::vector<int> m_renamedTo;        // per token: the position whose short name it gets, or -1
    std::vector<std::pair<int, int>> m_events;
    std::vector<int> m_inReach;
    std::vector<char> m_everywhere;
    std::unordered_map<std::uint64_t, char> m_ways;
    std::unordered_set<std::string_view> m_kept;
    std::vector<int> m_chosen;
};

void CShortening::NumberNames() {
    if (m_positionOfName.bucket_count() > 4096) m_positionOfName = {};
    m_positionOfName.clear();
    m_positionOfDeclaration.clear();
    int next = 0;
    for (const NameScopes::SDeclaration& d : m_names->declarations) {
        m_positionOfDeclaration.push_back(m_positionOfName.try_emplace(d.name, next).first->second);
        ++next;
    }
    m_fixedPosition.assign(static_cast<size_t>(next), 0);
    for (const auto& [name, position] : m_positionOfName)
        if (m_names->IsFixed(name)) m_fixedPosition[static_cast<size_t>(position)] = 1;
    m_positionOfToken.assign(m_tokens.size(), -1);
    for (size_t m = 0; m < m_tokens.size(); ++m) {
        if (m_names->roles[m] != NameScopes::ERole::kVariable) continue;
        const auto it = m_positionOfName.find(m_tokens[m]);
        if (it != m_positionOfName.end()) m_positionOfToken[m] = it->second;
    }
}

// For each token, the position whose short name it gets, or -1 when it stays as
// written: it must stand for a variable, be written like a collected name that keeps
// no fixed spelling, and lie within the reach of a declaration of that name.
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
    m_renamedTo.assign(m_tokens.size(), -1);
    size_t e = 0;
    for (int m = 0; m < static_cast<int>(m_tokens.size()); ++m) {
        for (; e < m_events.size() && m_events[e].first <= m; ++e)
            m_inReach[static_cast<size_t>(std::abs(m_events[e].second) - 1)] += m_events[e].second > 0 ? 1 : -1;
        const int position = m_positionOfToken[static_cast<size_t>(m)];
        if (position < 0 || m_fixedPosition[static_cast<size_t>(position)]) continue;
        if (m_everywhere[static_cast<size_t>(position)] || m_inReach[static_cast<size_t>(position)] > 0)
            m_renamedTo[static_cast<size_t>(m)] = position;
    }
}

// A name that some variable tokens of one function (written with "function") would
// carry renamed and others as written keeps its spelling: the output check holds a
// name to one spelling within such a function. Returns whether any name was fixed.
bool CShortening::FixNamesRenamedOnlyInPart() {
    if (!m_names->partialReaches) return false;  // every reach is a whole function
    if (m_ways.bucket_count() > 4096) m_ways = {};
    m_ways.clear();  // (function, position) -> bit 1 renamed, bit 2 as written
    bool fixedAny = false;
    for (size_t m = 0; m < m_tokens.size(); ++m) {
        const int position = m_positionOfToken[m];
        if (position < 0 || m_fixedPosition[static_cast<size_t>(position)]) continue;
        const std::uint64_t key =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(m_names->functionOf[m])) << 32) |
            static_cast<std::uint32_t>(position);
        char& way = m_ways[key];
        way = static_cast<char>(way | (m_renamedTo[m] >= 0 ? 1 : 2));
        if (way == 3) {
            m_fixedPosition[static_cast<size_t>(position)] = 1;
            fixedAny = true;
        }
    }
    return fixedAny;
}

bool CouldBeShortName(std::string_view t, size_t longest) {
    if (t.empty() || t.size() > longest) return false;
    for (const char ch : t)
        if (ch < 'a' || ch > 'z') return false;
    return true;
}

// The words of at most `longest` bytes that stay as written in the function and that
// a short name could equal: the tokens not renamed and the words of template
// substitutions.
void CShortening::CollectKeptWords(size_t longest) {
    if (m_kept.bucket_count() > 4096) m_kept = {};
    m_kept.clear();
    for (size_t m = 0; m < m_tokens.size(); ++m)
        if (m_renamedTo[m] < 0 && CouldBeShortName(m_tokens[m], longest)) m_kept.insert(m_tokens[m]);
    for (const std::string_view word : m_names->fixed)
        if (CouldBeShortName(word, longest)) m_kept.insert(word);
}

// The table entries the function's positions get, in table order: every entry that is
// no keyword and equals no kept word. Returns the length of the longest one.
size_t CShortening::ChooseShortNames() {
    const int highest = *std::max_element(m_renamedTo.begin(), m_renamedTo.end());
    m_chosen.clear();
    size_t longest = 0;
    for (int x = 0; static_cast<int>(m_chosen.size()) <= highest; ++x) {
        const std::string_view name = m_table.At(x).View();
        if (TokenKinds::IsKeyword(name) || m_kept.count(name)) continue;
        m_chosen.push_back(x);
        longest = std::max(longest, name.size());
    }
    return longest;
}

template <class List>
int CShortening::Shorten(List& output, int start) {
    const int end = FindFunctionEnd(output, start);
    m_tokens.clear();
    for (int i = start; i <= end; ++i) m_tokens.push_back(At(output, i));
    m_names = &m_scanner.Scan(m_tokens);
    if (m_names->unknowable || m_names->declarations.empty()) return end;
    NumberNames();
    DecideRenamedTokens();
    if (FixNamesRenamedOnlyInPart()) DecideRenamedTokens();
    if (*std::max_element(m_renamedTo.begin(), m_renamedTo.end()) < 0) return end;
    // Kept words longer than the short names in use cannot meet them; short names of
    // more than three letters are seldom needed, and then all kept words are looked at.
    CollectKeptWords(3);
    if (ChooseShortNames() > 3) {
        CollectKeptWords(static_cast<size_t>(-1));
        ChooseShortNames();
    }
    for (size_t m = 0; m < m_renamedTo.size(); ++m) {
        const int position = m_renamedTo[m];
        if (position >= 0)
            TokenLists::SetName(output, start + static_cast<int>(m), m_table.Names(),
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

template <class List>
void ShortenAll(CShortNameTable& table, List& output) {
    CShortening shortening(table);
    const int n = Count(output);
    for (int i = 0; i < n; ++i)
        if (StartsFunction(output, i)) i = shortening.Shorten(output, i);
}

}  // namespace

void CScriptShrinker::ShortenNames(CStringArray& output) const { ShortenAll(m_shortNames, output); }

void CScriptShrinker::ShortenNames(CTokenList& output) const { ShortenAll(m_shortNames, output); }

int CScriptShrinker::ShortenFunction(CStringArray& output, int start) const {
    return CShortening(m_shortNames).Shorten(output, start);
}

int CScriptShrinker::ShortenFunction(CTokenList& output, int start) const {
    return CShortening(m_shortNames).Shorten(output, start);
}
