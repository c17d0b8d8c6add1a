// CTime: a point in time with formatting in local time.
#pragma once

#include <ctime>

#include "platform/CString.h"

class CTime {
public:
    CTime() = default;
    explicit CTime(std::time_t t) : m_time(t) {}
    static CTime GetCurrentTime() { return CTime(std::time(nullptr)); }
    std::time_t GetTime() const { return m_time; }
    // strftime-style formatting in local time; empty when the time cannot be converted.
    CString Format(const char* format) const;

private:
    std::time_t m_time = 0;
};
