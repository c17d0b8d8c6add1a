// The workspace: adding and removing files, saving the list, and what the run
// controller needs of the program around it.
#include "jobs/Workspace.h"

#include <memory>
#include <string>
#include <unordered_set>

#include "filelist/FileStateCheck.h"
#include "filelist/ListedFiles.h"
#include "filelist/StateTexts.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "util/FailureTexts.h"
#include "util/FileHelpers.h"
#include "util/FolderScan.h"

CWorkspace::CWorkspace(CWorkspaceListener& listener, CWnd& target) : m_listener(listener), m_target(target) {}

// --- Adding and removing ---------------------------------------------------------------

BOOL CWorkspace::AddFile(const CString& path) {
    CListedFiles listed(m_fileList);
    return AddFile(path, listed);
}

BOOL CWorkspace::AddFile(const CString& path, CListedFiles& listed) {
    if (!PathExists(path)) return FALSE;
    if (listed.Contains(path)) return TRUE;
    CString message;
    // A line break in the name would break the settings file's lines apart.
    if (path.FindOneOf("\r\n") >= 0) {
        message.Format("[ %s ]\nファイル名に改行が含まれているため、リストに追加できません。", path.GetString());
        m_listener.Message(message, MB_OK);
        return FALSE;
    }
    if (const CFailure failure = FindReadFailure(path); failure.IsFailure()) {
        message.Format("[ %s ]\nファイルが開けません。\n%s", path.GetString(), FailureText(failure).GetString());
        m_listener.Message(message, MB_OK);
        return FALSE;
    }
    CFileEntry* entry = m_fileList.Add(path);
    if (entry == nullptr) {
        m_listener.Message("メモリ不足です。処理ができません。", MB_OK);
        return FALSE;
    }
    if (!m_listener.EntryAdded(*entry, STATE_TEXT_UNPROCESSED)) {
        // No entry stays without its row.
        m_fileList.RemoveAt(entry->m_nIndex);
        m_listener.Message("リスト追加でエラー発生。", MB_OK);
        return FALSE;
    }
    listed.Add(path);
    return TRUE;
}

BOOL CWorkspace::AddPaths(const std::vector<CString>& paths, int& added, int& listed) {
    added = listed = 0;
    BOOL anyFolder = FALSE;
    const std::vector<std::string> skip = SplitPatterns(m_setting.GetSkipPatterns());
    CListedFiles known(m_fileList);
    for (const CString& path : paths) {
        std::vector<CString> found{path};
        if (IsFolderPath(path) != 0) {
            anyFolder = TRUE;
            found = FindScripts(path, skip);
        }
        for (const CString& file : found) {
            if (known.Contains(file)) {
                ++listed;
            } else if (AddFile(file, known)) {
                ++added;
            }
        }
    }
    return anyFolder;
}

// The list is the only place that names the backups of its minified files: removing
// them is asked first, with the reassurance that the originals stay where they are.
BOOL CWorkspace::ConfirmForget(int processed) {
    if (processed == 0) return TRUE;
    CString text;
    text.Format(
        "縮小済みのファイルが%d件あります。\nリストから削除しても、元のファイルはバックアップフォルダに残ります。\n"
        "削除しますか？",
        processed);
    return m_listener.Question(text);
}

BOOL CWorkspace::RemoveEntries(const std::vector<unsigned>& ids) {
    int processed = 0;
    for (const unsigned id : ids)
        if (const CFileEntry* entry = m_fileList.Find(id); entry != nullptr && entry->m_bProcessed != 0) ++processed;
    if (!ConfirmForget(processed)) return FALSE;
    for (const unsigned id : ids) {
        const CFileEntry* entry = m_fileList.Find(id);
        if (entry == nullptr) continue;
        m_listener.EntryRemoved(id);
        m_fileList.RemoveAt(entry->m_nIndex);
    }
    return TRUE;
}

BOOL CWorkspace::RemoveAll() {
    int processed = 0;
    for (int i = 0; i < m_fileList.GetCount(); ++i)
        if (m_fileList.GetAt(i)->m_bProcessed != 0) ++processed;
    if (!ConfirmForget(processed)) return FALSE;
    m_listener.EntryRemoved(0);
    m_fileList.RemoveAll();
    return TRUE;
}

// --- The state of the files ----------------------------------------------------------

namespace {
// What a row says of an entry without a problem.
CString StateOf(const CFileEntry& entry) {
    return entry.m_bProcessed != 0 ? FormatProcessedText(entry) : CString(STATE_TEXT_UNPROCESSED);
}
}  // namespace

BOOL CWorkspace::ShowAll() {
    BOOL watch = FALSE;
    for (int i = 0; i < m_fileList.GetCount(); ++i) {
        CFileEntry* entry = m_fileList.GetAt(i);
        CString text;
        const int result = CheckFileState(*entry, text);
        m_listener.EntryAdded(*entry, result == FILESTATE_OK ? StateOf(*entry) : text);
        // A changed file is settled by the check itself.
        if (result != FILESTATE_OK && result != FILESTATE_CHANGED) watch = TRUE;
    }
    return watch;
}

