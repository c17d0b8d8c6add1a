// The encodings a JavaScript file may be written in, how the encoding of a file is
// found, and the one form in which the minifier and the output check read all of them.
//
// The reading form of a UTF-8 text is the text itself. In the other encodings every
// character above ASCII becomes one code point of plane 15 (private use) in UTF-8, four
// bytes none of which is ASCII: a Shift-JIS character takes its second byte with it, so
// that no second byte can be read as a quote, a backslash, a bracket or a letter, and
// no character of either encoding reads as a Unicode blank or line end. The no-break
// space 0xA0 of the single-byte code pages becomes U+00A0, the blank it is there. The
// way back gives every byte of every character again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace TextEncoding {

enum class Encoding { Utf8, ShiftJis, SingleByte };

// The setting: the encoding found from the bytes, or one the user names.
enum class Choice { Auto = 0, Utf8 = 1, ShiftJis = 2 };

struct Detected {
    bool known = false;
    Encoding encoding = Encoding::Utf8;
    std::string why;  // when not known: why the text cannot be read, for the user
};

// The encoding a text is read in. Auto: valid UTF-8 (with or without a byte-order mark)
// is UTF-8; otherwise valid Shift-JIS (code page 932) that holds double-byte characters
// and is not equally valid EUC-JP is Shift-JIS; otherwise single bytes, as every
// ASCII-compatible code page reads (ISO-8859-x, Windows-125x, EUC-JP). A named encoding
// must read the whole text. Texts in UTF-16 or UTF-32 (by their byte-order mark) and in
// ISO-2022-JP are read in none.
Detected Detect(std::string_view bytes, Choice choice);

// The length of the longest start of the text that is valid UTF-8.
size_t ValidUtf8Length(std::string_view bytes);
// Shift-JIS as code page 932 has it (every double-byte character an assigned or a
// user-defined one): the length of the longest valid start; doubleBytes tells whether a
// double-byte character was met in it.
size_t ValidShiftJisLength(std::string_view bytes, bool& doubleBytes);
// Whether the bytes are built as EUC-JP builds its characters.
bool IsEucJpShaped(std::string_view bytes);

// The reading form of a text that is valid in the encoding (see above).
std::string ToReadingForm(std::string_view bytes, Encoding encoding);
// The bytes of a reading form again; false when it holds something that no character of
// the encoding gives.
bool FromReadingForm(std::string_view form, Encoding encoding, std::string& bytes);

// "UTF-8", "Shift_JIS", "1バイト文字".
const char* Name(Encoding encoding);

}  // namespace TextEncoding
