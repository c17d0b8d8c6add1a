/*
 * Shows the backup runs found under a root folder and lets the user restore one file, restore a
 * whole run or delete a run. Reload reads the runs into m_runs and fills the upper list; a change
 * of the current run there makes ShowFiles refill the lower one. Both lists are tied to the data
 * by row number alone, so the order in which rows are added must match the lookups in SelectedRun
 * and RestoreSelectedFile. Each action ends with Reload, which replaces m_runs and with it every
 * run pointer or record reference taken before.
 */
#include "app/DlgBackupHistory.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/QtText.h"
#include "util/NumberText.h"

namespace {

// ShowFiles uses the enumerator's value as the index, so adding or reordering a CatalogMatch value
// needs the same change here.
const char* const kStateTexts[] = {"縮小済み", "元に戻し済み", "変更あり", "ファイルなし"};  // CatalogMatch order
// This text and the next two go through Formatted, which supplies one string: each must keep
// exactly one %s.
const char* const kAskEdited = "[ %s ]\nファイルは処理後に変更されています。元に戻しますか？";
const char* const kDamaged = "[ %s ]\nバックアップファイルが壊れているか、見つかりません。ファイルはそのままにします。";
const char* const kFailed =
    "[ %s ]\nファイルが圧縮前に戻せません。\nバックアップファイルや、現在のファイルが開かれていませんか？";

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

CString Formatted(const char* format, const std::string& value) {
    CString text;
    text.Format(format, value.c_str());
    return text;
}

QString Bytes(long long bytes) { return QString::fromUtf8(WithThousands(bytes).GetString()) + QStringLiteral(" byte"); }

// The button has no parent at first; it becomes the dialog's child once the row joins the dialog's
// own layout. It is returned so that the caller can connect it.
QPushButton* AddButton(QHBoxLayout* row, const char* name, const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text));
    button->setObjectName(QString::fromUtf8(name));
    row->addWidget(button);
    return button;
}

}  // namespace

CDlgBackupHistory::CDlgBackupHistory(QWidget* parent, const CString& backupRoot)
    : QDialog(parent), m_root(backupRoot.Str()) {
    setWindowTitle(QString::fromUtf8("バックアップ履歴"));
    setObjectName(QStringLiteral("backupHistory"));
    // Created without a parent: adding the trees to the layout built on the dialog makes them its
    // children, which it then deletes.
    m_pRuns = new QTreeWidget;
    m_pRuns->setObjectName(QStringLiteral("runs"));
    m_pRuns->setRootIsDecorated(false);
    m_pRuns->setHeaderLabels({QString::fromUtf8("日時"), QString::fromUtf8("ファイル数"), QString::fromUtf8("サイズ")});
    m_pFiles = new QTreeWidget;
    m_pFiles->setObjectName(QStringLiteral("files"));
    m_pFiles->setRootIsDecorated(false);
    m_pFiles->setHeaderLabels({QString::fromUtf8("ファイル"), QString::fromUtf8("状態")});
    // A long path loses its middle, not the file's name at its end.
    m_pFiles->setTextElideMode(Qt::ElideMiddle);
    auto* buttons = new QHBoxLayout;
    connect(AddButton(buttons, "restoreFile", "このファイルを元に戻す"), &QPushButton::clicked, this,
            &CDlgBackupHistory::RestoreSelectedFile);
    connect(AddButton(buttons, "restoreRun", "この実行を元に戻す"), &QPushButton::clicked, this,
            &CDlgBackupHistory::RestoreSelectedRun);
    connect(AddButton(buttons, "deleteRun", "この実行を削除"), &QPushButton::clicked, this,
            &CDlgBackupHistory::DeleteSelectedRun);
    connect(AddButton(buttons, "close", "閉じる"), &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pRuns);
    layout->addWidget(m_pFiles);
    layout->addLayout(buttons);
    // The lambda drops the signal's two items, since ShowFiles looks up the current run itself.
    connect(m_pRuns, &QTreeWidget::currentItemChanged, this, [this] { ShowFiles(); });
    resize(640, 420);
    Reload();
}

// Rows run opposite to m_runs: with three runs, row 0 shows m_runs[2]. SelectedRun undoes this, so
// the two must change together.
void CDlgBackupHistory::Reload(int select) {
    m_runs = backup_history::Read(m_root);
    m_pRuns->clear();
    // Newest first, as a user looks for the last runs.
    for (auto it = m_runs.rbegin(); it != m_runs.rend(); ++it) {
        auto* item = new QTreeWidgetItem(
            {Utf8(backup_history::RunDate(it->run.name)), QString::number(it->run.records.size()), Bytes(it->bytes)});
        m_pRuns->addTopLevelItem(item);
    }
    // Dates, counts and sizes are short: each column as wide as its widest text.
    for (int column = 0; column < m_pRuns->columnCount(); ++column) m_pRuns->resizeColumnToContents(column);
    // A row past the end falls back to the last one: select 5 with three runs chooses row 2. With
    // no runs nothing is chosen, as the limit would be -1.
    if (m_pRuns->topLevelItemCount() > 0)
        m_pRuns->setCurrentItem(m_pRuns->topLevelItem(std::min(select, m_pRuns->topLevelItemCount() - 1)));
    // Needed for an empty list, where no item becomes current to trigger the signal; the files of
    // a run shown earlier must still go.
    ShowFiles();
}

