// Shortening: the parameters and "var" names of each top-level function get names of
// one or two letters from m_shortNames, in the order they are collected.
//
// A token is renamed when it equals a collected name and is no property name, key,
// label or accessor name. A name that a "var" of a nested function declares is renamed
// only inside that nested function. Short names that equal a token staying as written
// in the function, and "do", "if", "in", are skipped, so no two names meet.
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/ScriptShrinker.h"
#include "engine/TokenList.h"
#include "engine/TokenKinds.h"

using TokenKinds::BeginsWithOperator;
using TokenLists::At;
using TokenLists::Count;

CScriptShrinker::CScriptShrinker() {
    // "a" to "z", then "aa" to "az", "ba" to "bz", ... up to "sr": 512 names.
    char fast = 'a';
    char slow = 'a';
    for (int i = 0; i < 512; ++i) {
        if (i < 26) {
            m_shortNames.Add(CString(fast));
        } else {
            CString name;
            name.Format("%s%s", CString(slow).GetString(), CString(fast).GetString());
            m_shortNames.Add(name);
            if (fast == 'z') ++slow;
        }
        fast = fast == 'z' ? 'a' : static_cast<char>(fast + 1);
    }
}

namespace {

// A collected name: the whole function is its scope, or the nested function that
// declares it with "var" (from the "(" of its parameter list to its closing brace).
struct Declaration {
    int nameId;
    int frame;  // -1 for the whole function
};

struct NestedFunction {
    int begin;             // its "(", or its "function" token while none was met
    int end;               // its closing brace, or the end of the range
    int bodyDepth;         // the brace depth outside its body, once the body has opened
    bool parenthesisSeen;  // its parameter list has begun
};

bool OneOf(std::string_view t, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), t) != set.end();
}

// Keys of object literals, labels, and accessor names keep their names.
template <class List>
bool IsKeyOrLabel(const List& list, int m) {
    const int n = Count(list);
    auto at = [&](int i) { return i >= 0 && i < n ? At(list, i) : std::string_view(); };
    const std::string_view prev = at(m - 1);
    const std::string_view next = at(m + 1);
    if (next == ":" && (m == 0 || OneOf(prev, {"{", ",", ";", "}", ")"}) || (prev == " " && at(m - 2) == "else")))
        return true;
    if (prev == " " && OneOf(at(m - 2), {"break", "continue"})) return true;
    return prev == " " && OneOf(at(m - 2), {"get", "set"}) && OneOf(at(m - 3), {"{", ","}) && next == "(";
}

