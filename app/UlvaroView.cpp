// The list view: rows, columns, font, selection and the mouse.
#include "app/UlvaroView.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "app/MainFrame.h"
#include "filelist/FileStateCheck.h"
#include "platform/QtText.h"
#include "util/FileHelpers.h"

namespace {

constexpr int COLUMN_COUNT = CFileListModel::COLUMN_COUNT;

const char* const s_fontFace = "ＭＳ ゴシック";
constexpr int s_fontPoints = 12;

// The face exists only where the Windows fonts are installed; elsewhere the
// Japanese gothic fonts of the desktop stand in for it.
void RegisterFontSubstitutes() {
    // The substitution list belongs to the whole application and each call appends to it, so the
    // static initializer runs the insertion once however many views are created.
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

CUlvaroView::CUlvaroView(QWidget* parent) : QTableView(parent) {
    RegisterFontSubstitutes();
    m_font = QFont(QString::fromUtf8(s_fontFace), s_fontPoints);
    m_font.setStyleHint(QFont::TypeWriter);
    setObjectName(QStringLiteral("fileListView"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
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

void CUlvaroView::SetListModel(CFileListModel* model) {
    m_pModel = model;
    setModel(model);
}

void CUlvaroView::OnInitialUpdate() {
    setFont(m_font);
    for (int column = 0; column < COLUMN_COUNT; ++column) setColumnWidth(column, MeasuredColumnWidth(column));
    const QFontMetrics metrics(m_font);
    verticalHeader()->setMinimumSectionSize(metrics.height());
    verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    setShowGrid(true);
}

int CUlvaroView::MeasuredColumnWidth(int column) const {
    const QFontMetrics metrics(font());
    const int heading = metrics.horizontalAdvance(QString::fromUtf8(CFileListModel::Heading(column)));
    const int sample = metrics.horizontalAdvance(QString::fromUtf8(CFileListModel::Sample(column)));
    return std::max(heading, sample) + metrics.horizontalAdvance(QStringLiteral("12"));
}

BOOL CUlvaroView::AddFileItem(CFileEntry* entry) { return AddRow(entry, nullptr); }

BOOL CUlvaroView::AddFileItem(CFileEntry* entry, const CString& text) { return AddRow(entry, &text); }

BOOL CUlvaroView::AddRow(CFileEntry* entry, const CString* text) {
    if (entry == nullptr || m_pModel == nullptr) return FALSE;
    CString state;
    if (text != nullptr) {
        state = *text;
    } else if (entry->m_bProcessed != 0) {
        state = FormatProcessedText(entry);
    } else {
        state = STATE_TEXT_UNPROCESSED;
    }
    return m_pModel->Append(entry->m_nId, state) ? TRUE : FALSE;
}

// The leading :: reaches the free function, which this method's name hides. The entry is
// dereferenced, so it must not be null.
CString CUlvaroView::FormatProcessedText(const CFileEntry* entry) const { return ::FormatProcessedText(*entry); }

int CUlvaroView::GetSelectedIndex() const {
    int selected = -1;
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    for (const QModelIndex& index : rows) selected = std::max(selected, index.row());
    return selected;
}

std::vector<int> CUlvaroView::GetSelectedRows() const {
    std::vector<int> rows;
    if (selectionModel() == nullptr) return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<CFileEntry*> CUlvaroView::GetSelectedEntries() const {
    std::vector<CFileEntry*> entries;
    for (const int row : GetSelectedRows())
        if (CFileEntry* entry = GetItemData(row)) entries.push_back(entry);
    return entries;
}

int CUlvaroView::FindRow(const CFileEntry* entry) const {
    return entry != nullptr && m_pModel != nullptr ? m_pModel->RowOf(entry->m_nId) : -1;
}

CFileEntry* CUlvaroView::GetItemData(int row) const { return m_pModel != nullptr ? m_pModel->EntryAt(row) : nullptr; }

CString CUlvaroView::GetItemText(int row, int column) const {
    return m_pModel != nullptr ? m_pModel->Text(row, column) : CString();
}

// Only the state column is written; the others come from the entry.
BOOL CUlvaroView::SetItemText(int row, int column, const CString& text) {
    if (m_pModel == nullptr || column != CFileListModel::COLUMN_STATE) return FALSE;
    const unsigned id = m_pModel->IdAt(row);
    if (id == 0) return FALSE;
    m_pModel->SetState(id, text);
    return TRUE;
}

BOOL CUlvaroView::DeleteItem(int row) {
    if (m_pModel == nullptr || row < 0 || row >= m_pModel->rowCount()) return FALSE;
    m_pModel->RemoveAt(row);
    return TRUE;
}

BOOL CUlvaroView::DeleteAllItems() {
    if (m_pModel != nullptr) m_pModel->Clear();
    return TRUE;
}

void CUlvaroView::SelectRow(int row) {
    if (row < 0 || row >= GetItemCount()) {
        clearSelection();
        // Nor a current row, which the arrow keys or a later change would select.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    // Not selectRow: it reads the keyboard's modifiers, and a Shift or Ctrl still
    // counted as held would extend or toggle the selection instead.
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CUlvaroView::SelectRows(const std::vector<int>& rows) {
    SelectRow(-1);
    QItemSelection selection;
    for (const int row : rows)
        if (row >= 0 && row < GetItemCount()) selection.select(model()->index(row, 0), model()->index(row, 0));
    selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.empty() && rows.back() >= 0 && rows.back() < GetItemCount())
        selectionModel()->setCurrentIndex(model()->index(rows.back(), 0), QItemSelectionModel::NoUpdate);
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
    // Delete removes the selected rows from the list, as the menu's command does.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* frame = qobject_cast<CMainFrame*>(window())) frame->OnCommand(ID_LIST_DELETE);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QPoint CUlvaroView::KeyboardMenuPoint() {
    const int row = GetSelectedIndex();
    if (row < 0) return viewport()->mapToGlobal(QPoint(0, 0));
    const QModelIndex index = model()->index(row, 0);
    // Scrolling comes before visualRect, whose result depends on the scroll position. A cell at
    // left 0, top 40 and height 20 then gives the viewport point (20, 49), one row height in from
    // the left edge.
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
    QTableView::mouseDoubleClickEvent(event);
}

void CUlvaroView::OnLButtonDblClk() {
    // Straight to the viewing command's handler, not through the enabling rules: a
    // double click opens the file also while a run is in progress.
    if (auto* frame = qobject_cast<CMainFrame*>(window())) frame->CallCommandHandler(ID_FILE_VIEW);
}
