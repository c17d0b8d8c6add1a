/*
 * Implements the checked access, slicing, searching and formatting of the byte string: slices
 * clamp their arguments to the text, while GetAt raises on a bad index.
 */
#include "platform/CString.h"

#include <algorithm>
#include <cstdio>

#include "platform/Exceptions.h"

namespace {

size_t Clamp(int v, size_t hi) {
    if (v < 0) return 0;
    return std::min(static_cast<size_t>(v), hi);
}

}  // namespace

char CString::GetAt(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= m_s.size()) throw CInvalidArgException();
    return m_s[static_cast<size_t>(i)];
}

CString CString::Left(int count) const { return CString(m_s.substr(0, Clamp(count, m_s.size()))); }

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// Clamping start keeps substr from throwing. On "hello", Mid(3, 10) has 2 bytes left and gives
// "lo"; Mid(9, 1) starts at 5 and gives an empty string.
CString CString::Mid(int first, int count) const {
    const size_t start = Clamp(first, m_s.size());
    return CString(m_s.substr(start, Clamp(count, m_s.size() - start)));
}

int CString::ReverseFind(char ch) const {
    const size_t pos = m_s.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* set) const {
    const size_t pos = m_s.find_first_of(set ? set : "");
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

void CString::FormatV(const char* fmt, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second pass.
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
    // Swapped in last, so arguments may point into this string's own text.
    m_s.swap(out);
}

void CString::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}
