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

template <class List>
std::vector<std::string_view> TokensOf(const List& output, int start, int end) {
    std::vector<std::string_view> tokens;
    tokens.reserve(static_cast<size_t>(end - start + 1));
    for (int i = start; i <= end; ++i) tokens.push_back(At(output, i));
    return tokens;
}

// Each collected name's position: the place of its first collection. A name collected
// again uses up a position that no token is renamed with.
struct SNamePositions {
    std::unordered_map<std::string_view, int> ofName;
    std::vector<int> ofDeclaration;  // per declaration, the position of its name
};

SNamePositions NumberNames(const NameScopes::SFunctionNames& names) {
    SNamePositions positions;
    int next = 0;
    for (const NameScopes::SDeclaration& d : names.declarations) {
        positions.ofDeclaration.push_back(positions.ofName.try_emplace(d.name, next).first->second);
        ++next;
    }
    return positions;
}

// For each token, the position whose short name it gets, or -1 when it stays as
// written: it must stand for a variable, be written like a collected name that keeps
// no fixed spelling, and lie within the reach of a declaration of that name.
std::vector<int> DecideRenamedTokens(const std::vector<std::string_view>& tokens,
                                     const NameScopes::SFunctionNames& names, const SNamePositions& positions) {
    const size_t count = names.declarations.size();
    std::vector<char> everywhere(count, 0);
    std::vector<std::pair<int, int>> events;  // (token, +position+1 entering a reach / -(position+1) leaving it)
    for (size_t d = 0; d < count; ++d) {
        const NameScopes::SDeclaration& decl = names.declarations[d];
        if (names.fixed.count(decl.name)) continue;
        const int position = positions.ofDeclaration[d];
        if (decl.everywhere) {
            everywhere[static_cast<size_t>(position)] = 1;
        } else {
            events.emplace_back(decl.begin, position + 1);
            events.emplace_back(decl.end + 1, -(position + 1));
        }
    }
    std::sort(events.begin(), events.end());

    std::vector<int> inReach(count, 0);
    std::vector<int> renamedTo(tokens.size(), -1);
    size_t e = 0;
    for (int m = 0; m < static_cast<int>(tokens.size()); ++m) {
        for (; e < events.size() && events[e].first <= m; ++e)
            inReach[static_cast<size_t>(std::abs(events[e].second) - 1)] += events[e].second > 0 ? 1 : -1;
        if (names.roles[static_cast<size_t>(m)] != NameScopes::ERole::kVariable) continue;
        const auto it = positions.ofName.find(tokens[static_cast<size_t>(m)]);
        if (it == positions.ofName.end() || names.fixed.count(it->first)) continue;
        const size_t position = static_cast<size_t>(it->second);
        if (everywhere[position] || inReach[position] > 0) renamedTo[static_cast<size_t>(m)] = it->second;
    }
    return renamedTo;
}

// The names that some variable tokens of one function (written with "function")
// would carry renamed and others as written: such a name keeps its spelling.
std::vector<std::string_view> NamesRenamedOnlyInPart(const std::vector<std::string_view>& tokens,
                                                     const NameScopes::SFunctionNames& names,
                                                     const SNamePositions& positions,
                                                     const std::vector<int>& renamedTo) {
    struct SKey {
        int function;
        int position;
        bool operator==(const SKey& o) const { return function == o.function && position == o.position; }
    };
    struct SKeyHash {
        size_t operator()(const SKey& k) const { return std::hash<long long>()((static_cast<long long>(k.function) << 32) ^ k.position); }
    };
    std::unordered_map<SKey, int, SKeyHash> ways;  // bit 1 renamed, bit 2 as written
    std::vector<std::string_view> conflicts;
    for (size_t m = 0; m < tokens.size(); ++m) {
        if (names.roles[m] != NameScopes::ERole::kVariable) continue;
        const auto it = positions.ofName.find(tokens[m]);
        if (it == positions.ofName.end() || names.fixed.count(it->first)) continue;
        int& way = ways[SKey{names.functionOf[m], it->second}];
        const int before = way;
        way |= renamedTo[m] >= 0 ? 1 : 2;
        if (way == 3 && before != 3) conflicts.push_back(it->first);
    }
    return conflicts;
}

bool CouldBeShortName(std::string_view t) {
    if (t.empty()) return false;
    for (const char ch : t)
        if (ch < 'a' || ch > 'z') return false;
    return true;
}

// The words that stay as written in the function and that a short name could equal:
// the tokens not renamed and the words of template substitutions.
std::unordered_set<std::string_view> KeptWords(const std::vector<std::string_view>& tokens,
                                               const std::vector<int>& renamedTo,
                                               const NameScopes::SFunctionNames& names) {
    std::unordered_set<std::string_view> kept;
    for (size_t m = 0; m < tokens.size(); ++m)
        if (renamedTo[m] < 0 && CouldBeShortName(tokens[m])) kept.insert(tokens[m]);
    for (const std::string_view word : names.fixed)
        if (CouldBeShortName(word)) kept.insert(word);
    return kept;
}

// The table entries the function's positions 0 to `highest` get, in table order:
// every entry that is no keyword and equals no kept word.
std::vector<int> ChooseShortNames(CShortNameTable& table, int highest,
                                  const std::unordered_set<std::string_view>& kept) {
    std::vector<int> chosen;
    for (int x = 0; static_cast<int>(chosen.size()) <= highest; ++x) {
        const std::string_view name = table.At(x).View();
        if (TokenKinds::IsKeyword(name) || kept.count(name)) continue;
        chosen.push_back(x);
    }
    return chosen;
}

template <class List>
int Shorten(CShortNameTable& table, List& output, int start) {
    const int end = FindFunctionEnd(output, start);
    const std::vector<std::string_view> tokens = TokensOf(output, start, end);
    NameScopes::SFunctionNames names = NameScopes::ScanFunction(tokens);
    if (names.unknowable || names.declarations.empty()) return end;
    const SNamePositions positions = NumberNames(names);
    std::vector<int> renamedTo = DecideRenamedTokens(tokens, names, positions);
    const std::vector<std::string_view> conflicts = NamesRenamedOnlyInPart(tokens, names, positions, renamedTo);
    if (!conflicts.empty()) {
        names.fixed.insert(conflicts.begin(), conflicts.end());
        renamedTo = DecideRenamedTokens(tokens, names, positions);
    }
    const int highest = *std::max_element(renamedTo.begin(), renamedTo.end());
    if (highest < 0) return end;
    const std::vector<int> chosen = ChooseShortNames(table, highest, KeptWords(tokens, renamedTo, names));
    for (size_t m = 0; m < renamedTo.size(); ++m) {
        const int position = renamedTo[m];
        if (position >= 0)
            TokenLists::SetName(output, start + static_cast<int>(m), table.Names(), chosen[static_cast<size_t>(position)]);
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
    const int n = Count(output);
    for (int i = 0; i < n; ++i)
        if (StartsFunction(output, i)) i = Shorten(table, output, i);
}

}  // namespace

void CScriptShrinker::ShortenNames(CStringArray& output) const { ShortenAll(m_shortNames, output); }

void CScriptShrinker::ShortenNames(CTokenList& output) const { ShortenAll(m_shortNames, output); }

int CScriptShrinker::ShortenFunction(CStringArray& output, int start) const {
    return Shorten(m_shortNames, output, start);
}

int CScriptShrinker::ShortenFunction(CTokenList& output, int start) const {
    return Shorten(m_shortNames, output, start);
}
