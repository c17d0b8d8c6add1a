/*
 * Reads and writes real files in the test's folder to pin down how lines, failures and bytes are
 * treated. A fixture helper turns a byte string into the lines read from it, and tables of cases
 * run through it. Failures are checked by both routes, an error object filled in and an exception
 * raised, and the mapping from errno to cause is also tested without opening a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/CFile.h"
#include "tests/core/TestFiles.h"

namespace {

class CFileTest : public TempFolderTest {
protected:
    // Writes data to in.txt, replacing the previous case's file, and reads until ReadString gives
    // false. The mode flag is added to modeRead, so the same bytes can go through text or binary
    // reading.
    std::vector<std::string> Lines(const std::string& data, unsigned mode = CFile::typeText) {
        const std::string path = m_dir + "/in.txt";
        WriteFile(path, data);
        CStdioFile file(path.c_str(), CFile::modeRead | mode);
        std::vector<std::string> lines;
        CString line;
        while (file.ReadString(line)) lines.push_back(line.Str());
        return lines;
    }
};

using L = std::vector<std::string>;

TEST_F(CFileTest, ReadStringLineRules) {
    // Literals are split after \x1A because a hex escape takes in the hex digits that follow:
    // "\x1Ac" would be one escape, not the byte 0x1A and a c.
    const struct {
        std::string input;
        L lines;
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},  // CR LF together end a line
        {"a\rb\n", {"a\rb"}},        // a lone CR stays in the line
        {"a\r\r\nb", {"a\r", "b"}},
        {"last", {"last"}},  // a last line without line end
        {"\n\n", {"", ""}},
        {"a\nb\x1A"
         "c\nd\n",
         {"a", "b"}},  // 0x1A ends the input
        {"\x1A"
         "a\n",
         {}},
        {"a\n\x1A", {"a"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {std::string(200000, 'x') + "\nz", {std::string(200000, 'x'), "z"}},  // longer than the buffer
    };
    // The message is cut to 40 characters, or the 200000-byte case would flood the output.
    for (const auto& c : cases) EXPECT_EQ(Lines(c.input), c.lines) << testing::PrintToString(c.input).substr(0, 40);
    // Text mode would give "a" and "b" for these bytes; here the CR stays and 0x1A is data.
    EXPECT_EQ(Lines("a\r\nb\x1A"
                    "c",
                    CFile::typeBinary),
              (L{"a\r",
                 "b\x1A"
                 "c"}))
        << "binary mode keeps every byte";
}

TEST_F(CFileTest, OpenFailuresCarryTheirCause) {
    const std::string file = m_dir + "/file.txt";
    // A regular file must exist here, so that the path going on below it fails at its parent.
    WriteFile(file, "x");
    const struct {
        std::string path;
        unsigned flags;
        int cause;
    } cases[] = {
        {m_dir + "/missing.txt", CFile::modeRead, CFileException::fileNotFound},
        {m_dir + "/no/such/folder.txt", CFile::modeRead, CFileException::badPath},
        {m_dir + "/no/new.txt", CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
        {file + "/below-a-file", CFile::modeRead, CFileException::badPath},
        {m_dir, CFile::modeRead, CFileException::accessDenied},  // a folder where a file is expected
        {m_dir + "/" + std::string(300, 'n'), CFile::modeRead, CFileException::badPath},
    };
    for (const auto& c : cases) {
        CFile f;
        CFileException error;
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &error)) << c.path;
        EXPECT_EQ(error.m_cause, c.cause) << c.path;
        EXPECT_EQ(error.m_strFileName, CString(c.path.c_str()));
    }
    try {
        CFile f((m_dir + "/missing.txt").c_str(), CFile::modeRead);
        ADD_FAILURE() << "opening a missing file raises";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_lOsError, ENOENT);
    }
}

TEST(CFileExceptionTest, ErrnoMapsToCause) {
    const struct {
        int err;
        int cause;
    } cases[] = {
        {0, CFileException::none},
        {ENOTDIR, CFileException::badPath},
        {ENAMETOOLONG, CFileException::badPath},
        {EACCES, CFileException::accessDenied},
        {EPERM, CFileException::accessDenied},
        {EROFS, CFileException::accessDenied},
        {EISDIR, CFileException::accessDenied},
        {EMFILE, CFileException::tooManyOpenFiles},
        {ENFILE, CFileException::tooManyOpenFiles},
        {ENOSPC, CFileException::diskFull},
        {EDQUOT, CFileException::diskFull},
        {EIO, CFileException::hardIO},
        {EINVAL, CFileException::genericException},
        {EBUSY, CFileException::genericException},
    };
    for (const auto& c : cases) EXPECT_EQ(CFileException::OsErrorToCause(c.err, "/x"), c.cause) << c.err;
    // A missing name is a missing file when its folder exists, else a bad path.
    EXPECT_EQ(CFileException::OsErrorToCause(ENOENT, "/missing-file-at-the-root"), CFileException::fileNotFound);
    // The errno is the same as above; only the absent folder changes the cause, so the result
    // depends on the disk too.
    EXPECT_EQ(CFileException::OsErrorToCause(ENOENT, "/missing-folder/x"), CFileException::badPath);
}

TEST_F(CFileTest, WritesAreFullAndReadable) {
    const std::string path = m_dir + "/out.txt";
    {
        CStdioFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        const std::string big(100000, 'y');
        out.WriteString("head\r\n");
        out.WriteBytes(big.data(), big.size());
        out.WriteString("\n");
        out.Close();
    }
    CFile in(path.c_str(), CFile::modeRead);
    // 6 for "head\r\n", 100000 for the block and 1 for the last newline give 100007; a translated
    // line end or a short write would change the sum.
    EXPECT_EQ(in.GetLength(), 6u + 100000u + 1u);
}

}  // namespace
