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

// The same check begun before the output is there: the input is parsed from the moment
// the object is made (a long one on a thread of its own, so that the caller can write
// the output meanwhile), and ReadOutput parses the output on a thread of its own while
// the caller goes on with other checks. Compare and Check wait for both. An exception
// of a parse (out of memory) is raised again by Compare. Input and output must stay in
// place while the object lives.
class CTreeCheck {
public:
    // How the texts are parsed: by their size (a long one on a thread of its own), or
    // always in place, or always on a thread (for tests).
    enum class Reading : std::uint8_t { BySize, InPlace, OnThreads };

    // inputComments: the input's comments are recorded in its tree (CommentCheck.h).
    explicit CTreeCheck(std::string_view input, JsSyntax::Encoding encoding = JsSyntax::Encoding::Utf8,
                        Reading reading = Reading::BySize, bool inputComments = false);
    ~CTreeCheck();
    CTreeCheck(const CTreeCheck&) = delete;
    CTreeCheck& operator=(const CTreeCheck&) = delete;

    std::string_view Input() const { return m_input; }
    JsSyntax::Encoding Encoding() const { return m_encoding; }

    // Starts parsing output; Compare of the same output then uses that tree. comments:
    // the output's comments are recorded in its tree, and so are the input's.
    void ReadOutput(std::string_view output, bool comments = false);
    Result Compare(std::string_view output, bool comments = false);
    std::string Check(std::string_view output);
    // The trees of the last Compare.
    const JsSyntax::CSyntaxTree& InputTree() const { return m_in.tree; }
    const JsSyntax::CSyntaxTree& OutputTree() const { return m_out.tree; }

private:
    struct Side {
        JsSyntax::CSyntaxTree tree;
        JsSyntax::ParseOptions options;
        bool ok = false;
        std::thread thread;
        std::exception_ptr failure;
    };
    void Wait(Side& side);

    std::string_view m_input;
    JsSyntax::Encoding m_encoding;
    Reading m_reading;
    Side m_in, m_out;
    std::string_view m_outputRead;  // the output ReadOutput was given
    bool m_outputStarted = false;
    bool m_inputComments;  // the input's tree holds its comments
    bool m_outputComments = false;
};

// "" when the output means the same, else "VERIFY\t<line>:<column> <what differs>"
// with the line and column in the input (for an output that does not parse, in the
// output, as the words say).
std::string Check(std::string_view input, std::string_view output, JsSyntax::Encoding encoding = JsSyntax::Encoding::Utf8);

// The text of Check for the result of a Compare of input and output.
std::string ErrorText(std::string_view input, std::string_view output, const Result& result,
                      JsSyntax::Encoding encoding = JsSyntax::Encoding::Utf8);

}  // namespace TreeCheck
