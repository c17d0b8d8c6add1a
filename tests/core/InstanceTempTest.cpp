// Each running instance has a temporary folder of its own; what a killed instance left
// is removed by the next one, and nothing another instance holds is touched.
#include "util/InstanceTemp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "tests/core/TestFiles.h"

namespace {

class InstanceTempTest : public TempFolderTest {};

}  // namespace

// Two instances under one "temp" (two machines sharing a home folder) never share a
// folder, and so never a file name; each folder goes with its instance.
TEST_F(InstanceTempTest, TwoInstancesHaveFoldersOfTheirOwn) {
    const std::string base = P("temp");
    std::string first, second;
    {
        CInstanceTempFolder a(base);
        CInstanceTempFolder b(base);
        first = a.Path();
        second = b.Path();
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        EXPECT_NE(first, second);
        EXPECT_EQ(0700u, StatOf(first).st_mode & 07777);
        WriteFile(first + "/1_a.js", "a");
        WriteFile(second + "/1_a.js", "b");  // the same name, another folder
        EXPECT_EQ("a", ReadFile(first + "/1_a.js"));
        // Starting a third instance leaves the running ones alone.
        CInstanceTempFolder c(base);
        EXPECT_TRUE(std::filesystem::exists(first + "/1_a.js"));
        EXPECT_TRUE(std::filesystem::exists(second + "/1_a.js"));
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_TRUE(std::filesystem::exists(base));
}

// A folder whose lock nobody holds was left by a killed instance: the next start
// removes it with its files. One whose lock is held is kept.
TEST_F(InstanceTempTest, LeftoversOfAKilledInstanceGoAtTheNextStart) {
    const std::string base = P("temp");
    ASSERT_EQ(0, ::mkdir(base.c_str(), 0700));
    ASSERT_EQ(0, ::mkdir((base + "/instance-dead01").c_str(), 0700));
    WriteFile(base + "/instance-dead01/.lock", "");
    WriteFile(base + "/instance-dead01/3_x.js", "stale");
    ASSERT_EQ(0, ::mkdir((base + "/instance-live01").c_str(), 0700));
    WriteFile(base + "/instance-live01/.lock", "");
    WriteFile(base + "/instance-live01/3_x.js", "in use");
    WriteFile(base + "/unrelated.txt", "kept");
    const int held = ::open((base + "/instance-live01/.lock").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, ::flock(held, LOCK_EX));

    CInstanceTempFolder next(base);
    EXPECT_FALSE(std::filesystem::exists(base + "/instance-dead01"));
    EXPECT_EQ("in use", ReadFile(base + "/instance-live01/3_x.js"));
    EXPECT_EQ("kept", ReadFile(base + "/unrelated.txt"));
    ::close(held);
    EXPECT_EQ(1, RemoveAbandonedInstanceFolders(base));  // released: it goes too
    EXPECT_FALSE(std::filesystem::exists(base + "/instance-live01"));
    EXPECT_TRUE(std::filesystem::exists(next.Path()));  // this instance's own stays
}
