// Encodings of a text and its reading form (see TextEncoding.h). Shift-JIS is checked
// against code page 932 with the C library's converter.
#include "platform/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace TextEncoding {

namespace {

// Past the end this gives 0, which is no continuation, lead or high byte, so callers can look
// ahead without checking the length.
inline unsigned Byte(std::string_view s, size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; }
inline bool IsContinuation(unsigned b) { return (b & 0xC0) == 0x80; }

// The length of the UTF-8 character at i, 0 when none begins there.
size_t Utf8CharLength(std::string_view s, size_t i) {
    // A character cut off by the end of the text fails as well: for E3 81 at the end the third
    // byte reads as 0, and the result is 0.
    const unsigned b0 = Byte(s, i), b1 = Byte(s, i + 1);
    if (b0 < 0x80) return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) return IsContinuation(b1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // No overlong form (E0 below A0) and no surrogate (ED from A0 on).
        if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0)) return 0;
        return IsContinuation(b1) && IsContinuation(Byte(s, i + 2)) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        // No overlong form (F0 below 90) and nothing above U+10FFFF (F4 from 90 on).
        if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 >= 0x90)) return 0;
        return IsContinuation(b1) && IsContinuation(Byte(s, i + 2)) && IsContinuation(Byte(s, i + 3)) ? 4 : 0;
    }
    return 0;
}

// The gap from A0 to DF holds the one-byte half-width katakana of code page 932.
inline bool IsShiftJisLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The code point of plane 15 that stands for a character: a byte above 0x7F, or a
// double-byte character as lead byte times 256 plus trail byte.
constexpr std::uint32_t kPlane15 = 0xF0000;

// code must not exceed 0xFFFF, or the result leaves plane 15. Bytes 82 A0 give code 0x82A0, so
// U+F82A0, written as F3 B8 8A A0.
void AppendPlane15(std::string& out, std::uint32_t code) {
    const std::uint32_t cp = kPlane15 + code;
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

bool StartsLikeUtf16Or32(std::string_view s) {
    // The UTF-32 little-endian mark begins with FF FE, so the first test covers it. The last mark
    // needs its explicit length, since its leading zeros would otherwise make an empty view that
    // every text starts with.
    return s.starts_with("\xFF\xFE") || s.starts_with("\xFE\xFF") || s.starts_with(std::string_view("\0\0\xFE\xFF", 4));
}

// ISO-2022-JP and its kin switch to double-byte characters of 7-bit bytes with ESC "$".
bool HoldsIso2022Switch(std::string_view s) { return s.find("\x1B$") != std::string_view::npos; }

std::string Position(const char* what, size_t at) {
    return std::string("ENCODING\t") + what + " として読めないバイトがあります(" + std::to_string(at + 1) +
           " バイト目)";
}

}  // namespace

// Gives the offset of the first byte that begins no valid character, or the full size when there
// is none; an empty text therefore counts as valid.
size_t ValidUtf8Length(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        // Eight ASCII bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            // The mask tests the top bit of all eight bytes. A block with any byte above 0x7F is
            // left to the single step below, which moves on by one character before blocks are
            // tried again.
            if (w & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        const size_t len = Utf8CharLength(s, i);
        if (len == 0) return i;
        i += len;
    }
    return n;
}

size_t ValidShiftJisLength(std::string_view s, bool& doubleBytes) {
    doubleBytes = false;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // iconv_open tells a failure by this value; without the converter no text is valid.
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;  // NOLINT(performance-no-int-to-ptr)
    // The converted text is thrown away; only how far the input got matters.
    std::vector<char> buffer(1 << 16);
    char* in = const_cast<char*>(s.data());
    size_t left = s.size();
    while (left > 0) {
        char* out = buffer.data();
        size_t room = buffer.size();
        // E2BIG just means the buffer is full, so the loop goes on with it emptied. Any other
        // error, a cut-off last character included, leaves in left the bytes from the offending
        // character on.
        if (iconv(cd, &in, &left, &out, &room) != static_cast<size_t>(-1) || errno != E2BIG) break;
    }
    iconv_close(cd);
    const size_t valid = s.size() - left;
    // The first lead-range byte found cannot be a trail byte, because its own lead would have
    // ended the loop earlier.
    for (size_t i = 0; i < valid; ++i) {
        if (IsShiftJisLead(Byte(s, i))) {
            doubleBytes = true;
            break;
        }
    }
    return valid;
}