template <class List>
int Shorten(const CStringArray& shortNames, List& output, int start) {
    const int n = Count(output);
    // 1. The end: the "}" that brings the brace depth back to 0; the last token without one.
    int end = n - 1;
    for (int i = start, depth = 0; i < n; ++i) {
        const std::string_view t = At(output, i);
        if (t == "{") {
            ++depth;
        } else if (t == "}" && --depth == 0) {
            end = i;
            break;
        }
    }

    std::unordered_map<std::string_view, int> ids;  // name -> position of its first collection
    std::vector<Declaration> declarations;
    int positions = 0;
    auto collect = [&](std::string_view name, int frame) {
        const auto it = ids.try_emplace(name, positions).first;
        ++positions;
        declarations.push_back({it->second, frame});
    };

    // 2. The parameters of the function itself.
    for (int i = start, inParameters = 0; i <= end; ++i) {
        const std::string_view t = At(output, i);
        if (t == "(") {
            inParameters = 1;
        } else if (t == ")" || t == "{") {
            break;
        } else if (inParameters && t != ",") {
            collect(t, -1);
        }
    }

    // 3. The first name of every "var", with the nested function it belongs to.
    std::vector<NestedFunction> frames;
    std::vector<int> open;
    bool varMark = false;
    int varFrame = -1;
    for (int i = start, depth = 0; i <= end; ++i) {
        const std::string_view t = At(output, i);
        NestedFunction* top = open.empty() ? nullptr : &frames[static_cast<size_t>(open.back())];
        if (i > start && t == "function") {
            open.push_back(static_cast<int>(frames.size()));
            frames.push_back({i, end, -1, false});
        } else if (t == "(" && top && top->bodyDepth < 0 && !top->parenthesisSeen) {
            top->begin = i;
            top->parenthesisSeen = true;
        } else if (t == "{") {
            if (top && top->bodyDepth < 0) top->bodyDepth = depth;
            ++depth;
        } else if (t == "}") {
            --depth;
            if (top && top->bodyDepth == depth) {
                top->end = i;
                open.pop_back();
            }
        }
        if (t == "var") {
            varMark = true;
            varFrame = open.empty() ? -1 : open.back();
        } else if (varMark && !BeginsWithOperator(t) && t != " ") {
            collect(t, varFrame);
            varMark = false;
        }
    }
    if (declarations.empty()) return end;

    // Where each name is renamed: everywhere, or inside the nested functions declaring it.
    std::vector<char> everywhere(static_cast<size_t>(positions), 0);
    std::vector<std::pair<int, int>> events;  // (index, +id+1 entering / -(id+1) leaving)
    for (const Declaration& d : declarations) {
        if (d.frame < 0) {
            everywhere[static_cast<size_t>(d.nameId)] = 1;
            continue;
        }
        const NestedFunction& f = frames[static_cast<size_t>(d.frame)];
        events.emplace_back(f.begin, d.nameId + 1);
        events.emplace_back(f.end + 1, -(d.nameId + 1));
    }
    std::sort(events.begin(), events.end());

    // 4. Decide every token first: renamed (with the position of its name) or kept.
    std::vector<int> active(static_cast<size_t>(positions), 0);
    std::vector<int> renamedTo(static_cast<size_t>(end - start + 1), -1);
    std::unordered_set<std::string_view> kept;  // kept tokens that look like short names
    int highest = -1;
    size_t e = 0;
    for (int m = start; m <= end; ++m) {
        for (; e < events.size() && events[e].first <= m; ++e)
            active[static_cast<size_t>(std::abs(events[e].second) - 1)] += events[e].second > 0 ? 1 : -1;
        const std::string_view t = At(output, m);
        const auto it = ids.find(t);
        const bool renamed = it != ids.end() && (everywhere[static_cast<size_t>(it->second)] ||
                                                 active[static_cast<size_t>(it->second)] > 0) &&
                             !(m > 0 && At(output, m - 1) == ".") && !IsKeyOrLabel(output, m);
        if (renamed) {
            renamedTo[static_cast<size_t>(m - start)] = it->second;
            highest = std::max(highest, it->second);
        } else if (t.size() <= 2) {
            kept.insert(t);
        }
    }
    if (highest < 0) return end;

    // The short names this function may use, in table order.
    std::vector<int> table;  // indices into shortNames
    for (int x = 0; x < shortNames.GetSize() && static_cast<int>(table.size()) <= highest; ++x) {
        const std::string_view name = shortNames[x].View();
        if (name == "do" || name == "if" || name == "in" || kept.count(name)) continue;
        table.push_back(x);
    }
    if (static_cast<int>(table.size()) <= highest) throw CInvalidArgException();  // more names than short names

    for (int m = start; m <= end; ++m) {
        const int x = renamedTo[static_cast<size_t>(m - start)];
        if (x >= 0) TokenLists::SetName(output, m, shortNames, table[static_cast<size_t>(x)]);
    }
    return end;
}

template <class List>
void ShortenAll(const CStringArray& shortNames, List& output) {
    const int n = Count(output);
    for (int i = 0; i < n; ++i)
        if (At(output, i) == "function") i = Shorten(shortNames, output, i);
}

}  // namespace

void CScriptShrinker::ShortenNames(CStringArray& output) const { ShortenAll(m_shortNames, output); }

void CScriptShrinker::ShortenNames(CTokenList& output) const { ShortenAll(m_shortNames, output); }

int CScriptShrinker::ShortenFunction(CStringArray& output, int start) const { return Shorten(m_shortNames, output, start); }

int CScriptShrinker::ShortenFunction(CTokenList& output, int start) const { return Shorten(m_shortNames, output, start); }
