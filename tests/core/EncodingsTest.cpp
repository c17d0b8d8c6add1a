// The bytes the user wrote: the byte-order mark, kept comments and the encodings of a
// file, each as the engine writes it and as the output check judges it.
#include <gtest/gtest.h>

#include <string>

#include "verify/OutputCheck.h"
#include "tests/core/EngineTestSupport.h"

namespace {

using EngineTest::ShrinkBytes;

const std::string kBom = "\xEF\xBB\xBF";

struct WrittenRow {
    const char* name;
    std::string source;
    std::string written;
};

// A UTF-8 byte-order mark stays at the start where there was one; none is added.
const WrittenRow kByteOrderMarkRows[] = {
    {"KeptBeforeCode", kBom + "var a = 'caf\xC3\xA9'\n", kBom + "var a='caf\xC3\xA9'"},
    {"KeptAlone", kBom, kBom},
    {"KeptBeforeComment", kBom + "// x\n", kBom},
    {"KeptBeforeHashBang", kBom + "#!/usr/bin/env node\nx = 1\n", kBom + "#!/usr/bin/env node\nx=1"},
    {"NotAddedToUtf8", "var a = 'caf\xC3\xA9'\n", "var a='caf\xC3\xA9'"},
    {"NotAddedToAscii", "x = 1\n", "x=1"},
    {"MarkInsideTextIsBlank", "a\xEF\xBB\xBF= 1", "a=1"},
};

class ByteOrderMarkTest : public testing::TestWithParam<WrittenRow> {};

TEST_P(ByteOrderMarkTest, Written) {
    const auto r = ShrinkBytes(GetParam().source);
    EXPECT_EQ(r.result, 1) << r.error;
    EXPECT_EQ(r.written, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Encodings, ByteOrderMarkTest, testing::ValuesIn(kByteOrderMarkRows),
                         [](const testing::TestParamInfo<WrittenRow>& row) { return std::string(row.param.name); });

const char kBomDiffers[] = "VERIFY\t1:1 出力のバイト順マーク(BOM)の有無が入力と異なります";

TEST(EncodingsCheck, RefusesAByteOrderMarkAddedOrLost) {
    EXPECT_EQ(OutputCheck::Check("x = 1", kBom + "x=1"), kBomDiffers);
    EXPECT_EQ(OutputCheck::Check(kBom + "x = 1", "x=1"), kBomDiffers);
    EXPECT_EQ(OutputCheck::Check(kBom + "x = 1", "x=1" + kBom), kBomDiffers);
    EXPECT_EQ(OutputCheck::Check(kBom + "x = 1", kBom + "x=1"), "");
    EXPECT_EQ(OutputCheck::Check(kBom, kBom), "");
}

// Runs the engine with comments kept or dropped.
EngineTest::RunResult Shrink(const std::string& source, bool keepComments) {
    CScriptShrinker engine;
    CShrinkOptions options;
    options.keepComments = keepComments;
    engine.SetOptions(options);
    return ShrinkBytes(source, engine);
}

struct CommentRow {
    const char* name;
    std::string source;
    std::string kept;     // written with the comments kept
    std::string dropped;  // written with them dropped
};

// Each kind of kept comment, where it stands: on a line of its own where it stood on
// one, inline where it stood inline; a line comment always ends its line.
const CommentRow kCommentRows[] = {
    {"BangBlockAtStart", "/*!\n * lib v1 | MIT\n */\nvar a = 1\n", "/*!\n * lib v1 | MIT\n */\nvar a=1", "var a=1"},
    {"BangLineAtLineEnd", "var a = 1 //! note\nvar b = 2\n", "var a=1;//! note\nvar b=2", "var a=1;var b=2"},
    {"LicenseInline", "x = 1 /* @license MIT */ + 2", "x=1/* @license MIT */+2", "x=1+2"},
    {"PreserveOwnLine", "f()\n/** @preserve keep */\ng()", "f();\n/** @preserve keep */\ng()", "f();g()"},
    {"CopyrightLine", "a()\n// @copyright 2024 X\nb()", "a();\n// @copyright 2024 X\nb()", "a();b()"},
    {"ConditionalCompilation", "var ie = /*@cc_on!@*/false\n", "var ie=/*@cc_on!@*/false", "var ie=false"},
    {"CrLfLineEndsKept", "/*! a */\r\nx = 1\r\n", "/*! a */\r\nx=1", "x=1"},
    {"AtTheEnd", "x = 1\n/*! end */\n", "x=1\n/*! end */\n", "x=1"},
    {"AfterSlashGetsABlank", "a = b / /*! c */ d", "a=b/ /*! c */d", "a=b/d"},
    {"LineCommentNeverSwallowsCode", "return1 = 2 //! x\n+ 3", "return1=2//! x\n+3", "return1=2+3"},
    {"InsideARenamedFunction", "function f(x) {\n  //! keep\n  return x\n}",
     "function f(a){\n//! keep\nreturn a}\r\n", "function f(a){return a}\r\n"},
    {"OrdinaryCommentsGo", "/* plain */ x = 1 // plain\n/** doc */\ny = 2", "x=1;y=2", "x=1;y=2"},
    {"TwoOnOneLine", "/*! a */ /*! b */\nx", "/*! a */ /*! b */\nx", "x"},
};

class KeptCommentTest : public testing::TestWithParam<CommentRow> {};

TEST_P(KeptCommentTest, KeptWhereTheyStand) {
    const auto r = Shrink(GetParam().source, true);
    EXPECT_EQ(r.result, 1) << r.error;
    EXPECT_EQ(r.written, GetParam().kept);
}

TEST_P(KeptCommentTest, DroppedWithTheSettingOff) {
    const auto r = Shrink(GetParam().source, false);
    EXPECT_EQ(r.result, 1) << r.error;
    EXPECT_EQ(r.written, GetParam().dropped);
}

INSTANTIATE_TEST_SUITE_P(Encodings, KeptCommentTest, testing::ValuesIn(kCommentRows),
                         [](const testing::TestParamInfo<CommentRow>& row) { return std::string(row.param.name); });

const char kCommentsDiffer[] = "出力のコメントが入力のその位置のコメントと一致しません";

struct CommentCheckRow {
    const char* name;
    std::string input;
    std::string output;
    bool keepComments;
    std::string verdict;  // "" accepted, else where the difference is
};

const CommentCheckRow kCommentCheckRows[] = {
    {"KeptInPlace", "a\n/*! c */\nb", "a;\n/*! c */\nb", true, ""},
    {"KeptAfterAddedSemicolon", "a\n/*! c */\nb", "a/*! c */;b", true, ""},
    {"DroppedWhereDropped", "/*! c */ a", "a", false, ""},
    {"OrdinaryCommentKeptIsFine", "a /* x */ + b", "a/* x */+b", false, ""},
    {"Added", "x = 1", "/*! x */x=1", true, "1:1"},
    {"OrdinaryAdded", "a = 1", "a=/* x */1", false, "1:5"},
    {"Moved", "a = 1 /*! c */ + 2", "a=/*! c */1+2", true, "1:5"},
    {"Changed", "/*! c */ a", "/*! C */a", true, "1:10"},
    {"LostWhereKept", "/*! c */ a", "a", true, "1:10"},
    {"LostAtTheEnd", "a\n//! end", "a", true, "2:8"},
    {"AddedAtTheEnd", "a", "a//! end", false, "1:2"},
    {"OrderSwapped", "/*! a */ /*! b */ x", "/*! b *//*! a */x", true, "1:19"},
};

class CommentCheckTest : public testing::TestWithParam<CommentCheckRow> {};

TEST_P(CommentCheckTest, Verdict) {
    const CommentCheckRow& row = GetParam();
    OutputCheck::Options options;
    options.keepComments = row.keepComments;
    const std::string verdict = OutputCheck::Check(row.input, row.output, options);
    EXPECT_EQ(verdict, row.verdict.empty() ? "" : "VERIFY\t" + row.verdict + " " + kCommentsDiffer);
}

INSTANTIATE_TEST_SUITE_P(Encodings, CommentCheckTest, testing::ValuesIn(kCommentCheckRows),
                         [](const testing::TestParamInfo<CommentCheckRow>& row) { return std::string(row.param.name); });

}  // namespace
