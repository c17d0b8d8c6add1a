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

bool IsByte(std::string_view t, char ch) { return t.size() == 1 && t[0] == ch; }

// The tokens of the function that starts at `start`, into `tokens`, up to the "}" that
// closes its body: the parameter list is passed over (a pattern or default in it may
// hold braces), then the "}" that brings the brace depth back to 0 ends it; up to the
// last token when there is none. Returns the index of the last token taken.
template <class List>
int TakeFunction(const List& output, int start, std::vector<std::string_view>& tokens) {
    const int n = Count(output);
    int body = start;
    for (int i = start + 1; i < n; ++i) {
        const std::string_view t = At(output, i);
        if (IsByte(t, '{')) break;
        if (!IsByte(t, '(')) continue;
        for (int depth = 0; i < n; ++i) {
            const std::string_view p = At(output, i);
            if (IsByte(p, '(')) {
                ++depth;
            } else if (IsByte(p, ')') && --depth == 0) {
                body = i;
                break;
            }
        }
        break;
    }
    tokens.clear();
    for (int i = start; i < body; ++i) tokens.push_back(At(output, i));
    for (int i = body, depth = 0; i < n; ++i) {
        const std::string_view t = At(output, i);
        tokens.push_back(t);
        if (IsByte(t, '{')) {
            ++depth;
        } else if (IsByte(t, '}') && --depth == 0) {
            return i;
        }
    }
    return n - 1;
}

// A map from names to their positions that is emptied without visiting its slots:
// a slot counts only when it carries the current generation.
class CPositionMap {
public:
    void Clear(size_t expected) {
        if (++m_generation == 0 || m_slots.size() < expected * 2) {
            size_t size = 64;
            while (size < expected * 2) size *= 2;
            m_slots.assign(std::max(size, m_slots.size()), SSlot{});
            m_generation = 1;
        }
        m_count = 0;
    }
    // The position of `name`, given `position` when it is new.
    int Insert(std::string_view name, int position) {
        for (size_t h = Hash(name);; h = (h + 1) & (m_slots.size() - 1)) {
            SSlot& slot = m_slots[h];
            if (slot.generation != m_generation) {
                slot = {name, position, m_generation};
                ++m_count;
                return position;
            }
            if (slot.name == name) return slot.position;
        }
    }
    int Find(std::string_view name) const {
        for (size_t h = Hash(name);; h = (h + 1) & (m_slots.size() - 1)) {
            const SSlot& slot = m_slots[h];
            if (slot.generation != m_generation) return -1;
            if (slot.name == name) return slot.position;
        }
    }

private:
    struct SSlot {
        std::string_view name;
        int position = 0;
        std::uint32_t generation = 0;
    };
    // Names are never empty; their length and three of their bytes part them well enough.
    size_t Hash(std::string_view name) const {
        const auto at = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])); };
        const size_t n = name.size();
        const std::uint32_t h = (at(0) * 31u + at(n - 1)) * 131u + at(n / 2) * 7u + static_cast<std::uint32_t>(n);
        return (h * 2654435761u >> 16) & (m_slots.size() - 1);
    }

    std::vector<SSlot> m_slots;
    std::uint32_t m_generation = 0;
    size_t m_count = 0;
};

// The ordinal of a word of one to three letters "a" to "z" in the sequence of short
// names («a» … «z», «aa» … «zz», «aaa» … «zzz»), or -1 for any other word.
int ShortOrdinal(std::string_view t) {
    if (t.empty() || t.size() > 3) return -1;
    int ordinal = 0;
    for (const char ch : t) {
        if (ch < 'a' || ch > 'z') return -1;
        ordinal = ordinal * 26 + (ch - 'a' + 1);
    }
    return ordinal - 1;
}

