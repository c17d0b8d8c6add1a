// The bytes the user wrote: the byte-order mark, kept comments and the encodings of a
// file, each as the engine writes it and as the output check judges it.
#include <gtest/gtest.h>

#include <string>

#include "platform/TextEncoding.h"
#include "tests/core/EngineTestSupport.h"
#include "verify/OutputCheck.h"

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
    {"InsideARenamedFunction", "function f(x) {\n  //! keep\n  return x\n}", "function f(a){\n//! keep\nreturn a}\r\n",
     "function f(a){return a}\r\n"},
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
    // A place is told by the nodes before it, whatever ";" or parentheses stand around it.
    {"KeptWhereTheOutputDropsASemicolon", "a;\n/*! c */\nb;", "a/*! c */\nb", true, ""},
    {"KeptInsideDroppedParentheses", "x = (a /*! c */)", "x=a/*! c */", true, ""},
    {"HashBangKept", "#!/usr/bin/env node\nx = 1", "#!/usr/bin/env node\nx=1", true, ""},
    {"HashBangAdded", "x = 1", "#!/usr/bin/env node\nx=1", false, "1:1"},
    {"MovedToTheNextStatement", "a()\n/*! c */\nb()", "a();b()/*! c */", true, "3:1"},
    {"MovedIntoACall", "f(a) /*! c */", "f(/*! c */a)", true, "1:3"},
    // what other minifiers write: annotations the source lacks, a kept comment re-indented
    {"AnnotationAdded", "x = new Map()", "x=/* @__PURE__ */new Map()", false, "1:5"},
    {"KeptCommentReindented", "  /*!\n   * lib\n   */\nx", "/*!\n * lib\n */x", true, "4:1"},
    {"HtmlCommentKept", "x = 1 <!-- c\ny()", "x=1<!-- c\ny()", false, ""},
    {"HtmlCommentChanged", "x = 1 <!-- c\ny()", "x=1<!-- d\ny()", false, "2:1"},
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
                         [](const testing::TestParamInfo<CommentCheckRow>& row) {
                             return std::string(row.param.name);
                         });

// Shift-JIS characters whose second byte is ASCII: ソ, 表 and 能 end in 0x5C "\",
// チ in 0x60 "`", ボ in 0x7B "{", ポ in 0x7C "|", マ in 0x7D "}", ア in 0x41 "A".
#define SJ_SO "\x83\x5C"
#define SJ_HYO "\x95\x5C"
#define SJ_NOU "\x94\x5C"
#define SJ_CHI "\x83\x60"
#define SJ_BO "\x83\x7B"
#define SJ_PO "\x83\x7C"
#define SJ_MA "\x83\x7D"
#define SJ_A "\x83\x41"
#define SJ_RYOKU "\x97\xCD"

using TextEncoding::Choice;

struct EncodingRow {
    const char* name;
    std::string source;
    Choice choice;
    std::string written;
    const char* encoding;  // the encoding the file was read in
};

