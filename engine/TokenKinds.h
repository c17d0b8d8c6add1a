// Kinds of bytes and tokens as the scanner, the joiner and the shortening tell them
// apart. A token's kind is read from its bytes alone.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace TokenKinds {

// What a byte is to the scanner outside literals and comments.
enum ByteClass : std::uint8_t {
    kWordByte,   // part of a name, a keyword or a number (also bytes above 0x7F, "$", "_", "#", "\")
    kBlankByte,  // blank, tab, vertical tab, form feed
    kBreakByte,  // line feed, carriage return
    kOperatorByte,
    kQuoteByte,     // " and '
    kBacktickByte,  // ` opens a template literal
};

// Each operator byte is a token of its own.
constexpr std::string_view kOperatorBytes = "+-*/%<=>!&|^~?:(){}.;,[]";
constexpr std::string_view kBlankBytes = " \t\v\f";
constexpr std::string_view kBreakBytes = "\n\r";

constexpr std::array<ByteClass, 256> MakeByteClasses() {
    std::array<ByteClass, 256> classes{};
    for (char ch : kOperatorBytes) classes[static_cast<unsigned char>(ch)] = kOperatorByte;
    for (char ch : kBlankBytes) classes[static_cast<unsigned char>(ch)] = kBlankByte;
    for (char ch : kBreakBytes) classes[static_cast<unsigned char>(ch)] = kBreakByte;
    classes[static_cast<unsigned char>('"')] = kQuoteByte;
    classes[static_cast<unsigned char>('\'')] = kQuoteByte;
    classes[static_cast<unsigned char>('`')] = kBacktickByte;
    return classes;
}

inline constexpr std::array<ByteClass, 256> kByteClasses = MakeByteClasses();

inline ByteClass ClassOf(char ch) { return kByteClasses[static_cast<unsigned char>(ch)]; }
inline bool IsOperatorByte(char ch) { return ClassOf(ch) == kOperatorByte; }
inline bool IsWordByte(char ch) { return ClassOf(ch) == kWordByte; }
// White space between tokens: blanks and line breaks.
inline bool IsSpaceByte(char ch) { return ClassOf(ch) == kBlankByte || ClassOf(ch) == kBreakByte; }
inline bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// One-byte operator tokens that a blank may have to part from the token after them
// ("a + +b", "a / /re/", "x. 5", "a < !b") or from the token before them ("/re/ /",
// "/re/ *", "a# !", "1 ."). Between any other one-byte operator token and its
// neighbour the joiner never puts a blank.
constexpr std::string_view kMayJoinNextBytes = "+-/.<";
constexpr std::string_view kMayJoinPreviousBytes = "/*!.";

bool IsKeyword(std::string_view s);
bool IsNonValueKeyword(std::string_view s);

// A regular-expression literal token begins with "/" but is longer than one byte; it
// is an operand and does not count as beginning with an operator character.
inline bool BeginsWithOperator(std::string_view t) {
    return !t.empty() && IsOperatorByte(t[0]) && !(t[0] == '/' && t.size() > 1);
}

}  // namespace TokenKinds
