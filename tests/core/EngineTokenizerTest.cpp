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
    {"NumberIsOneToken", {"x = 1.5e-3;"}, {"x", "=", "1.5e-3", ";"}},
    {"NumberForms",
     {"a = 0x1E-1 + 1_000n + .5e+3 + 0b1 + 1..x"},
     {"a", "=", "0x1E", "-", "1", "+", "1_000n", "+", ".5e+3", "+", "0b1", "+", "1.", ".", "x"}},
    {"RegExpArgument",
     {"s = t.replace(/ +/g, ' ');"},
     {"s", "=", "t", ".", "replace", "(", "/ +/g", ",", "' '", ")", ";"}},
    {"DivisionsStayOperators", {"n = a / b / c;"}, {"n", "=", "a", "/", "b", "/", "c", ";"}},
    {"SplitArgumentIsRegExpToken", {"r = s.split(/,/);"}, {"r", "=", "s", ".", "split", "(", "/,/", ")", ";"}},
    {"BlankBeforeParenthesis", {"t.match (/a b/)"}, {"t", ".", "match", "(", "/a b/", ")"}},
    {"BlanksOnly", {"  \t "}, {}},
    // A line break ends a string left open; the next line starts outside any string.
    {"StringLeftOpenEndsAtLineBreak", {"s = 'abc", "def';"}, {"s", "=", "'abc", "def", "';"}},
    {"CommentLinesAddNothing", {"// all comment", "/* open", "still */ x"}, {"x"}},
    {"VerticalTabAndFormFeedAreBlanks", {"\f a\vb c\f"}, {"a", "b", "c"}},
    {"MethodNameOnLineBefore", {"x.replace", "(/a/)"}, {"x", ".", "replace", "(", "/a/", ")"}},
    {"NulBytesAreOrdinary", {std::string("a\0b = '\0'", 9)}, {std::string("a\0b", 3), "=", std::string("'\0'", 3)}},
    // Quotes count by the parity of the backslashes before them.
    {"ThreeBackslashesEscapeQuote", {"s = 'a\\\\\\'b';"}, {"s", "=", "'a\\\\\\'b'", ";"}},
    {"FourBackslashesEndString", {"s = 'a\\\\\\\\' + b"}, {"s", "=", "'a\\\\\\\\'", "+", "b"}},
    // Inside a regular expression: quotes open no string, "/" in a class ends nothing.
    {"RegExpWithQuote", {"s.replace(/'/g, \"\")"}, {"s", ".", "replace", "(", "/'/g", ",", "\"\"", ")"}},
    {"RegExpWithClassAndEscape", {"s.replace(/[/]\\//g, '')"}, {"s", ".", "replace", "(", "/[/]\\//g", ",", "''", ")"}},
    // A regular expression never runs over a line break.
    {"RegExpNotOverLines", {"s.search(/a", "b/)"}, {"s", ".", "search", "(", "/", "a", "b", "/", ")"}},
    // Regular-expression literals wherever an operand may start.
    {"RegExpAfterAssignment", {"x = /a b/g.test(y)"}, {"x", "=", "/a b/g", ".", "test", "(", "y", ")"}},
    {"RegExpAfterReturn", {"return /a/"}, {"return", "/a/"}},
    {"RegExpAfterTypeof", {"typeof /a/"}, {"typeof", "/a/"}},
    {"RegExpAtStartOfFile", {"/a/.test(b)"}, {"/a/", ".", "test", "(", "b", ")"}},
    {"RegExpWithQuotesAndSlashInClass", {"x = [/'[/\"]/, 1]"}, {"x", "=", "[", "/'[/\"]/", ",", "1", "]"}},
    {"RegExpAfterIfHeader", {"if (x) /a/"}, {"if", "(", "x", ")", "/a/"}},
    {"DivisionAfterParenthesis", {"y = (x) /a/ 2"}, {"y", "=", "(", "x", ")", "/", "a", "/", "2"}},
    {"DivisionAfterBracket", {"x = a[0] / 2 / 3"}, {"x", "=", "a", "[", "0", "]", "/", "2", "/", "3"}},
    {"RegExpNotClosedIsOperator", {"x = /[a/ + 1"}, {"x", "=", "/", "[", "a", "/", "+", "1"}},
    // A string continued with a backslash at the end of a line is one token.
    {"ContinuedSingleQuotedString", {"s = 'abc\\", "  def' + x;"}, {"s", "=", "'abc  def'", "+", "x", ";"}},
    {"ContinuedOverThreeLines", {"s = \"a\\", "b\\", "c\";"}, {"s", "=", "\"abc\"", ";"}},
    {"EvenBackslashesDoNotContinue", {"s = 'a\\\\", "b';"}, {"s", "=", "'a\\\\", "b", "';"}},
    // Template literals: one token with every byte between the backticks.
    {"TemplateIsOneToken", {"x = `a ${b + `c${d}`} // e`;"}, {"x", "=", "`a ${b + `c${d}`} // e`", ";"}},
    {"TemplateOverLines", {"x = `a", "b ${c}", "d` + 1"}, {"x", "=", "`a\nb ${c}\nd`", "+", "1"}},
    {"TemplateWithBracesInside", {"f(`${ {a: '}'}.a }`)"}, {"f", "(", "`${ {a: '}'}.a }`", ")"}},
    {"DivisionAfterTemplate", {"x = `a` / b / c"}, {"x", "=", "`a`", "/", "b", "/", "c"}},
    {"PrivateNames", {"this.#x = #y in o"}, {"this", ".", "#x", "=", "#y", "in", "o"}},
    {"Shebang", {"#!/usr/bin/env node", "x"}, {"#!/usr/bin/env node", "x"}},
    {"RegExpFlags", {"r = /a/dgimsuyv"}, {"r", "=", "/a/dgimsuyv"}},
    // Regular expression or division, from the token before the "/".
    {"RegExpAfterBlock", {"if (a) {} /b/.test(c)"}, {"if", "(", "a", ")", "{", "}", "/b/", ".", "test", "(", "c", ")"}},
    {"DivisionAfterObject", {"x = {} / a / 2"}, {"x", "=", "{", "}", "/", "a", "/", "2"}},
    {"DivisionAfterKeywordAsProperty", {"x = a.return / b / c"}, {"x", "=", "a", ".", "return", "/", "b", "/", "c"}},
    {"RegExpAfterOfAndYield",
     {"function* g() { for (x of /a/g) yield /b/ }"},
     {"function", "*", "g", "(", ")", "{", "for", "(", "x", "of", "/a/g", ")", "yield", "/b/", "}"}},
    // Outside generators "yield" and "of" are names, "let" too where it declares nothing.
    {"DivisionAfterYieldName", {"x = yield /b/ 2"}, {"x", "=", "yield", "/", "b", "/", "2"}},
    {"DivisionAfterOfName", {"x = of /b/ 2"}, {"x", "=", "of", "/", "b", "/", "2"}},
    {"DivisionAfterPostfixIncrement", {"x = a++ / b / c"}, {"x", "=", "a", "+", "+", "/", "b", "/", "c"}},
    {"DivisionAfterClassExpression", {"x = class {} / a / 2"}, {"x", "=", "class", "{", "}", "/", "a", "/", "2"}},
    {"RegExpAfterClassDeclaration",
     {"class A {} /b/.test(c)"},
     {"class", "A", "{", "}", "/b/", ".", "test", "(", "c", ")"}},
    {"BlockCommentEndFoundFirst", {"a /*/*/ b"}, {"a", "b"}},
};

