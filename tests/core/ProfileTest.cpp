/*
 * Reads and writes a settings file of sections and key=value lines through the profile functions
 * and compares the results, often the file byte for byte. These functions take no file name: they
 * work on the one last set with SetProfileFileName, so a test that switches files changes what
 * each later call sees. Most tests put content on disk directly, call the functions, and then read
 * the file back without them. That way both the parsing and the text left on disk are checked,
 * including links, file modes, changes by other programs and batched writes.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Profile.h"

#include "tests/core/SettingsFileFixture.h"
#include "tests/core/TestFiles.h"

namespace {

namespace fs = std::filesystem;

class ProfileTest : public SettingsFileTest {
protected:
    // Writes the file behind the back of the profile functions, so a later read gives the right
    // answer only if they notice the change.
    void Use(const std::string& content) { WriteFile(m_ini, content); }
};

// Shared by the tests for reading, writing and refused writes. Nearly every line stands for a rule
// of the format, so a changed line also changes what those tests expect.
const char* const kSample =
    "; settings of the tool\n"
    "top=before any section\n"
    "[Folder]\n"
    "Backup=/opt/tools/backup\n"
    "  Spaced Key  =  spaced value \n"
    "; a comment=not a key\n"
    "Dup=first\n"
    "Dup=second\n"
    "novalue\n"
    "Empty=\n"
    "\n"
    "[ Open ]\n"
    "type=12abc\n"
    "Program=vi\n"
    "[folder]\n"
    "Later=in a second block of the same name\n";

TEST_F(ProfileTest, ReadsStringsByTheFileRules) {
    Use(kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Folder", "Backup", "/opt/tools/backup"},
        {"FOLDER", "backup", "/opt/tools/backup"},    // names ignore letter case
        {"Folder", "Spaced Key", "  spaced value "},  // name trimmed, value as it is
        {"Folder", "; a comment", "(default)"},       // comment lines hold no keys
        {"Folder", "Dup", "first"},                   // the first of two equal keys
        {"Folder", "novalue", "(default)"},           // a line without "=" is no key
        {"Folder", "Empty", ""},                      // present but empty
        {"Folder", "type", "(default)"},              // key of another section
        {"Open", "Program", "vi"},                    // blanks around the section name
        {"Folder", "Later", "(default)"},             // only the first block of a name
        {"", "top", "(default)"},                     // lines before any section
        {"Missing", "Backup", "(default)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetProfileString(c.section, c.key, "(default)"), CString(c.expected)) << c.section << "/" << c.key;
        // The text "(default)" doubles as the mark for a missing key, so no key of the sample may
        // have it as its value. Empty= still counts as present.
        EXPECT_EQ(HasProfileKey(c.section, c.key), std::string(c.expected) != "(default)" ? TRUE : FALSE)
            << c.section << "/" << c.key;
    }
}

// The default of 42 is for a missing key only; a value without a leading number, even an empty
// one, gives 0. "0x10" stops at the x and gives 0 as well, and numbers too large for an int end at
// its limits.
TEST_F(ProfileTest, ReadsIntegersAsTheirLeadingNumber) {
    struct Case {
        const char* value;  // null: the key is missing
        int expected;
    } cases[] = {
        {"12", 12},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-5", -5},
        {"+7", 7},
        {" \t3", 3},
        {"1 2", 1},
        {"0x10", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {nullptr, 42},
    };
    for (const Case& c : cases) {
        Use(c.value ? std::string("[s]\nk=") + c.value + "\n" : std::string("[s]\nother=1\n"));
        EXPECT_EQ(GetProfileInt("s", "k", 42), c.expected) << (c.value ? c.value : "(missing)");
    }
}

TEST_F(ProfileTest, ReadsCrLfFilesAndALastLineWithoutLineEnd) {
    Use("[s]\r\na=1\r\nb=two\r\nc=last");
    EXPECT_EQ(GetProfileString("s", "b"), CString("two"));
    EXPECT_EQ(GetProfileString("s", "c"), CString("last"));
    ASSERT_TRUE(WriteProfileString("s", "d", "new"));
    // The last line had no end, so it first gets one; otherwise the new key would be glued to
    // "c=last". Both line ends are CR LF, like the others in the file.
    EXPECT_EQ(ReadFile(m_ini), "[s]\r\na=1\r\nb=two\r\nc=last\r\nd=new\r\n");
}

TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
    Use(kSample);
    ASSERT_TRUE(WriteProfileString("folder", "BACKUP", "/srv/backup"));  // kept spelling of the key
    // Only the part after the "=" is replaced, so the blanks around the key's name stay in the
    // file.
    ASSERT_TRUE(WriteProfileString("Folder", "Spaced Key", "v"));
    ASSERT_TRUE(WriteProfileString("Folder", "New", "appended"));  // after the last non-blank line
    ASSERT_TRUE(WriteProfileInt("Open", "type", -3));
    ASSERT_TRUE(WriteProfileString("Ext", "Default", "*.js"));  // a new section at the end
    // The whole file is compared, so a lost comment, a moved line or a key added to the second
    // [folder] block would show.
    EXPECT_EQ(ReadFile(m_ini),
              "; settings of the tool\n"
              "top=before any section\n"
              "[Folder]\n"
              "Backup=/srv/backup\n"
              "  Spaced Key  =v\n"
              "; a comment=not a key\n"
              "Dup=first\n"
              "Dup=second\n"
              "novalue\n"
              "Empty=\n"
              "New=appended\n"
              "\n"
              "[ Open ]\n"
              "type=-3\n"
              "Program=vi\n"
              "[folder]\n"
              "Later=in a second block of the same name\n"
              "[Ext]\n"
              "Default=*.js\n");
    EXPECT_EQ(GetProfileInt("OPEN", "TYPE", 0), -3);
}

TEST_F(ProfileTest, FirstWriteCreatesTheFileAndSection) {
    // The test means something only if no file is there at the start.
    ASSERT_EQ(::access(m_ini.c_str(), F_OK), -1);
    EXPECT_EQ(GetProfileString("a", "b", "dflt"), CString("dflt"));
    ASSERT_TRUE(WriteProfileString("Folder", "Backup", "/x"));
    ASSERT_TRUE(WriteProfileInt("save", "Count", 0));
    // A new file gets plain LF line ends, and a new section follows the last one without a blank
    // line.
    EXPECT_EQ(ReadFile(m_ini), "[Folder]\nBackup=/x\n[save]\nCount=0\n");
}

// Each row would read back as something else. The value "a\nb=c" would add a second key b, the key
// "k=1" would come back as k with the value "1=v", and a key that starts with ";" or "[" would
// look like a comment or a section line.
TEST_F(ProfileTest, RefusesWritesThatWouldInjectLines) {
    Use(kSample);
    struct Case {
        std::string section, key, value;
    } cases[] = {
        {"s", "k", "a\nb=c"}, {"s", "k\rx", "v"}, {"s", "k\n[x]", "v"}, {"s\n", "k", "v"},
        {"s]\nk", "v", "v"},  {"s", "k=1", "v"},  {"s", "", "v"},       {"", "k", "v"},
        {"s", "  ", "v"},     {"s", "[x", "v"},   {"s", ";k", "v"},     {"s", "k", std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        const CString section(c.section), key(c.key), value(c.value);
        EXPECT_FALSE(WriteProfileString(section, key, value)) << c.section << "/" << c.key << "=" << c.value;
    }
    // One comparison after all rows is enough, as any accepted write would have left a trace.
    EXPECT_EQ(ReadFile(m_ini), kSample);
    SetProfileFileName((m_dir + "/other.ini").c_str());
    EXPECT_FALSE(WriteProfileString("s", "k", "a\nb"));
    EXPECT_EQ(::access((m_dir + "/other.ini").c_str(), F_OK), -1) << "a refused write creates no file";
}

// A carriage return inside a value ends no line here: it is written and read back whole,
// also at the end of the value, in LF and in CR LF files.
TEST_F(ProfileTest, ValuesWithCarriageReturnsRoundTrip) {
    // The hard values end in a carriage return: in the LF file, "end\r" leaves a line that looks
    // like one with a CR LF end, yet the CR must come back as part of the value.
    const char* values[] = {"a\rb", "end\r", "\r", "two\r\r"};
    for (const char* file : {"[s]\nk=1\n", "[s]\r\nk=1\r\n"}) {
        for (const char* v : values) {
            Use(file);
            ASSERT_TRUE(WriteProfileString("s", "k", v)) << v;
            // The key k is replaced and the key new is added, so both ways of writing a line are
            // covered.
            ASSERT_TRUE(WriteProfileString("s", "new", v)) << v;
            SetProfileFileName((m_dir + "/x").c_str());  // forget the parsed file
            SetProfileFileName(m_ini.c_str());
            EXPECT_EQ(GetProfileString("s", "k"), CString(v));
            EXPECT_EQ(GetProfileString("s", "new"), CString(v));
            EXPECT_EQ(GetProfileString("s", "missing", "d"), CString("d"));
        }
    }
}

// A UTF-8 byte-order mark before the first section hides nothing and stays.
TEST_F(ProfileTest, SkipsAByteOrderMarkAndKeepsIt) {
    // If the mark counted as part of the first line, that line would not start with "[", and Count
    // would belong to no section.
    Use("\xEF\xBB\xBF[save]\nCount=2\n[Folder]\nBackup=/b\n");
    EXPECT_EQ(GetProfileInt("save", "Count", -1), 2);
    EXPECT_TRUE(HasProfileKey("save", "Count"));
    ASSERT_TRUE(WriteProfileInt("save", "Count", 3));
    EXPECT_EQ(ReadFile(m_ini), "\xEF\xBB\xBF[save]\nCount=3\n[Folder]\nBackup=/b\n") << "no second [save]";
}

TEST_F(ProfileTest, ReplacesTheFileAtomicallyAndKeepsItsMode) {
    Use("[s]\nk=1\n");
    // A new file would hardly get the mode 0640 by itself, so finding it afterwards shows that it
    // was carried over.
    ASSERT_EQ(::chmod(m_ini.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(m_ini.c_str(), &before), 0);
    ASSERT_TRUE(WriteProfileString("s", "k", "2"));
    struct stat after {};
    ASSERT_EQ(::stat(m_ini.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "written beside and renamed over, not rewritten in place";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderNames(m_dir), std::set<std::string>{"Ulvaro.ini"}) << "no temporary file left";
    EXPECT_EQ(ReadFile(m_ini), "[s]\nk=2\n");
}

TEST_F(ProfileTest, WritesThatCannotReachTheDiskFail) {
    // A folder where the file should be: nothing can be read, nothing is written.
    ASSERT_EQ(::mkdir(m_ini.c_str(), 0755), 0);
    EXPECT_EQ(GetProfileString("s", "k", "d"), CString("d"));
    EXPECT_FALSE(WriteProfileString("s", "k", "v"));
    // A missing folder.
    SetProfileFileName((m_dir + "/missing/Ulvaro.ini").c_str());
    EXPECT_FALSE(WriteProfileString("s", "k", "v"));
    EXPECT_EQ(GetProfileString("s", "k", "d"), CString("d")) << "the failed write is not kept in memory";
    // The one name left is the folder made above: no temporary file remains, and the failed write
    // did not create the missing folder.
    EXPECT_EQ(FolderNames(m_dir), std::set<std::string>{"Ulvaro.ini"});
}

TEST_F(ProfileTest, SeesChangesMadeOnDiskByOthers) {
    Use("[s]\nk=one\n");
    EXPECT_EQ(GetProfileString("s", "k"), CString("one"));
    // Since the size is the same, comparing sizes would not reveal the change.
    WriteFile(m_ini, "[s]\nk=two\n");  // same size, rewritten in place
    EXPECT_EQ(GetProfileString("s", "k"), CString("two"));
    const std::string other = m_dir + "/new.ini";
    WriteFile(other, "[s]\nk=three\n");
    ASSERT_EQ(::rename(other.c_str(), m_ini.c_str()), 0);  // replaced by another program
    EXPECT_EQ(GetProfileString("s", "k"), CString("three"));
    // The write must start from the content now on disk; with an older copy in memory it would
    // bring back "one" or "two".
    ASSERT_TRUE(WriteProfileString("s", "j", "4"));
    EXPECT_EQ(ReadFile(m_ini), "[s]\nk=three\nj=4\n");
    ASSERT_EQ(::unlink(m_ini.c_str()), 0);
    // Once the file is gone, the values read earlier must not be returned any more.
    EXPECT_EQ(GetProfileString("s", "k", "gone"), CString("gone"));
}

// Batches nest: writes are collected until the outermost one ends. Until then they succeed and can
// be read back, but the file on disk stays as it was.
TEST_F(ProfileTest, BatchWritesTheFileOnceAtItsEnd) {
    Use("[s]\nk=0\n");
    {
        CProfileBatch outer;
        ASSERT_TRUE(WriteProfileString("s", "k", "1"));
        {
            CProfileBatch inner;
            ASSERT_TRUE(WriteProfileString("t", "a", "2"));
            // A refused write fails at once inside a batch too, and it does not spoil the rest:
            // a=2 still reaches the file.
            EXPECT_FALSE(WriteProfileString("t", "b\n", "2"));
        }
        EXPECT_EQ(ReadFile(m_ini), "[s]\nk=0\n") << "the inner batch does not write";
        EXPECT_EQ(GetProfileString("S", "K"), CString("1")) << "reads see the batch's writes";
    }
    EXPECT_EQ(ReadFile(m_ini), "[s]\nk=1\n[t]\na=2\n");
}

// Renaming a new file over the link itself would turn it into a plain file and leave the target
// with the old content, so the new file has to replace the target.
TEST_F(ProfileTest, KeepsASymbolicLinkToTheFile) {
    const std::string target = m_dir + "/real.ini";
    WriteFile(target, "[s]\nk=1\n");
    ASSERT_EQ(::symlink("real.ini", m_ini.c_str()), 0);
    ASSERT_TRUE(WriteProfileString("s", "k", "2"));
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it and report the target.
    ASSERT_EQ(::lstat(m_ini.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(target), "[s]\nk=2\n");
    EXPECT_EQ(GetProfileString("s", "k"), CString("2"));
    EXPECT_FALSE(IsProfileLinkLeadingOut());
}

// A folder from elsewhere may ship its settings file as a link to any file of the
// user's: such a file is read, but no write goes through the link, whether it leads
// out directly, through "..", or through a linked folder; the file stays unchanged.
TEST_F(ProfileTest, NeverWritesThroughALinkLeadingOutOfItsFolder) {
    const std::string outside = m_dir + "/outside";
    fs::create_directories(outside + "/deeper");
    fs::create_directories(m_dir + "/project");
    ASSERT_EQ(::symlink("../outside", (m_dir + "/project/linked").c_str()), 0);
    const std::string ini = m_dir + "/project/Ulvaro.ini";
    // The links lead to the same file by different routes. "linked/target.ini" has neither ".."
    // nor a leading slash, so its text alone looks harmless; only following the folder link shows
    // that it leads out.
    struct Case {
        const char* what;
        std::string link;
    } cases[] = {
        {"absolute", outside + "/target.ini"},
        {"relative with ..", "../outside/target.ini"},
        {"through a linked folder", "linked/target.ini"},
        {"deeper outside", outside + "/deeper/../target.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string original = "[Folder]\nBackup=x\n# the user's own file\n";
        // Written anew for each row, so that damage done in one round cannot hide or cause a
        // failure in the next.
        WriteFile(outside + "/target.ini", original);
        ::unlink(ini.c_str());
        ASSERT_EQ(::symlink(c.link.c_str(), ini.c_str()), 0);
        SetProfileFileName(ini.c_str());
        EXPECT_TRUE(IsProfileLinkLeadingOut());
        EXPECT_EQ(GetProfileString("Folder", "Backup"), CString("x"));
        EXPECT_FALSE(WriteProfileString("save", "Count", "1"));
        {
            CProfileBatch batch;
            WriteProfileString("Folder", "Backup", "y");
            // In a batch the file is written late, so the refusal has to show in the result of
            // Flush. The end of the block then destroys the batch, and the comparison below also
            // covers a write attempted at that point.
            EXPECT_FALSE(batch.Flush());
        }
        EXPECT_EQ(original, ReadFile(outside + "/target.ini"));
        struct stat st {};
        // The link must still be there: replacing it with a plain file would spare the target but
        // change the folder.
        ASSERT_EQ(::lstat(ini.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
}

}  // namespace
