// CWorkspace: what the tool works with, free of any window code: the file list, the
// settings, the runs and restores, and the saving of the list. The window shows it
// and forwards the user's commands to it; the workspace tells the window what changed
// through CWorkspaceListener.
//
// Who owns what:
//   - the workspace owns the file list (m_fileList), the saved list the settings hide
//     at start (m_hiddenList, written back behind the shown one), the settings record
//     (m_setting) and the run controller (m_run); they are declared so that the
//     controller ends (waiting for a file in progress) before the settings write
//     themselves at their destruction;
//   - the list owns its entries; everything else names an entry by its id
//     (CFileEntry::m_nId), never by a row of the window's view, and finds it again with
//     CFileList::Find, so that a removed entry is simply not found;
//   - the run controller owns the list saver, the run's worker (CCompressWorker, which
//     owns the engine) and the restore's worker (CRestoreWorker); the workers end before
//     the saver;
//   - the window owns the rows (its item model names each row's entry by id) and the
//     texts they show; the workspace tells it each new text.
// Which thread runs what:
//   - the window's thread runs everything here: commands, the handling of the workers'
//     events (CRunController::OnCompressEvents, OnRestoreEvents), every change of the
//     list, the entries and the settings, and every call of the listener;
//   - the run's worker has two threads: one minifies the files one after another, the
//     other commits the results in batches (CCompressWorker::CommitBatch has the steps);
//   - the restore's worker has one thread (and helpers while it replaces files);
//   - the list saver writes copies of the list on a thread of its own; a batch of the
//     run waits for such a save before any file of it is replaced;
//   - the gzip size counter counts the figures of minified files from the saved list
//     on a thread of its own and posts them back (OnGzipSizes takes them).
// The threads hand over through CWorkQueue (jobs in, events out, one posted message
// to the window per handful of events) and never touch the list, the settings or the
// window.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "filelist/FileEntry.h"
#include "filelist/FileList.h"
#include "filelist/Setting.h"
#include "jobs/GzipSizeCounter.h"
#include "jobs/RunController.h"
#include "jobs/RunSummary.h"
#include "platform/CString.h"
#include "platform/TextEncoding.h"
#include "platform/Types.h"
#include "platform/Wnd.h"

// What the workspace tells the window, always on the window's thread.
class CListedFiles;

class CWorkspaceListener {
public:
    virtual ~CWorkspaceListener() = default;
    // An entry was appended to the list (showing state); FALSE when it could not be
    // shown, and the workspace takes it out again.
    virtual BOOL EntryAdded(const CFileEntry& entry, const CString& state) = 0;
    // The entry with that id has left the list (or every entry, for id 0).
    virtual void EntryRemoved(unsigned id) = 0;
    // The entry's state is now described by text.
    virtual void EntryChanged(const CFileEntry& entry, const CString& text) = 0;
    // The gzip sizes of the entry were counted (they may still be unknown when its
    // files could not be read); a listener that shows no figures ignores it.
    virtual void EntryGzipSizesChanged(const CFileEntry& /*entry*/) {}
    virtual void StatusChanged(const CString& text) = 0;
    // How far a run or a restore of all files is; total < 0: none is under way.
    virtual void ProgressChanged(int done, int total) = 0;
    // A message with an OK button (type: the MB_ icon flags), and a question answered
    // yes (TRUE) or no.
    virtual void Message(const CString& text, unsigned type) = 0;
    virtual BOOL Question(const CString& text) = 0;
    // The run mode or the workers' state changed: commands may have to be enabled.
    virtual void RunStateChanged() = 0;
};

class CWorkspace : private CRunFrame {
public:
    // Reads the settings. The workers post their messages to target, which hands them
    // to m_run.
    CWorkspace(CWorkspaceListener& listener, CWnd& target);
    ~CWorkspace() override = default;
    CWorkspace(const CWorkspace&) = delete;
    CWorkspace& operator=(const CWorkspace&) = delete;

    // The entries the commands on "the selected files" act on, by id, in any order.
    void SetSelection(std::vector<unsigned> ids) { m_selection = std::move(ids); }

