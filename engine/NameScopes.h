// The names of one top-level function as the shortening sees them: which tokens are
// variables (and may be renamed), which are property names, keys, labels and members
// (and keep their spelling), which names each declaration brings in and over which
// tokens each declaration reaches.
//
// A declaration reaches exactly the tokens of its scope: a parameter or a "var" of the
// function itself the whole function, a "var" of a nested function (a function, an
// arrow with a block body, a method, a class static block) that nested function, a
// "let" or "const" its block (or its "for" statement). Within its scope every token
// written like the declared name is that declaration or one nested inside it, so all
// of them may be renamed alike.
//
// Every word is known by a number, the same for every token written alike during one
// shortening run, so that names are compared and looked up as numbers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CStringArray.h"
#include "platform/UnalignedLoads.h"

class CTokenList;

namespace NameScopes {

// The number of a word; kNoName for a token that is no word.
using NameId = std::uint32_t;
inline constexpr NameId kNoName = 0xFFFFFFFFu;

// The place of a word of one to three letters "a" to "z" among all such words, in
// the order of the short names ("a" 0, ..., "z" 25, "aa" 26, ...), or -1 for any other.
inline constexpr int kShortWordOrdinals = 26 + 26 * 26 + 26 * 26 * 26;
inline int ShortWordOrdinal(std::string_view word) {
    if (word.empty() || word.size() > 3) return -1;
    int ordinal = 0;
    for (const char ch : word) {
        if (ch < 'a' || ch > 'z') return -1;
        ordinal = ordinal * 26 + (ch - 'a' + 1);
    }
    return ordinal - 1;
}

// The words the scan tells apart by their spelling.
enum class EWord : std::uint8_t {
    kNone,
    kFunction,
    kVar,
    kConst,
    kLet,
    kClass,
    kWith,
    kImport,
    kExport,
    kStatic,
    kAsync,
    kAwait,
    kYield,
    kGet,
    kSet,
    kOf,
    kFrom,
    kAs,
    kEval,
    kIf,
    kFor,
    kWhile,
    kSwitch,
    kCatch,
    kElse,
    kDo,
    kTry,
    kFinally,
    kBreak,
    kContinue,
};

// What a token is, worked out once from its bytes so that the scan compares bytes
// and numbers rather than strings.
enum TokenInfoFlag : std::uint8_t {
    kIdentifierToken = 1,  // IsIdentifier
    kKeywordToken = 2,     // a word of the engine's keyword table
    kEscapedToken = 4,     // a name with a backslash in it
    kOperatorStart = 8,    // begins with an operator byte (a regular expression does not)
    kDigitStart = 16,      // begins with a digit
    kTemplateToken = 32,   // begins with "`"
    kEmptyToken = 64,      // no bytes at all
};

// What the scan does at a token. The steps of the brackets follow one another.
enum class EScanStep : std::uint8_t {
    kNone,
    kName,
    kKeyword,
    kOpenParenthesis,
    kOpenSquare,
    kOpenBrace,
    kClose,  // ")", "]" or "}"
    kQuestion,
    kColon,
    kStatementEnd,
    kEquals,
};

struct STokenInfo {
    // The word's number for a token that begins like a name; for a bracket, the index
    // of its partner, kNoName while it has none; kNoName for every other token.
    std::uint32_t value = kNoName;
    char single = 0;  // the byte of a one-byte token, else 0
    EWord word = EWord::kNone;
    std::uint8_t flags = 0;
    EScanStep step = EScanStep::kNone;

    bool IsBracket() const { return step >= EScanStep::kOpenParenthesis && step <= EScanStep::kClose; }
    // The word's number, kNoName for a token that is no word.
    NameId Name() const { return IsBracket() ? kNoName : value; }
};

// The words met during one run, each kept once with its number and what it is.
class CNameTable {
public:
    struct SName {
        std::uint64_t key;     // the bytes of a word of up to 8 bytes, else a hash of them
        std::uint32_t offset;  // into the kept bytes
        std::uint32_t length;
        STokenInfo info;       // the entry of a token written like it, its number as the value
        bool lowercase;        // only the letters "a" to "z"
        std::int16_t ordinal;  // of a word of one to three letters "a" to "z" among them, else -1
    };

    CNameTable() : m_slots(1024, 0), m_mask(1023), m_shift(64 - 10) {}

