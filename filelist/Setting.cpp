#include "filelist/Setting.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/Profile.h"
#include "util/FileHelpers.h"
#include "util/FileIdentity.h"
#include "util/ResolvedPaths.h"

namespace {

// Section and key names of the settings file.
const char* const kFolder = "Folder";
const char* const kExt = "Ext";
const char* const kOpen = "Open";
const char* const kSave = "save";
const char* const kShrink = "Shrink";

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

// A stamp in nanoseconds as "sdn" keeps it; -1 for an empty or damaged value.
long long StampNs(const CString& text) {
    if (text.IsEmpty()) return -1;
    char* end = nullptr;
    errno = 0;
    const long long ns = std::strtoll(text.GetString(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0' && ns >= 0 ? ns : -1;
}

}  // namespace

CSetting::CSetting() { Load(); }

CSetting::~CSetting() { Save(); }

void CSetting::Load() {
    CProfileBatch batch;
    m_strBackupFolder = GetProfileString(kFolder, "Backup", "");
    m_strOpenedBefore = GetProfileString(kFolder, "OpenedBefore", "");
    m_strExt = GetProfileString(kExt, "Default", "*.js");
    m_strSkip = GetProfileString(kExt, "Skip", kDefaultSkip);
    m_nOpenType = GetProfileInt(kOpen, "type", 1);
    m_strProgram = GetProfileString(kOpen, "Program", "notepad");
    m_nAutoSave = GetProfileInt(kSave, "AutoSave", 1);
    m_nKeepComments = GetProfileInt(kShrink, "KeepLicense", 1);
    m_nEncoding = GetProfileInt(kShrink, "Encoding", 0);
}

void CSetting::Save() {
    CProfileBatch batch;
    // A value is written when the program changed it, or when the file lacks it; a
    // value the user edited in the file while the program ran is left as it is.
    auto wanted = [&](const char* section, const char* key, unsigned bit) {
        return (m_changed & bit) != 0 || !HasProfileKey(section, key);
    };
    if (wanted(kFolder, "Backup", kBackupFolder)) WriteProfileString(kFolder, "Backup", m_strBackupFolder);
    if (wanted(kFolder, "OpenedBefore", kOpenedBefore)) WriteProfileString(kFolder, "OpenedBefore", m_strOpenedBefore);
    if (!HasProfileKey(kExt, "Default")) WriteProfileString(kExt, "Default", m_strExt);
    if (wanted(kOpen, "type", kOpenType)) WriteProfileInt(kOpen, "type", m_nOpenType);
    if (wanted(kOpen, "Program", kProgram)) WriteProfileString(kOpen, "Program", m_strProgram);
    if (wanted(kSave, "AutoSave", kAutoSave)) WriteProfileInt(kSave, "AutoSave", m_nAutoSave);
    // The two output settings are written only once the program changed them: a file
    // without them means their defaults, and keeps its lines as they were.
    if (m_changed & kKeepComments) WriteProfileInt(kShrink, "KeepLicense", m_nKeepComments);
    if (m_changed & kEncoding) WriteProfileInt(kShrink, "Encoding", m_nEncoding);
    if (batch.Flush()) m_changed = 0;
}

void CSetting::LoadList(CFileList& list) {
    CProfileBatch batch;  // the file is checked once for the whole list
    list.RemoveAll();
    // Entries are kept as the paths they lead to: relative ones are taken from the
    // settings file's folder, ".." steps and linked folders resolved.
    const CString base = GetFolderOfPath(GetProfileFileName());
    const int count = GetProfileInt(kSave, "Count", 0);
    int missingRun = 0;    // empty positions read but not added yet
    int placeholders = 0;  // empty positions added
    for (int i = 0; i < count; ++i) {
        const CString srcKey = IndexedKey("src", i);
        const CString bckKey = IndexedKey("bck", i);
        const CString flgKey = IndexedKey("flg", i);
        const CString sdtKey = IndexedKey("sdt", i);
        const CString path = ResolveEntryPath(GetProfileString(kSave, srcKey, ""), base);
        const CString backup = GetProfileString(kSave, bckKey, "");
        const int flag = GetProfileInt(kSave, flgKey, 0);
        const CString stamp = GetProfileString(kSave, sdtKey, "");
        const long long stampNs = StampNs(GetProfileString(kSave, IndexedKey("sdn", i), ""));
        const bool empty = path.IsEmpty() && backup.IsEmpty() && flag == 0 && stamp.IsEmpty();
        if (empty && !HasProfileKey(kSave, srcKey) && !HasProfileKey(kSave, bckKey) && !HasProfileKey(kSave, flgKey) &&
            !HasProfileKey(kSave, sdtKey)) {
            if (++missingRun >= kMaxMissingRun) return;
            continue;
        }
        // Past the limit the count cannot be believed either.
        if (placeholders + missingRun > kMaxPlaceholders) return;
        for (; missingRun > 0; --missingRun, ++placeholders) {
            if (!list.Add(CString(), CString(), 0)) return;
        }
        CFileEntry* entry = list.Add(path, backup, flag);
        if (!entry) return;
        entry->m_strStamp = stamp;
        entry->m_nStampNs = stampNs;
    }
    if (placeholders + missingRun > kMaxPlaceholders) return;
    for (; missingRun > 0; --missingRun) {
        if (!list.Add(CString(), CString(), 0)) return;
    }
}

BOOL CSetting::SaveList(const CFileList& list) {
    CProfileBatch batch;
    const int count = list.GetCount();
    bool ok = WriteProfileInt(kSave, "Count", count) != FALSE;
    for (int i = 0; i < count; ++i) {
        const CFileEntry* entry = list.GetAt(i);
        ok = WriteProfileString(kSave, IndexedKey("src", i), entry->m_strPath) && ok;
        ok = WriteProfileString(kSave, IndexedKey("bck", i), entry->m_strBackupPath) && ok;
        ok = WriteProfileInt(kSave, IndexedKey("flg", i), entry->m_bProcessed) && ok;
        // A processed file keeps the stamp its commit recorded: the list is saved while
        // files are committed, and an edit made since must still show at the next
        // start. Any other file (and a processed one without a recorded stamp) gets
        // its stamp of now.
        const bool recorded = entry->m_bProcessed != 0 && !entry->m_strStamp.IsEmpty();
        const CString stamp = recorded ? entry->m_strStamp : GetFileTimeStamp(entry->m_strPath);
        ok = WriteProfileString(kSave, IndexedKey("sdt", i), stamp) && ok;
        // Beside it the same moment in UTC to the nanosecond, which older versions ignore.
        const CFileIdentity now = recorded ? CFileIdentity() : GetFileIdentity(entry->m_strPath);
        const long long ns = recorded ? entry->m_nStampNs : (now.valid ? now.mtimeNs : -1);
        ok = WriteProfileString(kSave, IndexedKey("sdn", i),
                                ns >= 0 ? CString(std::to_string(ns).c_str()) : CString()) &&
             ok;
    }
    return (batch.Flush() && ok) ? TRUE : FALSE;
}