    // Adds one file: TRUE when it is in the list now (also when it was already, under
    // this or another name: a link, a path through ".."). What stands in the way is
    // told in a message.
    BOOL AddFile(const CString& path);
    // Files, and folders standing for their scripts (.js, .mjs, .cjs, in sub-folders
    // too, without what the settings leave out); counts what was added and what was
    // listed already. TRUE when a folder was among the paths.
    BOOL AddPaths(const std::vector<CString>& paths, int& added, int& listed);
    // Removes the entries (by id); asks first when minified files are among them.
    // FALSE when the user said no and nothing was removed.
    BOOL RemoveEntries(const std::vector<unsigned>& ids);
    BOOL RemoveAll();

    // The state of every entry checked (a processed file changed since its stamp becomes
    // unprocessed), each told to the window with its state text. TRUE when a problem
    // was found that may go away by itself (a missing or held file, a missing backup),
    // so that the entries should be checked again (Recheck) until it has.
    BOOL ShowAll();
    // Every entry checked again and its state told; TRUE while some problem lasts.
    BOOL Recheck();

    // The gzip sizes of a minified entry are counted off the window's thread when they
    // are not known (an entry from the saved list): TRUE while they are being counted,
    // FALSE when there is nothing to count or the count failed for these files. The
    // listener hears of the result (EntryGzipSizesChanged).
    BOOL CountGzipSizes(unsigned id);
    // The counter's results, when it has posted WM_GZIP_SIZES.
    void OnGzipSizes();

    // Writes the list (and the hidden one behind it) to the settings file now; FALSE
    // when it could not be written. Says nothing: ReportListSaveFailure does.
    BOOL SaveFileList();
    // Says once that the list could not be saved, after a failed save; a later save
    // that works makes the next failure say so again.
    void ReportListSaveFailure() override;

    CFileList m_fileList;
    CFileList m_hiddenList;
    CSetting m_setting;
    // Ends before the settings are written at their destruction.
    CRunController m_run{*this};

private:
    BOOL AddFile(const CString& path, CListedFiles& listed);
    // Asks before entries of which `processed` are minified leave the list.
    BOOL ConfirmForget(int processed);

    // CRunFrame: what the run controller sees.
    CFileList& GetFileList() override { return m_fileList; }
    CFileEntry* GetSelectedEntry() const override;
    std::vector<CFileEntry*> GetSelectedEntries() const override;
    void SetEntryText(const CFileEntry& entry, const CString& text) override { m_listener.EntryChanged(entry, text); }
    void SetStatusText(const CString& text) override { m_listener.StatusChanged(text); }
    void SetProgress(int done, int total) override { m_listener.ProgressChanged(done, total); }
    void ShowMessage(const CString& text) override;
    void ShowRunSummary(const CRunSummary& summary) override;
    CString GetBackupRoot() const override { return m_setting.GetBackupFolder(); }
    bool KeepsLicenseComments() const override { return m_setting.GetKeepComments() != 0; }
    TextEncoding::Choice GetEncodingChoice() const override;
    std::function<BOOL()> CopyListForSave() override;
    void ListSaveDone(BOOL ok) override;
    BOOL AskYesNo(const CString& text) override { return m_listener.Question(text); }
    void RunStateChanged() override { m_listener.RunStateChanged(); }
    CWnd* GetMessageTarget() override { return &m_target; }

    CWorkspaceListener& m_listener;
    CWnd& m_target;
    std::vector<unsigned> m_selection;
    BOOL m_bListSaveFailed = FALSE;    // the last save of the list failed
    BOOL m_bListSaveReported = FALSE;  // ... and the user has been told
    // The gzip counts under way, and those that failed (not tried again for the same
    // files), by entry id.
    std::unordered_map<unsigned, CGzipSizeJob> m_gzipCounting;
    std::unordered_map<unsigned, CGzipSizeJob> m_gzipFailed;
    // Last: gives up its count and ends first.
    CGzipSizeCounter m_gzipCounter;
};
