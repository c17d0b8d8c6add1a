// The line cleaner: drops "//" and "/* */" comments from one line, leaving string
// literals and regular-expression literals alone. Only the block-comment flag, the
// last token kept and a string continued by a backslash go on to the next line.
//
// Whether a "/" opens a regular expression is decided from the token kept before it:
// the last word (bytes A-Z, a-z, 0-9, "_", "$"), or else the last non-blank byte of
// the cleaned text so far. A literal that opens and closes on the line is copied whole,
// so comment markers and quotes inside it count for nothing.
#include "engine/RegExpLiteral.h"
#include "engine/ScriptShrinker.h"
#include "engine/TokenKinds.h"

namespace {

constexpr size_t kWordKept = 16;  // longer than every keyword that may precede a literal

// Records a kept byte as the token before the next "/".
void NoteKeptByte(CLineCarry& carry, char ch, bool& wordOpen) {
    if (TokenKinds::IsTrimByte(ch)) {
        wordOpen = false;
        return;
    }
    if (TokenKinds::IsWordByte(ch)) {
        if (!wordOpen || carry.nCleanPrev != 1) carry.strCleanWord.clear();
        if (carry.strCleanWord.size() < kWordKept) carry.strCleanWord += ch;
        carry.nCleanPrev = 1;
        wordOpen = true;
        return;
    }
    carry.nCleanPrev = 2;
    carry.cCleanPrevByte = ch;
    wordOpen = false;
}

bool LiteralMayStart(const CLineCarry& carry) {
    switch (carry.nCleanPrev) {
        case 0: return true;
        case 1: return TokenKinds::IsRegExpLeadKeyword(carry.strCleanWord);
        case 2: return TokenKinds::RegExpMayFollow(std::string_view(&carry.cCleanPrevByte, 1));
        default: return false;  // a regular expression is an operand
    }
}

}  // namespace

CString CScriptShrinker::StripComments(const CString& line, int* bInComment, CLineCarry* carry) {
    CLineCarry localCarry;
    if (!carry) carry = &localCarry;
    const std::string_view s = line.View();
    const size_t len = s.size();
    std::string out;
    out.reserve(len);
    // A line that goes on with a string of the line before starts inside it.
    int dq = carry->cContinueQuote == '"' ? 1 : 0;
    int sq = carry->cContinueQuote == '\'' ? 1 : 0;
    size_t backslashes = 0;  // backslashes standing right before position j
    bool wordOpen = false;
    CRegExpLiteral literals(s);
    for (size_t j = 0; j < len; ++j) {
        const char ch = s[j];
        const char next = j + 1 < len ? s[j + 1] : '\0';
        const bool hasNext = j + 1 < len;
        // A quote is a delimiter when an even number of backslashes stands before it.
        const bool counts = backslashes % 2 == 0;
        if (!*bInComment) {
            if (ch == '"' && !sq) {
                if (counts) dq ^= 1;
            } else if (ch == '\'' && !dq) {
                if (counts) sq ^= 1;
            }
        }
        if (!dq && !sq && hasNext) {
            if (ch == '/' && next == '/' && !*bInComment) break;
            if ((ch == '/' && next == '*') || (ch == '*' && next == '/')) {
                *bInComment = ch == '/' ? 1 : 0;
                ++j;
                backslashes = 0;
                continue;
            }
        }
        if (!dq && !sq && !*bInComment && ch == '/' && LiteralMayStart(*carry)) {
            if (const size_t end = literals.EndOf(j)) {
                out.append(s.substr(j, end - j));
                carry->nCleanPrev = 3;
                wordOpen = false;
                backslashes = 0;
                j = end - 1;
                continue;
            }
        }
        if (!*bInComment) {
            out += ch;
            NoteKeptByte(*carry, ch, wordOpen);
        }
        backslashes = ch == '\\' ? backslashes + 1 : 0;
    }
    return CString(std::move(out));
}
