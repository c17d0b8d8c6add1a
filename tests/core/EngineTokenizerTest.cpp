// The tokenizer: lines in, tokens out, with the scan state carried from line to line.
#include <gtest/gtest.h>

#include "tests/core/EngineTestSupport.h"

namespace {

using Tokens = std::vector<std::string>;

struct TokenizerRow {
    const char* name;
    std::vector<std::string> lines;
    Tokens tokens;
};

const TokenizerRow kTokenizerRows[] = {
    {"OperatorsOneCharEach", {"if (a == b) k++;"}, {"if", "(", "a", "=", "=", "b", ")", "k", "+", "+", ";"}},
    {"StringKeepsBlanks", {"var s = 'a  b';"}, {"var", "s", "=", "'a  b'", ";"}},
    {"NumberSplitAtDotAndMinus", {"x = 1.5e-3;"}, {"x", "=", "1", ".", "5e", "-", "3", ";"}},
    {"ReplaceKeepsRegExpWhole", {"s = t.replace(/ +/g, ' ');"},
     {"s", "=", "t", ".", "replace(/ +/g", ",", "' '", ")", ";"}},
    {"DivisionsStayOperators", {"n = a / b / c;"}, {"n", "=", "a", "/", "b", "/", "c", ";"}},
    {"SplitArgumentIsRegExpToken", {"r = s.split(/,/);"}, {"r", "=", "s", ".", "split", "(", "/,/", ")", ";"}},
    {"MatchWithBlankBeforeParenthesis", {"t.match (/a b/)"}, {"t", ".", "match (/a b/", ")"}},
    {"BlanksOnly", {"  \t "}, {}},
    {"StringOpenOverTwoLines", {"s = 'abc", "def';"}, {"s", "=", "'abc", "def'", ";"}},
    {"CommentLinesAddNothing", {"// all comment", "/* open", "still */ x"}, {"x"}},
    {"VerticalTabAndFormFeedInsideWord", {"\f a\vb c\f"}, {"a\vb", "c"}},
    {"MethodNameOnLineBefore", {"x.replace", "(/a/)"}, {"x", ".", "replace", "(", "/a/", ")"}},
    {"NulBytesAreOrdinary", {std::string("a\0b = '\0'", 9)}, {std::string("a\0b", 3), "=", std::string("'\0'", 3)}},
    // Quotes count by the parity of the backslashes before them.
    {"ThreeBackslashesEscapeQuote", {"s = 'a\\\\\\'b';"}, {"s", "=", "'a\\\\\\'b'", ";"}},
    {"FourBackslashesEndString", {"s = 'a\\\\\\\\' + b"}, {"s", "=", "'a\\\\\\\\'", "+", "b"}},
    // Inside a regular expression kept whole: quotes open no string, "/" in a class ends nothing.
    {"KeptWholeRegExpWithQuote", {"s.replace(/'/g, \"\")"}, {"s", ".", "replace(/'/g", ",", "\"\"", ")"}},
    {"KeptWholeRegExpWithClassAndEscape", {"s.replace(/[/]\\//g, '')"},
     {"s", ".", "replace(/[/]\\//g", ",", "''", ")"}},
    {"KeptWholeRegExpOverTwoLines", {"s.search(/a", "b/)"}, {"s", ".", "search(/a", "b/", ")"}},
    // Regular-expression literals wherever an operand may start.
    {"RegExpAfterAssignment", {"x = /a b/g.test(y)"}, {"x", "=", "/a b/g", ".", "test", "(", "y", ")"}},
    {"RegExpAfterReturn", {"return /a/"}, {"return", "/a/"}},
    {"RegExpAfterTypeof", {"typeof /a/"}, {"typeof", "/a/"}},
    {"RegExpAtStartOfFile", {"/a/.test(b)"}, {"/a/", ".", "test", "(", "b", ")"}},
    {"RegExpWithQuotesAndSlashInClass", {"x = [/'[/\"]/, 1]"}, {"x", "=", "[", "/'[/\"]/", ",", "1", "]"}},
    {"DivisionAfterParenthesis", {"if (x) /a/"}, {"if", "(", "x", ")", "/", "a", "/"}},
    {"DivisionAfterBracket", {"x = a[0] / 2 / 3"}, {"x", "=", "a", "[", "0", "]", "/", "2", "/", "3"}},
    {"RegExpNotClosedIsOperator", {"x = /[a/ + 1"}, {"x", "=", "/", "[", "a", "/", "+", "1"}},
    // A string continued with a backslash at the end of a line is one token.
    {"ContinuedSingleQuotedString", {"s = 'abc\\", "  def' + x;"}, {"s", "=", "'abc  def'", "+", "x", ";"}},
    {"ContinuedOverThreeLines", {"s = \"a\\", "b\\", "c\";"}, {"s", "=", "\"abc\"", ";"}},
    {"EvenBackslashesDoNotContinue", {"s = 'a\\\\", "b';"}, {"s", "=", "'a\\\\", "b'", ";"}},
    // "a + ++b": the first "+" keeps a blank.
    {"PlusBeforePrefixIncrement", {"a + ++b"}, {"a", "+ ", "+", "+", "b"}},
    {"MinusBeforePrefixDecrement", {"a - --b"}, {"a", "- ", "-", "-", "b"}},
    {"PlusBeforeUnaryPlus", {"a + +b"}, {"a", "+ ", "+", "b"}},
    {"PlusWithoutBlankBeforePlus", {"a+ b++"}, {"a", "+", "b", "+", "+"}},
    {"PlusOnLineBeforeKeepsNoBlank", {"a +", "+b"}, {"a", "+", "+", "b"}},
};

class TokenizerTest : public testing::TestWithParam<TokenizerRow> {};

TEST_P(TokenizerTest, CutsLines) { EXPECT_EQ(EngineTest::Tokenize(GetParam().lines), GetParam().tokens); }

INSTANTIATE_TEST_SUITE_P(Engine, TokenizerTest, testing::ValuesIn(kTokenizerRows),
                         [](const testing::TestParamInfo<TokenizerRow>& row) { return std::string(row.param.name); });

TEST(EngineTokenizer, ScanStateBetweenLines) {
    CStringArray tokens;
    int c = 0, dq = 0, sq = 0, re = 0, slashes = 0;
    CLineCarry carry;
    EXPECT_EQ(CScriptShrinker::TokenizeLine(tokens, "s = 'abc", &c, &dq, &sq, &re, &slashes, &carry), 1);
    EXPECT_EQ(sq, 1);
    CScriptShrinker::TokenizeLine(tokens, "def';", &c, &dq, &sq, &re, &slashes, &carry);
    EXPECT_EQ(sq, 0);
    CScriptShrinker::TokenizeLine(tokens, "s.search(/a", &c, &dq, &sq, &re, &slashes, &carry);
    EXPECT_EQ(re, 1);
    EXPECT_EQ(slashes, 1);
    CScriptShrinker::TokenizeLine(tokens, "b/)", &c, &dq, &sq, &re, &slashes, &carry);
    EXPECT_EQ(re, 0);
    EXPECT_EQ(slashes, 0);
    CScriptShrinker::TokenizeLine(tokens, "x.replace", &c, &dq, &sq, &re, &slashes, &carry);
    CScriptShrinker::TokenizeLine(tokens, "(/a/)", &c, &dq, &sq, &re, &slashes, &carry);
    EXPECT_EQ(re, 0);
}

TEST(EngineTokenizer, ByteTables) {
    const std::string operators = "+-*/%<=>!&|^~?:(){}.;,[]";
    for (int b = 0; b < 256; ++b) {
        const char ch = static_cast<char>(b);
        EXPECT_EQ(CScriptShrinker::IsOperatorChar(ch), operators.find(ch) != std::string::npos ? 1 : 0) << b;
        EXPECT_EQ(CScriptShrinker::IsSpaceChar(ch), ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') << b;
    }
    EXPECT_EQ(std::string(CScriptShrinker::s_operatorChars, 24), operators);
}

}  // namespace
