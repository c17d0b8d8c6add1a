/*
 * Checks strings as counted byte sequences, and the string array's bounds, on small values in
 * memory.
 */
#include <gtest/gtest.h>

#include "platform/CString.h"
#include "platform/CStringArray.h"

TEST(CStringTest, KeepsEmbeddedNulAndComparesBytes) {
    // The explicit length 3 carries the NUL in; without it the literal would end at "a".
    const CString a("a\0b", 3);
    EXPECT_EQ(a.GetLength(), 3);
    EXPECT_NE(a, CString("a"));
    EXPECT_LT(CString("A"), CString("a"));
    EXPECT_EQ(CString("\xE3\x81\x82") + "x", CString("\xE3\x81\x82x"));
}

TEST(CStringTest, FormatHasNoLengthLimit) {
    const std::string big(100000, 'x');
    CString s;
    s.Format("%s-%d", big.c_str(), 42);
    // 100000 bytes for the text plus 3 for "-42".
    EXPECT_EQ(s.GetLength(), 100003);
    EXPECT_EQ(s.Mid(100000), CString("-42"));
}

TEST(CStringTest, SlicingAndSearching) {
    const CString s("one/two/three");
    EXPECT_EQ(s.Left(3), CString("one"));
    EXPECT_EQ(s.Mid(4, 3), CString("two"));
    EXPECT_EQ(s.Mid(8), CString("three"));
    EXPECT_EQ(s.ReverseFind('/'), 7);
    EXPECT_EQ(s.ReverseFind('x'), -1);
    // Gives the first position holding one of the characters: the w of "two" is at 5.
    EXPECT_EQ(s.FindOneOf("wx"), 5);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
    // A count or start past the end is clamped, not an error.
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Mid(99), CString());
}

TEST(CStringArrayTest, IndexOutOfRangeRaises) {
    CStringArray a;
    EXPECT_EQ(a.Add("x"), 0);
    EXPECT_EQ(a.Add("y"), 1);
    a.SetAt(1, "z");
    EXPECT_EQ(a.GetAt(1), CString("z"));
    EXPECT_THROW(a.GetAt(2), CInvalidArgException);
    EXPECT_THROW(a.SetAt(-1, "q"), CInvalidArgException);
    EXPECT_THROW(a.RemoveAt(2), CInvalidArgException);
    a.RemoveAt(0);
    EXPECT_EQ(a.GetSize(), 1);
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
}
