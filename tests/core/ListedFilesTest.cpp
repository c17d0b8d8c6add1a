// A file of the list under another name (a symbolic link to it, a hard link, a path
// through "..", a link in a listed folder's place) counts as listed; a different file
// of the same name or the same bytes does not.
#include "filelist/ListedFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/core/TestFiles.h"

namespace {

class ListedFilesTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        ASSERT_EQ(0, ::mkdir(P("a").c_str(), 0700));
        ASSERT_EQ(0, ::mkdir(P("b").c_str(), 0700));
        WriteFile(P("a/app.js"), "var app;");
        WriteFile(P("b/app.js"), "var app;");  // same name, same bytes, another file
        ASSERT_EQ(0, ::symlink("app.js", P("a/link.js").c_str()));
        ASSERT_EQ(0, ::symlink(P("a").c_str(), P("alias").c_str()));
        ASSERT_EQ(0, ::link(P("a/app.js").c_str(), P("b/hard.js").c_str()));
    }
};

TEST_F(ListedFilesTest, AnotherNameOfAListedFileIsListed) {
    struct Case {
        const char* listed;  // the list's one entry
        const char* added;   // the path being added
        bool counts;         // counts as listed
    };
    const Case cases[] = {
        {"a/app.js", "a/app.js", true},       // the same path
        {"a/app.js", "a/link.js", true},      // a symbolic link to it
        {"a/link.js", "a/app.js", true},      // the file a listed link leads to
        {"a/app.js", "b/hard.js", true},      // a hard link
        {"a/app.js", "b/../a/app.js", true},  // a path through ".."
        {"a/app.js", "alias/app.js", true},   // through a linked folder
        {"a/app.js", "b/app.js", false},      // same name and bytes, another file
        {"a/app.js", "missing.js", false},    // nothing there
        {"missing.js", "a/app.js", false},    // a listed file that is gone holds nothing
    };
    for (const Case& c : cases) {
        CFileList list;
        ASSERT_NE(nullptr, list.Add(P(c.listed).c_str()));
        const CListedFiles listed(list);
        EXPECT_EQ(c.counts, listed.Contains(P(c.added).c_str()) != FALSE) << c.listed << " then " << c.added;
    }
}

// Files added while the object lives count from then on: two names of one file in one
// drop make one entry.
TEST_F(ListedFilesTest, AFileAddedSinceCountsForTheNextName) {
    CFileList list;
    CListedFiles listed(list);
    EXPECT_FALSE(listed.Contains(P("a/link.js").c_str()));
    ASSERT_NE(nullptr, list.Add(P("a/link.js").c_str()));
    listed.Add(P("a/link.js").c_str());
    EXPECT_TRUE(listed.Contains(P("a/app.js").c_str()));
    EXPECT_TRUE(listed.Contains(P("b/hard.js").c_str()));
    EXPECT_FALSE(listed.Contains(P("b/app.js").c_str()));
}

// A run puts a new file in a listed file's place: the identities are those of the
// files as they are when the object is made.
TEST_F(ListedFilesTest, AFileReplacedSinceItWasListedIsToldByItsNewSelf) {
    CFileList list;
    ASSERT_NE(nullptr, list.Add(P("a/app.js").c_str()));
    WriteFile(P("a/new.js"), "var a;");
    ASSERT_EQ(0, ::rename(P("a/new.js").c_str(), P("a/app.js").c_str()));
    const CListedFiles listed(list);
    EXPECT_TRUE(listed.Contains(P("a/link.js").c_str()));
    EXPECT_FALSE(listed.Contains(P("b/hard.js").c_str()));  // still the old file
}

}  // namespace
