// The backup history window ("バックアップ履歴"): every run folder under the backup root
// with its date, number of files and size; the files of the chosen run with their paths
// and whether each is still minified, edited or restored. A file or a whole run can be
// put back (with the checks of a restore from the list) and a run deleted, after a
// question that says how much space it frees. It reads the runs' catalogs, so it also
// finds runs that no list names any more.
#pragma once

#include <QDialog>
#include <vector>

#include "jobs/BackupHistory.h"
#include "platform/CString.h"

class QPushButton;
class QTreeWidget;

class CDlgBackupHistory : public QDialog {
    Q_OBJECT
public:
    CDlgBackupHistory(QWidget* parent, const CString& backupRoot);

    // Reads the runs again and shows them; the run at `select` is chosen.
    void Reload(int select = 0);
    // The buttons' work.
    void RestoreSelectedFile();
    void RestoreSelectedRun();
    void DeleteSelectedRun();

private:
    void ShowFiles();
    const CHistoryRun* SelectedRun() const;
    // Puts one file back and tells the user when it could not be; false after "no".
    void RestoreOne(const CHistoryRun& run, const CCatalogRecord& record);

    std::string m_root;
    std::vector<CHistoryRun> m_runs;
    QTreeWidget* m_pRuns = nullptr;
    QTreeWidget* m_pFiles = nullptr;
};