constexpr int kShortOrdinals = 26 + 26 * 26 + 26 * 26 * 26;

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
    bool IsKept(std::string_view name) const;
    size_t ChooseShortNames();

    CShortNameTable& m_table;
    NameScopes::CNameScanner m_scanner;
    NameScopes::SFunctionNames* m_names = nullptr;
    std::vector<std::string_view> m_tokens;
    // Each collected name's position: the place of its first collection. A name
    // collected again uses up a position that no token is renamed with.
    CPositionMap m_positionOfName;
    std::vector<int> m_positionOfDeclaration;
    std::vector<int> m_positionOfToken;  // per token written like a collected name, else -1
    std::vector<char> m_fixedPosition;   // per position: its name keeps its spelling
    std::vector<int> m_renamedTo;        // per token: the position whose short name it gets, or -1
    std::vector<std::pair<int, int>> m_events;
    std::vector<int> m_inReach;
    std::vector<char> m_everywhere;
    std::unordered_map<std::uint64_t, char> m_ways;
    // The kept words of one to three letters, by their ordinal: kept when the entry is
    // the current generation.
    std::vector<std::uint32_t> m_keptShort;
    std::uint32_t m_keptGeneration = 0;
    bool m_keptAll = false;  // m_kept holds the kept words of every length
    std::unordered_set<std::string_view> m_kept;
    std::vector<int> m_chosen;
};

void CShortening::NumberNames() {
    m_positionOfName.Clear(m_names->declarations.size());
    m_positionOfDeclaration.clear();
    int next = 0;
    for (const NameScopes::SDeclaration& d : m_names->declarations) {
        m_positionOfDeclaration.push_back(m_positionOfName.Insert(d.name, next));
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
    m_positionOfToken.assign(m_tokens.size(), -1);
    for (size_t m = 0; m < m_tokens.size(); ++m)
        if (m_names->roles[m] == NameScopes::ERole::kVariable)
            m_positionOfToken[m] = m_positionOfName.Find(m_tokens[m]);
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
    if (longest <= 3) {
        // Words of up to three letters: marked by their ordinal, which no clearing needs.
        m_keptAll = false;
        if (m_keptShort.empty() || ++m_keptGeneration == 0) {
            m_keptShort.assign(kShortOrdinals, 0);
            m_keptGeneration = 1;
        }
        const auto keep = [&](std::string_view word) {
            const int ordinal = ShortOrdinal(word);
            if (ordinal >= 0 && word.size() <= longest) m_keptShort[static_cast<size_t>(ordinal)] = m_keptGeneration;
        };
        for (size_t m = 0; m < m_tokens.size(); ++m)
            if (m_renamedTo[m] < 0) keep(m_tokens[m]);
        for (const std::string_view word : m_names->fixed) keep(word);
        return;
    }
    m_keptAll = true;
    if (m_kept.bucket_count() > 4096) m_kept = {};
    m_kept.clear();
    for (size_t m = 0; m < m_tokens.size(); ++m)
        if (m_renamedTo[m] < 0 && CouldBeShortName(m_tokens[m], longest)) m_kept.insert(m_tokens[m]);
    for (const std::string_view word : m_names->fixed)
        if (CouldBeShortName(word, longest)) m_kept.insert(word);
}

bool CShortening::IsKept(std::string_view name) const {
    if (m_keptAll) return m_kept.count(name) != 0;
    const int ordinal = ShortOrdinal(name);
    return ordinal >= 0 && m_keptShort[static_cast<size_t>(ordinal)] == m_keptGeneration;
}

// The table entries the function's positions get, in table order: every entry that is
// no keyword and equals no kept word. Returns the length of the longest one.
size_t CShortening::ChooseShortNames() {
    const int highest = *std::max_element(m_renamedTo.begin(), m_renamedTo.end());
    m_chosen.clear();
    size_t longest = 0;
    for (int x = 0; static_cast<int>(m_chosen.size()) <= highest; ++x) {
        const std::string_view name = m_table.At(x).View();
        if (TokenKinds::IsKeyword(name) || IsKept(name)) continue;
        m_chosen.push_back(x);
        longest = std::max(longest, name.size());
    }
    return longest;
}

template <class List>
int CShortening::Shorten(List& output, int start) {
    const int end = TakeFunction(output, start, m_tokens);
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
