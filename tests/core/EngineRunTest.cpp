// A whole run: files in and out, error texts, line reading, independence of runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/core/EngineTestSupport.h"

namespace {

using EngineTest::Minify;
using EngineTest::ShrinkBytes;

// Runs the shrinking engine from source bytes to written bytes and checks the result code, the
// exact output and the error text. Tests go either through ShrinkBytes, which returns result,
// written bytes and error together, or through ShrinkFile with temporary files that the test
// writes, reads back and removes. Result 1 stands for success and 0 for refusal or a file error.
// Where several runs share one engine, nothing from an earlier run may show in a later one.
bool Exists(const std::string& path) {
    struct stat st {};
    // stat gives 0 for whatever is at the path, so a folder counts as existing too.
    return ::stat(path.c_str(), &st) == 0;
}

TEST(EngineRun, WholeFile) {
    const auto r = ShrinkBytes(EngineTest::JoinLines({
        "// utility",
        "function greet(name, times) {",
        "  var msg = \"Hello, \" + name; /* build */",
        "  for (var i = 0; i < times; i++) {",
        "    alert(msg);",
        "  }",
        "  return msg.replace(/l+/g, \"L\");",
        "}",
        "var count = 2",
        "greet(\"world\", count)",
    }));
    EXPECT_EQ(r.result, 1);
    // Inside greet the names become a, b, c and d in the order they are declared, while greet and
    // the outer count keep theirs. A line feed that ended a statement becomes ";", the function is
    // followed by CR LF, and the last line gets no line end.
    EXPECT_EQ(r.written,
              "function greet(a,b){var c=\"Hello, \"+a;for(var d=0;d<b;d++){alert(c);}return "
              "c.replace(/l+/g,\"L\");}\r\nvar count=2;greet(\"world\",count)");
}

struct BytesRow {
    const char* name;
    // A std::string can hold NUL bytes, but a row containing them must pass its length: built from
    // the bare literal it would stop at the first NUL. The lengths count bytes, so edit them along
    // with the text.
    std::string source;
    std::string written;
};

const BytesRow kBytesRows[] = {
    {"EmptySource", "", ""},
    {"CrLfLineEnds", "var a = 1\r\nvar b = 2\r\n", "var a=1;var b=2"},
    {"LastLineWithoutLineEnd", "a = 1\nb = 2", "a=1;b=2"},
    {"EmptyLinesAreLines", "a = 1\n\n\nb = 2\n", "a=1;b=2"},
    // A byte 0x1A is a byte like any other: in a comment it goes with the comment.
    {"CtrlZInCommentIsOrdinary", "x = 1 // \x1A\ny = 2", "x=1;y=2"},
    {"CtrlZInStringIsKept", "s = '\x1A'\nz = 3", "s='\x1A';z=3"},
    {"LoneCarriageReturnStaysInLine", "s = `a\rb`\nx", "s=`a\rb`;x"},
    {"NulBytesAreOrdinary", std::string("s = '\0'\nx = 1 /* \0 */\ny = 2", 27), std::string("s='\0';x=1;y=2", 13)},
};

class BytesTest : public testing::TestWithParam<BytesRow> {};

TEST_P(BytesTest, WritesBytes) {
    const auto r = ShrinkBytes(GetParam().source);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.written, GetParam().written);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Engine, BytesTest, testing::ValuesIn(kBytesRows),
                         [](const testing::TestParamInfo<BytesRow>& row) { return std::string(row.param.name); });

TEST(EngineRun, EmptySourceCreatesEmptyDestination) {
    const std::string src = EngineTest::TempPath("empty.js");
    const std::string dst = EngineTest::TempPath("empty.out");
    // Nothing of this source survives, yet the run must succeed and still create the destination.
    EngineTest::WriteFile(src, "/* only */ // comments\n  \n");
    CScriptShrinker engine;
    CString error("before");
    EXPECT_EQ(engine.ShrinkFile(src.c_str(), dst.c_str(), error), 1);
    EXPECT_TRUE(Exists(dst));
    EXPECT_EQ(EngineTest::ReadFile(dst), "");
    EXPECT_EQ(error, CString("before"));  // success leaves the error text alone
    std::remove(src.c_str());
    std::remove(dst.c_str());
}

