// The line cleaner: comments go, strings and regular-expression literals stay whole.
#include <gtest/gtest.h>

#include "tests/core/EngineTestSupport.h"

namespace {

// Feeds source lines one by one to CScriptShrinker::StripComments and compares the text that
// remains. One CScanState passes through all calls of a row, so a comment or template left open on
// one line governs the next, and the lines must go in in source order. The table checks the text
// and whether a block comment is still open at the end. StateBetweenLines looks into the state
// between calls, where open templates and continued strings show as well.
struct CleanerRow {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> cleaned;
    int commentBefore;  // bInComment before the first line
    // Compared with exactly 0 or 1, while commentBefore counts as set for any nonzero value.
    int commentAfter;   // bInComment after the last line
};

// C++ escaping doubles each backslash here: the row with one backslash feeds 'a\' // b', where the
// quote is escaped and the string runs on to b'. With two, the string ends after them and // b'
// goes as a comment. The row with NUL bytes gives its lengths, 14 and 6, because a plain literal
// would end at the first NUL and leave just "a".
const CleanerRow kCleanerRows[] = {
    {"CommentsInsideLine", {"x = 1; /* note */ y = 2; // end"}, {"x = 1;  y = 2; "}, 0, 0},
    {"NothingInPlaceOfComment", {"a/*x*/b"}, {"ab"}, 0, 0},
    {"BlockCommentOverThreeLines", {"a(); /* start", "still comment", "end */ b();"}, {"a(); ", "", " b();"}, 0, 0},
    {"BlockCommentStaysOpen", {"a(); /* start", "still comment"}, {"a(); ", ""}, 0, 1},
    {"SingleQuotedStringKeepsSlashes", {"s = 'a // b'; // c"}, {"s = 'a // b'; "}, 0, 0},
    {"DoubleQuotedStringKeepsSlashes", {"s = \"a // b\"; // c"}, {"s = \"a // b\"; "}, 0, 0},
    {"OneBackslashEscapesQuote", {"s = 'a\\' // b'; // c"}, {"s = 'a\\' // b'; "}, 0, 0},
    {"TwoBackslashesEndString", {"s = 'a\\\\' // b'"}, {"s = 'a\\\\' "}, 0, 0},
    {"ThreeBackslashesEscapeQuote", {"s = 'a\\\\\\' // b'; // c"}, {"s = 'a\\\\\\' // b'; "}, 0, 0},
    {"FourBackslashesEndString", {"s = 'a\\\\\\\\' // b'"}, {"s = 'a\\\\\\\\' "}, 0, 0},
    {"SingleQuoteInsideDoubleQuotes", {"s = \"it's // x\" // c"}, {"s = \"it's // x\" "}, 0, 0},
    {"DoubleQuoteInsideSingleQuotes", {"s = 'say \"hi // x' // c"}, {"s = 'say \"hi // x' "}, 0, 0},
    {"LineCommentInsideBlockComment", {"/* see // here */ x();"}, {" x();"}, 0, 0},
    // Outside a comment "*/" is code: a multiplication and a regular expression or division.
    {"CommentEndOutsideCommentIsCode", {"x = 2 */a/.source.length"}, {"x = 2 */a/.source.length"}, 0, 0},
    // Inside a comment only "*/" counts: "/*/*/" is one whole comment.
    {"CommentEndFoundBeforeCommentStart", {"var a = 47 /*/*/;", "var b = 2;"}, {"var a = 47 ;", "var b = 2;"}, 0, 0},
    {"SlashStarInsideCommentOpensNothing", {"/* a /* b */ c"}, {" c"}, 0, 0},
    {"CommentEndAloneClosesOpenComment", {"*/"}, {""}, 1, 0},
    {"EmptyLineKeepsOpenComment", {""}, {""}, 1, 1},
    {"EmptyLineKeepsNoComment", {""}, {""}, 0, 0},
    // A string left open is not carried: the next line starts outside any string.
    {"NextLineStartsOutsideString", {"s = 'abc", "def'; // c"}, {"s = 'abc", "def'; // c"}, 0, 0},
    // Regular-expression literals are copied whole where an operand may start.
    {"RegExpWithCommentMarkers", {"x = /\\/*/.test(s) // c"}, {"x = /\\/*/.test(s) "}, 0, 0},
    {"RegExpWithQuote", {"r = /'/g; // c"}, {"r = /'/g; "}, 0, 0},
    {"RegExpWithSlashInClass", {"r = s.split(/[/']/); // c"}, {"r = s.split(/[/']/); "}, 0, 0},
    {"RegExpAfterReturn", {"return /\"/.test(s) // c"}, {"return /\"/.test(s) "}, 0, 0},
    {"RegExpAfterOperatorOfLineBefore", {"x =", "/'/.test(s) // c"}, {"x =", "/'/.test(s) "}, 0, 0},
    {"RegExpAtStartOfFile", {"/'/.test(s) // c"}, {"/'/.test(s) "}, 0, 0},
    {"DivisionAfterName", {"a = b / c; /* d */ e"}, {"a = b / c;  e"}, 0, 0},
    {"DivisionAfterParenthesis", {"x = (a) / 2 /' // c"}, {"x = (a) / 2 /' // c"}, 0, 0},
    {"RegExpNotClosedIsOperator", {"x = /[a/ // c"}, {"x = /[a/ "}, 0, 0},
    // Template literals are kept whole with everything inside, also over several lines.
    {"TemplateKeepsCommentMarkers",
     {"s = `a // b ${c /* d */} /* e */`; // f"},
     {"s = `a // b ${c /* d */} /* e */`; "},
     0,
     0},
    {"TemplateOverLines",
     {"s = `a", "// b ${ {c: `/*`} }", "d`; // e"},
     {"s = `a", "// b ${ {c: `/*`} }", "d`; "},
     0,
     0},
    // After a block a "/" starts a regular expression; after an object literal it divides.
    {"RegExpAfterBlock", {"if (a) {} /'/.test(c) // d"}, {"if (a) {} /'/.test(c) "}, 0, 0},
    {"DivisionAfterObject", {"x = {}", "/ a /* c */ / 2"}, {"x = {}", "/ a  / 2"}, 0, 0},
    {"DivisionAfterKeywordAsProperty", {"x = a.return / b // c"}, {"x = a.return / b "}, 0, 0},
    {"ShebangLineKept", {"#!/usr/bin/env node // x", "a // b"}, {"#!/usr/bin/env node // x", "a "}, 0, 0},
    {"NulBytesAreOrdinary", {std::string("a\0b /* c\0 */ d", 14)}, {std::string("a\0b  d", 6)}, 0, 0},
};

class CleanerTest : public testing::TestWithParam<CleanerRow> {};

TEST_P(CleanerTest, CleansLines) {
    const CleanerRow& row = GetParam();
    // Declared outside the loop on purpose: with a new state for each line, "still comment" in
    // BlockCommentOverThreeLines would be read as code.
    CScanState state;
    if (row.commentBefore) state.mode = ScanMode::BlockComment;
    std::vector<std::string> cleaned;
    for (const std::string& line : row.lines)
        cleaned.push_back(CScriptShrinker::StripComments(CString(line), state).Str());
    // Comparing whole vectors also catches a wrong number of lines.
    EXPECT_EQ(cleaned, row.cleaned);
    // Any mode but BlockComment counts as 0, an open string included. NextLineStartsOutsideString
    // needs this: the quote after def opens a new string that takes in // c and is still open at
    // the end of the row.
    EXPECT_EQ(state.mode == ScanMode::BlockComment ? 1 : 0, row.commentAfter);
}

INSTANTIATE_TEST_SUITE_P(Engine, CleanerTest, testing::ValuesIn(kCleanerRows),
                         [](const testing::TestParamInfo<CleanerRow>& row) { return std::string(row.param.name); });

TEST(EngineCleaner, StateBetweenLines) {
    CScanState state;
    CScriptShrinker::StripComments("a(); /* start", state);
    EXPECT_EQ(state.mode, ScanMode::BlockComment);
    CScriptShrinker::StripComments("still comment", state);
    EXPECT_EQ(state.mode, ScanMode::BlockComment);
    // Three changes in one line: the comment ends, the backtick opens a template, and ${ returns
    // to code. The mode alone would hide the template, so the count of 1 is checked too.
    CScriptShrinker::StripComments("end */ b(`x ${", state);
    EXPECT_EQ(state.mode, ScanMode::Code);
    EXPECT_EQ(state.templates, 1);
    // The brace closes the substitution, not a block, so " z" is template text again.
    CScriptShrinker::StripComments("y } z", state);
    EXPECT_EQ(state.mode, ScanMode::Template);
    EXPECT_EQ(CScriptShrinker::StripComments("` // c", state), CString("` "));
    EXPECT_EQ(state.templates, 0);
    // A backslash as the last character continues the string, so String mode is carried over.
    // Without it an open string is forgotten at the line end.
    EXPECT_EQ(CScriptShrinker::StripComments("s = 'a\\", state), CString("s = 'a\\"));
    EXPECT_EQ(state.mode, ScanMode::String);
    // The first // is still string text. The string ends at the quote after b, and just the second
    // // starts a comment.
    EXPECT_EQ(CScriptShrinker::StripComments("// b' // c", state), CString("// b' "));
}

}  // namespace
