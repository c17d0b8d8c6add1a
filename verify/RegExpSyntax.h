// The check of a regular expression's pattern: whether it is one the language
// accepts, with the u or v flag (full Unicode syntax) or without (with the
// extensions browsers keep for old patterns).
#pragma once

#include <cstdint>
#include <string_view>

namespace JsSyntax {

// nullptr when pattern (the text between the slashes) is valid, else the reason, and
// errorAt the offset in pattern.
const char* CheckRegExpPattern(std::string_view pattern, bool unicode, bool unicodeSets, std::uint32_t& errorAt);

}  // namespace JsSyntax
