// A processed file is told by its bytes where its run's catalog records them: the time
// stamp may change (touch, checkout, another time zone) without making it "edited", and
// an edit that keeps the stamp is still found. Stamps are kept in UTC nanoseconds too.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "filelist/BackupCatalog.h"
#include "filelist/FileStateCheck.h"
#include "filelist/Setting.h"
#include "tests/core/SettingsFileFixture.h"
#include "tests/core/TestFiles.h"
#include "util/FileHash.h"
#include "util/FileHelpers.h"

namespace {

const std::string kOriginal = "function add(first, second) {\n  return first + second;\n}\n";
const std::string kMinified = "function add(a,b){return a+b;}\r\n";

class FileStateByContentTest : public SettingsFileTest {
protected:
    // A processed entry as a run leaves it: the minified file with the stamp the list
    // recorded, the original in the run folder and the catalog naming both.
    CFileEntry Processed(bool cataloged) {
        const std::string run = P("backup/20240301093015_000");
        std::filesystem::create_directories(run);
        WriteFile(run + "/a.js", kOriginal, 0600);
        WriteFile(P("a.js"), kMinified, 0644, 1700000000);
        if (cataloged) {
            CCatalogRecord r;
            r.path = P("a.js");
            r.backupName = "a.js";
            r.originalSize = static_cast<long long>(kOriginal.size());
            r.minifiedSize = static_cast<long long>(kMinified.size());
            r.originalHash = Sha256Hex(kOriginal.data(), kOriginal.size());
            r.minifiedHash = Sha256Hex(kMinified.data(), kMinified.size());
            r.mode = 0644;
            r.minifiedMtimeNs = GetFileIdentity(P("a.js").c_str()).mtimeNs;
            EXPECT_TRUE(backup_catalog::Append(run, {r}));
        }
        CFileEntry entry;
        entry.m_strPath = P("a.js").c_str();
        entry.m_strBackupPath = (run + "/a.js").c_str();
        entry.m_bProcessed = 1;
        entry.m_strStamp = GetFileTimeStamp(entry.m_strPath);
        entry.m_nStampNs = GetFileIdentity(entry.m_strPath).mtimeNs;
        return entry;
    }
    static void SetTime(const std::string& path, time_t sec, long ns) {
        const struct timespec times[2] = {{sec, ns}, {sec, ns}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
    }
};

}  // namespace

TEST_F(FileStateByContentTest, ProcessedIsWhatTheBytesSay) {
    enum Change { TOUCHED, OTHER_TIME_ZONE, EDITED_SAME_SECOND, EDITED, ORIGINAL_BACK };
    const struct {
        const char* what;
        Change change;
        int code;
    } cases[] = {
        {"touched two hours later", TOUCHED, FILESTATE_OK},
        {"list written in another time zone", OTHER_TIME_ZONE, FILESTATE_OK},
        {"edited within the second of the stamp, same size", EDITED_SAME_SECOND, FILESTATE_CHANGED},
        {"edited", EDITED, FILESTATE_CHANGED},
        {"original copied back by hand", ORIGINAL_BACK, FILESTATE_CHANGED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFileEntry entry = Processed(true);
        const std::string path = P("a.js");
        switch (c.change) {
        case TOUCHED: SetTime(path, 1700000000 + 7200, 0); break;
        case OTHER_TIME_ZONE: entry.m_strStamp = "19990101000000"; break;
        case EDITED_SAME_SECOND: {
            std::string edited = kMinified;
            edited[10] = 'X';
            WriteFile(path, edited);
            SetTime(path, 1700000000, 999);
            break;
        }
        case EDITED: WriteFile(path, kMinified + "alert(1);\n"); break;
        case ORIGINAL_BACK: WriteFile(path, kOriginal); break;
        }
        CString text;
        EXPECT_EQ(c.code, CheckFileState(entry, text));
        EXPECT_EQ(c.code == FILESTATE_OK ? 1 : 0, entry.m_bProcessed);
    }
}

// Without a catalog (backups of an older version) the stamp decides, in nanoseconds
// where the list kept them, else as the local-time text.
TEST_F(FileStateByContentTest, WithoutACatalogTheStampDecides) {
    CFileEntry entry = Processed(false);
    CString text;
    EXPECT_EQ(FILESTATE_OK, CheckFileState(entry, text));
    SetTime(P("a.js"), 1700000000, 999);  // the same second, another nanosecond
    EXPECT_EQ(FILESTATE_CHANGED, CheckFileState(entry, text));
    CFileEntry old = Processed(false);
    old.m_nStampNs = -1;
    SetTime(P("a.js"), 1700000000, 999);
    EXPECT_EQ(FILESTATE_OK, CheckFileState(old, text));
}

// The stamp goes to the settings file in UTC nanoseconds beside the old text, and a
// file without the new key is read as before.
TEST_F(FileStateByContentTest, StampsKeepTheirNanosecondsInTheSettingsFile) {
    CFileEntry processed = Processed(true);
    WriteFile(P("b.js"), "var b;\n", 0644, 1600000000);
    {
        CSetting setting;
        CFileList list;
        CFileEntry* a = list.Add(processed.m_strPath, processed.m_strBackupPath, 1);
        a->m_strStamp = processed.m_strStamp;
        a->m_nStampNs = processed.m_nStampNs;
        list.Add(P("b.js").c_str());
        ASSERT_TRUE(setting.SaveList(list));
    }
    const std::string ini = ReadFile(m_ini);
    EXPECT_NE(std::string::npos, ini.find("sdn0=" + std::to_string(processed.m_nStampNs) + "\n")) << ini;
    EXPECT_NE(std::string::npos, ini.find("sdn1=1600000000250000000\n")) << ini;
    EXPECT_NE(std::string::npos, ini.find("sdt0=" + processed.m_strStamp.Str() + "\n")) << ini;
    {
        CSetting setting;
        CFileList list;
        setting.LoadList(list);
        ASSERT_EQ(2, list.GetCount());
        EXPECT_EQ(processed.m_nStampNs, list.GetAt(0)->m_nStampNs);
        EXPECT_EQ(1600000000250000000LL, list.GetAt(1)->m_nStampNs);
    }
    WriteFile(m_ini, "[save]\nCount=1\nsrc0=" + P("a.js") + "\nflg0=1\nsdt0=20240301093016\n");
    CSetting setting;
    CFileList list;
    setting.LoadList(list);
    ASSERT_EQ(1, list.GetCount());
    EXPECT_EQ(-1, list.GetAt(0)->m_nStampNs);
    EXPECT_EQ("20240301093016", list.GetAt(0)->m_strStamp.Str());
}
