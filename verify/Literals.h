// The values of literals: what a string or template part holds once its escapes are
// read, and the value of a number, so that two spellings of one value compare equal.
#pragma once

#include <string>
#include <string_view>

#include "verify/JsLexer.h"

namespace JsSyntax {

// The characters of a string's or template's body (without quotes or backticks) with
// escapes and line continuations read; code points as UTF-8, unpaired surrogates as
// their three-byte form. Lone bytes of other encodings stay as they are.
std::string CookedString(std::string_view body, Encoding encoding);

// The raw text of a template part as the language gives it to a tag: CR and CRLF
// read as LF.
std::string RawTemplate(std::string_view body);

// The value of a number literal (any base, separators allowed); for a BigInt the
// digits in base 10 without leading zeros would be needed, so the text is compared.
double NumberValue(std::string_view raw);

}  // namespace JsSyntax
