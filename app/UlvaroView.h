// CUlvaroView: the main window's list of files, one row per entry of the frame's
// file list in the same order: column 0 the file name, column 1 its state. Each row
// carries a pointer to its CFileEntry (the list owns the entries, the rows do not).
// Only one row can be selected, the whole row is highlighted, and clicking a column
// heading sorts nothing.
#pragma once

#include <QFont>
#include <QTableWidget>

#include "filelist/FileEntry.h"
#include "platform/CString.h"
#include "platform/Types.h"

class CUlvaroView : public QTableWidget {
    Q_OBJECT
public:
    explicit CUlvaroView(QWidget* parent = nullptr);

    // Gives the list its font, its two columns with their measured widths and its look.
    void OnInitialUpdate();

    // Appends a row for entry showing text, or without a text the entry's own state
    // ("未処理" or the processed text). A row that cannot be completed is removed
    // again and FALSE returned.
    BOOL AddFileItem(CFileEntry* entry);
    BOOL AddFileItem(CFileEntry* entry, const CString& text);
    CString FormatProcessedText(const CFileEntry* entry) const;
    // Position of the selected row, -1 when none is selected.
    int GetSelectedIndex() const;

    // The rows as a list control offers them.
    int GetItemCount() const { return rowCount(); }
    CFileEntry* GetItemData(int row) const;
    // The row of entry, -1 when it has none. The rows follow the list, so the entry's
    // place in the list is tried first.
    int FindRow(const CFileEntry* entry) const;
    CString GetItemText(int row, int column) const;
    BOOL SetItemText(int row, int column, const CString& text);
    BOOL DeleteItem(int row);
    BOOL DeleteAllItems();
    // Selects row (or nothing for -1), as a click would.
    void SelectRow(int row);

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
};
