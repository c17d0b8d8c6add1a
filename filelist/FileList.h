// CFileList: the ordered list of files; owns its entries. Entries are appended at the
// end and never reordered; every entry's m_nIndex equals its position.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "filelist/FileEntry.h"
#include "platform/Types.h"

class CFileList {
public:
    CFileList() = default;
    ~CFileList() { RemoveAll(); }
    CFileList(const CFileList&) = delete;
    CFileList& operator=(const CFileList&) = delete;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Raises CInvalidArgException for an index outside 0 to count-1.
    CFileEntry* GetAt(int i) const;
    // Appends a new unprocessed entry; null (list unchanged) when it cannot be created.
    CFileEntry* Add(const CString& path);
    CFileEntry* Add(const CString& path, const CString& backupPath, int processed);
    // TRUE when some entry's path is byte-equal to path.
    BOOL Contains(const CString& path) const;
    void RemoveAt(int i);
    void RemoveAll();
    BOOL HasProcessed() const;
    // The entry with the given id (CFileEntry::m_nId), null when it has been removed.
    CFileEntry* Find(unsigned id) const;

private:
    std::vector<std::unique_ptr<CFileEntry>> m_entries;
    // Number of entries per path, so Contains does not scan the whole list.
    std::unordered_map<CString, int> m_pathCount;
    std::unordered_map<unsigned, CFileEntry*> m_byId;
    unsigned m_nNextId = 1;  // ids are never given twice
};

// Appends to `to` a copy of every entry of `from` (path, backup, flag, stamps) whose path
// `to` does not hold yet. FALSE when an entry could not be created.
BOOL AppendCopies(CFileList& to, const CFileList& from);
