// The files a list holds, told by what they are on disk: device and inode, taken
// through symbolic links, so that another name of a listed file (a symbolic link, a
// hard link, a path through "..") counts as listed, and the file is never listed
// twice. The identities are taken when the object is made, from the entries' files as
// they are then (a run replaces a file by a new one, so older identities would not
// do), and kept up to date by Add for the files added since.
#pragma once

#include <sys/types.h>

#include <set>
#include <utility>

#include "filelist/FileList.h"
#include "platform/CString.h"

class CListedFiles {
public:
    explicit CListedFiles(const CFileList& list);

    // TRUE when the list holds path itself (byte-equal) or another name of its file.
    BOOL Contains(const CString& path) const;
    // path has been added to the list.
    void Add(const CString& path);

private:
    const CFileList& m_list;
    std::set<std::pair<dev_t, ino_t>> m_files;
};
