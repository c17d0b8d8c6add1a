// CFile: an unbuffered file over a POSIX descriptor; CStdioFile adds buffered line
// reading and writing. Failures raise CFileException with the cause that the
// errno value maps to.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeNoTruncate = 0x1000,
        modeCreate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };

    CFile() = default;
    // Opens or raises CFileException.
    CFile(const CString& path, unsigned flags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens; on failure returns FALSE and fills *error when given.
    virtual BOOL Open(const CString& path, unsigned flags, CFileException* error = nullptr);
    virtual void Close();
    // Closes without raising; errors are ignored.
    virtual void Abort();
    virtual void Flush();

    unsigned Read(void* buffer, unsigned count);
    void Write(const void* buffer, unsigned count);
    std::uint64_t GetLength() const;

protected:
    int m_fd = -1;
    CString m_strFileName;
};

class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    CStdioFile(const CString& path, unsigned flags);
    ~CStdioFile() override;

    BOOL Open(const CString& path, unsigned flags, CFileException* error = nullptr) override;
    void Close() override;
    void Abort() override;
    void Flush() override;

    // Reads one line without its end: LF ends a line and a CR right before it goes
    // with it; a lone CR stays in the line; byte 0x1A ends the input in text mode.
    // FALSE at the end of the input with nothing read.
    BOOL ReadString(CString& line);
    void WriteString(const char* text);
    // Buffered write of raw bytes.
    void WriteBytes(const char* data, size_t count);

private:
    bool FillBuffer();
    void FlushWriteBuffer();

    bool m_text = true;
    bool m_eof = false;
    std::vector<char> m_buf;
    size_t m_pos = 0;
    size_t m_len = 0;
    std::vector<char> m_out;
};
