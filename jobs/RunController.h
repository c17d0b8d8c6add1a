// CRunController: the runs and restores of the workspace (jobs/Workspace.h, which says
// who owns what and which thread runs what), free of any window code. It owns the run
// mode, the file in progress, the search for the next unprocessed entry, the choice
// between committing and throwing away each result, and the texts that rows, status
// bar and messages show; it names each file by its entry's id (CFileEntry::m_nId) and
// reaches the list and what is shown through CRunFrame. It owns the list saver and the
// two workers, declared so that the workers end before the saver.
//
// A run over all files keeps up to kWindow files with the worker: the engine works
// ahead while earlier results are committed in batches, and each row shows its file's
// outcome as it arrives, in list order.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "filelist/FileEntry.h"
#include "filelist/FileList.h"
#include "jobs/CompressWorker.h"
#include "jobs/ListSaver.h"
#include "jobs/RestoreWorker.h"
#include "jobs/RunModes.h"
#include "jobs/RunSummary.h"
#include "platform/CString.h"
#include "platform/TextEncoding.h"
#include "platform/Types.h"
#include "platform/Wnd.h"

// What the controller needs of the window.
class CRunFrame {
public:
    virtual ~CRunFrame() = default;
    // The entries, in the order the rows show them. The controller finds the entries of
    // its files by their ids (CFileList::Find), never by a row of the view.
    virtual CFileList& GetFileList() = 0;
    // The entry of the selected row (the last one of several); null when no row is selected.
    virtual CFileEntry* GetSelectedEntry() const = 0;
    // The entries of the selected rows, in list order.
    virtual std::vector<CFileEntry*> GetSelectedEntries() const {
        CFileEntry* entry = GetSelectedEntry();
        return entry != nullptr ? std::vector<CFileEntry*>{entry} : std::vector<CFileEntry*>();
    }
    // Shows text as the state of the entry's row.
    virtual void SetEntryText(const CFileEntry& entry, const CString& text) = 0;
    virtual void SetStatusText(const CString& text) = 0;
    // How far a run or a restore of all files is; total < 0 hides it.
    virtual void SetProgress(int done, int total) = 0;
    virtual void ShowMessage(const CString& text) = 0;
    virtual CString GetBackupRoot() const = 0;
    // How the files of a run are written: the settings "ライセンスコメントを残す" and "文字コード".
    virtual bool KeepsLicenseComments() const { return true; }
    virtual TextEncoding::Choice GetEncodingChoice() const { return TextEncoding::Choice::Auto; }
    // A copy of the file list as it is now, and the way to write that copy to the
    // settings file (TRUE when written). The function may run on any thread, after the
    // list has changed again.
    virtual std::function<BOOL()> CopyListForSave() = 0;
    // The outcome of such a write, told on the window's thread in the order of the
    // writes.
    virtual void ListSaveDone(BOOL ok) = 0;
    // The end of a run over all files: what it did. The box says "処理を終了しました。"
    // with the figures.
    virtual void ShowRunSummary(const CRunSummary& summary) { ShowMessage(summary.Text()); }
    // Says (once until a save works again) that the list could not be saved.
    virtual void ReportListSaveFailure() = 0;
    // A question with the answers yes and no; TRUE for yes.
    virtual BOOL AskYesNo(const CString& text) = 0;
    // The run mode or the workers' state changed: commands may have to be enabled.
    virtual void RunStateChanged() = 0;
    // Where the workers post their messages (WM_USER, WM_RESTORE_EVENTS).
    virtual CWnd* GetMessageTarget() = 0;
};

class CRunController {
public:
    // Files a run hands to the worker ahead of their results.
    static constexpr int kWindow = 512;

    explicit CRunController(CRunFrame& frame) : m_frame(frame) {}
    ~CRunController();
    CRunController(const CRunController&) = delete;
    CRunController& operator=(const CRunController&) = delete;

