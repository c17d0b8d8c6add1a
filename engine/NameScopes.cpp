// The scan of one top-level function for the shortening: one pass over its tokens
// with a stack of the brackets it stands in (blocks, object literals and patterns,
// class bodies, parentheses, square brackets) and a stack of the nested functions.
// What a name token is follows from the bracket it stands in and its neighbours.
#include "engine/NameScopes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>

#include "engine/ScriptShrinker.h"
#include "engine/TokenKinds.h"
#include "engine/TokenList.h"

namespace NameScopes {

namespace {

// Words that are never names in JavaScript. The engine's keyword table also holds
// words such as "package", "int" or "static", which a function may use as names.
constexpr std::string_view kReservedWords[] = {
    "break", "case",   "catch", "class",      "const",   "continue", "debugger", "default", "delete",
    "do",    "else",   "enum",  "export",     "extends", "false",    "finally",  "for",     "function",
    "if",    "import", "in",    "instanceof", "new",     "null",     "return",   "super",   "switch",
    "this",  "throw",  "true",  "try",        "typeof",  "var",      "void",     "while",   "with"};

// Every word that is a keyword, a reserved word or one the scan tells apart, with what
// it is, in a small open-addressed hash table.
class CWordTable {
public:
    struct SEntry {
        std::string_view text;
        EWord word = EWord::kNone;
        bool keyword = false;
        bool reserved = false;
    };

    CWordTable() {
        static constexpr std::pair<std::string_view, EWord> kWords[] = {{"function", EWord::kFunction},
                                                                        {"var", EWord::kVar},
                                                                        {"const", EWord::kConst},
                                                                        {"let", EWord::kLet},
                                                                        {"class", EWord::kClass},
                                                                        {"with", EWord::kWith},
                                                                        {"import", EWord::kImport},
                                                                        {"export", EWord::kExport},
                                                                        {"static", EWord::kStatic},
                                                                        {"async", EWord::kAsync},
                                                                        {"await", EWord::kAwait},
                                                                        {"yield", EWord::kYield},
                                                                        {"get", EWord::kGet},
                                                                        {"set", EWord::kSet},
                                                                        {"of", EWord::kOf},
                                                                        {"from", EWord::kFrom},
                                                                        {"as", EWord::kAs},
                                                                        {"eval", EWord::kEval},
                                                                        {"arguments", EWord::kArguments},
                                                                        {"if", EWord::kIf},
                                                                        {"for", EWord::kFor},
                                                                        {"while", EWord::kWhile},
                                                                        {"switch", EWord::kSwitch},
                                                                        {"catch", EWord::kCatch},
                                                                        {"else", EWord::kElse},
                                                                        {"do", EWord::kDo},
                                                                        {"try", EWord::kTry},
                                                                        {"finally", EWord::kFinally},
                                                                        {"break", EWord::kBreak},
                                                                        {"continue", EWord::kContinue}};
        for (const auto& [text, word] : kWords) Entry(text).word = word;
        for (const auto& keyword : CScriptShrinker::s_keywords)
            Entry(std::string_view(keyword, std::char_traits<char>::length(keyword))).keyword = true;
        for (const std::string_view reserved : kReservedWords) Entry(reserved).reserved = true;
    }

    // The entry of a word (a non-empty run of name bytes), or null when it is none of them.
    const SEntry* Find(std::string_view t) const {
        if (t.size() > kLongest) return nullptr;
        // Most names are none of the words: their length, first and last letter tell.
        const unsigned first = static_cast<unsigned char>(t[0]) - 'a';
        const unsigned last = static_cast<unsigned char>(t.back()) - 'a';
        if (first >= 26 || last >= 26 || !(m_lastLetters[t.size()][first] & (1u << last))) return nullptr;
        for (size_t h = Hash(t);; h = (h + 1) & kMask) {
            const SEntry& e = m_slots[h];
            if (e.text.empty()) return nullptr;
            if (e.text == t) return &e;
        }
    }

private:
    static constexpr size_t kSlots = 256;  // more than twice the words
    static constexpr size_t kMask = kSlots - 1;
    static constexpr size_t kLongest = 12;  // "synchronized"

    static size_t Hash(std::string_view t) {
        const auto at = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(t[i])); };
        return (at(0) * 7 + at(t.size() - 1) * 131 + at(t.size() / 2) * 31 + t.size() * 61) & kMask;
    }

    SEntry& Entry(std::string_view t) {
        m_lastLetters[t.size()][t[0] - 'a'] |= 1u << (t.back() - 'a');
        for (size_t h = Hash(t);; h = (h + 1) & kMask) {
            SEntry& e = m_slots[h];
            if (e.text.empty()) e.text = t;
            if (e.text == t) return e;
        }
    }

    std::array<SEntry, kSlots> m_slots{};
    std::uint32_t m_lastLetters[kLongest + 1][26] = {};  // by length and first letter: a bit per last letter
};

const CWordTable& Words() {
    static const CWordTable table;
    return table;
}

// Bytes of an identifier as written: ASCII letters and digits, "_", "$", the backslash
// of an escape, and every byte above 0x7F.
constexpr std::array<bool, 256> MakeNameBytes() {
    std::array<bool, 256> bytes{};
    for (int u = 0; u < 256; ++u)
        bytes[static_cast<size_t>(u)] = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                                        u == '_' || u == '$' || u == '\\' || u >= 0x80;
    return bytes;
}

constexpr std::array<bool, 256> kNameBytes = MakeNameBytes();

constexpr bool IsNameByte(char ch) { return kNameBytes[static_cast<unsigned char>(ch)]; }

constexpr bool IsNameStart(char ch) { return IsNameByte(ch) && !(ch >= '0' && ch <= '9'); }

// Words that are names in some places and keywords in others. A variable written
// like one of them keeps its name wherever the function also uses the word as a keyword.
bool IsContextualWord(EWord w) {
    switch (w) {
    case EWord::kAsync:
    case EWord::kAwait:
    case EWord::kYield:
    case EWord::kLet:
    case EWord::kGet:
    case EWord::kSet:
    case EWord::kOf:
    case EWord::kFrom:
    case EWord::kAs: return true;
    default: return false;
    }
}

// Keywords whose "(" heads a statement rather than a parameter list.
bool IsControlKeyword(EWord w) {
    switch (w) {
    case EWord::kIf:
    case EWord::kFor:
    case EWord::kWhile:
    case EWord::kSwitch:
    case EWord::kCatch:
    case EWord::kWith: return true;
    default: return false;
    }
}

// What token t is, into `info`.
[[gnu::always_inline]] inline void ReadInfo(const CWordTable& words, std::string_view t, STokenInfo& info) {
    info = STokenInfo{};
    if (t.empty()) return;
    const char first = t[0];
    if (t.size() == 1) {
        // No word of the table has one letter.
        info.single = first;
        if (IsNameStart(first)) info.flags = first == '\\' ? kIdentifierToken | kEscapedToken : kIdentifierToken;
        return;
    }
    if (!IsNameStart(first)) return;
    std::uint8_t flags = kIdentifierToken;
    for (const char ch : t) {
        if (!IsNameByte(ch)) return;
        if (ch == '\\') flags |= kEscapedToken;
    }
    if (first >= 'a' && first <= 'z') {
        if (const CWordTable::SEntry* e = words.Find(t)) {
            info.word = e->word;
            if (e->keyword) flags |= kKeywordToken;
            if (e->reserved) flags &= static_cast<std::uint8_t>(~kIdentifierToken);
        }
    }
    info.flags = flags;
}

