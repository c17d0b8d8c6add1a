/*
 * Formats a known local time and the current one, so the results hold in whatever time zone the
 * tests run.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/CTime.h"

namespace {

TEST(CTimeTest, FormatsInLocalTime) {
    std::tm tm{};
    // Years count from 1900 and months from 0, so month 2 is March.
    tm.tm_year = 2008 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 2;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 3;
    // -1 lets mktime work out daylight saving time itself.
    tm.tm_isdst = -1;
    const CTime t(std::mktime(&tm));
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%Y%m%d%H%M%S", "20080302090503"},
        {"%Y%m%d%H%M%S_000", "20080302090503_000"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(t.Format(c.format), CString(c.expected)) << c.format;
    const CString longText = t.Format(
        "%Y-%m-%d %H:%M:%S | %Y-%m-%d %H:%M:%S | %Y-%m-%d %H:%M:%S | "
        "%Y-%m-%d %H:%M:%S | %Y-%m-%d %H:%M:%S | %Y-%m-%d %H:%M:%S");
    // Six stamps of 19 characters and five separators of 3 give 129.
    EXPECT_EQ(longText.GetLength(), 6 * 19 + 5 * 3) << "no fixed buffer";
}

TEST(CTimeTest, CurrentTimeIsNow) {
    const std::time_t before = std::time(nullptr);
    const CTime now = CTime::GetCurrentTime();
    EXPECT_GE(now.GetTime(), before);
    EXPECT_LE(now.GetTime(), std::time(nullptr));
    EXPECT_EQ(now.Format("%Y%m%d%H%M%S").GetLength(), 14);
}

}  // namespace
