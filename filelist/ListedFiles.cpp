/*
 * Matches the path text first and the file's device and inode second, so a listed path counts even
 * when its file is missing.
 */
#include "filelist/ListedFiles.h"

#include <sys/stat.h>

namespace {

// The file path names, through links; false when there is none.
bool FileOf(const CString& path, std::pair<dev_t, ino_t>& file) {
    struct stat st {};
    if (path.IsEmpty() || ::stat(path.GetString(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    file = {st.st_dev, st.st_ino};
    return true;
}

}  // namespace

CListedFiles::CListedFiles(const CFileList& list) : m_list(list) {
    for (int i = 0; i < list.GetCount(); ++i) Add(list.GetAt(i)->m_strPath);
}

BOOL CListedFiles::Contains(const CString& path) const {
    if (m_list.Contains(path)) return TRUE;
    std::pair<dev_t, ino_t> file;
    return FileOf(path, file) && m_files.count(file) != 0 ? TRUE : FALSE;
}

void CListedFiles::Add(const CString& path) {
    std::pair<dev_t, ino_t> file;
    // A path without a regular file adds no identity, and a second name of a file already held
    // changes nothing.
    if (FileOf(path, file)) m_files.insert(file);
}
