#include "platform/CTime.h"

#include <vector>

CString CTime::Format(const char* format) const {
    std::tm local{};
    if (format == nullptr || ::localtime_r(&m_time, &local) == nullptr) return CString();
    // strftime reports 0 both for "too small" and for an empty result; grow the buffer
    // a few times before taking the result as empty.
    std::vector<char> buf(128);
    for (int attempt = 0; attempt < 6; ++attempt) {
        const size_t n = std::strftime(buf.data(), buf.size(), format, &local);
        if (n > 0) return CString(buf.data(), static_cast<int>(n));
        buf.resize(buf.size() * 4);
    }
    return CString();
}