class TokenizerTest : public testing::TestWithParam<TokenizerRow> {};

TEST_P(TokenizerTest, CutsLines) { EXPECT_EQ(EngineTest::Tokenize(GetParam().lines), GetParam().tokens); }

INSTANTIATE_TEST_SUITE_P(Engine, TokenizerTest, testing::ValuesIn(kTokenizerRows),
                         [](const testing::TestParamInfo<TokenizerRow>& row) { return std::string(row.param.name); });

TEST(EngineTokenizer, ByteTables) {
    const std::string operators = "+-*/%<=>!&|^~?:(){}.;,[]";
    for (int b = 0; b < 256; ++b) {
        const char ch = static_cast<char>(b);
        EXPECT_EQ(CScriptShrinker::IsOperatorChar(ch), operators.find(ch) != std::string::npos ? 1 : 0) << b;
        EXPECT_EQ(CScriptShrinker::IsSpaceChar(ch), std::string(" \t\v\f\r\n").find(ch) != std::string::npos && b != 0)
            << b;
    }
    EXPECT_EQ(std::string(CScriptShrinker::s_operatorChars, 24), operators);
}

// A text is read up to its end and not a byte further, also where a word runs up to the
// end: here the bytes after the text would continue the last word.
TEST(EngineTokenizer, WordsEndWithTheText) {
    const std::string buffer = "x = caf\xC3\xA9yz;";
    struct Row {
        size_t length;
        std::vector<std::string> tokens;
    };
    const Row rows[] = {
        {9, {"x", "=", "caf\xC3\xA9"}},  // the last byte is above 0x7F
        {8, {"x", "=", "caf\xC3"}},
        {7, {"x", "=", "caf"}},
        {10, {"x", "=", "caf\xC3\xA9y"}},
    };
    for (const Row& row : rows) {
        const std::string_view text(buffer.data(), row.length);
        CTokenList tokens;
        CScanState state;
        CScriptShrinker::TokenizeText(tokens, text, state);
        std::vector<std::string> got;
        for (int i = 0; i < tokens.GetSize(); ++i) got.emplace_back(tokens.View(i));
        EXPECT_EQ(got, row.tokens) << row.length;
    }
}