// What the scan does at a token, told by its flags and, for a one-byte token, its byte.
EScanStep ScanStepOf(char single, std::uint8_t flags) {
    if (flags & kIdentifierToken) return EScanStep::kName;
    if (flags & kKeywordToken) return EScanStep::kKeyword;
    switch (single) {
    case '(': return EScanStep::kOpenParenthesis;
    case '[': return EScanStep::kOpenSquare;
    case '{': return EScanStep::kOpenBrace;
    case ')':
    case ']':
    case '}': return EScanStep::kClose;
    case '?': return EScanStep::kQuestion;
    case ':': return EScanStep::kColon;
    case ';':
    case '\n': return EScanStep::kStatementEnd;
    case '=': return EScanStep::kEquals;
    default: return EScanStep::kNone;
    }
}

// A token's entry as one 8-byte word, so that the loop that reads the tokens copies
// and changes it in a register: the value in the low 32 bits, then the bytes of
// single, word, flags and step.
using InfoWord = std::uint64_t;
static_assert(std::endian::native == std::endian::little && sizeof(STokenInfo) == sizeof(InfoWord) &&
              std::is_trivially_copyable_v<STokenInfo>);
static_assert(offsetof(STokenInfo, value) == 0 && offsetof(STokenInfo, single) == 4 &&
              offsetof(STokenInfo, word) == 5 && offsetof(STokenInfo, flags) == 6 && offsetof(STokenInfo, step) == 7);
constexpr unsigned kFlagsShift = 48;
constexpr unsigned kStepShift = 56;

constexpr InfoWord WordOf(const STokenInfo& info) { return std::bit_cast<InfoWord>(info); }
// The entry of a token that is no word and no one-byte token, with these flags.
constexpr InfoWord WordOfFlags(std::uint8_t flags) {
    STokenInfo info;
    info.flags = flags;
    return WordOf(info);
}
constexpr std::uint8_t FlagsOfWord(InfoWord w) { return static_cast<std::uint8_t>(w >> kFlagsShift); }
constexpr EScanStep StepOfWord(InfoWord w) { return static_cast<EScanStep>(w >> kStepShift); }
constexpr InfoWord WithValue(InfoWord w, std::uint32_t value) { return (w & ~InfoWord{0xFFFFFFFFu}) | value; }

// Per first byte of a token of more than one byte: its entry, or 0 (the entry of no
// token) where a word begins, whose entry the table of words holds.
constexpr std::array<InfoWord, 256> MakeEntriesByFirstByte() {
    std::array<InfoWord, 256> entries{};
    for (size_t u = 0; u < entries.size(); ++u) {
        const char ch = static_cast<char>(u);
        if (IsNameStart(ch)) {
            entries[u] = 0;
        } else if (ch == '`') {
            entries[u] = WordOfFlags(kTemplateToken);
        } else if (ch >= '0' && ch <= '9') {
            entries[u] = WordOfFlags(kDigitStart);
        } else if (TokenKinds::kByteClasses[u] == TokenKinds::kOperatorByte && ch != '/') {
            entries[u] = WordOfFlags(kOperatorStart);  // a regular expression does not count
        } else {
            entries[u] = WordOfFlags(0);
        }
    }
    return entries;
}

constexpr std::array<InfoWord, 256> kEntriesByFirstByte = MakeEntriesByFirstByte();

// What a name token stands for in the scanned function.
enum class ERole : std::uint8_t {
    kOther,     // a keyword use of a contextual word
    kVariable,  // a reference to a variable or the binding of one
    kProperty,  // a property name, key, method or member name, label, the function's own name
};

enum class EBracket : std::uint8_t { kBlock, kObject, kClassBody, kParen, kSquare };

struct SBracket {
    EBracket kind;
    int open;
    int questions = 0;          // block: "?" of conditional expressions not yet met by their ":"
    bool initializer = false;   // class body: inside the initializer of a field
    bool forHead = false;       // parenthesis: the head of a "for" statement
    bool functionBody = false;  // block: the body of a nested function
};

// A function nested in the scanned one, or the scanned one itself: the tokens its
// "var" declarations reach, from its parameter list to its closing brace.
struct SFrame {
    int begin;
    int end;
};

// Follows the head of a function while its tokens are read one by one, up to the
// token after which the braces of its body decide where it ends: the parameter list is
// passed over (a pattern or default in it may hold braces); a function without one
// counts its braces from its first token.
class CFunctionHead {
public:
    enum class EStep : std::uint8_t {
        kHead,  // still in the head
        kBody,  // the braces from the next token on decide the end; BodyDepth() is their depth so far
        kEnd,   // the end is known already: ClosedFromStart()
    };

    explicit CFunctionHead(int start) : m_start(start) {}

    // Token i, the one byte ch (0 for a longer token).
    EStep Step(int i, char ch) {
        if (ch == '{') {
            ++m_fromStart;
        } else if (ch == '}' && --m_fromStart == 0 && m_closedFromStart < 0) {
            m_closedFromStart = i;
        }
        if (m_parentheses == 0) {
            if (i == m_start) return EStep::kHead;
            if (ch == '{') {
                if (m_closedFromStart >= 0) return EStep::kEnd;
                m_bodyDepth = m_fromStart;
                return EStep::kBody;
            }
            if (ch == '(') m_parentheses = 1;
            return EStep::kHead;
        }
        if (ch == '(') {
            ++m_parentheses;
        } else if (ch == ')' && --m_parentheses == 0) {
            m_bodyDepth = 0;
            return EStep::kBody;
        }
        return EStep::kHead;
    }
    int BodyDepth() const { return m_bodyDepth; }
    // Where the brace depth counted from the first token first came back to 0, or -1.
    int ClosedFromStart() const { return m_closedFromStart; }

private:
    int m_start;
    int m_parentheses = 0;  // depth in the parameter list
    int m_bodyDepth = 0;
    int m_fromStart = 0;  // brace depth counted from the first token
    int m_closedFromStart = -1;
};

}  // namespace

// Flag of a token of one to three letters "a" to "z" that is no keyword (see
// CNameTable::SName::ordinal).
constexpr std::uint8_t kShortWordToken = 128;

class CFunctionScanner {
public:
    CFunctionScanner();

    template <class List>
    int Read(const List& list, int start);

    SFunctionNames& Scan();
    SFunctionNames& Finish();
    // Adds to `bound` the indices of the names a parameter list binds; `defaults` tells
    // whether it has any.
    void ParameterList(int open, int close, std::vector<int>& bound, bool* defaults = nullptr) const;