BOOL CWorkspace::Recheck() {
    BOOL problem = FALSE;
    for (int i = 0; i < m_fileList.GetCount(); ++i) {
        CFileEntry* entry = m_fileList.GetAt(i);
        CString text;
        switch (CheckFileState(*entry, text)) {
        case FILESTATE_OK: m_listener.EntryChanged(*entry, StateOf(*entry)); break;
        case FILESTATE_CHANGED: break;  // now unprocessed; the next check shows it
        default:
            m_listener.EntryChanged(*entry, text);
            problem = TRUE;
            break;
        }
    }
    return problem;
}

// --- The gzip sizes of minified files -------------------------------------------------

BOOL CWorkspace::CountGzipSizes(unsigned id) {
    const CFileEntry* entry = m_fileList.Find(id);
    if (entry == nullptr || entry->m_bProcessed == 0 || (entry->m_nGzipBefore >= 0 && entry->m_nGzipAfter >= 0))
        return FALSE;
    const CGzipSizeJob job{id, entry->m_strBackupPath, entry->m_strPath};
    if (const auto it = m_gzipCounting.find(id); it != m_gzipCounting.end() && it->second == job) return TRUE;
    if (const auto it = m_gzipFailed.find(id); it != m_gzipFailed.end() && it->second == job) return FALSE;
    if (!m_gzipCounter.Count(job, &m_target)) return FALSE;
    m_gzipCounting[id] = job;
    return TRUE;
}

void CWorkspace::OnGzipSizes() {
    for (const CGzipSizeResult& result : m_gzipCounter.TakeResults()) {
        const CGzipSizeJob& job = result.job;
        // A later job for other files of the entry is still under way.
        const auto counting = m_gzipCounting.find(job.nId);
        if (counting == m_gzipCounting.end() || !(counting->second == job)) continue;
        m_gzipCounting.erase(counting);
        CFileEntry* entry = m_fileList.Find(job.nId);
        // The entry may have gone, been put back or minified again meanwhile.
        if (entry == nullptr || entry->m_bProcessed == 0 || entry->m_strBackupPath != job.strBackup ||
            entry->m_strPath != job.strPath || (entry->m_nGzipBefore >= 0 && entry->m_nGzipAfter >= 0))
            continue;
        if (result.nBefore >= 0 && result.nAfter >= 0) {
            entry->m_nGzipBefore = result.nBefore;
            entry->m_nGzipAfter = result.nAfter;
            m_gzipFailed.erase(job.nId);
        } else {
            m_gzipFailed[job.nId] = job;
        }
        m_listener.EntryGzipSizesChanged(*entry);
    }
}

// --- Saving the list -------------------------------------------------------------------

BOOL CWorkspace::SaveFileList() {
    BOOL ok = FALSE;
    if (m_hiddenList.GetCount() == 0) {
        ok = m_setting.SaveList(m_fileList);
    } else {
        CFileList all;
        ok = AppendCopies(all, m_fileList) && AppendCopies(all, m_hiddenList) && m_setting.SaveList(all);
    }
    ListSaveDone(ok);
    return ok;
}

std::function<BOOL()> CWorkspace::CopyListForSave() {
    auto copy = std::make_shared<CFileList>();
    if (!AppendCopies(*copy, m_fileList) || !AppendCopies(*copy, m_hiddenList)) return [] { return FALSE; };
    // Writing the list reads nothing of the settings record but the list it is given.
    CSetting* setting = &m_setting;
    return [setting, copy] { return setting->SaveList(*copy); };
}

void CWorkspace::ListSaveDone(BOOL ok) {
    m_bListSaveFailed = ok ? FALSE : TRUE;
    if (ok) m_bListSaveReported = FALSE;
}

void CWorkspace::ReportListSaveFailure() {
    if (!m_bListSaveFailed || m_bListSaveReported) return;
    m_bListSaveReported = TRUE;
    CString text;
    text.Format("ファイルリストを保存できませんでした。\n%s", GetProfileFileName().GetString());
    m_listener.Message(text, MB_ICONEXCLAMATION);
}

// --- What the run controller needs -----------------------------------------------------

CFileEntry* CWorkspace::GetSelectedEntry() const {
    const std::vector<CFileEntry*> entries = GetSelectedEntries();
    return entries.empty() ? nullptr : entries.back();
}

std::vector<CFileEntry*> CWorkspace::GetSelectedEntries() const {
    // In list order, whatever order the ids came in.
    const std::unordered_set<unsigned> selected(m_selection.begin(), m_selection.end());
    std::vector<CFileEntry*> entries;
    for (int i = 0; i < m_fileList.GetCount(); ++i) {
        CFileEntry* entry = m_fileList.GetAt(i);
        if (selected.count(entry->m_nId) != 0) entries.push_back(entry);
    }
    return entries;
}

void CWorkspace::ShowMessage(const CString& text) { m_listener.Message(text, MB_OK); }

void CWorkspace::ShowRunSummary(const CRunSummary& summary) {
    m_listener.Message(summary.Text(), summary.FailedCount() > 0 ? MB_ICONEXCLAMATION : MB_ICONINFORMATION);
}

TextEncoding::Choice CWorkspace::GetEncodingChoice() const {
    // Values the settings dialog does not offer read as "自動".
    const int encoding = m_setting.GetEncoding();
    return encoding == 1   ? TextEncoding::Choice::Utf8
           : encoding == 2 ? TextEncoding::Choice::ShiftJis
                           : TextEncoding::Choice::Auto;
}
