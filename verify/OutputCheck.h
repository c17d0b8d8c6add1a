// The check of a minified output against its source, made after every run of the
// engine. Both texts are read with the check's own tokenizer (CheckLexer.h), and the
// output is accepted only when
//   1. its tokens are the source's tokens (comments and white space dropped), no token
//      joined to or split from another, strings, templates and regular expressions
//      byte for byte the same (a string may lose its line continuations);
//   2. every ";" it adds stands at a line break of the source where the language
//      itself inserts one, and every line break of the source that ends a statement
//      although the next token could go on with it (after return, break, continue,
//      throw, yield; before a "++" or "--") is still a ";" or a line break, while no
//      line break of the output ends a statement that the source goes on with;
//   3. names differ only where a local name inside a top-level function was renamed:
//      never a property after "." or "?.", a key, a shorthand property, a label or a
//      class member, and never outside functions; within one top-level function no
//      two names become one and no new name equals a name left as written there, and
//      inside one function a name is renamed alike everywhere;
//   4. every comment it has stands between the same two tokens in the source, byte for
//      byte, and, where kept comments are kept, every kept comment of the source
//      (KeptComments.h) is there.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/CString.h"
#include "platform/TextEncoding.h"

namespace TreeCheck {
class CTreeCheck;
}

namespace OutputCheck {

// How the check reads the source: by its size (on a thread of its own from 128 KiB
// on), or always in place, or always on a thread of its own.
enum class SourceReading { BySize, InPlace, Ahead };

enum class Difference {
    None,
    InputUnreadable,   // the source has a string, comment, template or literal that does not end
    Tokens,            // a token differs, is missing, extra, joined or split
    SemicolonAdded,    // a statement end where the source goes on
    StatementEndLost,  // a statement end of the source is gone
    NameRenamed,       // a name changed where it must stay, or was renamed unlike elsewhere
    NameMerged,        // two names of the source became one
    Comments,          // a comment the source lacks there, or a kept comment lost
    Encoding,          // the source is valid in no encoding known, or the output not in the source's
    ByteOrderMark,     // the output has a byte-order mark where the source has none, or lacks the source's
};

struct Result {
    Difference what = Difference::None;
    size_t inputPos = 0;  // byte offset in the source of the first difference
};

// A long source is read on a thread of its own while the output is compared
// (SourceTokens.h); `reading` chooses that way for tests.
Result Compare(std::string_view input, std::string_view output, SourceReading reading = SourceReading::BySize,
               bool keepComments = true);

// "VERIFY\t<line>:<column> <what differs>", the line and column (counted in
// characters, from 1) of the first difference in the source; "" when equivalent.
std::string ErrorText(std::string_view input, const Result& result);

// How the engine was asked to write the output.
struct Options {
    bool keepComments = true;  // the kept comments stay where they stand
    // The encoding the source is read in; without one, the one found from its bytes.
    std::optional<TextEncoding::Encoding> encoding;
    // The check by syntax trees of this source, begun by StartTreeCheck before the
    // output was written, so that the source was parsed meanwhile; without it (or for
    // another source) Check begins one itself.
    TreeCheck::CTreeCheck* treeCheck = nullptr;
};

// The check by syntax trees that Check makes of input, begun now: a long source is
// parsed on a thread of its own while the caller writes the output. Null when the
// source is in no encoding known (Check refuses it then).
std::unique_ptr<TreeCheck::CTreeCheck> StartTreeCheck(std::string_view input, const Options& options);

// Compare and ErrorText together, in the encoding of the options: source and output
// are compared in their reading form (platform/TextEncoding.h), where every character
// is one, and the output must be valid in the source's encoding. In UTF-8 a byte-order
// mark at the start of the source must stand at the start of the output, and the
// output has none where the source has none; the texts after it are compared.
std::string Check(std::string_view input, std::string_view output, const Options& options = {});

// Checks a written output file against its whole source file. On a difference the output file is removed, error holds
// the text and the result is 0; 1 when equivalent. A file that cannot be read raises CFileException.
int CheckWrittenFile(const CString& src, const CString& dst, CString& error, const Options& options = {});

// The whole contents of a file; raises CFileException.
std::string ReadWholeFile(const CString& path);

}  // namespace OutputCheck