const EncodingRow kEncodingRows[] = {
    // Shift-JIS: a second byte is never a quote, a backslash, a bracket or a letter of a name.
    {"ShiftJisStringEndsInBackslashByte", "var a = '" SJ_SO "', b = '  x  '; // '\nconsole.log(a, b)", Choice::Auto,
     "var a='" SJ_SO "',b='  x  ';console.log(a,b)", "Shift_JIS"},
    {"ShiftJisDoubleQuotedString", "s = \"" SJ_HYO "\" + \"  \"\nt = 1", Choice::Auto, "s=\"" SJ_HYO "\"+\"  \";t=1",
     "Shift_JIS"},
    {"ShiftJisComments", "x = 1 /* " SJ_SO " */ + 2 // " SJ_HYO "\ny = 3", Choice::Auto, "x=1+2;y=3", "Shift_JIS"},
    {"ShiftJisKeptComment", "/*! " SJ_HYO SJ_SO " */\nx = 1", Choice::Auto, "/*! " SJ_HYO SJ_SO " */\nx=1",
     "Shift_JIS"},
    {"ShiftJisRegExp", "r = /" SJ_HYO "/g.test(s)\nt = 1", Choice::Auto, "r=/" SJ_HYO "/g.test(s);t=1", "Shift_JIS"},
    {"ShiftJisRegExpBar", "r = s.replace(/" SJ_PO " +/g, ' ')", Choice::Auto, "r=s.replace(/" SJ_PO " +/g,' ')",
     "Shift_JIS"},
    {"ShiftJisTemplateBacktickByte", "x = `" SJ_CHI " ${a}  b`\ny = 1", Choice::Auto, "x=`" SJ_CHI " ${a}  b`;y=1",
     "Shift_JIS"},
    {"ShiftJisTemplateBraceBytes", "x = `$" SJ_BO "  ${" SJ_MA "}  c`", Choice::Auto, "x=`$" SJ_BO "  ${" SJ_MA "}  c`",
     "Shift_JIS"},
    {"ShiftJisNamesWithBraceBytes",
     "function f(" SJ_MA ") {\n  var " SJ_BO " = { k: " SJ_MA " }\n  return " SJ_BO "\n}", Choice::Auto,
     "function f(a){var b={k:a};return b}\r\n", "Shift_JIS"},
    {"ShiftJisNamesRenamedWhole",
     "function f(" SJ_NOU SJ_RYOKU ", " SJ_PO "x) {\n  return " SJ_NOU SJ_RYOKU " * " SJ_PO "x\n}", Choice::Auto,
     "function f(a,b){return a*b}\r\n", "Shift_JIS"},
    {"ShiftJisNameWithLetterByte", "var " SJ_A "b = 1", Choice::Auto, "var " SJ_A "b=1", "Shift_JIS"},
    {"ShiftJisNamedForAscii", "var a = 1\n", Choice::ShiftJis, "var a=1", "Shift_JIS"},
    // Single bytes: EUC-JP, where no byte of a character is ASCII, and Latin-1.
    {"EucJp", "var s = '\xC6\xFC\xCB\xDC\xB8\xEC'; // \xA4\xA2\nvar t = 2", Choice::Auto,
     "var s='\xC6\xFC\xCB\xDC\xB8\xEC';var t=2", "1バイト文字"},
    {"EucJpThatIsAlsoValidShiftJis", "s = '\xE0\xA1'\n", Choice::Auto, "s='\xE0\xA1'", "1バイト文字"},
    {"Latin1", "var s = 'caf\xE9' // \xE9t\xE9\nvar t = 1", Choice::Auto, "var s='caf\xE9';var t=1", "1バイト文字"},
    // 0xA0 is the no-break space of the single-byte code pages, a blank.
    {"Latin1NoBreakSpaceIsABlank", "var\xA0x = 1", Choice::Auto, "var x=1", "1バイト文字"},
    {"Utf8", "var s = '\xE3\x82\xBD'\n", Choice::Auto, "var s='\xE3\x82\xBD'", "UTF-8"},
};

class EncodingTest : public testing::TestWithParam<EncodingRow> {};

TEST_P(EncodingTest, ReadAndWrittenCharacterByCharacter) {
    const EncodingRow& row = GetParam();
    CScriptShrinker engine;
    CShrinkOptions options;
    options.encoding = row.choice;
    engine.SetOptions(options);
    const auto r = ShrinkBytes(row.source, engine);
    EXPECT_EQ(r.result, 1) << r.error;
    EXPECT_EQ(r.written, row.written);
    EXPECT_STREQ(TextEncoding::Name(engine.LastEncoding()), row.encoding);
}

INSTANTIATE_TEST_SUITE_P(Encodings, EncodingTest, testing::ValuesIn(kEncodingRows),
                         [](const testing::TestParamInfo<EncodingRow>& row) { return std::string(row.param.name); });

struct UnreadableRow {
    const char* name;
    std::string source;
    Choice choice;
    std::string error;
};

// Files that no encoding the program knows reads whole are refused with a text saying so.
const UnreadableRow kUnreadableRows[] = {
    {"Latin1NamedUtf8", "s = 'caf\xE9'", Choice::Utf8, "ENCODING\tUTF-8 として読めないバイトがあります(9 バイト目)"},
    {"BrokenShiftJisNamed", "s = '\x83'", Choice::ShiftJis,
     "ENCODING\tShift_JIS として読めないバイトがあります(6 バイト目)"},
    {"Utf16", std::string("\xFF\xFEv\0a\0r\0", 8), Choice::Auto, "ENCODING\tUTF-16 と UTF-32 のファイルは読めません"},
    {"Iso2022Jp", "s = '\x1B$B%=\x1B(B'", Choice::Auto, "ENCODING\tISO-2022-JP (JIS) のファイルは読めません"},
};

