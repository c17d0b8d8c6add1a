// CString: an 8-bit byte string. Bytes are never interpreted: embedded NUL bytes are
// kept, comparison is byte-wise, and no encoding is assumed. Backed by std::string.
#pragma once

#include "platform/Types.h"

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* psz) : m_s(psz ? psz : "") {}  // NOLINT(google-explicit-constructor)
    CString(const char* p, int len) : m_s(p, static_cast<size_t>(len < 0 ? 0 : len)) {}
    CString(char ch, int repeat = 1) : m_s(static_cast<size_t>(repeat < 0 ? 0 : repeat), ch) {}  // NOLINT
    CString(std::string s) : m_s(std::move(s)) {}  // NOLINT(google-explicit-constructor)
    CString(std::string_view s) : m_s(s) {}        // NOLINT(google-explicit-constructor)

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }

    char GetAt(int i) const;
    void SetAt(int i, char ch);
    char operator[](int i) const { return GetAt(i); }

    // The bytes up to the first NUL, as the C APIs see them.
    operator const char*() const { return m_s.c_str(); }  // NOLINT(google-explicit-constructor)
    const char* GetString() const { return m_s.c_str(); }
    const std::string& Str() const { return m_s; }
    std::string& Str() { return m_s; }
    std::string_view View() const { return m_s; }

    CString& operator=(const char* psz) { m_s = psz ? psz : ""; return *this; }
    CString& operator=(char ch) { m_s.assign(1, ch); return *this; }
    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const char* psz) { if (psz) m_s += psz; return *this; }
    CString& operator+=(char ch) { m_s += ch; return *this; }
    void Append(const char* p, int len) { m_s.append(p, static_cast<size_t>(len)); }
    void AppendChar(char ch) { m_s += ch; }

    int Compare(const char* psz) const { return m_s.compare(psz ? psz : ""); }
    int Compare(const CString& s) const { return m_s.compare(s.m_s); }
    int CompareNoCase(const CString& s) const;

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // Index of the first match at or after start, -1 when there is none.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();
    CString& TrimLeft(const char* set);
    CString& TrimRight(const char* set);
    CString& Trim(const char* set);
    CString& TrimLeft(char ch);
    CString& TrimRight(char ch);

    CString& MakeUpper();
    CString& MakeLower();
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Insert(int index, char ch);
    int Insert(int index, const char* psz);
    int Delete(int index, int count = 1);

    // printf-style formatting without any length limit.
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);

    // A writable buffer of at least minLength bytes; ReleaseBuffer sets the length
    // (to the first NUL when newLength is -1).
    char* GetBuffer(int minLength = 0);
    void ReleaseBuffer(int newLength = -1);

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_s != b.m_s; }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
    friend CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
    friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

private:
    std::string m_s;
};

template <>
struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.Str()); }
};
