/*
 * Turns errno values into the cause codes of CFileException and throws it, with CauseFor as the
 * one mapping behind both OsErrorToCause and ThrowOsError.
 */
#include "platform/Exceptions.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

// True when the folder that would hold path exists (so a missing path is a missing
// file, not a missing folder).
bool ParentFolderExists(const CString& path) {
    const int slash = path.ReverseFind('/');
    if (slash < 0) return true;  // relative name in the current folder
    // For "/a.txt" the slash is at 0 and Left(0) would be empty, so the root is named outright.
    const CString folder = slash == 0 ? CString("/") : path.Left(slash);
    struct stat st {};
    return ::stat(folder.GetString(), &st) == 0 && S_ISDIR(st.st_mode);
}

int CauseFor(int err, const CString& fileName) {
    switch (err) {
    case 0: return CFileException::none;
    // ENOENT alone can't tell a missing file from a missing folder, so the folder is looked up
    // now. With the default empty fileName the answer is fileNotFound.
    case ENOENT: return ParentFolderExists(fileName) ? CFileException::fileNotFound : CFileException::badPath;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return CFileException::badPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return CFileException::accessDenied;
    case EMFILE:
    case ENFILE: return CFileException::tooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return CFileException::diskFull;
    case EIO: return CFileException::hardIO;
    case ESPIPE: return CFileException::badSeek;
    default: return CFileException::genericException;
    }
}

}  // namespace

int CFileException::OsErrorToCause(int err, const CString& fileName) { return CauseFor(err, fileName); }

void CFileException::ThrowOsError(int err, const CString& fileName) {
    throw CFileException(CauseFor(err, fileName), err, fileName);
}

// For failures without an errno value: m_lOsError is 0.
void CFileException::Throw(int cause, const CString& fileName) { throw CFileException(cause, 0, fileName); }
