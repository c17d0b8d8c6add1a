// Finds where a regular-expression literal that opens at a "/" of a line ends: at the
// next "/" that is not escaped (a backslash takes the byte after it) and not inside a
// "[...]" class, followed by its flag bytes. The ends of all slashes of a line are
// worked out together, backwards, the first time one is asked for, so a line with many
// slashes costs no more than one pass.
#pragma once

#include <string_view>
#include <vector>

class CRegExpLiteral {
public:
    explicit CRegExpLiteral(std::string_view line) : m_line(line) {}

    // One past the last flag byte of the literal opening at j, or 0 when the literal
    // does not close on this line.
    size_t EndOf(size_t j);

private:
    std::string_view m_line;
    bool m_built = false;
    std::vector<int> m_closeOutside;  // from position p outside a class: index of the closing "/", or -1
    std::vector<int> m_closeInClass;  // the same from inside a class
};
