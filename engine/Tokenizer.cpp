// The tokenizer: cuts one cleaned line into tokens at white space and around operator
// characters, keeping string literals and regular-expression literals whole.
//
// A "/" opens a regular-expression literal (one token) when the token before it is
// nothing, an operator other than ")" and "]", or a keyword such as "return"; the token
// before it is the pending word, else the last token of the list. A literal given to
// "search", "match" or "replace" is kept whole together with the method name and its
// "(" (regular-expression mode), and may go on over the next lines.
#include <string_view>

#include "engine/RegExpLiteral.h"
#include "engine/ScriptShrinker.h"
#include "engine/TokenList.h"
#include "engine/TokenKinds.h"

namespace {

using TokenKinds::IsSpaceByte;

// The method check: the pending word names a method that takes a regular expression,
// after a ".", and the rest of the line goes on with "(" and "/".
bool StartsKeptWholeCall(std::string_view lastToken, const std::string& buffer, std::string_view line, size_t j) {
    if (lastToken != ".") return false;
    if (buffer != "search" && buffer != "match" && buffer != "replace") return false;
    char found[2];
    int count = 0;
    for (size_t p = j; p < line.size() && count < 2; ++p) {
        if (IsSpaceByte(line[p])) continue;
        if (line[p] == ';') break;
        found[count++] = line[p];
    }
    return count == 2 && found[0] == '(' && found[1] == '/';
}

size_t TrailingBackslashes(std::string_view t) {
    size_t n = 0;
    while (n < t.size() && t[t.size() - 1 - n] == '\\') ++n;
    return n;
}

}  // namespace

void CScriptShrinker::FlushToken(CStringArray& tokens, std::string& buffer) {
    tokens.Add(CString(std::move(buffer)));
    buffer.clear();
}

namespace {

template <class List>
int TokenizeInto(List& tokens, const CString& line, int* bInComment, int* bInDQuote, int* bInSQuote, int* bInRegExp,
                 int* nRegExpSlashes, CLineCarry* carry) {
    using namespace TokenLists;
    CLineCarry localCarry;
    if (!carry) carry = &localCarry;
    const char continued = carry->cContinueQuote;
    const CString cleaned = CScriptShrinker::StripComments(line, bInComment, carry);
    carry->cContinueQuote = 0;

    // Trim; a line that goes on with a string keeps its leading blanks, they belong to it.
    std::string_view s = cleaned.View();
    while (!s.empty() && TokenKinds::IsTrimByte(s.back())) s.remove_suffix(1);
    if (!continued)
        while (!s.empty() && TokenKinds::IsTrimByte(s.front())) s.remove_prefix(1);
    if (s.empty()) {
        carry->cContinueQuote = continued;
        return 1;
    }

    const int firstOfLine = Count(tokens);
    auto lastToken = [&] { return Count(tokens) ? At(tokens, Count(tokens) - 1) : std::string_view(); };
    std::string buffer;
    buffer.reserve(64);
    bool blankSinceFlush = false;
    auto flush = [&] {
        if (!buffer.empty()) {
            Add(tokens, buffer);
            buffer.clear();
        }
        blankSinceFlush = false;
    };
    size_t backslashes = 0;  // backslashes standing right before position j
    CRegExpLiteral literals(s);
    const size_t len = s.size();
    for (size_t j = 0; j < len; ++j) {
        const char ch = s[j];
        const bool counts = backslashes % 2 == 0;
        backslashes = ch == '\\' ? backslashes + 1 : 0;
        if (!*bInRegExp && counts) {
            // A quote of the kind not open inside the other kind opens or closes a string,
            // which is one token with its quotes.
            auto toggleString = [&](int* bInString) {
                if (*bInString) {
                    buffer += ch;
                    flush();
                    *bInString = 0;
                } else {
                    flush();
                    buffer += ch;
                    *bInString = 1;
                }
            };
            if (ch == '"' && !*bInSQuote) {
                toggleString(bInDQuote);
                continue;
            }
            if (ch == '\'' && !*bInDQuote) {
                toggleString(bInSQuote);
                continue;
            }
        }
        if (!*bInRegExp && !*bInSQuote && !*bInDQuote && !buffer.empty() &&
            StartsKeptWholeCall(lastToken(), buffer, s, j)) {
            *bInRegExp = 1;
            *nRegExpSlashes = 0;
            carry->bInRegExpClass = 0;
        }
        if (*bInSQuote || *bInDQuote) {
            buffer += ch;
        } else if (*bInRegExp) {
            if (counts && ch == '/' && !carry->bInRegExpClass) {
                if (*nRegExpSlashes == 0) {
                    *nRegExpSlashes = 1;
                } else {
                    *nRegExpSlashes = 0;
                    *bInRegExp = 0;
                }
            } else if (counts && ch == '[' && *nRegExpSlashes == 1) {
                carry->bInRegExpClass = 1;
            } else if (counts && ch == ']') {
                carry->bInRegExpClass = 0;
            }
            buffer += ch;
        } else if (ch == '/' && (j + 1 >= len || (s[j + 1] != '/' && s[j + 1] != '*')) &&
                   TokenKinds::RegExpMayFollow(!buffer.empty() ? std::string_view(buffer) : lastToken()) &&
                   literals.EndOf(j) != 0) {
            const size_t end = literals.EndOf(j);
            flush();
            buffer.assign(s.substr(j, end - j));
            flush();
            j = end - 1;
            backslashes = 0;
        } else if (IsSpaceByte(ch)) {
            const bool hadToken = Count(tokens) > firstOfLine;
            flush();
            blankSinceFlush = hadToken;
        } else if (TokenKinds::IsOperatorByte(ch)) {
            const bool blankBefore = blankSinceFlush && buffer.empty();
            flush();
            // "a + ++b": a "+" that white space parts from a following "+" keeps one
            // blank, so that the two never read as "++" (the same for "-").
            if ((ch == '+' || ch == '-') && blankBefore && Count(tokens) > firstOfLine) {
                const std::string_view last = lastToken();
                if (last.size() == 1 && last[0] == ch) AppendToLast(tokens, ' ');
            }
            buffer += ch;
            flush();
        } else {
            buffer += ch;
        }
    }
    flush();

    // A string continued by a backslash: the line's first token belongs to the last
    // token of the line before, without that backslash.
    if (continued && firstOfLine > 0 && Count(tokens) > firstOfLine) JoinWithPrevious(tokens, firstOfLine);
    if ((*bInDQuote || *bInSQuote) && TrailingBackslashes(lastToken()) % 2 == 1)
        carry->cContinueQuote = *bInDQuote ? '"' : '\'';
    return 1;
}

}  // namespace

int CScriptShrinker::TokenizeLine(CStringArray& tokens, const CString& line, int* bInComment, int* bInDQuote,
                                  int* bInSQuote, int* bInRegExp, int* nRegExpSlashes, CLineCarry* carry) {
    return TokenizeInto(tokens, line, bInComment, bInDQuote, bInSQuote, bInRegExp, nRegExpSlashes, carry);
}

int CScriptShrinker::TokenizeLine(CTokenList& tokens, const CString& line, int* bInComment, int* bInDQuote,
                                  int* bInSQuote, int* bInRegExp, int* nRegExpSlashes, CLineCarry* carry) {
    return TokenizeInto(tokens, line, bInComment, bInDQuote, bInSQuote, bInRegExp, nRegExpSlashes, carry);
}