TEST(EngineRun, MissingSourceCreatesNoDestination) {
    const std::string dst = EngineTest::TempPath("never.out");
    CScriptShrinker engine;
    CString error;
    EXPECT_EQ(engine.ShrinkFile("/nonexistent-folder-ulvaro/x.js", dst.c_str(), error), 0);
    EXPECT_EQ(error, CString("CFileException::badPath"));
    // The folder exists here and only the file is missing, which gives a different cause than the
    // missing folder above. The same error object is used again, so the second text must replace
    // the first.
    EXPECT_EQ(engine.ShrinkFile(EngineTest::TempPath("missing.js").c_str(), dst.c_str(), error), 0);
    EXPECT_EQ(error, CString("CFileException::fileNotFound"));
    EXPECT_FALSE(Exists(dst));
}

TEST(EngineRun, DestinationInMissingFolder) {
    const std::string src = EngineTest::TempPath("src.js");
    EngineTest::WriteFile(src, "var a = 1\n");
    CScriptShrinker engine;
    CString error("old text that is replaced");
    // The source is readable, so the failure can only come from opening the destination.
    EXPECT_EQ(engine.ShrinkFile(src.c_str(), (EngineTest::TempPath("no-folder") + "/out.js").c_str(), error), 0);
    EXPECT_EQ(error, CString("CFileException::badPath"));
    std::remove(src.c_str());
}

TEST(EngineRun, RunsOnOneEngineAreIndependent) {
    CScriptShrinker engine;
    // A comment or a string that never ends: the output check refuses these files.
    const auto comment = ShrinkBytes("a = 1 /* never closed\nb = 2", engine);
    EXPECT_EQ(comment.result, 0);
    EXPECT_EQ(comment.error, "VERIFY\t1:7 入力は正しいプログラムではありません: a comment does not end");
    EXPECT_EQ(ShrinkBytes("c = 'open\nd = 2", engine).result, 0);
    // The two refused runs ended inside a comment and a string; this one must start afresh on the
    // same engine.
    EXPECT_EQ(ShrinkBytes("x = 1\ny = 2", engine).written, "x=1;y=2");
}

TEST(EngineRun, ManyNamesNeedNoLimit) {
    // More names than the 512 of the first table: the table goes on past «sr» (leaving
    // out "do", "if", "in" and the function's own name "f").
    std::string source = "function f(";
    for (int i = 0; i < 600; ++i) source += (i ? ", p" : "p") + std::to_string(i);
    source += ") { return p599 }";
    const auto r = ShrinkBytes(source);
    EXPECT_EQ(r.result, 1) << r.error;
    // p599 is the 600th name, and four places before it are skipped (f at 5, do at 118, if at 239,
    // in at 247), so it gets place 603. With 26 one-letter names first, 603 = 26 + 22 * 26 + 5,
    // which is "wf".
    const std::string end = "{return wf}\r\n";
    // Without this stop, a shorter output would make the unsigned subtraction below wrap and
    // substr throw.
    ASSERT_GE(r.written.size(), end.size());
    EXPECT_EQ(r.written.substr(r.written.size() - end.size()), end);
}

