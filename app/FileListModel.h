// CFileListModel: the rows of the main window's list as a Qt item model, one row per
// entry shown, in list order. A row names its entry by the entry's id
// (CFileEntry::m_nId) and looks the entry up in the file list whenever it is asked, so
// no row ever holds on to an entry that has gone; the list owns the entries. What each
// row's state column says is kept here, by id.
//
// Columns: the file name; its folder, relative to the current folder where it lies
// inside it (the name and the folder show the full path as their tooltip); its state;
// for a processed file the gzip -9 sizes of its original and of the minified text
// (kept in the entry; when not known, asked of the counter when first shown, with "…"
// in the cell until they are there).
//
// The rows appear when the frame shows them (the first activation fills them), so the
// model keeps its own order of ids; it follows the list's order, since entries are
// only appended and removed.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <unordered_map>
#include <vector>

#include "filelist/FileEntry.h"
#include "filelist/FileList.h"
#include "platform/CString.h"

class CFileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { COLUMN_NAME, COLUMN_FOLDER, COLUMN_STATE, COLUMN_GZIP, COLUMN_COUNT };

    // The folder column is relative to the current folder at the time of the call.
    CFileListModel(const CFileList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The heading of a column, and the sample text whose width the column must fit.
    static const char* Heading(int column);
    static const char* Sample(int column);

    // Appends a row for the entry with that id, showing state. FALSE when the list has
    // no such entry or it has a row already.
    bool Append(unsigned id, const CString& state);
    // The row of the entry goes (nothing when it has none).
    void Remove(unsigned id);
    void RemoveAt(int row);
    void Clear();
    // The state column of the entry's row says text.
    void SetState(unsigned id, const CString& text);

    unsigned IdAt(int row) const;
    // The entry of a row: null for a row outside the model or an entry gone from the list.
    CFileEntry* EntryAt(int row) const;
    // The row of the entry with that id, -1 when it has none. The rows follow the
    // list, so the entry's place in the list is tried first.
    int RowOf(unsigned id) const;
    // The text a cell shows, and its tooltip.
    CString Text(int row, int column) const;
    CString ToolTip(int row, int column) const;
    // "12,345 → 4,567": the gzip sizes of a processed entry; when they are not known
    // they are asked for, and the cell says "…" while they are being counted.
    CString GzipText(const CFileEntry& entry) const;

    // Asks for the gzip sizes of the entry with that id to be counted; TRUE while
    // they are being counted. Without one, unknown sizes show an empty cell.
    using GzipRequest = std::function<BOOL(unsigned id)>;
    void SetGzipRequest(GzipRequest request) { m_gzipRequest = std::move(request); }
    // The gzip sizes of the entry were counted: its cell shows them.
    void GzipSizesChanged(unsigned id);

private:
    const CFileList& m_list;
    CString m_strCurrentFolder;
    std::vector<unsigned> m_ids;
    std::unordered_map<unsigned, CString> m_states;
    GzipRequest m_gzipRequest;
};
