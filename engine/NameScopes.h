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
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace NameScopes {

enum class ERole : std::uint8_t {
    kOther,     // an operator, a separator, a keyword or a literal
    kVariable,  // a reference to a variable or the binding of one
    kProperty,  // a property name, key, method or member name, label, the function's own name
};

struct SDeclaration {
    std::string_view name;
    int begin;        // first token it reaches (index into the scanned tokens)
    int end;          // last token it reaches
    bool everywhere;  // declared by the function itself: it reaches the whole function
};

struct SFunctionNames {
    // A direct eval, a "with", an import or export, or an escaped name: which token
    // means which variable cannot be known, so nothing is renamed.
    bool unknowable = false;
    std::vector<ERole> roles;                // one per scanned token
    std::vector<SDeclaration> declarations;  // in the order they are found
    std::vector<std::string_view> fixed;     // names that keep their spelling in the whole function, sorted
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

    bool IsFixed(std::string_view name) const { return std::binary_search(fixed.begin(), fixed.end(), name); }
    void Fix(std::string_view name);
};

class CFunctionScanner;

// Scans one function after the other; the buffers of one scan serve the next.
class CNameScanner {
public:
    CNameScanner();
    ~CNameScanner();
    CNameScanner(const CNameScanner&) = delete;
    CNameScanner& operator=(const CNameScanner&) = delete;

    // The names of one top-level function: tokens[0] is its "function" token, the last
    // one its closing brace (or the last token of the list when it has none); " ", ";"
    // and line-feed separator tokens may stand between the tokens. Valid until the
    // next call.
    SFunctionNames& Scan(const std::vector<std::string_view>& tokens);

private:
    std::unique_ptr<CFunctionScanner> m_scanner;
};

// An identifier as written: a letter, "_", "$", a backslash or a byte above 0x7F first,
// then only such bytes and digits, and no word JavaScript reserves.
bool IsIdentifier(std::string_view t);

// The identifier words inside the "${...}" parts of a template literal token.
void WordsOfSubstitutions(std::string_view templateToken, std::vector<std::string_view>& words);

}  // namespace NameScopes
