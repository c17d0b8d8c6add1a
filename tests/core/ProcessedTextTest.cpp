// The processed text of a row: sizes before and after and the reduction in percent.
#include <gtest/gtest.h>

#include <string>

#include "filelist/FileStateCheck.h"
#include "tests/core/TestFiles.h"

namespace {

// Checks the reduction in percent twice: as plain arithmetic on pairs of sizes, and as part of the
// text that FormatProcessedText builds from the sizes of two real files in a temporary folder.
struct PercentCase {
    int before;
    int after;
    int percent;
};

class ReductionPercentTest : public ::testing::TestWithParam<PercentCase> {};

// The kept share loses its fraction before it is taken from 100: 3 -> 2 keeps 200 / 3 = 66, which
// leaves 34 and not 33. A file that grew gives a negative value, as 100 -> 120 gives -20.
TEST_P(ReductionPercentTest, TruncatesTowardZero) {
    const PercentCase& c = GetParam();
    EXPECT_EQ(ReductionPercent(c.before, c.after), c.percent) << c.before << " -> " << c.after;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReductionPercentTest,
                         ::testing::Values(PercentCase{1000, 600, 40}, PercentCase{3, 2, 34},
                                           PercentCase{1000, 333, 67}, PercentCase{100, 120, -20},
                                           PercentCase{10, 0, 100},
                                           // after * 100 beyond 32 bits (files above 21 MB)
                                           PercentCase{40000000, 30000000, 25}, PercentCase{2000000000, 1000000000, 50},
                                           // an empty original, an unreadable backup: no ratio to show
                                           PercentCase{0, 5, 0}, PercentCase{-1, 5, 0}));

class ProcessedTextFiles : public TempFolderTest {
protected:
    // Only the size of the file matters, so it is filled with one repeated letter.
    CString Make(const char* name, size_t size) {
        WriteFile(P(name), std::string(size, 'x'));
        return CString(P(name));
    }
};

TEST_F(ProcessedTextFiles, FormatsSizesAndPercent) {
    CFileEntry entry;
    entry.m_strBackupPath = Make("before.js", 1000);
    entry.m_strPath = Make("after.js", 600);
    entry.m_bProcessed = 1;
    EXPECT_EQ(FormatProcessedText(entry), CString("処理済(1,000 byte -> 600 byte 40%)"));
}

TEST_F(ProcessedTextFiles, EmptyBackupShowsZeroPercent) {
    CFileEntry entry;
    entry.m_strBackupPath = Make("before.js", 0);
    entry.m_strPath = Make("after.js", 0);
    // With a size of 0 before, a division would have no result; the text shows 0% instead.
    EXPECT_EQ(FormatProcessedText(entry), CString("処理済(0 byte -> 0 byte 0%)"));
}

}  // namespace