TEST(EngineRun, FileExceptionTexts) {
    // The index of a text is its cause code, so the order matters. The comparison is exact,
    // including the blank at the end of "hardIO ".
    const char* const texts[] = {
        "CFileException::none",          "CFileException::generic",          "CFileException::fileNotFound",
        "CFileException::badPath",       "CFileException::tooManyOpenFiles", "CFileException::accessDenied",
        "CFileException::invalidFile",   "CFileException::removeCurrentDir", "CFileException::directoryFull",
        "CFileException::badSeek",       "CFileException::hardIO ",          "CFileException::sharingViolation",
        "CFileException::lockViolation", "CFileException::diskFull",         "CFileException::endOfFile"};
    for (int cause = 0; cause < 15; ++cause)
        EXPECT_EQ(CScriptShrinker::FileExceptionText(cause), CString(texts[cause]));
    // 15 and -1 lie just outside the two ends of the table and must give the fallback text.
    EXPECT_EQ(CScriptShrinker::FileExceptionText(15), CString("FILE UNKNOWN ERROR"));
    EXPECT_EQ(CScriptShrinker::FileExceptionText(-1), CString("FILE UNKNOWN ERROR"));
}

// Depth that input drives causes no recursion: 100,000 nested functions and braces.
TEST(EngineRun, DeepNestingIsWrittenLikeShallowNesting) {
    const int depth = 100000;
    std::string source, expected;
    for (int i = 0; i < depth; ++i) source += "a(function(){";
    source += "b()";
    // The opening part is already as short as it gets, so it is expected unchanged; only the
    // closings differ, with CR LF between each function's "}" and the ")".
    expected = source;
    for (int i = 0; i < depth; ++i) {
        source += "})";
        expected += "}\r\n)";
    }
    // Four more braces open than close, so the text ends with blocks still open.
    source += ";\n{{{{" + std::string(depth, '{') + "x" + std::string(depth, '}');
    expected += ";{{{{" + std::string(depth, '{') + "x" + std::string(depth, '}');
    // EXPECT_EQ would print both strings on failure, each well over a million characters long.
    EXPECT_TRUE(Minify(source) == expected);
    // Nesting this deep is more than the output check reads: the file is refused.
    const auto r = ShrinkBytes(source);
    EXPECT_EQ(r.result, 0);
    // rfind with start 0 can match only at the very beginning, so this tests for a prefix.
    EXPECT_EQ(r.error.rfind("VERIFY\t", 0), 0u) << r.error;
}

}  // namespace

namespace {

// ShrinkFile reads the file whole and writes what ShrinkText gives for its bytes.
TEST(EngineRun, FileAndTextGiveSameBytes) {
    const std::string sources[] = {
        "function f(a, b) {\r\n var c = a + ++b; // x\r\n return {c: c, get d() { return 1 }}\r\n}\r\nf(1, 2)",
        "s = 'abc\\\n  def' + `t ${u}\n v` + /a\\/b/g.source\nx = a + ++b // \x1A\ny",
        std::string("ab = '\0'\n/* c\0\n*/ d", 19),
    };
    CScriptShrinker engine;
    for (const std::string& source : sources) {
        const std::string src = EngineTest::TempPath("same.js");
        const std::string dst = EngineTest::TempPath("same.out");
        EngineTest::WriteFile(src, source);
        CString error;
        ASSERT_EQ(engine.ShrinkFile(src.c_str(), dst.c_str(), error), 1) << error.Str();
        const auto text = ShrinkBytes(source, engine);
        EXPECT_EQ(text.result, 1);
        // Otherwise two empty outputs would pass as equal.
        EXPECT_FALSE(text.written.empty());
        EXPECT_EQ(EngineTest::ReadFile(dst), text.written) << source;
        std::remove(src.c_str());
        std::remove(dst.c_str());
    }
}

// ShrinkText leaves the error text alone on success and replaces the output.
TEST(EngineRun, TextLeavesErrorAloneOnSuccess) {
    CScriptShrinker engine;
    // Appending instead of replacing would give "oldvar a=1".
    std::string out = "old";
    CString error("before");
    EXPECT_EQ(engine.ShrinkText("var a = 1", out, error), 1);
    EXPECT_EQ(out, "var a=1");
    EXPECT_EQ(error, CString("before"));
}

}  // namespace
