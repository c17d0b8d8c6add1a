// The joiner: copies the tokens into the output list and puts back the separators
// that the language needs, a blank after a keyword that a word follows and a ";"
// where two neighbours belong to two statements that a line break used to part.
// It reads the neighbours of each token from the token list alone.
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/ScriptShrinker.h"
#include "engine/TokenKinds.h"

using namespace TokenKinds;

namespace {

const CString kBlank(" ");
const CString kSemicolon(";");

// For each ")" the index of the "(" it closes, -1 when there is none. A call kept
// whole with its regular expression («replace(/a/g») holds a "(" of its own.
std::vector<int> MatchParentheses(const CStringArray& tokens) {
    std::vector<int> match(static_cast<size_t>(tokens.GetSize()), -1);
    std::vector<int> open;
    for (int k = 0; k < tokens.GetSize(); ++k) {
        const std::string_view t = tokens[k].View();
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
std::string_view NameBeforeParenthesis(const CStringArray& tokens, int m) {
    std::string_view method;
    if (IsKeptWholeCall(tokens[m].View(), &method)) return method;
    return tokens[m - 1].View();
}

// Whether the token at index i ends an operand, so that "+ +" after it is a postfix
// increment rather than the prefix of the next operand.
bool EndsOperand(const CStringArray& tokens, const std::vector<int>& match, int i) {
    const std::string_view t = tokens[i].View();
    if (IsValueKeyword(t)) return true;
    if (IsKeyword(t)) return false;
    if (t == ")") {
        const int m = match[static_cast<size_t>(i)];
        if (m < 1 || IsKeptWholeCall(tokens[m].View())) return true;
        const std::string_view head = tokens[m - 1].View();
        return !(head == "if" || head == "for" || head == "while" || head == "with" || head == "switch" ||
                 head == "catch");
    }
    if (t == "]") return true;
    return !BeginsWithOperator(t);
}

}  // namespace

int CScriptShrinker::CollectDeclaredNames(const CStringArray& tokens, CStringArray& names) {
    names.RemoveAll();
    const int n = tokens.GetSize();
    for (int i = 0; i < n; ++i) {
        if (tokens[i] == "function") {
            bool inParameters = false;
            for (; i < n; ++i) {
                const CString& t = tokens[i];
                if (t == "(") {
                    inParameters = true;
                } else if (t == ")" || t == "{") {
                    break;
                } else if (inParameters && t != ",") {
                    names.Add(t);
                }
            }
            if (i >= n) return 1;
        }
        if (tokens[i] == "var") {
            while (i + 1 < n && tokens[i + 1] == "(") ++i;
            if (i + 1 >= n) return 1;
            names.Add(tokens[++i]);
        }
    }
    return 1;
}

void CScriptShrinker::JoinTokens(CStringArray& output, const CStringArray& tokens) {
    const int n = tokens.GetSize();
    CStringArray declaredList;
    CollectDeclaredNames(tokens, declaredList);
    std::unordered_set<std::string_view> declared;
    for (const CString& name : declaredList) declared.insert(name.View());
    const std::vector<int> match = MatchParentheses(tokens);
    output.Reserve(n + n / 4);

    // Whether the tokens P2, P before index k end a statement, so that a word at k begins another.
    auto statementEndsBefore = [&](int k) {
        const std::string_view p = tokens[k - 1].View();
        if (IsPlain(p)) return true;
        const char last = p.back();
        if (last == '"' || last == '\'' || last == ']') return true;
        if (IsValueKeyword(p) || declared.count(p)) return true;
        if (k < 3) return false;
        const std::string_view p2 = tokens[k - 2].View();
        // A postfix "++" or "--": the two operators follow an operand.
        return ((p2 == "+" && p == "+") || (p2 == "-" && p == "-")) && EndsOperand(tokens, match, k - 3);
    };

    for (int k = 0; k < n; ++k) {
        const CString& T = tokens[k];
        const std::string_view t = T.View();
        const bool hasNext = k < n - 1;
        const std::string_view next = hasNext ? tokens[k + 1].View() : std::string_view();
        if (k == 0) {
            output.Add(T);
            if (hasNext && IsKeyword(t) && !BeginsWithOperator(next)) output.Add(kBlank);
            continue;
        }
        const std::string_view p = tokens[k - 1].View();
        const std::string_view p2 = k >= 2 ? tokens[k - 2].View() : std::string_view();
        if (IsNonValueKeyword(t)) {
            if (t == "in" || t == "instanceof") {
                // An operator between two operands: a blank parts it from a word before it.
                const bool blankAfterP = IsNonValueKeyword(p) || (k == 1 && IsKeyword(p));
                if (!BeginsWithOperator(p) && !blankAfterP) output.Add(kBlank);
            } else {
                bool semicolon = (!BeginsWithOperator(p) && p != "else") || p == "]";
                // A keyword such as "return" or "new" cannot end a statement, unless it is a property name.
                if (semicolon && IsKeyword(p) && !CanEndStatement(p) && p2 != ".") semicolon = false;
                if (semicolon) output.Add(kSemicolon);
            }
            output.Add(T);
            if (hasNext && !BeginsWithOperator(next)) output.Add(kBlank);
        } else if (IsPlain(t) || IsValueKeyword(t)) {
            if (statementEndsBefore(k)) {
                // An accessor «{get x(){...}}»: the name follows "get" or "set" after a blank.
                const bool accessor = (p == "get" || p == "set") && (p2 == "{" || p2 == ",") && next == "(";
                output.Add(accessor ? kBlank : kSemicolon);
            }
            output.Add(T);
        } else {
            output.Add(T);
            if (t == ")" && hasNext && !BeginsWithOperator(next) && next != "in" && next != "instanceof") {
                const int m = match[static_cast<size_t>(k)];
                if (m >= 1) {
                    const std::string_view q = NameBeforeParenthesis(tokens, m);
                    if (!BeginsWithOperator(q) && !IsKeyword(q)) output.Add(kSemicolon);
                }
            }
        }
    }
}