    // Commands 101, 102, 106, 110, 111.
    void OnCompressStart();
    void OnCompressSelected();
    void OnCompressStop();
    void OnRestoreAll();
    void OnRestoreSelected();
    // The workers' messages.
    void OnCompressEvents();
    void OnRestoreEvents();
    // The window closes: the file in the engine is finished, nothing else is started,
    // the temporary files go, and the entries show what was done. Waits.
    void Shutdown();

    // A worker still holds a file or a result, or the list is being saved: no new run
    // or restore may start and no row may be removed.
    BOOL IsBusy() const {
        return (m_worker.IsBusy() || m_restorer.IsBusy() || m_saver.IsBusy() || m_bSaveNeeded) ? TRUE : FALSE;
    }
    // A new run folder under the backup root, named from the current local time.
    CString MakeRunBackupFolder() const;

    int m_nRunMode = RUN_IDLE;
    int m_nCurrentItem = -1;         // the row handed to the worker last
    CString m_strRunBackupFolder;    // the backup folder of the current or last run
    char m_szWorkerError[256] = {};  // the engine's text for the last file it refused

private:
    struct Slot {
        int row;  // its place in the list when it was handed over
        unsigned id;
        CString path;
        bool done;
    };
    struct Before {  // an entry as it was before a batch named its new backup
        CString backup;
        CString stamp;
        long long stampNs;
        int processed;
        CFileIdentity committed;
    };

    BOOL EnsureBackupRoot();
    BOOL OpenRun(int mode, int row);
    void TopUp();
    void QueueRow(int row);
    void Handle(const CCompressEvent& event);
    void HandleEngineFailed(const CCompressEvent& event);
    void HandleFileDone(const CCompressEvent& event);
    void EngineTakes(const CCompressJob& job);
    void ApplyBatch();
    bool ApplyOutcome(const CCompressEvent& event);
    static void MarkRestored(CFileEntry& entry);
    void OwnOutput(const CCompressEvent& event);
    void FinishSlot(int row);
    Slot* FindSlot(int row);
    CFileEntry* Entry(unsigned id) const { return m_frame.GetFileList().Find(id); }
    void SetText(unsigned id, const CString& text);
    void ShowProgress();
    void EndIfDone();
    void ShowRunEnd();
    void Account(const CCompressEvent& event);
    void ReportRestoreEnd(int mode);
    static CRestoreJob RestoreJobOf(const CFileEntry& entry);
    void StartRestore(int mode, const std::deque<CRestoreJob>& jobs);
    void HandleRestore(const CRestoreEvent& event);
    void RestoreChanged(const CRestoreJob& job);
    void SaveList();
    void SaveListNow();
    void TakeSaveResults();

    CRunFrame& m_frame;
    // Goes last: a batch that waits for its list to be saved holds up the worker's end.
    CListSaver m_saver;
    CCompressWorker m_worker;
    CRestoreWorker m_restorer;
    std::deque<Slot> m_slots;               // handed to the worker, in row order
    int m_nInFlight = 0;                    // slots without their last event
    int m_nNextRow = 0;                     // where the search for the next row goes on
    int m_nInitialRows = 0;                 // rows when the run started
    std::deque<CCompressEvent> m_batch;     // PREPARED events of the batch under way
    std::map<unsigned, Before> m_prepared;  // entries (by id) named in the saved list, not yet in place
    bool m_bDraining = false;               // a message box inside a handler lets messages in
    bool m_bSaveNeeded = false;             // entries changed since the list was saved
    bool m_bEndToShow = false;              // a run has ended: its box comes after the events
    bool m_bStopped = false;                // the run or restore under way was stopped
    CRunSummary m_summary;                  // what the current or last run did
    int m_nRestored = 0;                    // files the current restore put back
    int m_nRestoreFailed = 0;               // ... and could not
    CString m_strRestoredPath;              // the last file put back
    int m_nDone = 0;
    int m_nTotal = 0;
    int m_nSelectedTotal = 0;  // files of a run over the selected files
    int m_nEngineRow = -1;     // the row of the file the engine took last
};
