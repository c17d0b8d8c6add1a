// The check of an output against its input by their syntax trees. Both texts are
// parsed (JsParser.h) and the output is accepted only when its tree is the input's
// node by node: the same statements and expressions with the same operators, strings
// and template parts of the same value and raw text, regular expressions byte for
// byte, directives by their raw text, and names compared through the scopes:
//   - a binding of the input corresponds to exactly one binding of the output and
//     back (two names never become one);
//   - a reference refers to the binding that corresponds to the input's, or, free in
//     the input, is free in the output under the same name (so a renamed binding
//     neither captures nor is captured);
//   - property names, labels, export names and private names are unchanged, and so
//     are bindings seen from outside (globals of a script, exports, names an eval or
//     a with statement may reach, names that give an anonymous function its name).
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

#include "verify/JsLexer.h"
#include "verify/SyntaxTree.h"

namespace TreeCheck {

// What differs, for the words of a refusal.
enum class Difference : std::uint8_t {
    None,
    InputSyntax,     // the input is not a program
    OutputSyntax,    // the output is not a program
    Structure,       // a statement or expression of another kind or shape
    Operator,        // another operator, or another form of a declaration or member
    Literal,         // a literal of another value or raw text
    Directive,       // a directive prologue changed
    Property,        // a property, label, export or private name changed
    PinnedName,      // a name seen from outside was renamed
    NameMerged,      // two bindings became one, or one binding two
    Reference,       // a reference refers to another binding or is captured
    FreeName,        // a free name changed
    Strictness,      // code became strict or sloppy
};

struct Result {
    Difference what = Difference::None;
    std::uint32_t inputPos = 0;   // offset in the input of the first difference
    std::uint32_t outputPos = 0;  // offset in the output of it
    std::string detail;           // the construct, or the parser's reason
};

Result Compare(std::string_view input, std::string_view output, JsSyntax::Encoding encoding = JsSyntax::Encoding::Utf8);

// The trees of a comparison, kept for a look at what trees do not hold: the comments
// of each text are recorded where asked for.
struct Parsed {
    JsSyntax::CSyntaxTree input, output;
    bool inputComments = false, outputComments = false;
};

// Compare, with the trees left in parsed.
Result Compare(std::string_view input, std::string_view output, JsSyntax::Encoding encoding, Parsed& parsed);

// The same check begun before the output is there: the input is parsed from the moment
// the object is made, a long one on a thread of its own so that the caller can write
// the output meanwhile; Compare parses the output while the input may still be parsed
// and waits for it. An exception of the input's parse (out of memory) is raised again
// by Compare. The input must stay in place while the object lives.
class CTreeCheck {
public:
    // How the input is parsed: by its size (a long one on a thread of its own), or
    // always in place, or always on a thread (for tests).
    enum class Reading : std::uint8_t { BySize, InPlace, OnThread };

    // inputComments: the input's comments are recorded (Parsed::inputComments).
    explicit CTreeCheck(std::string_view input, JsSyntax::Encoding encoding = JsSyntax::Encoding::Utf8,
                        bool inputComments = false, Reading reading = Reading::BySize);
    ~CTreeCheck();
    CTreeCheck(const CTreeCheck&) = delete;
    CTreeCheck& operator=(const CTreeCheck&) = delete;

    std::string_view Input() const { return m_input; }
    JsSyntax::Encoding Encoding() const { return m_encoding; }

    // outputComments: the output's comments are recorded, and the input's with them.
    Result Compare(std::string_view output, bool outputComments = false);
    std::string Check(std::string_view output);
    // The trees of the last Compare.
    Parsed& Trees() { return m_parsed; }

private:
    void WaitForInput();

    std::string_view m_input;
    JsSyntax::Encoding m_encoding;
    Parsed m_parsed;
    JsSyntax::ParseOptions m_inputOptions;  // the kind of program the input is
    bool m_inputOk = false;
    std::thread m_reader;
    std::exception_ptr m_readerFailure;
};

// "" when the output means the same, else "VERIFY\t<line>:<column> <what differs>"
// with the line and column in the input (for an output that does not parse, in the
// output, as the words say).
std::string Check(std::string_view input, std::string_view output, JsSyntax::Encoding encoding = JsSyntax::Encoding::Utf8);

// The text of Check for the result of a Compare of input and output.
std::string ErrorText(std::string_view input, std::string_view output, const Result& result,
                      JsSyntax::Encoding encoding = JsSyntax::Encoding::Utf8);

}  // namespace TreeCheck
