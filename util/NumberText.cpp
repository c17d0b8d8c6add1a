/*
 * Formats a signed integer by inserting commas while copying its decimal digits.
 */
#include "util/NumberText.h"

#include <string>

CString WithThousands(long long n) {
    // Negated as unsigned, since the lowest long long has no positive counterpart.
    const unsigned long long magnitude =
        n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    const std::string digits = std::to_string(magnitude);
    std::string text = n < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return CString(text.c_str());
}
