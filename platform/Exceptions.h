// The exception types that the core raises: a base class, file errors with their
// cause codes, invalid arguments (an index out of range) and exhausted memory.
#pragma once

#include "platform/CString.h"

class CException {
public:
    virtual ~CException() = default;
};

class CInvalidArgException : public CException {};

class CMemoryException : public CException {};

class CFileException : public CException {
public:
    // Cause codes; the numbers are stable and shown to the user through the engine's texts.
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, int osError = 0, const CString& fileName = CString())
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

    // Maps an errno value met on fileName to a cause code.
    static int OsErrorToCause(int err, const CString& fileName = CString());
    // Throws the exception for errno value err on fileName.
    [[noreturn]] static void ThrowOsError(int err, const CString& fileName = CString());
    [[noreturn]] static void Throw(int cause, const CString& fileName = CString());

    int m_cause;
    int m_lOsError;
    CString m_strFileName;
};
