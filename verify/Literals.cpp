// The values of literals (see Literals.h).
#include "verify/Literals.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace JsSyntax {

namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}


// \u escape at body[i] == 'u'; the code point, i moved past it; ~0u if not valid.
std::uint32_t ReadUnicodeEscape(std::string_view body, size_t& i) {
    std::uint32_t cp = 0;
    ++i;
    if (i < body.size() && body[i] == '{') {
        for (++i; i < body.size() && body[i] != '}'; ++i) {
            if (Hex(body[i]) < 0) return ~0u;
            cp = cp * 16 + static_cast<std::uint32_t>(Hex(body[i]));
            // Tested after each digit, so that a long run of digits cannot overflow cp.
            if (cp > 0x10FFFF) return ~0u;
        }
        ++i;
        return cp;
    }
    for (int k = 0; k < 4; ++k, ++i) {
        if (i >= body.size() || Hex(body[i]) < 0) return ~0u;
        cp = cp * 16 + static_cast<std::uint32_t>(Hex(body[i]));
    }
    return cp;
}

// One escape after "\" at body[i]; appends its value and moves i past it.
void CookEscape(std::string_view body, size_t& i, std::string& out, std::uint32_t& pendingHigh) {
    const char c = body[i];
    switch (c) {
    case 'n': out += '\n'; ++i; return;
    case 't': out += '\t'; ++i; return;
    case 'r': out += '\r'; ++i; return;
    case 'b': out += '\b'; ++i; return;
    case 'f': out += '\f'; ++i; return;
    case 'v': out += '\v'; ++i; return;
    case '\r': i += (i + 1 < body.size() && body[i + 1] == '\n') ? 2 : 1; return;
    case '\n': ++i; return;
    case 'x':
        // Both digits must lie in the body: "x41" gives 4 * 16 + 1 = 65, "A". Otherwise the "x"
        // stands for itself below.
        if (i + 2 < body.size() + 0 && Hex(body[i + 1]) >= 0 && Hex(body[i + 2]) >= 0) {
            AppendUtf8(out, static_cast<std::uint32_t>(Hex(body[i + 1]) * 16 + Hex(body[i + 2])));
            i += 3;
            return;
        }
        break;
    case 'u': {
        const std::uint32_t cp = ReadUnicodeEscape(body, i);
        if (cp == ~0u) {
            out += "\\u";
            return;
        }
        // a surrogate pair written as two escapes is one character
        if (cp >= 0xDC00 && cp <= 0xDFFF && pendingHigh) {
            // The first half was already written as a lone surrogate of three bytes; it is taken
            // back before the whole character is written.
            out.resize(out.size() - 3);
            // For D83D and DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00));
            pendingHigh = 0;
            return;
        }
        AppendUtf8(out, cp);
        pendingHigh = (cp >= 0xD800 && cp <= 0xDBFF) ? cp : 0;
        return;
    }
    default: break;
    }
    if (c >= '0' && c <= '7') {
        std::uint32_t v = 0;
        // Keeps the value within one byte: "\377" is 255, while "\400" is read as "\40" followed
        // by the character "0".
        const int maxDigits = c <= '3' ? 3 : 2;
        for (int k = 0; k < maxDigits && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++k, ++i)
            v = v * 8 + static_cast<std::uint32_t>(body[i] - '0');
        AppendUtf8(out, v);
        return;
    }
    if (c == '\xE2' && body.substr(i, 2) == "\xE2\x80" && i + 2 < body.size() &&
        (body[i + 2] == '\xA8' || body[i + 2] == '\xA9')) {
        i += 3;  // line continuation with U+2028 / U+2029
        return;
    }
    // Any other character stands for itself without the backslash, such as a quote or a second
    // backslash.
    out += c;
    ++i;
}

}  // namespace

std::string CookedString(std::string_view body, Encoding encoding) {
    std::string out;
    out.reserve(body.size());
    std::uint32_t pendingHigh = 0;
    for (size_t i = 0; i < body.size();) {
        const char c = body[i];
        // A backslash that is the last byte has nothing to escape and is copied below.
        if (c == '\\' && i + 1 < body.size()) {
            ++i;
            const std::uint32_t high = pendingHigh;
            pendingHigh = 0;
            if (body[i] == 'u') pendingHigh = high;
            CookEscape(body, i, out, pendingHigh);
            continue;
        }
        pendingHigh = 0;
        if (encoding == Encoding::ShiftJis && i + 1 < body.size()) {
            const auto b = static_cast<unsigned char>(c);
            if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
                // The pair is copied whole because its second byte may be 0x5C, which would
                // otherwise be taken for a backslash.
                out.append(body.substr(i, 2));
                i += 2;
                continue;
            }
        }
        if (c == '\r') {  // CR and CRLF in a template are LF
            out += '\n';
            i += (i + 1 < body.size() && body[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Escapes stay as written; only line ends change, so CRLF gives one LF.
std::string RawTemplate(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r') {
            out += '\n';
            if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
            continue;
        }
        out += body[i];
    }
    return out;
}

double NumberValue(std::string_view raw) {
    std::string digits;
    for (const char c : raw)
        if (c != '_') digits += c;
    if (digits.size() > 1 && digits[0] == '0') {
        // Setting bit 0x20 makes a letter lowercase and leaves a digit as it is, so "0X" and "0x"
        // read alike.
        const char k = static_cast<char>(digits[1] | 0x20);
        int base = k == 'x' ? 16 : k == 'o' ? 8 : k == 'b' ? 2 : 0;
        size_t from = 2;
        // A leading 0 means octal only without a point, an exponent, 8 or 9: "017" is 1 * 8 + 7 =
        // 15, but "089" is 89. An "e" in a hexadecimal number does no harm, as its base is already
        // set.
        if (base == 0 && digits.find_first_of(".eE89") == std::string::npos) base = 8, from = 1;  // 017
        if (base) {
            double v = 0;
            for (size_t i = from; i < digits.size(); ++i) v = v * base + Hex(digits[i]);
            return v;
        }
    }
    // read alike whatever the locale of the program (a window program takes the user's)
    if (digits.starts_with(".")) digits = "0" + digits;
    double v = 0;
    // Reads the decimal forms, among them a plain "0", which the length test above lets through to
    // here.
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    return v;
}

}  // namespace JsSyntax
