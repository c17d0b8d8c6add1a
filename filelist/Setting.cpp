#include "filelist/Setting.h"

#include "platform/Profile.h"
#include "util/FileHelpers.h"

namespace {

// Section and key names of the settings file.
const char* const kFolder = "Folder";
const char* const kExt = "Ext";
const char* const kOpen = "Open";
const char* const kSave = "save";

// A "Count" above the saved entries reads as empty entries, one per missing position.
// A run this long of positions without any of their keys means the count cannot be
// believed past the last saved entry: reading stops there and the empty entries of
// that run are dropped, so a damaged or hostile count neither hangs the start nor
// fills memory.
constexpr int kMaxMissingRun = 256;

CString IndexedKey(const char* prefix, int i) {
    CString key;
    key.Format("%s%d", prefix, i);
    return key;
}

}  // namespace

CSetting::CSetting() { Load(); }

CSetting::~CSetting() { Save(); }

void CSetting::Load() {
    CProfileBatch batch;
    m_strBackupFolder = GetProfileString(kFolder, "Backup", "");
    m_strOpenedBefore = GetProfileString(kFolder, "OpenedBefore", "");
    m_strExt = GetProfileString(kExt, "Default", "*.js");
    m_nOpenType = GetProfileInt(kOpen, "type", 1);
    m_strProgram = GetProfileString(kOpen, "Program", "notepad");
    m_nAutoSave = GetProfileInt(kSave, "AutoSave", 1);
}

void CSetting::Save() {
    CProfileBatch batch;
    WriteProfileString(kFolder, "Backup", m_strBackupFolder);
    WriteProfileString(kFolder, "OpenedBefore", m_strOpenedBefore);
    WriteProfileString(kExt, "Default", m_strExt);
    WriteProfileInt(kOpen, "type", m_nOpenType);
    WriteProfileString(kOpen, "Program", m_strProgram);
    WriteProfileInt(kSave, "AutoSave", m_nAutoSave);
}

void CSetting::LoadList(CFileList& list) {
    CProfileBatch batch;  // the file is checked once for the whole list
    list.RemoveAll();
    const int count = GetProfileInt(kSave, "Count", 0);
    int missingRun = 0;  // empty positions read but not added yet
    for (int i = 0; i < count; ++i) {
        const CString srcKey = IndexedKey("src", i);
        const CString bckKey = IndexedKey("bck", i);
        const CString flgKey = IndexedKey("flg", i);
        const CString sdtKey = IndexedKey("sdt", i);
        const CString path = GetProfileString(kSave, srcKey, "");
        const CString backup = GetProfileString(kSave, bckKey, "");
        const int flag = GetProfileInt(kSave, flgKey, 0);
        const CString stamp = GetProfileString(kSave, sdtKey, "");
        const bool empty = path.IsEmpty() && backup.IsEmpty() && flag == 0 && stamp.IsEmpty();
        if (empty && !HasProfileKey(kSave, srcKey) && !HasProfileKey(kSave, bckKey) &&
            !HasProfileKey(kSave, flgKey) && !HasProfileKey(kSave, sdtKey)) {
            if (++missingRun >= kMaxMissingRun) return;
            continue;
        }
        for (; missingRun > 0; --missingRun) {
            if (!list.Add(CString(), CString(), 0)) return;
        }
        CFileEntry* entry = list.Add(path, backup, flag);
        if (!entry) return;
        entry->m_strStamp = stamp;
    }
    for (; missingRun > 0; --missingRun) {
        if (!list.Add(CString(), CString(), 0)) return;
    }
}

void CSetting::SaveList(const CFileList& list) {
    CProfileBatch batch;
    const int count = list.GetCount();
    WriteProfileInt(kSave, "Count", count);
    for (int i = 0; i < count; ++i) {
        const CFileEntry* entry = list.GetAt(i);
        WriteProfileString(kSave, IndexedKey("src", i), entry->m_strPath);
        WriteProfileString(kSave, IndexedKey("bck", i), entry->m_strBackupPath);
        WriteProfileInt(kSave, IndexedKey("flg", i), entry->m_bProcessed);
        WriteProfileString(kSave, IndexedKey("sdt", i), GetFileTimeStamp(entry->m_strPath));
    }
}
