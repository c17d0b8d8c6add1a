#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "filelist/Setting.h"
#include "platform/Profile.h"

#include "tests/core/SettingsFileFixture.h"
#include "tests/core/TestFiles.h"

namespace {

// Sets the file's last-write time to a local time.
void SetLocalMtime(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
    const time_t t = LocalTime(y, mo, d, h, mi, s);
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class SettingTest : public SettingsFileTest {};

// A file's modification time as the settings file keeps it beside the stamp: in
// nanoseconds since the epoch.
std::string NsOf(const std::string& path) {
    const struct stat st = StatOf(path);
    return std::to_string(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
}

TEST_F(SettingTest, DefaultsWithoutASettingsFile) {
    {
        CSetting setting;
        EXPECT_EQ(setting.GetBackupFolder(), CString(""));
        EXPECT_EQ(setting.GetOpenedBefore(), CString(""));
        EXPECT_EQ(setting.GetExt(), CString("*.js"));
        EXPECT_EQ(setting.GetOpenType(), 1);
        EXPECT_EQ(setting.GetProgram(), CString("notepad"));
        EXPECT_EQ(setting.GetAutoSave(), 1);
        CFileList list;
        list.Add("/leftover.js");
        setting.LoadList(list);
        EXPECT_EQ(list.GetCount(), 0);
        setting.SetProgram("gedit");
        EXPECT_NE(::access(m_ini.c_str(), F_OK), 0) << "setters do not write";
    }
    // The destructor saves the six settings in their order.
    EXPECT_EQ(ReadFile(m_ini),
              "[Folder]\nBackup=\nOpenedBefore=\n[Ext]\nDefault=*.js\n[Open]\ntype=1\nProgram=gedit\n"
              "[save]\nAutoSave=1\n");
}

// The worked example: the program in /opt/tools, two files added from /srv/site, a.js
// minified in a run at 09:30:15 on 1 March 2024, then the window closed.
TEST_F(SettingTest, WritesAndReadsBackTheExampleFile) {
    const std::string site = m_dir + "/site/";
    ASSERT_EQ(::mkdir(site.c_str(), 0755), 0);
    const std::string a = site + "a.js", b = site + "b.js";
    WriteFile(a, "function f(){}\n");
    WriteFile(b, "var x = 1;\n");
    SetLocalMtime(a, 2024, 3, 1, 9, 30, 16);
    SetLocalMtime(b, 2024, 2, 28, 18, 5, 9);
    const CString backupA = "/opt/tools/backup/20240301093015_000/a.js";
    {
        CSetting setting;
        setting.SetBackupFolder("/opt/tools/backup");  // start-up's default folder
        setting.Save();
        CFileList list;
        list.Add(a.c_str());
        list.Add(b.c_str());
        setting.SetOpenedBefore(site.c_str());  // the add-files dialog
        setting.Save();
        list.GetAt(0)->m_bProcessed = 1;  // the run
        list.GetAt(0)->m_strBackupPath = backupA;
        setting.SaveList(list);  // closing the window
    }
    EXPECT_EQ(ReadFile(m_ini),
              "[Folder]\n"
              "Backup=/opt/tools/backup\n"
              "OpenedBefore=" +
                  site +
                  "\n"
                  "[Ext]\n"
                  "Default=*.js\n"
                  "[Open]\n"
                  "type=1\n"
                  "Program=notepad\n"
                  "[save]\n"
                  "AutoSave=1\n"
                  "Count=2\n"
                  "src0=" +
                  a +
                  "\n"
                  "bck0=" +
                  std::string(backupA) +
                  "\n"
                  "flg0=1\n"
                  "sdt0=20240301093016\n"
                  "sdn0=" +
                  NsOf(a) +
                  "\n"
                  "src1=" +
                  b +
                  "\n"
                  "bck1=\n"
                  "flg1=0\n"
                  "sdt1=20240228180509\n"
                  "sdn1=" +
                  NsOf(b) + "\n");

    CSetting setting;
    EXPECT_EQ(setting.GetBackupFolder(), CString("/opt/tools/backup"));
    EXPECT_EQ(setting.GetOpenedBefore(), CString(site.c_str()));
    CFileList list;
    setting.LoadList(list);
    ASSERT_EQ(list.GetCount(), 2);
    const struct {
        std::string path, backup, stamp;
        int processed;
    } expected[] = {{a, std::string(backupA), "20240301093016", 1}, {b, "", "20240228180509", 0}};
    for (int i = 0; i < 2; ++i) {
        const CFileEntry* e = list.GetAt(i);
        EXPECT_EQ(e->m_strPath, CString(expected[i].path.c_str()));
        EXPECT_EQ(e->m_strBackupPath, CString(expected[i].backup.c_str()));
        EXPECT_EQ(e->m_strStamp, CString(expected[i].stamp.c_str()));
        EXPECT_EQ(e->m_bProcessed, expected[i].processed);
        EXPECT_EQ(e->m_nIndex, i);
    }
}

TEST_F(SettingTest, ReadsSettingsAndListAsTheFileHoldsThem) {
    WriteFile(m_ini,
              "[folder]\nbackup=/b\n[OPEN]\nTYPE=0\nprogram=vi -R\n[Save]\nautosave=2\n"
              "count=4\nsrc0=/x.js\nflg0=5\nsdt0=20200101000000\n"
              "src1=/y.js\nbck1=/bk/y.js\nflg1=yes\n"
              "src2=/x.js\n"
              "sdt3=19990101000000\n");
    CSetting setting;
    EXPECT_EQ(setting.GetBackupFolder(), CString("/b"));
    EXPECT_EQ(setting.GetOpenType(), 0);
    EXPECT_EQ(setting.GetProgram(), CString("vi -R"));
    EXPECT_EQ(setting.GetAutoSave(), 2);
    CFileList list;
    setting.LoadList(list);
    const struct {
        const char* path;
        const char* backup;
        int processed;
        const char* stamp;
    } rows[] = {
        {"/x.js", "", 5, "20200101000000"},  // any nonzero flag counts as processed
        {"/y.js", "/bk/y.js", 0, ""},        // a flag without a number is 0
        {"/x.js", "", 0, ""},                // duplicates are not checked
        {"", "", 0, "19990101000000"},       // an entry with only its stamp
    };
    ASSERT_EQ(list.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.GetAt(i)->m_strPath, CString(rows[i].path)) << i;
        EXPECT_EQ(list.GetAt(i)->m_strBackupPath, CString(rows[i].backup)) << i;
        EXPECT_EQ(list.GetAt(i)->m_bProcessed, rows[i].processed) << i;
        EXPECT_EQ(list.GetAt(i)->m_strStamp, CString(rows[i].stamp)) << i;
    }
    EXPECT_TRUE(list.HasProcessed());
}

TEST_F(SettingTest, CountDecidesHowManyEntriesAreRead) {
    const std::string two = "[save]\nsrc0=/a.js\nsrc1=/b.js\n";
    struct Case {
        const char* count;  // the "Count" line, or null for none
        int expected;
    } cases[] = {
        {nullptr, 0},
        {"0", 0},
        {"-3", 0},
        {"1", 1},
        {"2", 2},
        {"5", 5},           // the missing positions give empty entries
        {"200", 200},       // still believed: a run of missing keys below the limit
        {"2147483647", 2},  // a hostile count stops after the saved entries
        {"99999999999999", 2},
    };
    for (const Case& c : cases) {
        WriteFile(m_ini, two + (c.count ? std::string("Count=") + c.count + "\n" : ""));
        CSetting setting;
        CFileList list;
        // How fast a hostile count is read is measured in bench/SettingsLoadBench.
        setting.LoadList(list);
        ASSERT_EQ(list.GetCount(), c.expected) << (c.count ? c.count : "(none)");
        if (c.expected > 2) {
            const CFileEntry* last = list.GetAt(c.expected - 1);
            EXPECT_TRUE(last->m_strPath.IsEmpty() && last->m_strBackupPath.IsEmpty() && last->m_bProcessed == 0 &&
                        last->m_strStamp.IsEmpty());
        }
    }
    // Saved entries after a long gap are not reached.
    WriteFile(m_ini, "[save]\nCount=1000\nsrc0=/a.js\nsrc999=/far.js\n");
    CSetting setting;
    CFileList list;
    setting.LoadList(list);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(SettingTest, AShorterListLeavesTheOlderKeysBehind) {
    CSetting setting;
    CFileList five;
    for (const char* p : {"/0.js", "/1.js", "/2.js", "/3.js", "/4.js"}) five.Add(p);
    setting.SaveList(five);
    CFileList three;
    for (const char* p : {"/a.js", "/b.js", "/c.js"}) three.Add(p);
    three.GetAt(2)->m_strStamp = "20000101000000";  // the recorded stamp is not what is written
    setting.SaveList(three);
    EXPECT_EQ(GetProfileInt("save", "Count", -1), 3);
    EXPECT_EQ(GetProfileString("save", "src2"), CString("/c.js"));
    EXPECT_EQ(GetProfileString("save", "sdt2", "x"), CString("")) << "a missing file has an empty stamp";
    EXPECT_EQ(GetProfileString("save", "src4"), CString("/4.js"));
    EXPECT_TRUE(HasProfileKey("save", "flg3") && HasProfileKey("save", "sdt4") && HasProfileKey("save", "bck3"));
    CFileList loaded;
    setting.LoadList(loaded);
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetAt(0)->m_strPath, CString("/a.js"));
}

// Keys far beyond the saved entries, spaced just under the gap that ends reading, give
// a bounded number of empty entries, and saving that list does not blow up the file.
TEST_F(SettingTest, SparseHostileKeysNeitherHangNorGrowTheFile) {
    std::string ini = "[save]\nCount=2147483647\n";
    for (int i = 0; i < 400; ++i) ini += "flg" + std::to_string(i * 255) + "=1\n";
    WriteFile(m_ini, ini);
    CSetting setting;
    CFileList list;
    setting.LoadList(list);
    int placeholders = 0;
    for (int i = 0; i < list.GetCount(); ++i) placeholders += list.GetAt(i)->m_bProcessed == 0 ? 1 : 0;
    EXPECT_LE(placeholders, CSetting::kMaxPlaceholders);
    EXPECT_LE(list.GetCount(), CSetting::kMaxPlaceholders + 400);
    EXPECT_TRUE(list.GetAt(0)->m_bProcessed);
    ASSERT_TRUE(setting.SaveList(list));
    EXPECT_LT(ReadFile(m_ini).size(), 64u * 1024) << "from " << ini.size() << " bytes";
}

// A path holding a carriage return (edited by hand) is written back like any other, so
// removing the row before it cannot leave a deleted entry's path at its position.
TEST_F(SettingTest, APathWithACarriageReturnIsWrittenBack) {
    WriteFile(m_ini, "[save]\nCount=3\nsrc0=/a.js\nsrc1=/b\r.js\nsrc2=/c.js\n");
    CSetting setting;
    CFileList list;
    setting.LoadList(list);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(1)->m_strPath, CString("/b\r.js"));
    list.RemoveAt(0);
    EXPECT_TRUE(setting.SaveList(list));
    CFileList again;
    setting.LoadList(again);
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.GetAt(0)->m_strPath, CString("/b\r.js"));
    EXPECT_EQ(again.GetAt(1)->m_strPath, CString("/c.js"));
}

