/*
 * Checks that the list keeps its entries in order, with each entry's stored index equal to its
 * position, through adding, removing and clearing. The entry pointers that Add returns stay good
 * while the list grows, so a caller may hold one. Lookup is by exact path bytes, duplicates are
 * allowed, and an index outside the list raises an exception and changes nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filelist/FileList.h"
#include "platform/Exceptions.h"

namespace {

// The paths of the list in order, checking that every entry knows its position.
std::vector<std::string> Paths(const CFileList& list) {
    std::vector<std::string> paths;
    for (int i = 0; i < list.GetCount(); ++i) {
        // The entry holds its own copy of the position, so a removal has to rewrite it in the
        // entries behind.
        EXPECT_EQ(list.GetAt(i)->m_nIndex, i);
        paths.push_back(list.GetAt(i)->m_strPath.GetString());
    }
    return paths;
}

TEST(FileListTest, AddedEntriesAreUnprocessedWithoutBackupOrStamp) {
    CFileList list;
    CFileEntry* e = list.Add("/srv/a.js");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_strPath, CString("/srv/a.js"));
    EXPECT_TRUE(e->m_strBackupPath.IsEmpty());
    EXPECT_TRUE(e->m_strStamp.IsEmpty());
    EXPECT_EQ(e->m_bProcessed, 0);
    CFileEntry* f = list.Add("/srv/b.js", "/bk/b.js", 5);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_strBackupPath, CString("/bk/b.js"));
    EXPECT_TRUE(f->m_strStamp.IsEmpty());
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/srv/a.js", "/srv/b.js"}));
    EXPECT_EQ(list.GetAt(0), e) << "entries keep their address as the list grows";
}

TEST(FileListTest, ContainsComparesBytesExactly) {
    CFileList list;
    list.Add("/srv/a.js");
    list.Add("/srv/\xE8\xA1\xA8.js");
    const struct {
        const char* path;
        BOOL expected;
    } cases[] = {
        {"/srv/a.js", TRUE},   {"/srv/A.js", FALSE}, {"/srv//a.js", FALSE},          {"/srv/./a.js", FALSE},
        {"/srv/a.js ", FALSE}, {"", FALSE},          {"/srv/\xE8\xA1\xA8.js", TRUE},
    };
    for (const auto& c : cases) EXPECT_EQ(list.Contains(c.path), c.expected) << c.path;
    list.Add("/srv/a.js");  // Add itself does not look for duplicates
    EXPECT_EQ(list.GetCount(), 3);
    // The list is a.js, the multi-byte name, a.js; with the first gone, the duplicate stands at
    // index 1, which the second removal takes.
    list.RemoveAt(0);
    EXPECT_TRUE(list.Contains("/srv/a.js")) << "the second entry with the path is still there";
    list.RemoveAt(1);
    EXPECT_FALSE(list.Contains("/srv/a.js"));
}

TEST(FileListTest, RemovingRenumbersTheEntriesBehind) {
    // Each index counts in the list as the removals before it left it: {0, 1} first drops "a",
    // then "c" out of b, c, d, and leaves b and d.
    struct Case {
        std::vector<int> removals;
        std::vector<std::string> left;
    } cases[] = {
        {{0}, {"b", "c", "d"}}, {{0, 1}, {"b", "d"}}, {{3}, {"a", "b", "c"}}, {{1, 1, 1}, {"a"}}, {{3, 2, 1, 0}, {}},
    };
    for (const Case& c : cases) {
        CFileList list;
        for (const char* p : {"a", "b", "c", "d"}) list.Add(p);
        for (int i : c.removals) list.RemoveAt(i);
        EXPECT_EQ(Paths(list), c.left);
    }
}

TEST(FileListTest, IndexOutOfRangeRaises) {
    CFileList list;
    EXPECT_THROW(list.GetAt(0), CInvalidArgException);
    EXPECT_THROW(list.RemoveAt(0), CInvalidArgException);
    list.Add("a");
    // 1 equals the count and so is the first index past the end.
    for (int i : {-1, 1, 1000}) {
        EXPECT_THROW(list.GetAt(i), CInvalidArgException) << i;
        EXPECT_THROW(list.RemoveAt(i), CInvalidArgException) << i;
    }
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(FileListTest, RemoveAllAndHasProcessed) {
    CFileList list;
    EXPECT_FALSE(list.HasProcessed());
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    list.Add("a");
    list.Add("b", "", 0);
    EXPECT_FALSE(list.HasProcessed());
    // Guards against a comparison with TRUE, which -7 would fail.
    list.GetAt(1)->m_bProcessed = -7;  // any nonzero value counts
    EXPECT_TRUE(list.HasProcessed());
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.Contains("a"));
    EXPECT_FALSE(list.HasProcessed());
    // Numbering starts again at 0 after clearing.
    EXPECT_EQ(list.Add("c")->m_nIndex, 0);
}

}  // namespace
