// The check of regular expression patterns (see RegExpSyntax.h): a recursive descent
// over the pattern grammar. Without the u or v flag a pattern is read as old code
// reads it ("{", "}" and "]" as characters, unknown escapes as the character, a
// backreference beyond the groups as an octal escape); with them every such thing is
// an error. Characters are read as the language sees them: code points with u or v,
// UTF-16 units without (so a character beyond U+FFFF is two in a class range).
#include "verify/RegExpSyntax.h"

#include <unicode/uchar.h>

#include <string>
#include <vector>

namespace JsSyntax {

namespace {

// The range test comes first because the cast keeps only the low byte: U+0124 would otherwise be
// taken for "$" (0x24).
bool IsSyntaxChar(std::uint32_t c) {
    return c < 0x80 && std::string_view("^$\\.*+?()[]{}|").find(static_cast<char>(c)) != std::string_view::npos;
}

int HexValue(std::uint32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// Binary properties a pattern may name (with their short names).
constexpr std::string_view s_binaryProperties[] = {
    "ASCII", "ASCII_Hex_Digit", "AHex", "Alphabetic", "Alpha", "Any", "Assigned", "Bidi_Control", "Bidi_C",
    "Bidi_Mirrored", "Bidi_M", "Case_Ignorable", "CI", "Cased", "Changes_When_Casefolded", "CWCF",
    "Changes_When_Casemapped", "CWCM", "Changes_When_Lowercased", "CWL", "Changes_When_NFKC_Casefolded", "CWKCF",
    "Changes_When_Titlecased", "CWT", "Changes_When_Uppercased", "CWU", "Dash", "Default_Ignorable_Code_Point", "DI",
    "Deprecated", "Dep", "Diacritic", "Dia", "Emoji", "Emoji_Component", "EComp", "Emoji_Modifier", "EMod",
    "Emoji_Modifier_Base", "EBase", "Emoji_Presentation", "EPres", "Extended_Pictographic", "ExtPict", "Extender",
    "Ext", "Grapheme_Base", "Gr_Base", "Grapheme_Extend", "Gr_Ext", "Hex_Digit", "Hex", "IDS_Binary_Operator",
    "IDSB", "IDS_Trinary_Operator", "IDST", "ID_Continue", "IDC", "ID_Start", "IDS", "Ideographic", "Ideo",
    "Join_Control", "Join_C", "Logical_Order_Exception", "LOE", "Lowercase", "Lower", "Math",
    "Noncharacter_Code_Point", "NChar", "Pattern_Syntax", "Pat_Syn", "Pattern_White_Space", "Pat_WS",
    "Quotation_Mark", "QMark", "Radical", "Regional_Indicator", "RI", "Sentence_Terminal", "STerm", "Soft_Dotted",
    "SD", "Terminal_Punctuation", "Term", "Unified_Ideograph", "UIdeo", "Uppercase", "Upper", "Variation_Selector",
    "VS", "White_Space", "space", "XID_Continue", "XIDC", "XID_Start", "XIDS",
};

// Properties whose members may be several characters long. Property accepts them only with the v
// flag and never in \P.
constexpr std::string_view s_stringProperties[] = {
    "Basic_Emoji", "Emoji_Keycap_Sequence", "RGI_Emoji_Modifier_Sequence", "RGI_Emoji_Flag_Sequence",
    "RGI_Emoji_Tag_Sequence", "RGI_Emoji_ZWJ_Sequence", "RGI_Emoji",
};

// Whether value is, spelled exactly, a name of a value of property.
bool IsValueName(UProperty property, const std::string& value) {
    // ICU's lookup matches loosely, ignoring case, "_", "-" and spaces, so "lu" finds the same
    // value as "Lu". Only the comparison with each of the value's names below makes the spelling
    // count.
    const std::int32_t v = u_getPropertyValueEnum(property, value.c_str());
    if (v == UCHAR_INVALID_CODE) return false;
    for (int choice = 0; choice < 8; ++choice) {
        const char* name = u_getPropertyValueName(property, v, static_cast<UPropertyNameChoice>(choice));
        if (name && value == name) return true;
    }
    return false;
}

// One object reads one pattern from left to right, with m_i as the cursor all grammar methods
// share. A method leaves m_i after what it has read. Failure travels through m_error: once it is
// set, Done, Peek and Eat bring the loops to a stop and the recursion unwinds.
class CRegExpChecker {
public:
    CRegExpChecker(std::string_view p, bool u, bool v) : m_p(p), m_unicode(u || v), m_sets(v) {}

    const char* Run(std::uint32_t& errorAt) {
        // The groups must be counted first: whether \2 is a backreference, and whether \k begins
        // one in old code, depends on groups that may stand further on.
        Prescan();
        Disjunction();
        if (!m_error && m_i < m_p.size()) Error(m_p[m_i] == ')' ? "a \")\" has no \"(\"" : "a character that cannot stand here");
        if (!m_error)
            for (const auto& [name, at] : m_references)
                if (!HasGroup(name)) Error("a backreference names no group", at);
        errorAt = static_cast<std::uint32_t>(m_errorAt);
        return m_error;
    }

private:
    void Error(const char* why) { Error(why, m_i); }
    void Error(const char* why, size_t at) {
        if (!m_error) m_error = why, m_errorAt = at;
    }
    bool Done() const { return m_error || m_i >= m_p.size(); }
    bool Peek(char c) const { return !m_error && m_i < m_p.size() && m_p[m_i] == c; }
    bool Eat(char c) {
        if (!Peek(c)) return false;
        ++m_i;
        return true;
    }
    bool Ahead(std::string_view s) const { return m_p.substr(m_i, s.size()) == s; }

    // The next character: a code point with u or v, else a UTF-16 unit.
    std::uint32_t NextChar() {
        // While the low half is pending, m_i still stands on the first byte of the character, so
        // the pattern does not seem to end between the halves. The bytes are skipped only here.
        if (m_pendingLow) {
            const std::uint32_t low = m_pendingLow;
            m_pendingLow = 0;
            m_i += m_lowLength;
            return low;
        }
        const auto b0 = static_cast<unsigned char>(m_p[m_i]);
        if (b0 < 0x80) return ++m_i, b0;
        // The lead byte tells how many bytes follow, and the mask drops its length marks: F0 9F 98
        // 80 gives U+1F600.
        int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
        std::uint32_t cp = b0 & (0x3F >> extra);
        size_t k = 1;
        for (; k <= static_cast<size_t>(extra) && m_i + k < m_p.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(m_p[m_i + k]) & 0x3F);
        // Without u or v, U+1F600 is returned as D83D now and as DE00 by the next call.
        if (cp >= 0x10000 && !m_unicode) {
            m_pendingLow = 0xDC00 + ((cp - 0x10000) & 0x3FF);
            m_lowLength = k;
            return 0xD800 + ((cp - 0x10000) >> 10);
        }
        m_i += k;
        return cp;
    }

    void Prescan();
    bool HasGroup(const std::string& name) const;
    void Disjunction();
    void Alternative();
    bool Term();
    void Group();
    void Modifiers();
    bool Quantifier(bool quantifiable);
    bool BracedQuantifier(bool consume);
    std::uint32_t AtomEscape(bool inClass, bool& isClass);
    bool UnicodeEscape(std::uint32_t& cp);
    std::string GroupName();
    bool Property(bool negated, bool& strings);
    void Class();
    void ClassRanges();
    bool ClassAtom(std::uint32_t& cp);
    bool ClassSet(bool& strings);
    bool ClassSetOperand(bool& strings, std::uint32_t& cp);

    std::string_view m_p;
    bool m_unicode;
    bool m_sets;
    size_t m_i = 0;
    std::uint32_t m_pendingLow = 0;
    size_t m_lowLength = 0;
    const char* m_error = nullptr;
    size_t m_errorAt = 0;
    int m_groups = 0;
    bool m_named = false;
    // Every group name met, kept to the end for the references; m_active, in contrast, is cut back
    // at each alternative.
    std::vector<std::string> m_allNames;
    std::vector<std::string> m_active;  // group names on the path through the alternatives so far
    // Each name after \k with the offset of its "\"; Run looks them up last, as the group may
    // follow.
    std::vector<std::pair<std::string, size_t>> m_references;
    bool m_lastStrings = false;  // the last class escape was a property of strings
};

// The number of capturing groups and whether any is named, known before the pattern
// is read (a backreference may come before its group).
void CRegExpChecker::Prescan() {
    bool inClass = false;
    for (size_t i = 0; i < m_p.size(); ++i) {
        const char c = m_p[i];
        if (c == '\\') ++i;
        else if (c == '[') inClass = true;
        else if (c == ']') inClass = false;
        else if (c == '(' && !inClass) {
            if (i + 1 < m_p.size() && m_p[i + 1] == '?') {
                // "(?<name>" captures, while "(?<=" and "(?<!" are lookbehinds, and other groups
                // that begin with "(?" capture nothing. So (a)(?:b)(?<n>c) counts 2 groups.
                if (i + 2 < m_p.size() && m_p[i + 2] == '<' && i + 3 < m_p.size() && m_p[i + 3] != '=' && m_p[i + 3] != '!') {
                    ++m_groups;
                    m_named = true;
                }
            } else {
                ++m_groups;
            }
        }
    }
}

bool CRegExpChecker::HasGroup(const std::string& name) const {
    for (const std::string& n : m_allNames)
        if (n == name) return true;
    return false;
}

// Groups in different alternatives may share a name, since only one of them can take part in a
// match. Each alternative therefore starts with only the names from before the disjunction, and
// afterwards the names of all of them are active: (?<a>x)|(?<a>y) is accepted,
// (?:(?<a>x)|(?<a>y))(?<a>z) is refused at the third name.
void CRegExpChecker::Disjunction() {
    const size_t mark = m_active.size();
    std::vector<std::string> names;
    Alternative();
    while (Eat('|')) {
        names.insert(names.end(), m_active.begin() + static_cast<std::ptrdiff_t>(mark), m_active.end());
        m_active.resize(mark);
        Alternative();
    }
    m_active.insert(m_active.end(), names.begin(), names.end());
}

void CRegExpChecker::Alternative() {
    while (!Done() && !Peek('|') && !Peek(')'))
        if (!Term()) return;
}

// Reads one atom or assertion with its quantifier. Alternative calls it only with a character
// left, so m_p[m_i] exists. The lookarounds must be tried before the plain "(", as Group would
// take "?<=" for the start of a name.
bool CRegExpChecker::Term() {
    const char c = m_p[m_i];
    bool quantifiable = true;
    if (c == '^' || c == '$') {
        ++m_i;
        quantifiable = false;
    } else if (Ahead("\\b") || Ahead("\\B")) {
        m_i += 2;
        quantifiable = false;
    } else if (Ahead("(?=") || Ahead("(?!") || Ahead("(?<=") || Ahead("(?<!")) {
        const bool behind = m_p[m_i + 2] == '<';
        m_i += behind ? 4 : 3;
        Disjunction();
        if (!Eat(')')) Error("a group does not end");
        // Old code may repeat a lookahead, as in (?=a)*, but not a lookbehind; with u or v neither
        // can be repeated.
        quantifiable = !behind && !m_unicode;
    } else if (c == '(') {
        Group();
    } else if (c == '[') {
        Class();
    } else if (c == '.') {
        ++m_i;
    } else if (c == '\\') {
        ++m_i;
        bool isClass = false;
        AtomEscape(false, isClass);
    } else if (c == '*' || c == '+' || c == '?') {
        Error("a quantifier has nothing to repeat");
    } else if (c == '{') {
        // Without u or v a "{" is a character unless it begins a complete quantifier: "{a" and
        // "{,5}" are text, while "{2}" is an error, having nothing before it.
        if (m_unicode || BracedQuantifier(false)) Error("a quantifier has nothing to repeat");
        ++m_i;
    } else if ((c == '}' || c == ']') && m_unicode) {
        Error("a character that must be escaped");
    } else {
        NextChar();
    }
    return Quantifier(quantifiable);
}

// {n}, {n,} or {n,m} at m_i; consumed when consume. With an error when n > m.
bool CRegExpChecker::BracedQuantifier(bool consume) {
    // Nothing is moved or reported until the closing "}" is found, so a caller can look first with
    // consume false and still read the same text as characters.
    size_t i = m_i + 1;
    // A double takes a count of any length without the overflow of an integer.
    auto digits = [&](double& v) {
        const size_t from = i;
        v = 0;
        while (i < m_p.size() && m_p[i] >= '0' && m_p[i] <= '9') v = v * 10 + (m_p[i++] - '0');
        return i > from;
    };
    double lo = 0, hi = -1;
    if (!digits(lo)) return false;
    if (i < m_p.size() && m_p[i] == ',') {
        ++i;
        // digits leaves 0 in hi when it finds none, which would make {3,} look out of order (0 <
        // 3); a negative value keeps it out of that test.
        if (!digits(hi)) hi = -2;
    } else {
        hi = lo;
    }
    if (i >= m_p.size() || m_p[i] != '}') return false;
    if (consume) {
        if (hi >= 0 && hi < lo) Error("a quantifier's range is out of order");
        m_i = i + 1;
    }
    return true;
}

// Finding no quantifier is no failure: the result is false only when an error is set, and that
// ends the loop in Alternative.
bool CRegExpChecker::Quantifier(bool quantifiable) {
    if (Done()) return !m_error;
    const char c = m_p[m_i];
    bool found = false;
    if (c == '*' || c == '+' || c == '?') {
        ++m_i;
        found = true;
    } else if (c == '{' && BracedQuantifier(false)) {
        BracedQuantifier(true);
        found = true;
    }
    if (!found) return !m_error;
    if (!quantifiable) Error("an assertion is repeated");
    Eat('?');
    return !m_error;
}

std::string CRegExpChecker::GroupName() {
    // at the character after "<"
    std::string name;
    bool first = true;
    while (!m_error && m_i < m_p.size() && m_p[m_i] != '>') {
        std::uint32_t cp;
        const size_t at = m_i;
        if (m_p[m_i] == '\\') {
            ++m_i;
            if (!Eat('u') || !UnicodeEscape(cp)) return Error("a group name has a bad escape", at), name;
        } else {
            const bool saved = m_unicode;
            m_unicode = true;  // names are read by code points
            cp = NextChar();
            m_unicode = saved;
        }
        const bool ok = first ? (cp == '$' || cp == '_' || u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_START))
                              : (cp == '$' || cp == 0x200C || cp == 0x200D ||
                                 u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_CONTINUE));
        if (!ok) return Error("a group name is not a name", at), name;
        name.append(std::to_string(cp)).push_back(',');
        first = false;
    }
    if (first || !Eat('>')) Error("a group name is not a name");
    return name;
}

void CRegExpChecker::Group() {
    ++m_i;  // (
    if (Ahead("?<")) {
        m_i += 2;
        const size_t at = m_i;
        const std::string name = GroupName();
        for (const std::string& n : m_active)
            if (n == name) Error("a group name is used twice", at);
        // Pushed before the content is read, so that a group inside cannot take the same name:
        // (?<a>(?<a>x)) is refused.
        m_active.push_back(name);
        m_allNames.push_back(name);
    } else if (Ahead("?:")) {
        m_i += 2;
    } else if (Peek('?')) {
        ++m_i;
        Modifiers();
    }
    Disjunction();
    if (!Eat(')')) Error("a group does not end");
}

// (?ims-ims: ...) after "(?"
void CRegExpChecker::Modifiers() {
    const size_t at = m_i;
    // One bit for each of i, m and s, shared by both sides of the dash: (?ii:x) and (?i-i:x) are
    // both refused.
    unsigned seen = 0;
    bool dash = false;
    int on = 0, off = 0;
    while (!Done() && m_p[m_i] != ':') {
        const char c = m_p[m_i];
        if (c == '-' && !dash) {
            dash = true;
        } else {
            const size_t k = std::string_view("ims").find(c);
            if (k == std::string_view::npos) return Error("a group has an unknown modifier", at);
            if (seen & (1u << k)) return Error("a modifier is given twice", at);
            seen |= 1u << k;
            ++(dash ? off : on);
        }
        ++m_i;
    }
    if (!Eat(':')) return Error("a group has an unknown modifier", at);
    // One side may be empty, as in (?i-:x) or (?-i:x), but not both.
    if (dash && on == 0 && off == 0) Error("a group's modifiers are empty", at);
}

// Returns false for a malformed escape without reporting it, since the caller decides whether that
// is an error or a plain "u". m_i may have moved by then, so a caller that goes on must put it
// back.
bool CRegExpChecker::UnicodeEscape(std::uint32_t& cp) {
    // after "\u"
    cp = 0;
    if (m_unicode && Eat('{')) {
        int n = 0;
        while (m_i < m_p.size() && HexValue(static_cast<unsigned char>(m_p[m_i])) >= 0) {
            cp = cp * 16 + static_cast<std::uint32_t>(HexValue(static_cast<unsigned char>(m_p[m_i++])));
            if (cp > 0x10FFFF) return false;
            ++n;
        }
        return n > 0 && Eat('}');
    }
    for (int k = 0; k < 4; ++k) {
        if (m_i + static_cast<size_t>(k) >= m_p.size() || HexValue(static_cast<unsigned char>(m_p[m_i + static_cast<size_t>(k)])) < 0) return false;
    }
    for (int k = 0; k < 4; ++k) cp = cp * 16 + static_cast<std::uint32_t>(HexValue(static_cast<unsigned char>(m_p[m_i++])));
    // a surrogate pair written as two escapes is one code point
    if (m_unicode && cp >= 0xD800 && cp <= 0xDBFF && Ahead("\\u")) {
        const size_t save = m_i;
        m_i += 2;
        std::uint32_t low = 0;
        bool ok = true;
        for (int k = 0; k < 4 && ok; ++k) {
            ok = m_i < m_p.size() && HexValue(static_cast<unsigned char>(m_p[m_i])) >= 0;
            if (ok) low = low * 16 + static_cast<std::uint32_t>(HexValue(static_cast<unsigned char>(m_p[m_i++])));
        }
        if (ok && low >= 0xDC00 && low <= 0xDFFF) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        else m_i = save;
    }
    return true;
}

// After "\": the character it stands for (isClass for \d, \p{...} and the like).
std::uint32_t CRegExpChecker::AtomEscape(bool inClass, bool& isClass) {
    isClass = false;
    if (m_i >= m_p.size()) return Error("a \"\\\" ends the pattern"), 0;
    const char c = m_p[m_i];
    const size_t at = m_i - 1;
    // All the digits form one number, which is a backreference when the whole pattern has that
    // many groups. With one group \1 is a backreference, while \12 is an octal escape for 10 in
    // old code and an error with u or v.
    if (c >= '1' && c <= '9' && !inClass) {
        double n = 0;
        size_t j = m_i;
        while (j < m_p.size() && m_p[j] >= '0' && m_p[j] <= '9') n = n * 10 + (m_p[j++] - '0');
        if (n <= m_groups) return m_i = j, 0;
        if (m_unicode) return Error("a backreference names no group", at), 0;
        // old code: an octal escape or the digit itself
    }
    if (c >= '0' && c <= '9') {
        ++m_i;
        if (c == '0' && !(m_i < m_p.size() && m_p[m_i] >= '0' && m_p[m_i] <= '9')) return 0;
        if (m_unicode) return Error("an octal escape in a Unicode pattern", at), 0;
        if (c <= '7') {
            std::uint32_t v = static_cast<std::uint32_t>(c - '0');
            // Takes up to three digits while the value stays below 256: \377 is 255, but \400
            // stops after "40" with 32 and leaves the "0" as a character.
            for (int k = 0; k < 2 && m_i < m_p.size() && m_p[m_i] >= '0' && m_p[m_i] <= '7' && v * 8 < 256; ++k)
                v = v * 8 + static_cast<std::uint32_t>(m_p[m_i++] - '0');
            return v;
        }
        return static_cast<std::uint32_t>(c);
    }
    // Outside a class, \k in old code is a plain "k" unless the pattern has a named group
    // somewhere, which Prescan has found out.
    if (c == 'k' && !inClass && (m_unicode || m_named)) {
        ++m_i;
        if (!Eat('<')) return Error("\\k is not followed by a group name", at), 0;
        m_references.emplace_back(GroupName(), at);
        return 0;
    }
    ++m_i;
    switch (c) {
    case 'd': case 'D': case 's': case 'S': case 'w': case 'W': isClass = true; return 0;
    case 'p': case 'P':
        if (!m_unicode) return static_cast<std::uint32_t>(c);
        {
            bool strings = false;
            isClass = true;
            if (!Property(c == 'P', strings)) Error("an unknown property", at);
            // Passed on through a member, as isClass cannot tell a property of strings from
            // another class escape; ClassSetOperand clears it before the call and reads it after.
            if (strings) m_lastStrings = true;
            return 0;
        }
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case 'b': return 8;  // in a class: backspace
    case '-':
        if (m_unicode && !inClass) return Error("a needless escape in a Unicode pattern", at), 0;
        return '-';
    case 'c':
        // Bit 0x20 folds the case, and the remainder by 32 gives the control character: \cJ is 74
        // % 32 = 10, a line feed.
        if (m_i < m_p.size() && ((m_p[m_i] | 0x20) >= 'a' && (m_p[m_i] | 0x20) <= 'z'))
            return static_cast<std::uint32_t>(m_p[m_i++] % 32);
        if (!m_unicode && inClass && m_i < m_p.size() && ((m_p[m_i] >= '0' && m_p[m_i] <= '9') || m_p[m_i] == '_'))
            return static_cast<std::uint32_t>(m_p[m_i++] % 32);
        if (m_unicode) return Error("\\c is not followed by a letter", at), 0;
        --m_i;  // "\" stands for itself
        // m_i is on the "c" again, which is read next as a character of its own.
        return '\\';
    case 'x':
        if (m_i + 1 < m_p.size() && HexValue(static_cast<unsigned char>(m_p[m_i])) >= 0 &&
            HexValue(static_cast<unsigned char>(m_p[m_i + 1])) >= 0) {
            m_i += 2;
            return static_cast<std::uint32_t>(HexValue(static_cast<unsigned char>(m_p[m_i - 2])) * 16 +
                                              HexValue(static_cast<unsigned char>(m_p[m_i - 1])));
        }
        if (m_unicode) return Error("\\x is not followed by two hex digits", at), 0;
        return 'x';
    case 'u': {
        std::uint32_t cp = 0;
        const size_t save = m_i;
        if (UnicodeEscape(cp)) return cp;
        if (m_unicode) return Error("a \\u escape is not valid", at), 0;
        m_i = save;
        return 'u';
    }
    default: break;
    }
    // Back to the escaped character, because it may be longer than one byte and NextChar has to
    // read it whole.
    --m_i;
    const std::uint32_t cp = NextChar();
    if (m_unicode && !IsSyntaxChar(cp) && cp != '/') {
        if (!(m_sets && inClass && std::string_view("&-!#%,:;<=>@`~").find(static_cast<char>(cp)) != std::string_view::npos))
            Error("a needless escape in a Unicode pattern", at);
    }
    return cp;
}

bool CRegExpChecker::Property(bool negated, bool& strings) {
    if (!Eat('{')) return false;
    const size_t close = m_p.find('}', m_i);
    if (close == std::string_view::npos) return false;
    const std::string body(m_p.substr(m_i, close - m_i));
    m_i = close + 1;
    const size_t eq = body.find('=');
    if (eq != std::string::npos) {
        const std::string name = body.substr(0, eq), value = body.substr(eq + 1);
        // The mask property also knows groups of categories, such as L or Letter, where the plain
        // category property knows only single ones such as Lu.
        if (name == "General_Category" || name == "gc") return IsValueName(UCHAR_GENERAL_CATEGORY_MASK, value);
        if (name == "Script" || name == "sc" || name == "Script_Extensions" || name == "scx")
            return IsValueName(UCHAR_SCRIPT, value);
        return false;
    }
    for (const std::string_view p : s_binaryProperties)
        if (p == body) return true;
    for (const std::string_view p : s_stringProperties) {
        if (p != body) continue;
        strings = true;
        return m_sets && !negated;
    }
    // A category may stand without its property name: \p{Lu} means \p{gc=Lu}.
    return IsValueName(UCHAR_GENERAL_CATEGORY_MASK, body);
}

void CRegExpChecker::Class() {
    ++m_i;  // [
    const bool negated = Eat('^');
    if (m_sets) {
        bool strings = false;
        ClassSet(strings);
        // [^\q{ab}] is refused, while [^\q{a}] is valid, as it holds only a single character.
        if (negated && strings) Error("a negated class holds strings");
    } else {
        ClassRanges();
    }
    if (!Eat(']')) Error("a class does not end");
}

// One class atom; false when it is a class escape (no character).
bool CRegExpChecker::ClassAtom(std::uint32_t& cp) {
    if (m_p[m_i] == '\\') {
        ++m_i;
        bool isClass = false;
        cp = AtomEscape(true, isClass);
        return !isClass;
    }
    cp = NextChar();
    return true;
}

void CRegExpChecker::ClassRanges() {
    while (!Done() && !Peek(']')) {
        const size_t at = m_i;
        std::uint32_t a = 0, b = 0;
        const bool aChar = ClassAtom(a);
        // A "-" makes a range only between two atoms: in [a-] it is left in place and read as a
        // character on the next turn.
        if (m_error || !Peek('-') || m_i + 1 >= m_p.size() || m_p[m_i + 1] == ']') continue;
        ++m_i;  // -
        const bool bChar = ClassAtom(b);
        // In old code [\d-x] is no range but the digits, "-" and "x", all of which have been
        // consumed by now.
        if (!aChar || !bChar) {
            if (m_unicode) Error("a class escape stands in a range", at);
            continue;
        }
        if (a > b) Error("a class range is out of order", at);
    }
}

// One operand of a v-mode class: a nested class, \q{...}, a class escape or a
// character (cp set, returns true for a character).
bool CRegExpChecker::ClassSetOperand(bool& strings, std::uint32_t& cp) {
    const size_t at = m_i;
    if (Peek('[')) {
        ++m_i;
        const bool negated = Eat('^');
        bool inner = false;
        ClassSet(inner);
        if (negated && inner) Error("a negated class holds strings", at);
        strings = strings || inner;
        if (!Eat(']')) Error("a class does not end");
        return false;
    }
    if (Ahead("\\q{")) {
        m_i += 3;
        size_t length = 0;
        while (!Done() && !Peek('}')) {
            if (Eat('|')) {
                // An alternative of exactly one character counts as a character; a longer or empty
                // one makes the class hold strings. So \q{a|b} holds none, but \q{ab|c} and \q{}
                // do.
                if (length != 1) strings = true;
                length = 0;
                continue;
            }
            std::uint32_t c;
            if (!ClassAtom(c)) Error("a class escape stands in \\q{}", at);
            ++length;
        }
        if (length != 1) strings = true;
        if (!Eat('}')) Error("\\q{ does not end");
        return false;
    }
    if (Peek('\\')) {
        m_lastStrings = false;
        const bool isChar = ClassAtom(cp);
        if (m_lastStrings) strings = true;
        return isChar;
    }
    const char c = m_p[m_i];
    // These must be escaped to stand for themselves in a v-mode class. A "-" that arrives here is
    // no range, as ClassSet consumes the "-" of a range before it calls.
    if (std::string_view("()[]{}/-|").find(c) != std::string_view::npos) {
        Error("a character that must be escaped in a class", at);
        return false;
    }
    if (m_i + 1 < m_p.size() && m_p[m_i + 1] == c && std::string_view("&!#$%*+,.:;<=>?@^`~").find(c) != std::string_view::npos) {
        Error("a doubled punctuator in a class", at);
        return false;
    }
    cp = NextChar();
    return true;
}

// Reads the content of a class up to its "]", which is left for the caller. What follows the first
// operand decides the form: "&&" an intersection, "--" a subtraction, anything else a union with
// ranges. Forms do not mix within one pair of brackets, so [a-z&&b] is refused and [[a-z]&&b]
// accepted.
bool CRegExpChecker::ClassSet(bool& strings) {
    if (Peek(']')) return true;
    std::uint32_t a = 0, b = 0;
    bool aChar = ClassSetOperand(strings, a);
    const bool intersection = Ahead("&&"), subtraction = Ahead("--");
    if (intersection || subtraction) {
        bool opStrings = strings;
        strings = intersection ? strings : strings;
        while (!m_error && (intersection ? Ahead("&&") : Ahead("--"))) {
            m_i += 2;
            if (Peek('&') && intersection) return Error("a doubled punctuator in a class"), false;
            bool s = false;
            ClassSetOperand(s, b);
            // An intersection can hold strings only when every operand does; a subtraction keeps
            // the answer of its first operand, as taking away adds nothing.
            if (intersection) opStrings = opStrings && s;
        }
        if (intersection) strings = opStrings;
        if (!m_error && !Peek(']')) Error("a class mixes operators");
        return !m_error;
    }
    while (!m_error && !Peek(']') && !Done()) {
        if (Ahead("&&") || Ahead("--")) return Error("a class mixes operators"), false;
        // Only a single character can begin a range. aChar is false after a class escape, a nested
        // class or a finished range, so [a-c-e] is refused.
        if (Peek('-') && aChar) {
            ++m_i;
            const size_t at = m_i;
            const bool bChar = ClassSetOperand(strings, b);
            if (!bChar) return Error("a range has no character at its end", at), false;
            if (a > b) Error("a class range is out of order", at);
            aChar = false;
            continue;
        }
        aChar = ClassSetOperand(strings, a);
    }
    return !m_error;
}

}  // namespace

// The reasons are string literals, so the returned pointer outlives the checker. errorAt is
// written in either case, 0 for a valid pattern, and counts bytes.
const char* CheckRegExpPattern(std::string_view pattern, bool unicode, bool unicodeSets, std::uint32_t& errorAt) {
    CRegExpChecker checker(pattern, unicode, unicodeSets);
    return checker.Run(errorAt);
}

}  // namespace JsSyntax
