// The record of the settings files the program wrote and of the contents the user
// allowed: a content is trusted only as recorded for its own path, a later write
// replaces the earlier one, and the record is private to the user.
#include "util/SettingsTrust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/core/TestFiles.h"
#include "util/FileHash.h"

namespace {

class SettingsTrustStoreTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        settings_trust_testing::SetStoreFolder(P("data").c_str());
    }
    void TearDown() override { settings_trust_testing::SetStoreFolder(""); }
    static std::string Hash(const std::string& s) { return Sha256Hex(s.data(), s.size()); }
};

TEST_F(SettingsTrustStoreTest, TrustsWhatWasWrittenLastOrAllowed) {
    const CString a = P("a/Ulvaro.ini").c_str(), b = P("b/Ulvaro.ini").c_str();
    EXPECT_FALSE(IsSettingsContentTrusted(a, Hash("one")));
    RecordSettingsWritten(a, "one");
    EXPECT_TRUE(IsSettingsContentTrusted(a, Hash("one")));
    EXPECT_FALSE(IsSettingsContentTrusted(b, Hash("one"))) << "recorded for its own path only";
    RecordSettingsWritten(a, "two");
    EXPECT_FALSE(IsSettingsContentTrusted(a, Hash("one"))) << "only the last write counts";
    EXPECT_TRUE(IsSettingsContentTrusted(a, Hash("two")));
    RecordSettingsAllowed(b, Hash("theirs"));
    EXPECT_TRUE(IsSettingsContentTrusted(b, Hash("theirs")));
    EXPECT_FALSE(IsSettingsContentTrusted(b, Hash("theirs, changed")));
    RecordSettingsWritten(b, "mine");
    EXPECT_TRUE(IsSettingsContentTrusted(b, Hash("theirs"))) << "an allowed content stays allowed";
    EXPECT_TRUE(IsSettingsContentTrusted(b, Hash("mine")));

    std::string hash;
    WriteFile(P("c.ini"), "content");
    ASSERT_TRUE(HashSettingsFile(P("c.ini").c_str(), hash));
    EXPECT_EQ(Hash("content"), hash);
    EXPECT_FALSE(HashSettingsFile(P("missing.ini").c_str(), hash));

    EXPECT_EQ(0700u, StatOf(P("data")).st_mode & 07777);
    EXPECT_EQ(0600u, StatOf(P("data/settings-trust.txt")).st_mode & 07777);
}

// A store that is there but cannot be read (here one whose reads fail: the memory file
// of the process) is never written over with what the failed read gave: the records
// in it are not lost, and nothing is trusted meanwhile.
TEST_F(SettingsTrustStoreTest, StoreThatCannotBeReadIsNotWrittenOver) {
    const CString a = P("a/Ulvaro.ini").c_str();
    RecordSettingsWritten(a, "one");  // makes the folder
    const std::string store = P("data/settings-trust.txt");
    ASSERT_EQ(0, ::unlink(store.c_str()));
    ASSERT_EQ(0, ::symlink("/proc/self/mem", store.c_str()));
    RecordSettingsWritten(a, "two");
    RecordSettingsAllowed(a, Hash("three"));
    struct stat st {};
    ASSERT_EQ(0, ::lstat(store.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the store was written over";
    EXPECT_FALSE(IsSettingsContentTrusted(a, Hash("two")));
    EXPECT_FALSE(IsSettingsContentTrusted(a, Hash("three")));
}

}  // namespace
