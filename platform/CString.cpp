#include "platform/CString.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/Exceptions.h"

namespace {

const char* const kWhiteSpace = " \t\r\n\v\f";

size_t Clamp(int v, size_t hi) {
    if (v < 0) return 0;
    return std::min(static_cast<size_t>(v), hi);
}

}  // namespace

char CString::GetAt(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= m_s.size()) throw CInvalidArgException();
    return m_s[static_cast<size_t>(i)];
}

void CString::SetAt(int i, char ch) {
    if (i < 0 || static_cast<size_t>(i) >= m_s.size()) throw CInvalidArgException();
    m_s[static_cast<size_t>(i)] = ch;
}

int CString::CompareNoCase(const CString& s) const {
    const size_t n = std::min(m_s.size(), s.m_s.size());
    for (size_t i = 0; i < n; ++i) {
        const int a = std::tolower(static_cast<unsigned char>(m_s[i]));
        const int b = std::tolower(static_cast<unsigned char>(s.m_s[i]));
        if (a != b) return a < b ? -1 : 1;
    }
    if (m_s.size() == s.m_s.size()) return 0;
    return m_s.size() < s.m_s.size() ? -1 : 1;
}

CString CString::Left(int count) const { return CString(m_s.substr(0, Clamp(count, m_s.size()))); }

CString CString::Right(int count) const {
    const size_t n = Clamp(count, m_s.size());
    return CString(m_s.substr(m_s.size() - n));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    const size_t start = Clamp(first, m_s.size());
    return CString(m_s.substr(start, Clamp(count, m_s.size() - start)));
}

int CString::Find(char ch, int start) const {
    if (start < 0) start = 0;
    const size_t pos = m_s.find(ch, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* sub, int start) const {
    if (start < 0) start = 0;
    if (static_cast<size_t>(start) > m_s.size()) return -1;
    const size_t pos = m_s.find(sub ? sub : "", static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const {
    const size_t pos = m_s.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* set) const {
    const size_t pos = m_s.find_first_of(set ? set : "");
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString& CString::TrimLeft() { return TrimLeft(kWhiteSpace); }
CString& CString::TrimRight() { return TrimRight(kWhiteSpace); }
CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft(const char* set) {
    m_s.erase(0, std::min(m_s.find_first_not_of(set), m_s.size()));
    return *this;
}

CString& CString::TrimRight(const char* set) {
    const size_t pos = m_s.find_last_not_of(set);
    m_s.erase(pos == std::string::npos ? 0 : pos + 1);
    return *this;
}

CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::TrimLeft(char ch) {
    const char set[2] = {ch, '\0'};
    if (ch == '\0') {
        m_s.erase(0, std::min(m_s.find_first_not_of('\0'), m_s.size()));
        return *this;
    }
    return TrimLeft(set);
}

CString& CString::TrimRight(char ch) {
    const size_t pos = m_s.find_last_not_of(ch);
    m_s.erase(pos == std::string::npos ? 0 : pos + 1);
    return *this;
}

CString& CString::MakeUpper() {
    for (char& c : m_s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : m_s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

int CString::Replace(char from, char to) {
    int n = 0;
    for (char& c : m_s) {
        if (c == from) {
            c = to;
            ++n;
        }
    }
    return n;
}

int CString::Replace(const char* from, const char* to) {
    const std::string f(from ? from : "");
    const std::string t(to ? to : "");
    if (f.empty()) return 0;
    int n = 0;
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = m_s.find(f, pos)) != std::string::npos; pos = hit + f.size(), ++n) {
        out.append(m_s, pos, hit - pos);
        out += t;
    }
    if (n == 0) return 0;
    out.append(m_s, pos, std::string::npos);
    m_s.swap(out);
    return n;
}

int CString::Insert(int index, char ch) {
    m_s.insert(Clamp(index, m_s.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* psz) {
    m_s.insert(Clamp(index, m_s.size()), psz ? psz : "");
    return GetLength();
}

int CString::Delete(int index, int count) {
    const size_t start = Clamp(index, m_s.size());
    m_s.erase(start, Clamp(count, m_s.size() - start));
    return GetLength();
}

void CString::FormatV(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    m_s.swap(out);
}

void CString::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(const char* fmt, ...) {
    CString tail;
    va_list args;
    va_start(args, fmt);
    tail.FormatV(fmt, args);
    va_end(args);
    m_s += tail.m_s;
}

char* CString::GetBuffer(int minLength) {
    if (minLength > 0 && static_cast<size_t>(minLength) > m_s.size()) m_s.resize(static_cast<size_t>(minLength));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        m_s.resize(std::strlen(m_s.c_str()));
    } else {
        m_s.resize(static_cast<size_t>(newLength));
    }
}