// Returns null when no run is current, as the row is then -1. The pointer leads into m_runs and
// holds only until the next Reload.
const CHistoryRun* CDlgBackupHistory::SelectedRun() const {
    const int row = m_pRuns->indexOfTopLevelItem(m_pRuns->currentItem());
    if (row < 0 || row >= static_cast<int>(m_runs.size())) return nullptr;
    return &m_runs[m_runs.size() - 1 - static_cast<size_t>(row)];
}

// Adds one row per record in record order, which RestoreSelectedFile relies on to turn a row into
// a record. The states are worked out afresh by MatchFile at each call, not stored.
void CDlgBackupHistory::ShowFiles() {
    m_pFiles->clear();
    const CHistoryRun* run = SelectedRun();
    if (run == nullptr) return;
    for (const CCatalogRecord& record : run->run.records) {
        const auto state = static_cast<int>(backup_catalog::MatchFile(record.path, record));
        m_pFiles->addTopLevelItem(new QTreeWidgetItem({Utf8(record.path), QString::fromUtf8(kStateTexts[state])}));
    }
    // The paths take what the state column leaves of the list's width.
    m_pFiles->setColumnWidth(0, std::max(200, m_pFiles->viewport()->width() - 160));
    if (m_pFiles->topLevelItemCount() > 0) m_pFiles->setCurrentItem(m_pFiles->topLevelItem(0));
}

// The first try passes false and may come back as EDITED; only a "yes" repeats it with true. The
// other two results are checked afterwards because the second try can end in them too. After "no"
// the result stays EDITED and no further message appears.
void CDlgBackupHistory::RestoreOne(const CHistoryRun& run, const CCatalogRecord& record) {
    HistoryRestore result = backup_history::RestoreFromRun(run.run.folder, record, false);
    if (result == HistoryRestore::EDITED &&
        AfxMessageBox(Formatted(kAskEdited, record.path), MB_YESNO | MB_ICONQUESTION) == IDYES)
        result = backup_history::RestoreFromRun(run.run.folder, record, true);
    if (result == HistoryRestore::DAMAGED)
        AfxMessageBox(Formatted(kDamaged, backup_catalog::BackupPath(run.run.folder, record)), MB_OK);
    if (result == HistoryRestore::FAILED) AfxMessageBox(Formatted(kFailed, record.path), MB_OK);
}

void CDlgBackupHistory::RestoreSelectedFile() {
    const CHistoryRun* run = SelectedRun();
    const int row = m_pFiles->indexOfTopLevelItem(m_pFiles->currentItem());
    if (run == nullptr || row < 0 || row >= static_cast<int>(run->run.records.size())) return;
    // Taken before Reload clears the tree, so that the same run is chosen again afterwards.
    const int selected = m_pRuns->indexOfTopLevelItem(m_pRuns->currentItem());
    RestoreOne(*run, run->run.records[static_cast<size_t>(row)]);
    Reload(selected);
}

void CDlgBackupHistory::RestoreSelectedRun() {
    const CHistoryRun* run = SelectedRun();
    if (run == nullptr) return;
    const int selected = m_pRuns->indexOfTopLevelItem(m_pRuns->currentItem());
    // Each file is handled on its own: a "no" or a failure for one does not stop the rest, and
    // every edited file asks its own question. Reload has to wait until the loop ends, since it
    // would replace the records being walked.
    for (const CCatalogRecord& record : run->run.records) RestoreOne(*run, record);
    Reload(selected);
}

void CDlgBackupHistory::DeleteSelectedRun() {
    const CHistoryRun* run = SelectedRun();
    if (run == nullptr) return;
    // Counts the files that match the MINIFIED state at this moment, not as the list last showed
    // them; they are the ones the extra warning is about.
    int minified = 0;
    for (const CCatalogRecord& record : run->run.records)
        if (backup_catalog::MatchFile(record.path, record) == CatalogMatch::MINIFIED) ++minified;
    CString text;
    // The casts and c_str calls matter: a printf-style format needs an int for %d and a plain char
    // pointer for %s.
    text.Format("%s の実行のバックアップ%d件を削除しますか？\n%s byte が空きます。",
                backup_history::RunDate(run->run.name).c_str(), static_cast<int>(run->run.records.size()),
                WithThousands(run->bytes).GetString());
    if (minified > 0) {
        CString more;
        more.Format("\n縮小済みのままのファイルが%d件あり、元に戻せなくなります。", minified);
        text += more;
    }
    // Deleting cannot be undone: Enter alone keeps the run.
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    backup_history::DeleteRun(m_root, run->run.folder);
    // The deleted run's row is no longer meaningful, so the choice returns to the newest run.
    Reload();
}