class UnreadableTest : public testing::TestWithParam<UnreadableRow> {};

TEST_P(UnreadableTest, Refused) {
    const UnreadableRow& row = GetParam();
    CScriptShrinker engine;
    CShrinkOptions options;
    options.encoding = row.choice;
    engine.SetOptions(options);
    const auto r = ShrinkBytes(row.source, engine);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.error, row.error);
    EXPECT_EQ(r.written, "");
}

INSTANTIATE_TEST_SUITE_P(Encodings, UnreadableTest, testing::ValuesIn(kUnreadableRows),
                         [](const testing::TestParamInfo<UnreadableRow>& row) { return std::string(row.param.name); });

const char kStringDiffers[] = "リテラルの値が入力と異なります: string";

// The check reads Shift-JIS by characters too, found from the bytes or named.
TEST(EncodingsCheck, ShiftJisOutputsJudgedByCharacters) {
    const std::string source = "var a = '" SJ_SO "', b = '  x  '; // '\nconsole.log(1)";
    EXPECT_EQ(OutputCheck::Check(source, "var a='" SJ_SO "',b='  x  ';console.log(1)"), "");
    // The damage a reading of bytes would not see: the string changed, the call in a comment.
    EXPECT_EQ(OutputCheck::Check(source, "var a='" SJ_SO "', b = 'x'; // ';console.log(1)"),
              std::string("VERIFY\t1:18 ") + kStringDiffers);
    OutputCheck::Options options;
    options.encoding = TextEncoding::Encoding::ShiftJis;
    EXPECT_EQ(OutputCheck::Check("s = '" SJ_SO "' + '  '", "s='" SJ_SO "'+' '", options),
              std::string("VERIFY\t1:11 ") + kStringDiffers);
    // A character split in two is no Shift-JIS.
    EXPECT_EQ(OutputCheck::Check("s = '" SJ_SO "'", "s='\x83 \x5C'", options),
              "VERIFY\t1:1 入力と同じ文字コードで読めない出力です");
    EXPECT_EQ(OutputCheck::Check(std::string("\xFF\xFEx\0", 4), "x"), "VERIFY\t1:1 入力を字句に分けられません");
}

// Every character of code page 932 and every single byte comes back as it was, and no
// byte of its reading form is ASCII.
TEST(EncodingsForm, EveryCharacterComesBack) {
    using TextEncoding::Encoding;
    int characters = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string ch{static_cast<char>(lead), static_cast<char>(trail)};
            bool doubleBytes = false;
            if (TextEncoding::ValidShiftJisLength(ch, doubleBytes) != 2 || !doubleBytes) continue;
            ++characters;
            const std::string form = TextEncoding::ToReadingForm(ch, Encoding::ShiftJis);
            ASSERT_EQ(form.size(), 4u);
            for (const char b : form) ASSERT_GE(static_cast<unsigned char>(b), 0x80u);
            std::string back;
            ASSERT_TRUE(TextEncoding::FromReadingForm(form, Encoding::ShiftJis, back));
            ASSERT_EQ(back, ch);
        }
    }
    EXPECT_GT(characters, 9000) << "the converter knows code page 932";
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
        const std::string ch(1, static_cast<char>(b));
        const std::string form = TextEncoding::ToReadingForm(ch, Encoding::SingleByte);
        std::string back;
        ASSERT_TRUE(TextEncoding::FromReadingForm(form, Encoding::SingleByte, back));
        ASSERT_EQ(back, ch);
    }
    std::string back;
    EXPECT_FALSE(TextEncoding::FromReadingForm("\xE3\x82\xBD", Encoding::ShiftJis, back)) << "no Shift-JIS character";
    EXPECT_FALSE(TextEncoding::FromReadingForm("\xF3\xB0\x80\x41", Encoding::SingleByte, back));
}

}  // namespace
