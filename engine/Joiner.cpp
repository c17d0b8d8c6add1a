// The joiner: copies the tokens into the output list and puts back the separators
// that the language needs, a blank after a keyword that a word follows and a ";"
// where two neighbours belong to two statements that a line break used to part.
// It reads the neighbours of each token from the token list alone.
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/ScriptShrinker.h"
#include "engine/TokenList.h"
#include "engine/TokenKinds.h"

using namespace TokenKinds;
using TokenLists::At;
using TokenLists::Count;

namespace {

// For each ")" the index of the "(" it closes, -1 when there is none. A call kept
// whole with its regular expression («replace(/a/g») holds a "(" of its own.
template <class List>
std::vector<int> MatchParentheses(const List& tokens) {
    std::vector<int> match(static_cast<size_t>(Count(tokens)), -1);
    std::vector<int> open;
    for (int k = 0; k < Count(tokens); ++k) {
        const std::string_view t = At(tokens, k);
        if (t == "(" || IsKeptWholeCall(t)) {
            open.push_back(k);
        } else if (t == ")" && !open.empty()) {
            match[static_cast<size_t>(k)] = open.back();
            open.pop_back();
        }
    }
    return match;
}

// The name before the "(" at index m: the token before it, or the method name of a
// call kept whole.
template <class List>
std::string_view NameBeforeParenthesis(const List& tokens, int m) {
    std::string_view method;
    if (IsKeptWholeCall(At(tokens, m), &method)) return method;
    return At(tokens, m - 1);
}

// Whether the token at index i ends an operand, so that "+ +" after it is a postfix
// increment rather than the prefix of the next operand.
template <class List>
bool EndsOperand(const List& tokens, const std::vector<int>& match, int i) {
    const std::string_view t = At(tokens, i);
    if (IsValueKeyword(t)) return true;
    if (IsKeyword(t)) return false;
    if (t == ")") {
        const int m = match[static_cast<size_t>(i)];
        if (m < 1 || IsKeptWholeCall(At(tokens, m))) return true;
        const std::string_view head = At(tokens, m - 1);
        return !(head == "if" || head == "for" || head == "while" || head == "with" || head == "switch" ||
                 head == "catch");
    }
    if (t == "]") return true;
    return !BeginsWithOperator(t);
}

// The parameter names of every function and the first name after every "var".
template <class List, class Sink>
void CollectNames(const List& tokens, Sink&& add) {
    const int n = Count(tokens);
    for (int i = 0; i < n; ++i) {
        if (At(tokens, i) == "function") {
            bool inParameters = false;
            for (; i < n; ++i) {
                const std::string_view t = At(tokens, i);
                if (t == "(") {
                    inParameters = true;
                } else if (t == ")" || t == "{") {
                    break;
                } else if (inParameters && t != ",") {
                    add(t);
                }
            }
            if (i >= n) return;
        }
        if (At(tokens, i) == "var") {
            while (i + 1 < n && At(tokens, i + 1) == "(") ++i;
            if (i + 1 >= n) return;
            add(At(tokens, ++i));
        }
    }
}

template <class List>
void Join(List& output, const List& tokens) {
    using namespace TokenLists;
    const int n = Count(tokens);
    std::unordered_set<std::string_view> declared;
    CollectNames(tokens, [&](std::string_view name) { declared.insert(name); });
    const std::vector<int> match = MatchParentheses(tokens);
    ReserveTokens(output, static_cast<size_t>(n) + static_cast<size_t>(n) / 4);

    // Whether the tokens P2, P before index k end a statement, so that a word at k begins another.
    auto statementEndsBefore = [&](int k) {
        const std::string_view p = At(tokens, k - 1);
        if (IsPlain(p)) return true;
        const char last = p.back();
        if (last == '"' || last == '\'' || last == ']') return true;
        if (IsValueKeyword(p) || declared.count(p)) return true;
        if (k < 3) return false;
        const std::string_view p2 = At(tokens, k - 2);
        // A postfix "++" or "--": the two operators follow an operand.
        return ((p2 == "+" && p == "+") || (p2 == "-" && p == "-")) && EndsOperand(tokens, match, k - 3);
    };

    for (int k = 0; k < n; ++k) {
        const std::string_view t = At(tokens, k);
        const bool hasNext = k < n - 1;
        const std::string_view next = hasNext ? At(tokens, k + 1) : std::string_view();
        if (k == 0) {
            AddFrom(output, tokens, k);
            if (hasNext && IsKeyword(t) && !BeginsWithOperator(next)) AddSeparator(output, ' ');
            continue;
        }
        const std::string_view p = At(tokens, k - 1);
        const std::string_view p2 = k >= 2 ? At(tokens, k - 2) : std::string_view();
        if (IsNonValueKeyword(t)) {
            if (t == "in" || t == "instanceof") {
                // An operator between two operands: a blank parts it from a word before it.
                const bool blankAfterP = IsNonValueKeyword(p) || (k == 1 && IsKeyword(p));
                if (!BeginsWithOperator(p) && !blankAfterP) AddSeparator(output, ' ');
            } else {
                bool semicolon = (!BeginsWithOperator(p) && p != "else") || p == "]";
                // A keyword such as "return" or "new" cannot end a statement, unless it is a property name.
                if (semicolon && IsKeyword(p) && !CanEndStatement(p) && p2 != ".") semicolon = false;
                if (semicolon) AddSeparator(output, ';');
            }
            AddFrom(output, tokens, k);
            if (hasNext && !BeginsWithOperator(next)) AddSeparator(output, ' ');
        } else if (IsPlain(t) || IsValueKeyword(t)) {
            if (statementEndsBefore(k)) {
                // An accessor «{get x(){...}}»: the name follows "get" or "set" after a blank.
                const bool accessor = (p == "get" || p == "set") && (p2 == "{" || p2 == ",") && next == "(";
                AddSeparator(output, accessor ? ' ' : ';');
            }
            AddFrom(output, tokens, k);
        } else {
            AddFrom(output, tokens, k);
            if (t == ")" && hasNext && !BeginsWithOperator(next) && next != "in" && next != "instanceof") {
                const int m = match[static_cast<size_t>(k)];
                if (m >= 1) {
                    const std::string_view q = NameBeforeParenthesis(tokens, m);
                    if (!BeginsWithOperator(q) && !IsKeyword(q)) AddSeparator(output, ';');
                }
            }
        }
    }
}

}  // namespace

int CScriptShrinker::CollectDeclaredNames(const CStringArray& tokens, CStringArray& names) {
    names.RemoveAll();
    CollectNames(tokens, [&](std::string_view name) { names.Add(CString(name)); });
    return 1;
}

void CScriptShrinker::JoinTokens(CStringArray& output, const CStringArray& tokens) { Join(output, tokens); }

void CScriptShrinker::JoinTokens(CTokenList& output, const CTokenList& tokens) { Join(output, tokens); }