    // The number of `word` (not empty), given it when it is new.
    [[gnu::always_inline]] NameId Intern(std::string_view word) {
        const std::uint64_t key = Key(word);
        const size_t i = Bucket(key, word.size(), m_shift);
        const std::uint32_t slot = m_slots[i];
        // Most words are met again, and at the first slot looked at.
        if (slot != 0 && Same(m_names[slot - 1], word, key)) return slot - 1;
        return InternFrom(word, key, i);
    }
    // The number of `word`, or kNoName when no token of the run was written like it.
    NameId Find(std::string_view word) const {
        if (word.empty()) return kNoName;
        const std::uint64_t key = Key(word);
        for (size_t i = Bucket(key, word.size(), m_shift);; i = (i + 1) & m_mask) {
            const std::uint32_t slot = m_slots[i];
            if (slot == 0) return kNoName;
            if (Same(m_names[slot - 1], word, key)) return slot - 1;
        }
    }
    const SName& operator[](NameId id) const { return m_names[id]; }
    std::string_view Text(NameId id) const {
        return std::string_view(m_bytes.data() + m_names[id].offset, m_names[id].length);
    }
    size_t Count() const { return m_names.size(); }

private:
    static std::uint64_t Load64(const char* p) { return UnalignedLoads::Load64(p); }
    static std::uint32_t Load32(const char* p) { return UnalignedLoads::Load32(p); }
    // Up to 8 bytes, the key is the bytes themselves: equal keys and lengths mean
    // equal words. Longer words are hashed over all their bytes.
    static std::uint64_t Key(std::string_view w) {
        const char* p = w.data();
        const size_t n = w.size();
        if (n > 8) {
            std::uint64_t h = Load64(p) * 0x9E3779B97F4A7C15ull;
            for (size_t i = 8; i + 8 < n; i += 8) h = (h ^ Load64(p + i)) * 0x9E3779B97F4A7C15ull;
            h = (h ^ Load64(p + n - 8)) * 0xC4CEB9FE1A85EC53ull;
            return h ^ (h >> 32);
        }
        if (n == 8) return Load64(p);
        if (n >= 4) return (static_cast<std::uint64_t>(Load32(p)) << 32) | Load32(p + n - 4);
        return static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) << 16 |
               static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
               static_cast<unsigned char>(p[n - 1]);
    }
    // The slot a word is looked for first, of 2^(64 - shift) slots: the high bits of the
    // product, which every bit of the key reaches.
    static size_t Bucket(std::uint64_t key, size_t n, unsigned shift) {
        return static_cast<size_t>(((key ^ n) * 0x9E3779B97F4A7C15ull) >> shift);
    }
    bool Same(const SName& e, std::string_view w, std::uint64_t key) const {
        if (e.key != key || e.length != w.size()) return false;
        if (w.size() <= 8) return true;
        const char* kept = m_bytes.data() + e.offset;
        if (w.size() <= 16)
            return Load64(kept) == Load64(w.data()) && Load64(kept + w.size() - 8) == Load64(w.data() + w.size() - 8);
        return std::memcmp(kept, w.data(), w.size()) == 0;
    }
    NameId InternFrom(std::string_view word, std::uint64_t key, size_t i);
    NameId Add(std::string_view word, std::uint64_t key, size_t slot);

    std::vector<std::uint32_t> m_slots;  // a word's number + 1, or 0 for a free slot
    size_t m_mask;                       // their count - 1
    unsigned m_shift;                    // 64 - log2 of their count
    std::vector<SName> m_names;
    std::string m_bytes;
};

struct SDeclaration {
    NameId name;
    int begin;        // first token it reaches (index into the scanned tokens)
    int end;          // last token it reaches
    bool everywhere;  // declared by the function itself: it reaches the whole function
};

// A token of the scanned function and its word.
struct SNamedToken {
    int token;
    NameId name;
};

struct SFunctionNames {
    // A direct eval, a "with", an import or export, or an escaped name: which token
    // means which variable cannot be known, so nothing is renamed.
    bool unknowable = false;
    std::vector<SNamedToken> variables;      // the tokens that stand for a variable, in order
    std::vector<SNamedToken> shortWords;     // the tokens of one to three letters "a" to "z" but keywords, in order
    std::vector<SDeclaration> declarations;  // in the order they are found
    std::vector<NameId> fixed;               // names that keep their spelling in the whole function, sorted
    // Some declaration reaches less than a whole function written with "function"
    // (a block, an arrow, a method): a name may then be renamed in one part of such a
    // function and not in another.
    bool partialReaches = false;
    // Per token, the "(" of the innermost function written with "function" whose
    // parameters or body hold it (-1 for the function's own head). Within one such
    // function every name must be written one way only: the output check reads
    // arrows, methods and blocks as parts of the function around them. Filled only
    // when partialReaches is set.
    std::vector<int> functionOf;

    bool IsFixed(NameId name) const { return std::binary_search(fixed.begin(), fixed.end(), name); }
    void Fix(NameId name) { fixed.push_back(name); }
};

class CFunctionScanner;

// Reads and scans one function after the other; the buffers of one serve the next,
// and the words keep their numbers from one function to the next.
class CNameScanner {
public:
    CNameScanner();
    ~CNameScanner();
    CNameScanner(const CNameScanner&) = delete;
    CNameScanner& operator=(const CNameScanner&) = delete;

    // Reads the top-level function whose "function" token is at `start`, up to the "}"
    // that closes its body: the parameter list is passed over (a pattern or default in
    // it may hold braces), then the "}" that brings the brace depth back to 0 ends it;
    // up to the last token when there is none. " ", ";" and line-feed separator tokens
    // may stand between the tokens. Returns the index of its last token.
    int Read(const CTokenList& list, int start);

    // The names of the function last read; token indices count from its "function"
    // token. Valid until the next Read.
    SFunctionNames& Scan();

    // The words of the run and the tokens of the function last read.
    const CNameTable& Names() const;
    std::span<const STokenInfo> Tokens() const;

private:
    std::unique_ptr<CFunctionScanner> m_scanner;
};

// An identifier as written: a letter, "_", "$", a backslash or a byte above 0x7F first,
// then only such bytes and digits, and no word JavaScript reserves.
bool IsIdentifier(std::string_view t);

// The identifier words inside the "${...}" parts of a template literal token.
void WordsOfSubstitutions(std::string_view templateToken, std::vector<std::string_view>& words);

}  // namespace NameScopes