    const CNameTable& Names() const { return m_names; }
    std::span<const STokenInfo> Tokens() const { return {m_tokens, static_cast<size_t>(m_n)}; }

private:
    // The buffers while a function is read, held in locals so that the loop keeps
    // them in registers.
    struct SReading {
        STokenInfo* info;
        int count;      // the tokens read
        int innermost;  // the innermost bracket not yet closed, or -1
        int room;       // the tokens the buffer holds
    };
    void Begin();
    SReading StartReading();
    [[gnu::noinline]] STokenInfo* Grown(int count);
    void FinishReading(const SReading& r);
    [[gnu::always_inline]] inline char Take(SReading& r, std::string_view t);
    [[gnu::always_inline]] inline char TakeInto(STokenInfo* info, int& count, int& innermost, std::string_view t);
    [[gnu::always_inline]] inline void NoteWordsOf(int i, InfoWord entry, std::string_view t);
    template <class List>
    int ReadBody(const List& list, int i, int depth, SReading& r);
    [[gnu::always_inline]] inline InfoWord Classify(std::string_view t);
    void LearnSingle(char ch);
    void FixWordsOfTemplate(std::string_view t);

    // Token i's entry. Every index the scan asks about lies within 3 of a token's or
    // is -1, and the kPad entries on either side of the tokens are entries of no token.
    const STokenInfo& Info(int i) const { return m_tokens[i]; }
    // The number of token i, a word.
    NameId NameAt(int i) const { return Info(i).value; }
    // Whether token i is the one byte ch.
    bool Is(int i, char ch) const { return Info(i).single == ch; }
    EWord Word(int i) const { return Info(i).word; }
    bool IsName(int i) const { return (Info(i).flags & kIdentifierToken) != 0; }
    bool IsKeywordAt(int i) const { return (Info(i).flags & kKeywordToken) != 0; }
    // The partner of bracket i, or -1.
    int MatchOf(int i) const {
        const STokenInfo& t = Info(i);
        return t.IsBracket() && t.value != kNoName ? static_cast<int>(t.value) : -1;
    }
    // The token before or after i, passing over " " separators; -1 at either end. The
    // entries of no token on either side are no " ", so they end the search.
    int Prev(int i) const {
        for (--i; m_tokens[i].single == ' ';) --i;
        return i < 0 ? -1 : i;
    }
    int Next(int i) const {
        for (++i; m_tokens[i].single == ' ';) ++i;
        return i >= m_n ? -1 : i;
    }
    SBracket* Top() { return m_stack.empty() ? nullptr : &m_stack.back(); }
    bool TopIs(EBracket kind) const { return !m_stack.empty() && m_stack.back().kind == kind; }

    void FindOwnHead();
    bool IsArrowAt(int i) const { return Is(i, '=') && Is(i + 1, '>'); }
    bool IsSpreadBefore(int i) const { return Is(i - 1, '.') && Is(i - 2, '.') && Is(i - 3, '.'); }
    bool IsControlParenthesis(int open) const;
    bool AnonymousFunctionAt(int k) const;
    bool IsOwnNameOfFunctionOrClass(int i) const;
    bool LetDeclares(int i) const;
    int ArrowParametersBegin(int arrow) const;

    void OpenParenthesis(int i);
    void OpenBrace(int i);
    void Close(int i);
    int Question(int i);
    void Colon(int i);

    [[gnu::always_inline]] inline void Keyword(int i);
    [[gnu::always_inline]] inline void Name(int i);
    [[gnu::always_inline]] inline bool IsKeyPosition(int i) const;
    [[gnu::always_inline]] inline bool IsKeyOrLabel(int m) const;
    [[gnu::always_inline]] inline bool IsMethodName(int i, int n) const;
    bool IsKeywordUse(int i) const;

    void DeclareVar(int first);
    void DeclareLexical(int first);
    void Declare(int nameIndex, int begin, int end, bool everywhere);
    int Pattern(int j, std::vector<int>& bound, int depth = 0) const;
    int SkipExpression(int k) const;
    void NoteParameters(int open, int close, int methodEnd);
    bool IsMethodParameters(int open) const;
    void NoteFunctionKeyword(int i);
    int ArrowBodyEnd(int arrow) const;
    void DeclareArrowParameters(int open, int close, int arrow);
    void AssignFunctions();
    void NoteReaches();

    CNameTable m_names;
    // The flags the tokenizer gave the tokens of the function being read, from its
    // "function" token on: they tell each "{" of an object literal (kObjectBrace).
    const std::uint8_t* m_listFlags = nullptr;
    std::array<InfoWord, 256> m_singles{};  // what each one-byte token is
    // What the reading does at each one-byte token.
    enum class ESingle : std::uint8_t { kPlain, kBracket, kWords };
    std::array<ESingle, 256> m_singleKinds{};
    int m_n = 0;
    // Per token: kPad entries of no token, the first m_n tokens, at least kPad entries
    // of no token; the buffer only grows.
    static constexpr int kPad = 8;
    std::vector<STokenInfo> m_info = std::vector<STokenInfo>(size_t{2} * kPad);
    const STokenInfo* m_tokens = m_info.data() + kPad;  // the first token's entry
    int m_room = 0;                                     // the tokens it holds
    std::vector<int> m_bound;                           // the names one declaration or parameter list binds
    int m_ownName = -1;
    int m_ownParameters = -1;
    int m_ownBody = -1;
    int m_pendingClassDepth = -1;  // the bracket depth of a "class" whose body has not opened yet
    std::vector<SBracket> m_stack;
    std::vector<SFrame> m_frames;
    std::vector<char> m_colonOpensObject;  // per ":": an object literal may follow it
    // Per parameter list with defaults: the names its defaults read that it does not bind.
    std::vector<std::pair<int, std::vector<NameId>>> m_defaultReads;
    std::vector<std::string_view> m_words;
    std::vector<std::pair<NameId, int>> m_varFrames;  // each "var" name and its frame's begin
    std::vector<SFrame> m_keywordFunctions;           // each function written with "function": its "(" to its "}"
    SFunctionNames m_out;
};

CFunctionScanner::CFunctionScanner() {
    for (int u = 0; u < 256; ++u) LearnSingle(static_cast<char>(u));
}

// The number of `word`, looked for from slot i on, given it when it is new.
NameId CNameTable::InternFrom(std::string_view word, std::uint64_t key, size_t i) {
    for (;; i = (i + 1) & m_mask) {
        const std::uint32_t slot = m_slots[i];
        if (slot == 0) return Add(word, key, i);
        if (Same(m_names[slot - 1], word, key)) return slot - 1;
    }
}

