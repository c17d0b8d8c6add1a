/*
 * Keeps three containers in step: the vector owns the entries in list order, m_byId points to them
 * by id, and m_pathCount counts entries per path. Adding and removing update all three, so
 * Contains and Find need no scan. Entries live on the heap, so a CFileEntry pointer survives
 * growth of the vector and ends with its entry's removal.
 */
#include "filelist/FileList.h"

#include <new>

#include "platform/Exceptions.h"

CFileEntry* CFileList::GetAt(int i) const {
    if (i < 0 || i >= GetCount()) throw CInvalidArgException();
    return m_entries[static_cast<size_t>(i)].get();
}

CFileEntry* CFileList::Add(const CString& path) { return Add(path, CString(), 0); }

CFileEntry* CFileList::Add(const CString& path, const CString& backupPath, int processed) {
    try {
        auto entry = std::make_unique<CFileEntry>();
        entry->m_strPath = path;
        entry->m_strBackupPath = backupPath;
        entry->m_bProcessed = processed;
        entry->m_nIndex = GetCount();
        entry->m_nId = m_nNextId;
        // Room first, so that a failure leaves the count and the entries as they were.
        if (m_entries.size() == m_entries.capacity()) m_entries.reserve(m_entries.size() * 2 + 8);
        // Both maps are filled before push_back because they can still run out of memory; with
        // room reserved, push_back cannot fail after them.
        m_byId.emplace(entry->m_nId, entry.get());
        try {
            ++m_pathCount[path];
        } catch (const std::bad_alloc&) {
            m_byId.erase(entry->m_nId);
            throw;
        }
        ++m_nNextId;
        m_entries.push_back(std::move(entry));
        return m_entries.back().get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BOOL CFileList::Contains(const CString& path) const { return m_pathCount.count(path) ? TRUE : FALSE; }

void CFileList::RemoveAt(int i) {
    CFileEntry* entry = GetAt(i);
    auto it = m_pathCount.find(entry->m_strPath);
    if (it != m_pathCount.end() && --it->second == 0) m_pathCount.erase(it);
    m_byId.erase(entry->m_nId);
    // Comes after the maps, since it destroys the entry whose path and id they need.
    m_entries.erase(m_entries.begin() + i);
    // Removing 1 from positions 0 to 3 turns 2 and 3 into 1 and 2.
    for (size_t k = static_cast<size_t>(i); k < m_entries.size(); ++k) m_entries[k]->m_nIndex = static_cast<int>(k);
}

void CFileList::RemoveAll() {
    m_entries.clear();
    m_pathCount.clear();
    m_byId.clear();
}

CFileEntry* CFileList::Find(unsigned id) const {
    const auto it = m_byId.find(id);
    return it != m_byId.end() ? it->second : nullptr;
}

BOOL CFileList::HasProcessed() const {
    for (const auto& e : m_entries) {
        if (e->m_bProcessed != 0) return TRUE;
    }
    return FALSE;
}

// Copies get new ids. A path repeated in the source, even an empty one, is added once, because
// Contains sees the first copy. On FALSE the copies made so far stay.
BOOL AppendCopies(CFileList& to, const CFileList& from) {
    for (int i = 0; i < from.GetCount(); ++i) {
        const CFileEntry* entry = from.GetAt(i);
        if (to.Contains(entry->m_strPath)) continue;
        CFileEntry* kept = to.Add(entry->m_strPath, entry->m_strBackupPath, entry->m_bProcessed);
        if (kept == nullptr) return FALSE;
        kept->m_strStamp = entry->m_strStamp;
        kept->m_nStampNs = entry->m_nStampNs;
    }
    return TRUE;
}
