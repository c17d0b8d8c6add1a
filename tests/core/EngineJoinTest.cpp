// Joining and writing: source lines in, the bytes written out.
#include <gtest/gtest.h>

#include "tests/core/EngineTestSupport.h"

namespace {

// Checks how tokens are joined and written, down to the exact bytes. The table rows go through the
// whole engine by EngineTest::Shrink, while KeywordTables asks the word lists directly. JoinedText
// runs the stages by hand, TokenizeText, then JoinTokens, then WriteText, and can clear the
// tokenizer's blank marks in between. The last test uses it to compare two ways of deciding on a
// blank.
struct WrittenRow {
    const char* name;
    std::vector<std::string> lines;
    // Includes the "\r\n" written after the closing brace of a function, even at the end of the
    // output or before a ";". In UnclosedNestedFunction the single brace closes the inner
    // function, so one break is written and the outer function gets none.
    std::string written;
};

const WrittenRow kWrittenRows[] = {
    {"VarsAndIncrement", {"var a = 1", "var b = a", "b++", "a = b"}, "var a=1;var b=a;b++;a=b"},
    {"ElseIf", {"if (x) y = 1", "else if (z) y = 2"}, "if(x)y=1;else if(z)y=2"},
    {"TwoCalls", {"foo(a)", "bar(b)"}, "foo(a);bar(b)"},
    {"AfterString", {"x = 'a'", "y = 2"}, "x='a';y=2"},
    {"AfterBracket", {"x = a[0]", "y = 1"}, "x=a[0];y=1"},
    {"AfterThis", {"x = this", "y = 1"}, "x=this;y=1"},
    {"AfterPostfixIncrement", {"i++", "j = 0"}, "i++;j=0"},
    {"ReturnValue", {"return x"}, "return x"},
    {"FunctionExpressionThenCall",
     {"var f = function() {", "return 1", "};", "f()"},
     "var f=function(){return 1}\r\n;f()"},
    {"SingleToken", {"x"}, "x"},
    {"FirstKeywordThenWord", {"typeof x"}, "typeof x"},
    {"FirstValueKeywordThenWord", {"this", "x"}, "this;x"},
    {"Empty", {""}, ""},
    {"OnlyCommentsAndBlanks", {"  // a", "/* b", " c */  ", "\t"}, ""},
    {"NestedFunctionsEachEndLine",
     {"a(function() { b(function() { c() }) })"},
     "a(function(){b(function(){c()}\r\n)}\r\n)"},
    {"LineBreakAfterLastFunction", {"function f() {}"}, "function f(){}\r\n"},
    {"BracesOutsideFunctionsGetNoLineBreak", {"if (a) { b() }"}, "if(a){b()}"},
    // A function without its closing brace: the rest is written once.
    {"UnclosedFunction", {"function f() { if (a) {", "b()"}, "function f(){if(a){b()"},
    {"UnclosedNestedFunction", {"function f() { g(function() {", "b() }"}, "function f(){g(function(){b()}\r\n"},
    {"ClosingBraceBeforeOpening", {"function f() } x { y }", "z"}, "function f()}x{y}z"},
};

class WrittenTest : public testing::TestWithParam<WrittenRow> {};

TEST_P(WrittenTest, WritesText) { EXPECT_EQ(EngineTest::Shrink(GetParam().lines), GetParam().written); }

INSTANTIATE_TEST_SUITE_P(Engine, WrittenTest, testing::ValuesIn(kWrittenRows),
                         [](const testing::TestParamInfo<WrittenRow>& row) { return std::string(row.param.name); });

TEST(EngineJoin, KeywordTables) {
    // These positions pin the tables: a word added or removed before "with" moves it and fails the
    // test. "with" stands at 58 in one list and 54 in the other, which fits the four keywords
    // marked below as values: this, true, false and null.
    EXPECT_EQ(std::string(CScriptShrinker::s_keywords[0]), "abstract");
    EXPECT_EQ(std::string(CScriptShrinker::s_keywords[58]), "with");
    EXPECT_EQ(std::string(CScriptShrinker::s_nonValueKeywords[54]), "with");
    struct Row {
        const char* word;
        // A word with keyword 1 and nonValue 0 is itself a value, so it can end an operand: "this"
        // before "x" on the next line gives "this;x", while "typeof x" stays one expression.
        int keyword, nonValue;
    };
    const Row rows[] = {{"return", 1, 1},    {"this", 1, 0},   {"true", 1, 0},         {"false", 1, 0},
                        {"null", 1, 0},      {"Return", 0, 0}, {"comment", 0, 0},      {"label", 0, 0},
                        {"undefined", 0, 0}, {"in", 1, 1},     {"synchronized", 1, 1}, {"", 0, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(CScriptShrinker::IsKeyword(r.word), r.keyword) << r.word;
        EXPECT_EQ(CScriptShrinker::IsNonValueKeyword(r.word), r.nonValue) << r.word;
    }
    // The length of 3 makes the NUL part of the word. A comparison that stopped at the NUL would
    // take it for "if".
    EXPECT_EQ(CScriptShrinker::IsKeyword(CString("if\0", 3)), 0);
    CStringArray list;
    list.Add("a");
    list.Add("bc");
    EXPECT_EQ(CScriptShrinker::IsInList(list, "bc"), 1);
    // "b" is the start of the entry "bc", so this fails if the list matches by prefix instead of
    // by whole word.
    EXPECT_EQ(CScriptShrinker::IsInList(list, "b"), 0);
}

}  // namespace

namespace {

// The joined text of a source, with the tokenizer's marks about blanks as they are or
// taken out, so that the joiner decides every place by the bytes.
std::string JoinedText(const std::string& source, bool keepBlankMarks) {
    CTokenList tokens;
    CScanState state;
    CScriptShrinker::TokenizeText(tokens, source, state);
    // A second list is built, with the same token texts in the same order, so both runs differ in
    // the two blank marks and in nothing else.
    CTokenList plain;
    for (int i = 0; i < tokens.GetSize(); ++i) {
        // Holds the bits to clear: 0 leaves the flags as they are, otherwise both blank marks go
        // and the other flags stay.
        const std::uint8_t marks = keepBlankMarks ? 0 : (kNoBlankNeeded | kBlankNeeded);
        plain.Add(tokens.View(i), static_cast<std::uint8_t>(tokens.Flags(i) & ~marks));
    }
    CTokenList output;
    CScriptShrinker::JoinTokens(output, plain);
    std::string written;
    CScriptShrinker::WriteText(written, output);
    return written;
}

}  // namespace

// The tokenizer marks where a blank is or is not needed from the kinds of two
// neighbours; the joiner's reading of their bytes must come to the same.
TEST(EngineJoin, TokenizerMarksAgreeWithBytes) {
    // Each piece sets two neighbours side by side where a blank may matter. In "a + +b", for
    // example, dropping the blank between the signs would turn them into "++". A new kind of token
    // that sets either mark needs its pairs added here.
    const char* const sources[] = {
        "a.b; a . b; x. 5; 5 .toString(); 5..x; 0x5 .y; 1e3 .z; .5 .q; a .5",
        "a / b; a / /re/; x = /re/ / 2; /re/g in o; a/b/c; a / 5; 5 / a",
        "a + +b; a - -b; a+ ++b; a < !b; a <b; a - b; i++ + j; x -- > y; a + 5",
        "a# !b; a# * b; a * b; a! b; typeof !x; return /x/; return -1; case -1:",
        "var x = 1; let y = x in o; 'a' in o; 1 in o; a instanceof B; new A",
        "f(a, b)[c] ? d : e; #!x; a\\u0061 . b; $ . _; \xC3\xA9t\xC3\xA9 . x; x . \xC3\xA9",
        "\"s\" + a; a + \"s\"; `t${a . b}` . c; a ?. b; a ?? b; a ** b; 1_000 .x; 5n .y",
    };
    // Both sides come from the engine, so this proves that the two ways agree, not that the text
    // is right. The expected bytes themselves are pinned by the table rows.
    for (const char* source : sources) EXPECT_EQ(JoinedText(source, true), JoinedText(source, false)) << source;
}
