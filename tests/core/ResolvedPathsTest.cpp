// Paths from a settings file are judged by where they lead: relative entries are taken
// from the settings file's folder, ".." steps and linked folders are resolved, and a
// link at the last step stays a link in the list but counts where it leads.
#include "util/ResolvedPaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "filelist/FileList.h"
#include "filelist/Setting.h"
#include "tests/core/SettingsFileFixture.h"

namespace fs = std::filesystem;

namespace {

class ResolvedPathsTest : public SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        fs::create_directories(P("project/sub"));
        fs::create_directories(P("outside"));
        WriteFile(P("outside/o.js"), "var o;\n");
        WriteFile(P("project/sub/in.js"), "var i;\n");
        ASSERT_EQ(0, ::symlink("../outside", P("project/linked").c_str()));
        ASSERT_EQ(0, ::symlink("../outside/o.js", P("project/link.js").c_str()));
        ASSERT_EQ(0, ::symlink("sub/in.js", P("project/inner-link.js").c_str()));
    }
    std::string real_ = fs::canonical(m_dir).string();
};

TEST_F(ResolvedPathsTest, EntriesResolveAndAreJudgedByWhereTheyLead) {
    const CString project = P("project").c_str();
    struct Case {
        const char* entry;
        std::string kept;  // as the list keeps it
        bool inside;       // it leads into the project folder
    } cases[] = {
        {"sub/in.js", real_ + "/project/sub/in.js", true},
        {"./sub/../sub/in.js", real_ + "/project/sub/in.js", true},
        {"../outside/o.js", real_ + "/outside/o.js", false},
        {"sub/../../outside/o.js", real_ + "/outside/o.js", false},
        {"linked/o.js", real_ + "/outside/o.js", false},
        {"link.js", real_ + "/project/link.js", false},  // a link stays, but leads out
        {"inner-link.js", real_ + "/project/inner-link.js", true},
        {"missing/../new.js", real_ + "/project/new.js", true},
        {"linked/missing/x.js", real_ + "/outside/missing/x.js", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const CString kept = ResolveEntryPath(c.entry, project);
        EXPECT_EQ(c.kept, kept.Str());
        EXPECT_EQ(c.inside, IsInsideFolder(kept, project) != FALSE);
    }
}

// The list read from a settings file holds the resolved paths.
TEST_F(ResolvedPathsTest, LoadedListHoldsResolvedPaths) {
    const std::string ini = P("project/Ulvaro.ini");
    WriteFile(ini, "[save]\nCount=3\nsrc0=../outside/o.js\nsrc1=sub/in.js\nsrc2=linked/o.js\n");
    SetProfileFileName(ini.c_str());
    CFileList list;
    {
        CSetting setting;
        setting.LoadList(list);
    }
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ(real_ + "/outside/o.js", list.GetAt(0)->m_strPath.Str());
    EXPECT_EQ(real_ + "/project/sub/in.js", list.GetAt(1)->m_strPath.Str());
    EXPECT_EQ(real_ + "/outside/o.js", list.GetAt(2)->m_strPath.Str());
}

}  // namespace
