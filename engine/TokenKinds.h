// Kinds of bytes and tokens as the cleaner, the tokenizer, the joiner and the
// shortening tell them apart. A token's kind is read from its bytes alone.
#pragma once

#include <array>
#include <string_view>

namespace TokenKinds {

constexpr std::string_view kOperatorBytes = "+-*/%<=>!&|^~?:(){}.;,[]";

constexpr std::array<bool, 256> MakeByteSet(std::string_view bytes) {
    std::array<bool, 256> set{};
    for (char ch : bytes) set[static_cast<unsigned char>(ch)] = true;
    return set;
}

inline constexpr std::array<bool, 256> kIsOperator = MakeByteSet(kOperatorBytes);
inline constexpr std::array<bool, 256> kIsWord =
    MakeByteSet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_$");

inline bool IsOperatorByte(char ch) { return kIsOperator[static_cast<unsigned char>(ch)]; }
inline bool IsWordByte(char ch) { return kIsWord[static_cast<unsigned char>(ch)]; }
// Blanks that TokenizeLine trims at the ends of a line: 0x09 to 0x0D and 0x20.
inline bool IsTrimByte(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }
inline bool IsSpaceByte(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

bool IsKeyword(std::string_view s);
bool IsNonValueKeyword(std::string_view s);

// A regular-expression literal token begins with "/" but is longer than one byte; it
// is an operand and does not count as beginning with an operator character.
inline bool BeginsWithOperator(std::string_view t) {
    return !t.empty() && IsOperatorByte(t[0]) && !(t[0] == '/' && t.size() > 1);
}

// Neither a keyword nor beginning with an operator character: names, numbers,
// strings and regular expressions.
inline bool IsPlain(std::string_view t) { return !BeginsWithOperator(t) && !IsKeyword(t); }

inline bool IsValueKeyword(std::string_view t) {
    return t == "false" || t == "null" || t == "this" || t == "true";
}

// Keywords after which a statement may end; no other keyword can end one.
inline bool CanEndStatement(std::string_view t) {
    return t == "break" || t == "continue" || t == "debugger" || IsValueKeyword(t);
}

// Keywords after which a "/" starts a regular expression rather than a division.
inline bool IsRegExpLeadKeyword(std::string_view t) {
    return t == "return" || t == "typeof" || t == "instanceof" || t == "in" || t == "new" || t == "delete" ||
           t == "void" || t == "throw" || t == "case" || t == "do" || t == "else";
}

// A "/" starts a regular expression after this token (an empty token: the start of the file).
inline bool RegExpMayFollow(std::string_view prev) {
    if (prev.empty()) return true;
    if (BeginsWithOperator(prev)) return prev != ")" && prev != "]";
    return IsRegExpLeadKeyword(prev);
}

// A token that the tokenizer kept whole from a call of "search", "match" or "replace"
// up to the end of its regular expression, such as «replace(/a/g»; its "(" is part of it.
inline bool IsKeptWholeCall(std::string_view t, std::string_view* method = nullptr) {
    for (std::string_view name : {std::string_view("search"), std::string_view("match"), std::string_view("replace")}) {
        if (t.substr(0, name.size()) != name) continue;
        size_t i = name.size();
        while (i < t.size() && IsSpaceByte(t[i])) ++i;
        if (i < t.size() && t[i] == '(') {
            if (method) *method = name;
            return true;
        }
    }
    return false;
}

}  // namespace TokenKinds
