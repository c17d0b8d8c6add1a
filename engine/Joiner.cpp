// The joiner: copies the tokens into the output list and puts back what the language
// needs between them: a ";" where a line break ended a statement (the tokenizer has
// marked those), a blank where two tokens would otherwise read as one, and a line
// break after a "#!" line.
#include <cstdint>
#include <string_view>

#include "engine/FlagScan.h"
#include "engine/ScriptShrinker.h"
#include "engine/TokenKinds.h"

namespace {

using namespace TokenKinds;

// A number that a "." right after it would continue, as a fraction.
bool DotWouldContinue(std::string_view t) {
    if (t.empty() || !IsDigit(t[0])) return false;
    if (t.size() > 1 && t[0] == '0' && std::string_view("xXoObB").find(t[1]) != std::string_view::npos) return false;
    return t.find_first_of(".eE") == std::string_view::npos;
}

// Whether two neighbours written side by side would read differently, or are parted by
// a blank by custom: a keyword and the operand after it ("return 'x'", "case /a/"), an
// operand and "in" or "instanceof" after it ("'a' in o").
bool NeedsBlank(std::string_view p, std::string_view t, std::uint8_t flags) {
    const char last = p.back();
    const char first = t[0];
    if (IsWordByte(last)) {
        if (IsWordByte(first)) return true;
        if (!BeginsWithOperator(t) && IsNonValueKeyword(p)) return true;
    }
    if (first == 'i' && (t == "in" || t == "instanceof") && !BeginsWithOperator(p)) return true;
    // "a + +b", "a - --b": two operators that white space parted must not become one.
    if ((last == '+' || last == '-') && p.size() == 1 && first == last && (flags & (kBlankBefore | kLineBefore)))
        return true;
    // A "/" before a "/" or a "*" would start a comment; a word after a regular
    // expression would become its flags.
    if (last == '/' && (first == '/' || first == '*' || (p.size() > 1 && IsWordByte(first)))) return true;
    // A word right after a number would become part of it.
    if (IsWordByte(first) && (IsDigit(p[0]) || (p[0] == '.' && p.size() > 1))) return true;
    // A "." before a digit would make a fraction.
    if (last == '.' && IsDigit(first)) return true;
    // "#!" at the start would read as the line of an interpreter.
    if (last == '#' && first == '!') return true;
    // "<!--" would start a comment.
    if (last == '<' && first == '!') return true;
    return first == '.' && DotWouldContinue(p);
}

// The joiner has to look at the place before a token where the tokenizer marked a ";"
// there, or did not mark that no blank is needed.
constexpr std::uint8_t kDecidedMask = kSemicolonBefore | kNoBlankNeeded;

}  // namespace

void CScriptShrinker::JoinTokens(CTokenList& output, const CTokenList& tokens) {
    const int n = tokens.GetSize();
    output.ReserveTokens(static_cast<size_t>(n) + static_cast<size_t>(n) / 4);
    output.ShareSourcesOf(tokens);
    const std::uint8_t* const allFlags = tokens.FlagData();
    // Tokens are taken over in runs between the separators.
    int runStart = 0;
    const auto count = static_cast<size_t>(n);
    for (int k = 1; k < n; ++k) {
        // Most tokens: the tokenizer knows that nothing goes before them.
        k = static_cast<int>(
            FlagScan::NextDiffering(allFlags, static_cast<size_t>(k), count, kDecidedMask, kNoBlankNeeded));
        if (k >= n) break;
        const std::uint8_t flags = allFlags[k];
        const std::uint8_t previousFlags = allFlags[k - 1];
        char separator = 0;
        if (previousFlags & kShebang) {
            separator = '\n';
        } else if (flags & kSemicolonBefore) {
            separator = ';';
        } else if (flags & kBlankNeeded) {
            separator = ' ';
        } else if (!(flags & kNoBlankNeeded) && NeedsBlank(tokens.View(k - 1), tokens.View(k), flags)) {
            separator = ' ';
        }
        if (separator != 0) {
            output.AddRefsOf(tokens, runStart, k);
            output.AddSeparator(separator);
            runStart = k;
        }
    }
    output.AddRefsOf(tokens, runStart, n);
    // A text of nothing but the "#!" line ends with its line break.
    if (n > 0 && (allFlags[n - 1] & kShebang)) output.AddSeparator('\n');
}
