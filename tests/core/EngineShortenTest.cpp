// Shortening the names of top-level functions.
#include <gtest/gtest.h>

#include "tests/core/EngineTestSupport.h"

namespace {

TEST(EngineShorten, ShortNameTable) {
    CScriptShrinker engine;
    const CStringArray& names = engine.ShortNames();
    ASSERT_EQ(names.GetSize(), 512);
    const std::pair<int, const char*> rows[] = {{0, "a"},    {25, "z"},   {26, "aa"},  {51, "az"},
                                                {52, "ba"},  {118, "do"}, {239, "if"}, {247, "in"},
                                                {493, "rz"}, {494, "sa"}, {511, "sr"}};
    for (const auto& [index, name] : rows) EXPECT_EQ(names[index], CString(name)) << index;
}

struct ShortenRow {
    const char* name;
    std::vector<std::string> lines;
    std::string written;
};

const ShortenRow kShortenRows[] = {
    {"ParametersAndVariable",
     {"function add(first, second) {", "var total = first + second; /* sum */", "return total", "}",
      "var x = add(1, 2)"},
     "function add(a,b){var c=a+b;return c}\r\nvar x=add(1,2)"},
    {"NestedFunction",
     {"function outer(p, q) {", "var count = 0;", "var list = [], i;", "function inner(v) {", "var tmp = v * 2;",
      "return tmp + count;", "}", "for (var k = 0; k < p; k++) {", "list.push(inner(k));", "}",
      "return obj.count + list.length + q;", "}"},
     "function outer(a,b){var c=0;var d=[],i;function inner(v){var e=v*2;return e+c;}\r\n"
     "for(var f=0;f<a;f++){d.push(inner(f));}return obj.count+d.length+b;}\r\n"},
    {"NothingToCollect", {"function f() {", "return g(1)", "}"}, "function f(){return g(1)}\r\n"},
    {"NameDeclaredTwiceUsesFirstPosition", {"function f(p) {", "var a = 1", "var a = 2", "var b = a", "return p}"},
     "function f(a){var b=1;var b=2;var d=b;return a}\r\n"},
    {"NamesTradePlaces", {"function f(b, a) { return b - a }"}, "function f(a,b){return a-b}\r\n"},
    {"CodeOutsideFunctionsKeepsNames", {"var total = 1", "total = total + 1"}, "var total=1;total=total+1"},
    {"FunctionAsArgumentIsTopLevel", {"run(function(x) { return x })"}, "run(function(a){return a}\r\n)"},
};

class ShortenTest : public testing::TestWithParam<ShortenRow> {};

TEST_P(ShortenTest, Shortens) { EXPECT_EQ(EngineTest::Shrink(GetParam().lines), GetParam().written); }

INSTANTIATE_TEST_SUITE_P(Engine, ShortenTest, testing::ValuesIn(kShortenRows),
                         [](const testing::TestParamInfo<ShortenRow>& row) { return std::string(row.param.name); });

// ShortenFunction returns the closing brace, or the last token when there is none.
TEST(EngineShorten, FunctionEnd) {
    CScriptShrinker engine;
    struct Row {
        std::vector<const char*> tokens;
        int end;
    };
    const Row rows[] = {{{"function", "(", ")", "{", "{", "}", "}", "x"}, 6},
                        {{"function", "(", ")", "{", "{", "}"}, 5},
                        {{"function"}, 0}};
    for (const Row& r : rows) {
        CStringArray list;
        for (const char* t : r.tokens) list.Add(t);
        EXPECT_EQ(engine.ShortenFunction(list, 0), r.end);
    }
}

}  // namespace
