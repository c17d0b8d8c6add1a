// The line cleaner: a text without its "//" and "/* */" comments. It reads the text with
// the tokenizer's scanner, so strings, template literals and regular-expression literals
// stay whole exactly where the tokenizer keeps them whole, and a comment is whatever the
// tokenizer drops. Nothing is put in place of a removed comment.
#include "engine/Scanner.h"
#include "engine/ScriptShrinker.h"

CString CScriptShrinker::StripComments(const CString& line, CScanState& state) {
    const std::string_view s = line.View();
    CTextRanges comments;
    ScanText(s, state, nullptr, &comments);
    // The line ends here: the next text begins after a line break.
    state.pendingFlags |= kLineBefore | kBlankBefore;
    if (comments.empty()) return line;
    std::string out;
    out.reserve(s.size());
    size_t kept = 0;
    for (const auto& [begin, end] : comments) {
        out.append(s.substr(kept, begin - kept));
        kept = end;
    }
    out.append(s.substr(kept));
    return CString(std::move(out));
}