bool IsEucJpShaped(std::string_view s) {
    // Also false past the end, so a cut-off character makes the text not EUC-JP shaped.
    const auto high = [&](size_t i) { return Byte(s, i) >= 0xA1 && Byte(s, i) <= 0xFE; };
    for (size_t i = 0; i < s.size();) {
        const unsigned b = Byte(s, i);
        if (b < 0x80) {
            ++i;
        } else if (b == 0x8E && Byte(s, i + 1) >= 0xA1 && Byte(s, i + 1) <= 0xDF) {
            i += 2;  // a half-width katakana
        } else if (b == 0x8F && high(i + 1) && high(i + 2)) {
            i += 3;  // a character of JIS X 0212
        } else if (high(i) && high(i + 1)) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

Detected Detect(std::string_view s, Choice choice) {
    Detected d;
    if (StartsLikeUtf16Or32(s)) {
        d.why = "ENCODING\tUTF-16 と UTF-32 のファイルは読めません";
        return d;
    }
    // This must precede the UTF-8 check: such a text is all 7-bit bytes and would pass as valid
    // UTF-8.
    if (HoldsIso2022Switch(s)) {
        d.why = "ENCODING\tISO-2022-JP (JIS) のファイルは読めません";
        return d;
    }
    d.known = true;
    const size_t utf8 = choice == Choice::ShiftJis ? 0 : ValidUtf8Length(s);
    // Plain ASCII and empty texts end here too, with d.encoding left as Detected initialises it.
    if (choice != Choice::ShiftJis && utf8 == s.size()) return d;
    if (choice == Choice::Utf8) {
        d.known = false;
        d.why = Position("UTF-8", utf8);
        return d;
    }
    bool doubleBytes = false;
    const size_t sjis = ValidShiftJisLength(s, doubleBytes);
    if (choice == Choice::ShiftJis) {
        d.known = sjis == s.size();
        d.encoding = Encoding::ShiftJis;
        if (!d.known) d.why = Position("Shift_JIS", sjis);
        return d;
    }
    // The automatic choice never fails, as single bytes fit anything. Bytes 82 A0 are valid, hold
    // a lead and are not EUC-JP shaped: Shift-JIS. A4 A2 reads as two katakana without a lead:
    // single-byte.
    d.encoding = sjis == s.size() && doubleBytes && !IsEucJpShaped(s) ? Encoding::ShiftJis : Encoding::SingleByte;
    return d;
}

std::string ToReadingForm(std::string_view s, Encoding encoding) {
    if (encoding == Encoding::Utf8) return std::string(s);
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned b = Byte(s, i);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else if (encoding == Encoding::ShiftJis && IsShiftJisLead(b) && i + 1 < s.size()) {
            AppendPlane15(out, b << 8 | Byte(s, i + 1));
            ++i;
        } else if (encoding == Encoding::SingleByte && b == 0xA0) {
            out += "\xC2\xA0";
        } else {
            AppendPlane15(out, b);
        }
    }
    return out;
}

// Reverses ToReadingForm. On false, bytes holds only what was converted before the refused
// character.
bool FromReadingForm(std::string_view form, Encoding encoding, std::string& bytes) {
    bytes.clear();
    if (encoding == Encoding::Utf8) {
        bytes.assign(form);
        return true;
    }
    bytes.reserve(form.size());
    for (size_t i = 0; i < form.size();) {
        const unsigned b = Byte(form, i);
        if (b < 0x80) {
            bytes += static_cast<char>(b);
            ++i;
            continue;
        }
        if (encoding == Encoding::SingleByte && b == 0xC2 && Byte(form, i + 1) == 0xA0) {
            bytes += '\xA0';
            i += 2;
            continue;
        }
        // Plane 15 takes four bytes in UTF-8, so any shorter character has no byte in this
        // encoding and is refused.
        if (Utf8CharLength(form, i) != 4) return false;
        const std::uint32_t cp = (b & 0x07) << 18 | (Byte(form, i + 1) & 0x3F) << 12 | (Byte(form, i + 2) & 0x3F) << 6 |
                                 (Byte(form, i + 3) & 0x3F);
        if (cp < kPlane15 || cp > kPlane15 + 0xFFFF) return false;
        const std::uint32_t code = cp - kPlane15;
        if (code >= 0x100) {
            if (encoding != Encoding::ShiftJis || !IsShiftJisLead(code >> 8)) return false;
            bytes += static_cast<char>(code >> 8);
            bytes += static_cast<char>(code & 0xFF);
        } else {
            // These codes are refused to keep one form per byte: ASCII stands for itself, A0 is
            // the no-break space in single-byte text, and a lone Shift-JIS lead would merge with
            // the byte after it.
            if (code < 0x80 || (encoding == Encoding::SingleByte && code == 0xA0) ||
                (encoding == Encoding::ShiftJis && IsShiftJisLead(code)))
                return false;
            bytes += static_cast<char>(code);
        }
        i += 4;
    }
    return true;
}

const char* Name(Encoding encoding) {
    switch (encoding) {
    case Encoding::ShiftJis: return "Shift_JIS";
    case Encoding::SingleByte: return "1バイト文字";
    default: return "UTF-8";
    }
}

}  // namespace TextEncoding