// A decimal number whose "e" has no digit after it is no JavaScript: the scanner counts
// it, since joined to a "+" or "-" it would read as an exponent.
TEST(EngineTokenizer, ExponentWithoutDigitsIsNoNumber) {
    const std::pair<std::string, int> rows[] = {
        {"a = 5e - 1;", 1}, {"a = 1.5E + b;", 1}, {"a = 0x5e - 1;", 0}, {"a = 5e-1 - 2e3;", 0}, {"a = 0b1 - 1e+2;", 0},
    };
    for (const auto& [text, anomalies] : rows) {
        CTokenList tokens;
        CScanState state;
        CScriptShrinker::TokenizeText(tokens, text, state);
        EXPECT_EQ(state.anomalies, anomalies) << text;
    }
}

// The tokenizer tells once whether each "{" opens an object literal (or a pattern, or
// the names of an import or export) or a block, and marks it: the shortening reads it.
TEST(EngineTokenizer, MarksTheBracesOfObjectLiterals) {
    const std::pair<std::string, std::string> rows[] = {
        {"x = {a: 1}; if (a) {} else {}", "OBB"},
        {"for (const k of {a: 1}) {}", "OB"},
        {"try {} catch {} finally {}", "BBB"},
        {"f = () => ({a: {b}}); g = x => {}", "OOB"},
        {"let {a} = o; class A { m() { return {} } static {} }", "OBBOB"},
        {"import {a} from 'm'; label: {}", "OB"},
        {"return {}", "O"},
        {"a ? {} : {}", "OO"},
        {"x = y\n{}", "B"},
    };
    for (const auto& [text, kinds] : rows) {
        CTokenList tokens;
        CScanState state;
        CScriptShrinker::TokenizeText(tokens, text, state);
        std::string got;
        for (int i = 0; i < tokens.GetSize(); ++i)
            if (tokens.View(i) == "{") got += (tokens.Flags(i) & kObjectBrace) ? 'O' : 'B';
        EXPECT_EQ(got, kinds) << text;
    }
}

}  // namespace