// What the user edits in the file while the program runs stays, unless the program
// changed that very setting; a setting missing from the file is written.
// "ライセンスコメントを残す" and "文字コード": read from [Shrink], defaults 1 and 0, and
// written only once the program changed them.
TEST_F(SettingTest, OutputSettingsAreWrittenOnlyWhenChanged) {
    {
        CSetting setting;
        EXPECT_EQ(setting.GetKeepComments(), 1);
        EXPECT_EQ(setting.GetEncoding(), 0);
        setting.SetKeepComments(1);
    }
    EXPECT_EQ(ReadFile(m_ini).find("[Shrink]"), std::string::npos);
    WriteFile(m_ini, "[Shrink]\nKeepLicense=0\nEncoding=2\n");
    {
        CSetting setting;
        EXPECT_EQ(setting.GetKeepComments(), 0);
        EXPECT_EQ(setting.GetEncoding(), 2);
        setting.SetKeepComments(1);
        setting.SetEncoding(1);
    }
    EXPECT_NE(ReadFile(m_ini).find("[Shrink]\nKeepLicense=1\nEncoding=1\n"), std::string::npos) << ReadFile(m_ini);
}

TEST_F(SettingTest, HandEditsMadeWhileRunningAreKept) {
    struct Case {
        const char* what;
        std::function<void(CSetting&)> change;  // what the program changes
        const char* expected;
    } cases[] = {
        {"nothing changed in the program", [](CSetting&) {},
         "[Folder]\nBackup=/hand\nOpenedBefore=/o\n[Ext]\nDefault=*.mjs\n[Open]\ntype=0\nProgram=vi\n"
         "[save]\nAutoSave=2\n"},
        {"the program sets the same value again", [](CSetting& s) { s.SetProgram("notepad"); },
         "[Folder]\nBackup=/hand\nOpenedBefore=/o\n[Ext]\nDefault=*.mjs\n[Open]\ntype=0\nProgram=vi\n"
         "[save]\nAutoSave=2\n"},
        {"the program changed the program and the backup folder",
         [](CSetting& s) {
             s.SetProgram("gedit");
             s.SetBackupFolder("/prog");
         },
         "[Folder]\nBackup=/prog\nOpenedBefore=/o\n[Ext]\nDefault=*.mjs\n[Open]\ntype=0\nProgram=gedit\n"
         "[save]\nAutoSave=2\n"},
        {"the program changed the integers",
         [](CSetting& s) {
             s.SetOpenType(0);
             s.SetAutoSave(0);
         },
         "[Folder]\nBackup=/hand\nOpenedBefore=/o\n[Ext]\nDefault=*.mjs\n[Open]\ntype=0\nProgram=vi\n"
         "[save]\nAutoSave=0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(m_ini,
                  "[Folder]\nBackup=/b\nOpenedBefore=/o\n[Ext]\nDefault=*.js\n[Open]\ntype=1\n"
                  "Program=notepad\n[save]\nAutoSave=1\n");
        {
            CSetting setting;
            // Edited by hand while the program runs (a different size, so it is seen).
            WriteFile(m_ini,
                      "[Folder]\nBackup=/hand\nOpenedBefore=/o\n[Ext]\nDefault=*.mjs\n[Open]\ntype=0\n"
                      "Program=vi\n[save]\nAutoSave=2\n");
            c.change(setting);
        }
        EXPECT_EQ(ReadFile(m_ini), c.expected);
    }
}

