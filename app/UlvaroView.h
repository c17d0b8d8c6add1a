// CUlvaroView: the main window's list of files, one row per entry of the frame's
// file list in the same order: the file name, its state, the gzip sizes and its folder
// (CFileListModel has the columns). The rows are those of its model, which names each
// row's entry by its id (the list owns the entries, the rows do not). Several rows can
// be selected (Ctrl and Shift with a click or the arrow keys), the whole row is
// highlighted, and clicking a column heading sorts nothing.
#pragma once

#include <QFont>
#include <QTableView>
#include <vector>

#include "app/FileListModel.h"
#include "filelist/FileEntry.h"
#include "platform/CString.h"
#include "platform/Types.h"

class CUlvaroView : public QTableView {
    Q_OBJECT
public:
    explicit CUlvaroView(QWidget* parent = nullptr);

    // Shows the rows of model (owned by the caller).
    void SetListModel(CFileListModel* model);
    CFileListModel* GetListModel() const { return m_pModel; }

    // Gives the list its font, its two columns with their measured widths and its look.
    void OnInitialUpdate();

    // Appends a row for entry showing text, or without a text the entry's own state
    // ("未処理" or the processed text). A row that cannot be completed is removed
    // again and FALSE returned.
    BOOL AddFileItem(CFileEntry* entry);
    BOOL AddFileItem(CFileEntry* entry, const CString& text);
    CString FormatProcessedText(const CFileEntry* entry) const;
    // Position of the selected row (the last one of several), -1 when none is selected.
    int GetSelectedIndex() const;
    // The selected rows in list order, and their entries.
    std::vector<int> GetSelectedRows() const;
    std::vector<CFileEntry*> GetSelectedEntries() const;

    // The rows as a list control offers them.
    int GetItemCount() const { return m_pModel != nullptr ? m_pModel->rowCount() : 0; }
    CFileEntry* GetItemData(int row) const;
    // The row of entry, -1 when it has none. The rows follow the list, so the entry's
    // place in the list is tried first.
    int FindRow(const CFileEntry* entry) const;
    CString GetItemText(int row, int column) const;
    BOOL SetItemText(int row, int column, const CString& text);
    BOOL DeleteItem(int row);
    BOOL DeleteAllItems();
    // Selects row (or nothing for -1), as a click would; SelectRows selects exactly
    // those rows, as clicks with Ctrl would.
    void SelectRow(int row);
    void SelectRows(const std::vector<int>& rows);

    // Pixel width of the columns: the larger of heading and sample text, plus "12".
    int MeasuredColumnWidth(int column) const;
    // Where a context menu asked for from the keyboard opens: at the selected row (in
    // view), else at the top of the list; in screen coordinates.
    QPoint KeyboardMenuPoint();

protected:
    // Right click: the frame's context menu at the point of the request; the Menu
    // key and Shift+F10: at the selected row, wherever the mouse is.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Double click: the frame views the selected file, also during a run.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void OnContextMenu(const QPoint& screenPoint);
    void OnLButtonDblClk();
    BOOL AddRow(CFileEntry* entry, const CString* text);

    QFont m_font;  // "ＭＳ ゴシック", 12 points
    CFileListModel* m_pModel = nullptr;
};
