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

}  // namespace
