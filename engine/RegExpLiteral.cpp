/*
 * Two tables, filled from the line's end by the first call, give for each byte where a literal
 * closes when read from there; later calls just look up and step over flags.
 */
#include "engine/RegExpLiteral.h"

#include "engine/TokenKinds.h"

size_t CRegExpLiteral::EndOf(size_t j) {
    const size_t len = m_line.size();
    if (!m_built) {
        m_built = true;
        // Entries from len on stay -1, because reads at p + 1 or p + 2 can land there.
        m_closeOutside.assign(len + 2, -1);
        m_closeInClass.assign(len + 2, -1);
        for (size_t p = len; p-- > 0;) {
            const char ch = m_line[p];
            if (ch == '\\') {
                // The escaped byte is skipped; a backslash at the end escapes nothing.
                m_closeOutside[p] = p + 1 < len ? m_closeOutside[p + 2] : -1;
                m_closeInClass[p] = p + 1 < len ? m_closeInClass[p + 2] : -1;
                continue;
            }
            // For "/[/]/g", entry 1 takes 4 from the class table, skipping the slash at 2, so
            // EndOf(0) returns 6.
            m_closeOutside[p] = ch == '/'   ? static_cast<int>(p)
                                : ch == '[' ? m_closeInClass[p + 1]
                                            : m_closeOutside[p + 1];
            m_closeInClass[p] = ch == ']' ? m_closeOutside[p + 1] : m_closeInClass[p + 1];
        }
    }
    // 0 is unambiguous, since a found end is at least j + 2.
    if (j + 1 >= len) return 0;
    const int close = m_closeOutside[j + 1];
    if (close < 0) return 0;
    size_t end = static_cast<size_t>(close) + 1;
    while (end < len && TokenKinds::IsWordByte(m_line[end])) ++end;
    return end;
}