TEST_F(SettingTest, SaveListTellsWhetherTheListReachedTheFile) {
    CSetting setting;
    CFileList list;
    list.Add("/a.js");
    EXPECT_TRUE(setting.SaveList(list));
    SetProfileFileName((m_dir + "/missing/Ulvaro.ini").c_str());
    EXPECT_FALSE(setting.SaveList(list));
    ASSERT_EQ(::mkdir((m_dir + "/missing").c_str(), 0755), 0);
    EXPECT_TRUE(setting.SaveList(list)) << "the next save tries again";
}

// A processed entry is saved with the stamp its commit recorded, so an edit made after
// the commit still counts as a change at the next start.
TEST_F(SettingTest, AProcessedEntryKeepsTheStampOfItsCommit) {
    const std::string a = m_dir + "/a.js";
    WriteFile(a, "edited after the commit\n");
    SetLocalMtime(a, 2024, 3, 2, 10, 0, 0);
    CSetting setting;
    CFileList list;
    CFileEntry* e = list.Add(a.c_str(), "/backup/a.js", 1);
    e->m_strStamp = "20240301093016";
    CFileEntry* u = list.Add(a.c_str());
    u->m_strStamp = "20000101000000";
    ASSERT_TRUE(setting.SaveList(list));
    EXPECT_EQ(GetProfileString("save", "sdt0"), CString("20240301093016"));
    EXPECT_EQ(GetProfileString("save", "sdt1"), CString("20240302100000"));
}

}  // namespace