NameId CNameTable::Add(std::string_view word, std::uint64_t key, size_t slot) {
    if ((m_names.size() + 1) * 2 > m_slots.size()) {
        // Twice the slots: every word goes to its place in the larger table.
        std::vector<std::uint32_t> slots(m_slots.size() * 2, 0);
        const size_t mask = slots.size() - 1;
        for (size_t id = 0; id < m_names.size(); ++id) {
            size_t i = Bucket(m_names[id].key, m_names[id].length, m_shift - 1);
            while (slots[i] != 0) i = (i + 1) & mask;
            slots[i] = static_cast<std::uint32_t>(id + 1);
        }
        m_slots.swap(slots);
        m_mask = mask;
        --m_shift;
        slot = Bucket(key, word.size(), m_shift);
        while (m_slots[slot] != 0) slot = (slot + 1) & mask;
    }
    STokenInfo info;
    ReadInfo(Words(), word, info);
    const int ordinal = ShortWordOrdinal(word);
    const bool lowercase = std::all_of(word.begin(), word.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
    const auto id = static_cast<NameId>(m_names.size());
    info.value = id;
    info.single = 0;
    // A keyword is never a short name, so it need not be noted as a word that keeps its
    // spelling.
    if (ordinal >= 0 && !(info.flags & kKeywordToken)) info.flags |= kShortWordToken;
    info.step = ScanStepOf(0, info.flags);
    m_names.push_back({key, static_cast<std::uint32_t>(m_bytes.size()), static_cast<std::uint32_t>(word.size()), info,
                       lowercase, static_cast<std::int16_t>(ordinal)});
    m_bytes.append(word);
    m_slots[slot] = id + 1;
    return id;
}

// What a one-byte token is; a letter gets its number.
void CFunctionScanner::LearnSingle(char ch) {
    STokenInfo info;
    if (IsNameStart(ch)) {
        info.value = m_names.Intern(std::string_view(&ch, 1));
        info.flags = m_names[info.value].info.flags;
    } else if (TokenKinds::IsOperatorByte(ch)) {
        info.flags = kOperatorStart;
    } else if (ch >= '0' && ch <= '9') {
        info.flags = kDigitStart;
    } else if (ch == '`') {
        info.flags = kTemplateToken;
    }
    info.single = ch;
    info.step = ScanStepOf(ch, info.flags);
    m_singles[static_cast<unsigned char>(ch)] = WordOf(info);
    m_singleKinds[static_cast<unsigned char>(ch)] = info.IsBracket() ? ESingle::kBracket
                                                    : info.flags & (kTemplateToken | kShortWordToken) ? ESingle::kWords
                                                                                                      : ESingle::kPlain;
}

// What a token of any length but one is.
inline InfoWord CFunctionScanner::Classify(std::string_view t) {
    if (t.empty()) return WordOfFlags(kEmptyToken);
    const InfoWord entry = kEntriesByFirstByte[static_cast<unsigned char>(t[0])];
    return entry != 0 ? entry : WordOf(m_names[m_names.Intern(t)].info);
}

// The words a template literal's substitutions may read keep their spelling.
void CFunctionScanner::FixWordsOfTemplate(std::string_view t) {
    m_words.clear();
    WordsOfSubstitutions(t, m_words);
    for (const std::string_view w : m_words) m_out.Fix(m_names.Intern(w));
}

void CFunctionScanner::Begin() {
    m_n = 0;
    m_ownName = m_ownParameters = m_ownBody = m_pendingClassDepth = -1;
    m_stack.clear();
    m_frames.clear();
    m_defaultReads.clear();
    m_varFrames.clear();
    m_keywordFunctions.clear();
    m_out.unknowable = false;
    m_out.partialReaches = false;
    m_out.variables.clear();
    m_out.shortWords.clear();
    m_out.declarations.clear();
    m_out.fixed.clear();
}

// Per byte: the opening bracket that a one-byte token of it closes, else 0.
constexpr std::array<char, 256> MakeBracketOpeners() {
    std::array<char, 256> openers{};
    openers[static_cast<unsigned char>(')')] = '(';
    openers[static_cast<unsigned char>(']')] = '[';
    openers[static_cast<unsigned char>('}')] = '{';
    return openers;
}

constexpr std::array<char, 256> kBracketOpeners = MakeBracketOpeners();

// Takes the next token of the function into entry `count` of `info`, which has room
// for it: its entry, and which bracket it closes. Returns the byte of a one-byte
// bracket, else 0. The entries are handled as whole words, and the reading's state
// is the caller's locals, so that the loop keeps them in registers.
inline char CFunctionScanner::TakeInto(STokenInfo* info, int& count, int& innermost, std::string_view t) {
    const int i = count++;
    if (t.size() == 1) {
        const auto ch = static_cast<unsigned char>(t[0]);
        InfoWord entry = m_singles[ch];
        const ESingle kind = m_singleKinds[ch];
        if (kind == ESingle::kBracket) {
            if (StepOfWord(entry) != EScanStep::kClose) {
                // Until it is closed, a bracket's entry links to the bracket open before it.
                entry = WithValue(entry, static_cast<std::uint32_t>(innermost));
                innermost = i;
            } else if (innermost >= 0 && info[innermost].single == kBracketOpeners[ch]) {
                const int partner = innermost;
                innermost = static_cast<int>(info[partner].value);
                entry = WithValue(entry, static_cast<std::uint32_t>(partner));
                info[partner].value = static_cast<std::uint32_t>(i);
            }
        }
        std::memcpy(static_cast<void*>(&info[i]), &entry, sizeof entry);
        if (kind == ESingle::kPlain) return 0;
        if (kind == ESingle::kBracket) return static_cast<char>(ch);
        NoteWordsOf(i, entry, t);
        return 0;
    }
    const InfoWord entry = Classify(t);
    std::memcpy(static_cast<void*>(&info[i]), &entry, sizeof entry);
    if (FlagsOfWord(entry) & (kTemplateToken | kShortWordToken)) NoteWordsOf(i, entry, t);
    return 0;
}

// Token i, a template literal or a word of one to three letters "a" to "z", for the
// words it shows.
inline void CFunctionScanner::NoteWordsOf(int i, InfoWord entry, std::string_view t) {
    if (FlagsOfWord(entry) & kTemplateToken) [[unlikely]]
        FixWordsOfTemplate(t);
    if (FlagsOfWord(entry) & kShortWordToken) m_out.shortWords.push_back({i, static_cast<NameId>(entry & 0xFFFFFFFFu)});
}

inline char CFunctionScanner::Take(SReading& r, std::string_view t) {
    if (r.count == r.room) [[unlikely]] {
        r.info = Grown(r.count);
        r.room = m_room;
    }
    return TakeInto(r.info, r.count, r.innermost, t);
}

CFunctionScanner::SReading CFunctionScanner::StartReading() {
    Begin();
    return {m_info.data() + kPad, 0, -1, m_room};
}

// Twice the room for tokens; the `count` tokens read so far keep their places.
// Returns the first token's entry.
STokenInfo* CFunctionScanner::Grown(int count) {
    m_room = std::max(256, m_room * 2);
    m_info.resize(static_cast<size_t>(m_room) + size_t{2} * kPad);
    static_cast<void>(count);
    return m_info.data() + kPad;
}

// The tokens after the last one read tell that there are no more.
void CFunctionScanner::FinishReading(const SReading& r) {
    m_n = r.count;
    m_tokens = r.info;
    // The brackets never closed have no partner.
    for (int k = r.innermost; k >= 0;) {
        const int before = static_cast<int>(r.info[k].value);
        r.info[k].value = kNoName;
        k = before;
    }
    std::fill(r.info + r.count, r.info + r.count + kPad, STokenInfo{});
}

// The bytes of token i of a list being read.
inline std::string_view BytesOf(const CTokenList& list, int i) { return list.View(i); }

// Calls f(bytes) for the tokens from `begin` on until f returns true or `end` is
// reached; returns the index of the token f returned true for, or `end`.
template <class F>
[[gnu::always_inline]] inline int FindToken(const CTokenList& list, int begin, int end, F&& f) {
    return list.FindView(begin, end, f);
}

// Reads the tokens of a function's body from i on, up to the "}" that brings the
// brace depth, `depth` before token i, back to 0. Returns its index, or -1 when the
// list ends first.
template <class List>
int CFunctionScanner::ReadBody(const List& list, int i, int depth, SReading& r) {
    const int n = TokenLists::Count(list);
    STokenInfo* info = r.info;
    int count = r.count;
    int innermost = r.innermost;
    int end = -1;
    while (i < n && end < 0) {
        if (count == m_room) info = Grown(count);
        // The buffer has room for the tokens up to `limit`.
        const int limit = i + std::min(n - i, m_room - count);
        const int last = FindToken(
            list, i, limit, [&](std::string_view t) __attribute__((always_inline)) {
                const char bracket = TakeInto(info, count, innermost, t);
                if (bracket == '{') {
                    ++depth;
                    return false;
                }
                return bracket == '}' && --depth == 0;
            });
        if (last < limit) end = last;
        i = limit;
    }
    r = {info, count, innermost, m_room};
    return end;
}

template <class List>
int CFunctionScanner::Read(const List& list, int start) {
    using EStep = CFunctionHead::EStep;
    const int n = TokenLists::Count(list);
    m_listFlags = list.FlagData() + start;
    SReading r = StartReading();
    CFunctionHead head(start);
    EStep step = EStep::kHead;
    int i = start;
    // The head, up to the token after which the braces decide the end.
    int at = i;
    const int last = FindToken(
        list, i, n, [&](std::string_view t) __attribute__((always_inline)) {
            step = head.Step(at++, Take(r, t));
            return step != EStep::kHead;
        });
    i = last < n ? last + 1 : n;
    if (step == EStep::kBody) {
        const int end = ReadBody(list, i, head.BodyDepth(), r);
        FinishReading(r);
        return end >= 0 ? end : n - 1;
    }
    const int end = head.ClosedFromStart() >= 0 ? head.ClosedFromStart() : n - 1;
    if (end < start + r.count - 1) {
        // The end lies before the last token read: the function's tokens are read again.
        r = StartReading();
        for (int k = start; k <= end; ++k) Take(r, BytesOf(list, k));
    }
    FinishReading(r);
    return end;
}

// The function's own name, parameter list and body: «function», «*», name, «(…)», «{».
void CFunctionScanner::FindOwnHead() {
    int j = Next(0);
    if (Is(j, '*')) j = Next(j);
    if (IsName(j)) {
        m_ownName = j;
        j = Next(j);
    }
    if (!Is(j, '(') || MatchOf(j) < 0) return;
    m_ownParameters = j;
    const int body = Next(MatchOf(j));
    if (Is(body, '{')) m_ownBody = body;
}

inline bool CFunctionScanner::IsControlParenthesis(int open) const {
    const int p = Prev(open);
    // In an object literal or where a class member begins, «catch(…) {» is a method.
    if (IsControlKeyword(Word(p)))
        return !TopIs(EBracket::kObject) && !(TopIs(EBracket::kClassBody) && !m_stack.back().initializer);
    return Word(p) == EWord::kAwait && Word(Prev(p)) == EWord::kFor;  // for await (…)
}

// The first token of the parameters of the arrow whose "=" stands at `arrow`: the
// "(" of a parenthesized list, or the one parameter written alone.
int CFunctionScanner::ArrowParametersBegin(int arrow) const {
    const int p = Prev(arrow);
    if (Is(p, ')') && MatchOf(p) >= 0) return MatchOf(p);
    return p;
}

void CFunctionScanner::OpenParenthesis(int i) {
    SBracket b{EBracket::kParen, i};
    const int p = Prev(i);
    b.forHead = Word(p) == EWord::kFor || (Word(p) == EWord::kAwait && Word(Prev(p)) == EWord::kFor);
    const int close = MatchOf(i);
    if (close >= 0) {
        const int after = Next(close);
        const bool functionParameters = Is(after, '{') && !IsControlParenthesis(i);
        const bool arrowParameters = IsArrowAt(after) && Is(Next(after + 1), '{');
        if (functionParameters || arrowParameters || i == m_ownParameters)
            NoteParameters(i, close, functionParameters && IsMethodParameters(i) ? MatchOf(after) : -1);
        if (IsArrowAt(after)) DeclareArrowParameters(i, close, after);
    }
    m_stack.push_back(b);
}

// Whether the "(" at `open`, which a body follows, opens the parameters of a method,
// a getter or a setter of a class body or an object literal (not those of a function
// written with "function" that stands there as a value).
bool CFunctionScanner::IsMethodParameters(int open) const {
    if (!TopIs(EBracket::kObject) && !TopIs(EBracket::kClassBody)) return false;
    return m_keywordFunctions.empty() || m_keywordFunctions.back().begin != open;
}

// The parameters of a function: the function's own are declared for the whole
// function, those of a method (whose body ends at `methodEnd`) for the method; for
// every function, a default that reads a name the parameters do not bind is
// remembered, since a "var" of that function does not reach it.
void CFunctionScanner::NoteParameters(int open, int close, int methodEnd) {
    bool defaults = false;
    std::vector<int>& bound = m_bound;
    bound.clear();
    ParameterList(open, close, bound, &defaults);
    if (open == m_ownParameters) {
        for (const int b : bound) Declare(b, 0, m_n - 1, true);
    } else if (methodEnd >= 0) {
        for (const int b : bound) Declare(b, open, methodEnd, false);
    }
    if (!defaults) return;
    std::vector<NameId> reads;
    for (int m = open + 1; m < close; ++m)
        if (IsName(m) && std::find(bound.begin(), bound.end(), m) == bound.end()) reads.push_back(NameAt(m));
    m_defaultReads.emplace_back(open, std::move(reads));
}

// The last token of the body of the arrow whose "=" stands at `arrow`: the "}" of a
// block, or the last token of an expression, which ends at a "," or ";" outside
// brackets, at a ":" that no "?" of its own opened, or before the bracket that closes
// around the arrow; -1 when the end cannot be found.
int CFunctionScanner::ArrowBodyEnd(int arrow) const {
    const int body = Next(arrow + 1);
    if (Is(body, '{')) return MatchOf(body);
    int questions = 0;
    for (int k = body; k >= 0 && k < m_n; ++k) {
        const char t = m_tokens[k].single;
        if (t == '(' || t == '[' || t == '{') {
            if (MatchOf(k) < 0) return -1;
            k = MatchOf(k);
            continue;
        }
        if (t == '?') {
            if (Is(k + 1, '?') || Is(k + 1, '.')) {
                ++k;  // "??" or "?."
            } else {
                ++questions;
            }
            continue;
        }
        if (t == ':' && questions > 0) {
            --questions;
            continue;
        }
        if (t == ')' || t == ']' || t == '}' || t == ',' || t == ';' || t == '\n' || t == ':') {
            const int last = Prev(k);
            return last > arrow + 1 ? last : -1;
        }
    }
    return -1;
}

// The parameters of an arrow reach its parameter list and its body.
void CFunctionScanner::DeclareArrowParameters(int open, int close, int arrow) {
    const int end = ArrowBodyEnd(arrow);
    if (end < 0) return;
    std::vector<int>& bound = m_bound;
    bound.clear();
    ParameterList(open, close, bound);
    for (const int b : bound) Declare(b, open, end, false);
}

void CFunctionScanner::ParameterList(int open, int close, std::vector<int>& bound, bool* defaults) const {
    int k = Next(open);
    while (k >= 0 && k < close) {
        if (Is(k, ',')) {
            k = Next(k);
            continue;
        }
        const int before = k;
        if (Is(k, '.') && Is(k + 1, '.') && Is(k + 2, '.')) k = Next(k + 2);  // a rest parameter
        k = Pattern(k, bound);
        if (k < 0) break;
        if (Is(k, '=')) {
            if (defaults) *defaults = true;
            k = SkipExpression(Next(k));
        }
        if (k < 0 || k <= before || (!Is(k, ',') && k != close)) break;
    }
}

void CFunctionScanner::OpenBrace(int i) {
    // Whether it opens a block or an object literal the tokenizer has told.
    SBracket b{(m_listFlags[i] & kObjectBrace) ? EBracket::kObject : EBracket::kBlock, i};
    if (m_pendingClassDepth == static_cast<int>(m_stack.size())) {
        b.kind = EBracket::kClassBody;
        m_pendingClassDepth = -1;
    }
    if (b.kind == EBracket::kBlock) {
        const int p = Prev(i);
        int begin = -1;
        if (Is(p, ')') && MatchOf(p) >= 0 && !IsControlParenthesis(MatchOf(p))) {
            begin = MatchOf(p);  // a function's or method's body
        } else if (Is(p, '>') && IsArrowAt(p - 1)) {
            begin = ArrowParametersBegin(p - 1);
        } else if (Word(p) == EWord::kStatic && TopIs(EBracket::kClassBody)) {
            begin = i;  // a class static block
        }
        if (begin >= 0) {
            b.functionBody = true;
            m_frames.push_back({begin, MatchOf(i) >= 0 ? MatchOf(i) : m_n - 1});
        }
    }
    m_stack.push_back(b);
}

inline void CFunctionScanner::Close(int i) {
    if (m_stack.empty() || m_stack.back().open != MatchOf(i)) return;
    if (m_stack.back().functionBody && !m_frames.empty()) m_frames.pop_back();
    m_stack.pop_back();
}

// "?" of a conditional expression, "??" or "?." (not before a digit: «a?.5:b»).
// Returns the last token it takes: the second "?" of "??".
int CFunctionScanner::Question(int i) {
    if (Is(i + 1, '?')) return i + 1;
    if (Is(i + 1, '.') && !(Info(i + 2).flags & kDigitStart)) return i;
    if (SBracket* top = Top(); top && top->kind == EBracket::kBlock) ++top->questions;
    return i;
}

// A ":" of a key, of a conditional expression (an object literal may follow), of a
// label or of a case (a block may follow).
void CFunctionScanner::Colon(int i) {
    bool object = true;
    if (SBracket* top = Top(); top && top->kind == EBracket::kBlock) {
        if (top->questions > 0) {
            --top->questions;
        } else {
            object = false;
        }
    }
    m_colonOpensObject[static_cast<size_t>(i)] = object;
}

// Word i at the place of a key in an object literal or of a member in a class body.
bool CFunctionScanner::IsKeyPosition(int i) const {
    if (m_stack.empty()) return false;
    const SBracket& top = m_stack.back();
    if (top.kind == EBracket::kClassBody) return !top.initializer;
    if (top.kind != EBracket::kObject) return false;
    const int p = Prev(i);
    return Is(p, '{') || Is(p, ',');
}

// Keys of object literals, labels, and the names of ES5 accessors.
bool CFunctionScanner::IsKeyOrLabel(int m) const {
    const char prev = Info(m - 1).single;
    const char next = Info(m + 1).single;
    // A "," before a key stands in an object literal («case 1, x:» reads x); a ":" of a
    // case or of another label before a label.
    if (next == ':' &&
        (prev == '{' || (prev == ',' && TopIs(EBracket::kObject)) || prev == ';' || prev == '\n' || prev == '}' ||
         prev == ')' || (prev == ':' && !m_colonOpensObject[static_cast<size_t>(m - 1)]) ||
         (prev == ' ' && (Word(m - 2) == EWord::kElse || Word(m - 2) == EWord::kDo))))
        return true;
    if (prev != ' ') return false;
    const EWord before = Word(m - 2);
    if (before == EWord::kBreak || before == EWord::kContinue) return true;
    return (before == EWord::kGet || before == EWord::kSet) && (Is(m - 3, '{') || Is(m - 3, ',')) && next == '(';
}

// «name(…) {» outside a "function" head: the name of a method, accessor or class member.
// i is the name, n the token after it.
bool CFunctionScanner::IsMethodName(int i, int n) const {
    if (!Is(n, '(') || MatchOf(n) < 0 || !Is(Next(MatchOf(n)), '{')) return false;
    const int p = Prev(i);
    if (Word(p) == EWord::kFunction) return false;
    return !(Is(p, '*') && Word(Prev(p)) == EWord::kFunction);
}

// A contextual word used as a keyword: «let x», «let [a] = …», «async function»,
// «async (a) => …», «await x», «x of y». A variable is never followed by a word or "{".
bool CFunctionScanner::IsKeywordUse(int i) const {
    const EWord t = Word(i);
    const int n = Next(i);
    if (n < 0 || (Info(n).flags & kEmptyToken)) return false;
    const char next = Info(n).single;
    if (next == '{' || !(Info(n).flags & kOperatorStart)) return true;  // a word, literal or "#name"
    if (t == EWord::kLet && next == '[') return true;
    if (t == EWord::kAsync && next == '(' && MatchOf(n) >= 0) return IsArrowAt(Next(MatchOf(n)));
    if (t == EWord::kOf || t == EWord::kAs || t == EWord::kFrom) {
        // After the name or pattern of a "for" head, an import or an export.
        const int p = Prev(i);
        return IsName(p) || Is(p, ']') || Is(p, '}') || Is(p, '*');
    }
    return false;
}

void CFunctionScanner::Name(int i) {
    if (Info(i).flags & kEscapedToken) m_out.unknowable = true;  // an escaped name
    // A property name after ".": nothing more to learn from it.
    if (Is(i - 1, '.') && !IsSpreadBefore(i)) return;
    const NameId t = NameAt(i);
    const EWord word = Word(i);
    ERole role = ERole::kVariable;
    const int n = Next(i);
    if (i == m_ownName || IsKeyOrLabel(i) || IsMethodName(i, n)) {
        role = ERole::kProperty;
    } else if (IsKeyPosition(i)) {
        role = ERole::kProperty;
        if (TopIs(EBracket::kObject) && (n < 0 || Is(n, ',') || Is(n, '}') || Is(n, '=')))
            m_out.Fix(t);  // a shorthand property: the name is also the key
    }
    if (role == ERole::kVariable && word != EWord::kNone && IsContextualWord(word) && IsKeywordUse(i)) {
        m_out.Fix(t);
        role = ERole::kOther;
    }
    if (word != EWord::kNone) {
        if (word == EWord::kEval && role == ERole::kVariable)
            m_out.unknowable = true;  // a direct eval may read any name
        // A local named "arguments" keeps its name: a function nested in it that reads
        // "arguments" means its own arguments object, never the local.
        if (word == EWord::kArguments && role == ERole::kVariable) m_out.Fix(t);
        if (word == EWord::kLet && LetDeclares(i) && (IsName(n) || Is(n, '[') || Is(n, '{'))) DeclareLexical(n);
    }
    // A binding that an anonymous function or class is assigned to gives it its name
    // («f.name»): the binding keeps its spelling.
    if (role == ERole::kVariable && Is(n, '=') && !Is(n + 1, '=') && !Is(n + 1, '>') && AnonymousFunctionAt(Next(n)))
        m_out.Fix(t);
    // So does the name a function or class is written with («function f() {}»).
    if (role == ERole::kVariable && IsOwnNameOfFunctionOrClass(i)) m_out.Fix(t);
    if (role == ERole::kVariable && IsArrowAt(n)) {
        const int end = ArrowBodyEnd(n);  // «x => …»: the one parameter reaches the body
        if (end >= 0) Declare(i, i, end, false);
    }
    if (role == ERole::kVariable) m_out.variables.push_back({i, t});
}

// «let» declares where a statement begins or in the head of a "for"; elsewhere it is
// a name («x = let[i]»).
bool CFunctionScanner::LetDeclares(int i) const {
    const int p = Prev(i);
    if (p < 0) return true;
    const char t = Info(p).single;
    if (t == '{' || t == '}' || t == ';' || t == '\n') return true;
    return t == '(' && TopIs(EBracket::kParen) && m_stack.back().forHead;
}

// Whether the name at i follows «function», «function*» or «class».
bool CFunctionScanner::IsOwnNameOfFunctionOrClass(int i) const {
    int p = Prev(i);
    if (p >= 0 && Is(p, '*')) p = Prev(p);
    return p >= 0 && (Word(p) == EWord::kFunction || Word(p) == EWord::kClass);
}

// Whether an anonymous function or class begins at k, also inside parentheses:
// «function (», «function* (», «async function (», an arrow, «class {», «class extends».
bool CFunctionScanner::AnonymousFunctionAt(int k) const {
    for (int depth = 0; k >= 0 && depth < 64; ++depth) {
        if (Is(k, '(')) {
            if (MatchOf(k) >= 0 && IsArrowAt(Next(MatchOf(k)))) return true;
            k = Next(k);
            continue;
        }
        int j = Next(k);
        if (IsName(k) && Word(k) != EWord::kAsync) return IsArrowAt(j);
        switch (Word(k)) {
        case EWord::kAsync:
            if (IsArrowAt(j)) return true;  // «async => …»: a parameter named async
            if (Word(j) == EWord::kFunction) return AnonymousFunctionAt(j);
            if (IsName(j)) return IsArrowAt(Next(j));
            return Is(j, '(') && MatchOf(j) >= 0 && IsArrowAt(Next(MatchOf(j)));
        case EWord::kFunction:
            if (Is(j, '*')) j = Next(j);
            return Is(j, '(');
        case EWord::kClass: return Is(j, '{') || (IsKeywordAt(j) && m_names.Text(NameAt(j)) == "extends");
        default: return false;
        }
    }
    return false;
}

void CFunctionScanner::Keyword(int i) {
    const EWord t = Word(i);
    const int n = Next(i);
    if (Is(i - 1, '.') || IsKeyPosition(i) || Is(n, ':')) return;  // a property name or key
    if (t == EWord::kVar) {
        DeclareVar(n);
    } else if (t == EWord::kConst) {
        DeclareLexical(n);
    } else if (t == EWord::kFunction) {
        NoteFunctionKeyword(i);
    } else if (t == EWord::kClass) {
        m_pendingClassDepth = static_cast<int>(m_stack.size());
    } else if (t == EWord::kWith && Is(n, '(')) {
        m_out.unknowable = true;
    } else if (t == EWord::kImport && !Is(n, '(') && !Is(n, '.')) {
        m_out.unknowable = true;
    } else if (t == EWord::kExport) {
        m_out.unknowable = true;
    }
}

// A binding pattern at j: a name, «[…]» or «{…}». Adds the indices of the names it
// binds; returns the token after it, or -1 when there is no pattern at j.
int CFunctionScanner::Pattern(int j, std::vector<int>& bound, int depth) const {
    if (IsName(j)) {
        bound.push_back(j);
        return Next(j);
    }
    const char t = Info(j).single;
    // Patterns nested deeper than any written by hand bind no names the shortening takes.
    if ((t != '[' && t != '{') || MatchOf(j) < 0 || depth > 64) return -1;
    const int close = MatchOf(j);
    int k = Next(j);
    while (k >= 0 && k < close) {
        if (Is(k, ',')) {
            k = Next(k);
            continue;
        }
        const int before = k;
        if (Is(k, '.') && Is(k + 1, '.') && Is(k + 2, '.')) {
            k = Pattern(Next(k + 2), bound, depth + 1);
        } else if (t == '[') {
            k = Pattern(k, bound, depth + 1);
        } else {
            // A property: «key: pattern», «[computed]: pattern», or a shorthand name.
            const int key = k;
            const int afterKey = Is(key, '[') && MatchOf(key) >= 0 ? Next(MatchOf(key)) : Next(key);
            if (Is(afterKey, ':')) {
                k = Pattern(Next(afterKey), bound, depth + 1);
            } else if (IsName(key)) {
                bound.push_back(key);
                k = afterKey;
            } else {
                return Next(close);
            }
        }
        if (k < 0) return Next(close);
        if (Is(k, '=')) k = SkipExpression(Next(k));
        if (k < 0 || k <= before || (!Is(k, ',') && k != close)) break;
    }
    return Next(close);
}

// The token that ends the expression starting at k: a "," or ";" outside brackets,
// or the bracket that closes around it; -1 at the end.
int CFunctionScanner::SkipExpression(int k) const {
    while (k >= 0 && k < m_n) {
        const char t = m_tokens[k].single;
        if (t == '(' || t == '[' || t == '{') {
            if (MatchOf(k) < 0) return -1;
            k = MatchOf(k) + 1;
            continue;
        }
        if (t == ')' || t == ']' || t == '}' || t == ',' || t == ';' || t == '\n') return k;
        ++k;
    }
    return -1;
}

inline void CFunctionScanner::Declare(int nameIndex, int begin, int end, bool everywhere) {
    m_out.declarations.push_back({NameAt(nameIndex), begin, end, everywhere});
}

// The first name (or pattern) of a "var": it belongs to the innermost function.
void CFunctionScanner::DeclareVar(int first) {
    const bool own =
        m_frames.empty() || (m_ownBody >= 0 && m_frames.size() == 1 && m_frames[0].begin == m_ownParameters);
    const SFrame frame = own ? SFrame{0, m_n - 1} : m_frames.back();
    const auto declare = [&](int b) __attribute__((always_inline)) {
        Declare(b, frame.begin, frame.end, own);
        m_varFrames.emplace_back(NameAt(b), own ? m_ownParameters : frame.begin);
    };
    if (IsName(first)) {
        declare(first);
        return;
    }
    if (!Is(first, '[') && !Is(first, '{')) return;
    std::vector<int>& bound = m_bound;
    bound.clear();
    Pattern(first, bound);
    for (const int b : bound) declare(b);
}

// Every name of a "let" or "const": it belongs to the block around it, or to the
// "for" statement whose head it stands in when the loop's body is a block.
void CFunctionScanner::DeclareLexical(int first) {
    if (m_stack.empty()) return;
    const SBracket& top = m_stack.back();
    int begin = top.open;
    int end = -1;
    if (top.kind == EBracket::kBlock) {
        end = MatchOf(top.open);
    } else if (top.kind == EBracket::kParen && top.forHead) {
        const int body = Next(MatchOf(top.open));
        if (Is(body, '{')) end = MatchOf(body);
    }
    if (end < 0) return;  // the scope cannot be told: the names stay as written
    std::vector<int>& bound = m_bound;
    bound.clear();
    int k = first;
    while (k >= 0) {
        const int before = k;
        k = Pattern(k, bound);
        if (k < 0) break;
        if (Is(k, '=')) k = SkipExpression(Next(k));
        if (!Is(k, ',') || k <= before) break;
        k = Next(k);
    }
    for (const int b : bound) Declare(b, begin, end, false);
}

// A function written with "function": from its parameter list to its body's "}".
void CFunctionScanner::NoteFunctionKeyword(int i) {
    int j = Next(i);
    if (Is(j, '*')) j = Next(j);
    if (IsName(j)) j = Next(j);
    if (!Is(j, '(') || MatchOf(j) < 0) return;
    const int body = Next(MatchOf(j));
    const int end = Is(body, '{') && MatchOf(body) >= 0 ? MatchOf(body) : m_n - 1;
    m_keywordFunctions.push_back({j, end});
}

void CFunctionScanner::AssignFunctions() {
    m_out.functionOf.assign(static_cast<size_t>(m_n), -1);
    std::vector<SFrame> open;
    size_t next = 0;  // m_keywordFunctions are in the order of their "(", nested ones inside
    for (int i = 0; i < m_n; ++i) {
        while (!open.empty() && open.back().end < i) open.pop_back();
        for (; next < m_keywordFunctions.size() && m_keywordFunctions[next].begin <= i; ++next)
            open.push_back(m_keywordFunctions[next]);
        if (!open.empty()) m_out.functionOf[static_cast<size_t>(i)] = open.back().begin;
    }
}

// Whether some declaration reaches less than a whole function written with "function".
void CFunctionScanner::NoteReaches() {
    for (const SDeclaration& d : m_out.declarations) {
        if (d.everywhere) continue;
        const bool whole = std::any_of(m_keywordFunctions.begin(), m_keywordFunctions.end(),
                                       [&](const SFrame& f) { return f.begin == d.begin && f.end == d.end; });
        if (!whole) {
            m_out.partialReaches = true;
            return;
        }
    }
}

SFunctionNames& CFunctionScanner::Scan() {
    // Every ":" is met, and its entry written, before a "{" after it asks about it.
    if (m_colonOpensObject.size() < static_cast<size_t>(m_n)) m_colonOpensObject.resize(static_cast<size_t>(m_n));
    FindOwnHead();
    const STokenInfo* const tokens = m_tokens;
    const int count = m_n;
    for (int i = 0; i < count; ++i) {
        switch (tokens[i].step) {
        case EScanStep::kNone: break;  // other operators, separators and literals
        case EScanStep::kName: Name(i); break;
        case EScanStep::kKeyword: Keyword(i); break;
        case EScanStep::kOpenParenthesis: OpenParenthesis(i); break;
        case EScanStep::kOpenSquare: m_stack.push_back({EBracket::kSquare, i}); break;
        case EScanStep::kOpenBrace: OpenBrace(i); break;
        case EScanStep::kClose: Close(i); break;
        case EScanStep::kQuestion: i = Question(i); break;
        case EScanStep::kColon: Colon(i); break;
        case EScanStep::kStatementEnd:  // ";" or a line feed that ends a statement
            if (SBracket* top = Top()) {
                top->questions = 0;
                top->initializer = false;
            }
            break;
        case EScanStep::kEquals:
            if (SBracket* top = Top(); top && top->kind == EBracket::kClassBody) top->initializer = true;
            break;
        default: __builtin_unreachable();  // every step has its case
        }
    }
    return Finish();
}

// What the scan found, once every token was met.
SFunctionNames& CFunctionScanner::Finish() {
    // A default that reads a name which a "var" of the same function declares reads
    // the name from outside: that name keeps its spelling.
    for (const auto& [name, frameBegin] : m_varFrames) {
        for (const auto& [open, reads] : m_defaultReads)
            if (open == frameBegin && std::find(reads.begin(), reads.end(), name) != reads.end()) m_out.Fix(name);
    }
    NoteReaches();
    if (m_out.partialReaches) AssignFunctions();
    std::sort(m_out.fixed.begin(), m_out.fixed.end());
    m_out.fixed.erase(std::unique(m_out.fixed.begin(), m_out.fixed.end()), m_out.fixed.end());
    return m_out;
}

CNameScanner::CNameScanner() : m_scanner(std::make_unique<CFunctionScanner>()) {}

CNameScanner::~CNameScanner() = default;

int CNameScanner::Read(const CTokenList& list, int start) { return m_scanner->Read(list, start); }

SFunctionNames& CNameScanner::Scan() { return m_scanner->Scan(); }

const CNameTable& CNameScanner::Names() const { return m_scanner->Names(); }

std::span<const STokenInfo> CNameScanner::Tokens() const { return m_scanner->Tokens(); }

bool IsIdentifier(std::string_view t) {
    STokenInfo info;
    ReadInfo(Words(), t, info);
    return (info.flags & kIdentifierToken) != 0;
}

void WordsOfSubstitutions(std::string_view token, std::vector<std::string_view>& words) {
    // A stack of what the bytes are: text of a template ('`') or code of a
    // substitution ('{', with the depth of its own braces beside it). Strings in the
    // code are passed over; every word of the code is taken, which is never less than
    // the names it reads. Where the bytes cannot be followed to the token's end, every
    // word of the whole token is taken.
    const size_t first = words.size();
    std::vector<std::pair<char, int>> stack{{'`', 0}};
    size_t i = 1;
    while (i < token.size() && !stack.empty()) {
        const char ch = token[i];
        auto& [mode, depth] = stack.back();
        if (mode == '`') {
            if (ch == '\\') {
                i += 2;
                continue;
            }
            if (ch == '`') {
                stack.pop_back();
            } else if (ch == '$' && i + 1 < token.size() && token[i + 1] == '{') {
                stack.push_back({'{', 0});
                ++i;
            }
            ++i;
            continue;
        }
        if (ch == '"' || ch == '\'') {
            for (++i; i < token.size() && token[i] != ch; ++i)
                if (token[i] == '\\') ++i;
            ++i;
            continue;
        }
        if (IsNameStart(ch)) {
            const size_t from = i;
            while (i < token.size() && IsNameByte(token[i])) ++i;
            words.push_back(token.substr(from, i - from));
            continue;
        }
        if (ch >= '0' && ch <= '9') {
            while (i < token.size() && IsNameByte(token[i])) ++i;
            continue;
        }
        if (ch == '{') {
            ++depth;
        } else if (ch == '}') {
            if (depth == 0) {
                stack.pop_back();
            } else {
                --depth;
            }
        } else if (ch == '`') {
            stack.push_back({'`', 0});
        }
        ++i;
    }
    if (stack.empty() && i == token.size()) return;
    words.resize(first);
    for (size_t k = 0; k < token.size();) {
        if (!IsNameStart(token[k])) {
            ++k;
            continue;
        }
        const size_t from = k;
        while (k < token.size() && IsNameByte(token[k])) ++k;
        words.push_back(token.substr(from, k - from));
    }
}

}  // namespace NameScopes
