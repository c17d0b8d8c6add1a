// The list view: rows, columns, font, selection and the mouse.
#include "app/UlvaroView.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/MainFrame.h"
#include "filelist/FileStateCheck.h"
#include "platform/QtText.h"
#include "util/FileHelpers.h"

namespace {

// Column heading and the sample text whose width the column must fit.
struct ColumnText {
    const char* heading;
    const char* sample;
};
const ColumnText s_columns[] = {
    {"ファイル", "12345678901234567890"},
    {"状態", "123456789012345678901234567890123456789012345678901234567890"},
};
constexpr int COLUMN_COUNT = 2;

const char* const s_fontFace = "ＭＳ ゴシック";
constexpr int s_fontPoints = 12;

// The face exists only where the Windows fonts are installed; elsewhere the
// Japanese gothic fonts of the desktop stand in for it.
void RegisterFontSubstitutes() {
    static const bool done = [] {
        QFont::insertSubstitutions(
            QString::fromUtf8(s_fontFace),
            {QStringLiteral("IPAGothic"), QString::fromUtf8("IPAゴシック"), QStringLiteral("Noto Sans Mono CJK JP"),
             QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic")});
        return true;
    }();
    (void)done;
}

}  // namespace

CUlvaroView::CUlvaroView(QWidget* parent) : QTableWidget(parent) {
    RegisterFontSubstitutes();
    m_font = QFont(QString::fromUtf8(s_fontFace), s_fontPoints);
    m_font.setStyleHint(QFont::TypeWriter);
    setObjectName(QStringLiteral("fileListView"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The state column takes what the window's width leaves.
    horizontalHeader()->setStretchLastSection(true);
}

void CUlvaroView::OnInitialUpdate() {
    setFont(m_font);
    setColumnCount(COLUMN_COUNT);
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        auto* heading = new QTableWidgetItem(QString::fromUtf8(s_columns[column].heading));
        heading->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setHorizontalHeaderItem(column, heading);
        setColumnWidth(column, MeasuredColumnWidth(column));
    }
    const QFontMetrics metrics(m_font);
    verticalHeader()->setMinimumSectionSize(metrics.height());
    verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    setShowGrid(true);
}

int CUlvaroView::MeasuredColumnWidth(int column) const {
    const QFontMetrics metrics(font());
    const int heading = metrics.horizontalAdvance(QString::fromUtf8(s_columns[column].heading));
    const int sample = metrics.horizontalAdvance(QString::fromUtf8(s_columns[column].sample));
    return std::max(heading, sample) + metrics.horizontalAdvance(QStringLiteral("12"));
}

BOOL CUlvaroView::AddFileItem(CFileEntry* entry) { return AddRow(entry, nullptr); }

BOOL CUlvaroView::AddFileItem(CFileEntry* entry, const CString& text) { return AddRow(entry, &text); }

BOOL CUlvaroView::AddRow(CFileEntry* entry, const CString* text) {
    if (entry == nullptr) return FALSE;
    const int row = rowCount();
    insertRow(row);
    if (rowCount() != row + 1) return FALSE;
    CString state;
    if (text != nullptr) {
        state = *text;
    } else if (entry->m_bProcessed != 0) {
        state = FormatProcessedText(entry);
    } else {
        state = STATE_TEXT_UNPROCESSED;
    }
    auto* name = new QTableWidgetItem(TextToQt(GetFileNameOfPath(entry->m_strPath)));
    name->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(entry)));
    setItem(row, 0, name);
    setItem(row, 1, new QTableWidgetItem(TextToQt(state)));
    // A row without its entry would mislead every command that reads it: take it
    // away again rather than leave it half made.
    if (GetItemData(row) != entry || item(row, 1) == nullptr) {
        removeRow(row);
        return FALSE;
    }
    return TRUE;
}

CString CUlvaroView::FormatProcessedText(const CFileEntry* entry) const { return ::FormatProcessedText(*entry); }

int CUlvaroView::GetSelectedIndex() const {
    int selected = -1;
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    for (const QModelIndex& index : rows) selected = std::max(selected, index.row());
    return selected;
}

int CUlvaroView::FindRow(const CFileEntry* entry) const {
    if (entry == nullptr) return -1;
    if (entry->m_nIndex < GetItemCount() && GetItemData(entry->m_nIndex) == entry) return entry->m_nIndex;
    for (int row = 0; row < GetItemCount(); ++row)
        if (GetItemData(row) == entry) return row;
    return -1;
}

CFileEntry* CUlvaroView::GetItemData(int row) const {
    const QTableWidgetItem* name = item(row, 0);
    if (name == nullptr) return nullptr;
    return static_cast<CFileEntry*>(name->data(Qt::UserRole).value<void*>());
}

CString CUlvaroView::GetItemText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? TextFromQt(cell->text()) : CString();
}

BOOL CUlvaroView::SetItemText(int row, int column, const CString& text) {
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) return FALSE;
    cell->setText(TextToQt(text));
    return TRUE;
}

BOOL CUlvaroView::DeleteItem(int row) {
    if (row < 0 || row >= rowCount()) return FALSE;
    removeRow(row);
    return TRUE;
}

BOOL CUlvaroView::DeleteAllItems() {
    setRowCount(0);
    return TRUE;
}

void CUlvaroView::SelectRow(int row) {
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        // Nor a current row, which the arrow keys or a later change would select.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    selectRow(row);
}

void CUlvaroView::contextMenuEvent(QContextMenuEvent* event) {
    OnContextMenu(event->reason() == QContextMenuEvent::Keyboard ? KeyboardMenuPoint() : event->globalPos());
    event->accept();
}

void CUlvaroView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        OnContextMenu(KeyboardMenuPoint());
        event->accept();
        return;
    }
    // Delete removes the selected row from the list, as the menu's command does.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* frame = qobject_cast<CMainFrame*>(window())) frame->OnCommand(ID_LIST_DELETE);
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

QPoint CUlvaroView::KeyboardMenuPoint() {
    const int row = GetSelectedIndex();
    if (row < 0) return viewport()->mapToGlobal(QPoint(0, 0));
    const QModelIndex index = model()->index(row, 0);
    scrollTo(index);
    const QRect cell = visualRect(index);
    return viewport()->mapToGlobal(QPoint(cell.left() + cell.height(), cell.center().y()));
}

void CUlvaroView::OnContextMenu(const QPoint& screenPoint) {
    if (auto* frame = qobject_cast<CMainFrame*>(window())) frame->TrackListPopup(screenPoint);
}

void CUlvaroView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The press before has already selected the row under the mouse, or nothing when
    // the mouse is over empty space.
    OnLButtonDblClk();
    QTableWidget::mouseDoubleClickEvent(event);
}

void CUlvaroView::OnLButtonDblClk() {
    // Straight to the viewing command's handler, not through the enabling rules: a
    // double click opens the file also while a run is in progress.
    if (auto* frame = qobject_cast<CMainFrame*>(window())) frame->CallCommandHandler(ID_FILE_VIEW);
}
