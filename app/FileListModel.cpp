// The list's item model: rows by entry id, the cells' texts and the headings.
#include "app/FileListModel.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/QtText.h"
#include "util/FileHelpers.h"
#include "util/NumberText.h"

namespace {

// The heading is what headerData shows; the sample is only handed out through Sample and never
// appears in a cell.
struct ColumnText {
    const char* heading;
    const char* sample;
};
// Indexed by column number, so the order must follow the COLUMN_ constants that Text switches on.
const ColumnText s_columns[CFileListModel::COLUMN_COUNT] = {
    {"ファイル", "12345678901234567890"},
    {"フォルダ", "12345678901234567890"},
    {"状態", "123456789012345678901234567890123456789012345678901234567890"},
    {"gzip 後", "1,234,567 → 1,234,567"},
};

}  // namespace

namespace {
// Gives an empty string when getcwd fails, which includes a path that does not fit in 4096 bytes
// with its terminator. Going through c_str drops the unused zeros of the buffer.
CString CurrentFolder() {
    std::string buf(4096, '\0');
    if (::getcwd(buf.data(), buf.size()) == nullptr) return CString();
    return CString(buf.c_str());
}
}  // namespace

// The current folder is read once here, so a later change of directory does not alter how the
// folder column is shown.
CFileListModel::CFileListModel(const CFileList& list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list), m_strCurrentFolder(CurrentFolder()) {}

const char* CFileListModel::Heading(int column) {
    return column >= 0 && column < COLUMN_COUNT ? s_columns[column].heading : "";
}

const char* CFileListModel::Sample(int column) {
    return column >= 0 && column < COLUMN_COUNT ? s_columns[column].sample : "";
}

// A valid parent has no rows because the table is flat; Qt asks this of table models.
int CFileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

int CFileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : COLUMN_COUNT; }

QVariant CFileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return TextToQt(Text(index.row(), index.column()));
    if (role == Qt::ToolTipRole) {
        const CString tip = ToolTip(index.row(), index.column());
        // An invalid QVariant, unlike an empty string, tells the view that there is no tooltip.
        return tip.IsEmpty() ? QVariant() : QVariant(PathToQt(tip));
    }
    return {};
}

QVariant CFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(Heading(section));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

// Only ids and states are kept here; everything else is read from the list's entry at each call. A
// row whose entry has left the list shows empty cells.
CString CFileListModel::Text(int row, int column) const {
    CFileEntry* entry = EntryAt(row);
    if (entry == nullptr) return CString();
    switch (column) {
    case COLUMN_NAME: return GetFileNameOfPath(entry->m_strPath);
    case COLUMN_STATE: {
        const auto it = m_states.find(entry->m_nId);
        return it != m_states.end() ? it->second : CString();
    }
    case COLUMN_GZIP: return GzipText(*entry);
    case COLUMN_FOLDER: return FolderAsShown(entry->m_strPath, m_strCurrentFolder);
    default: return CString();
    }
}

CString CFileListModel::ToolTip(int row, int column) const {
    const CFileEntry* entry = EntryAt(row);
    if (entry == nullptr || (column != COLUMN_NAME && column != COLUMN_FOLDER)) return CString();
    return entry->m_strPath;
}

// A negative size means not known yet, while 0 is a real figure. For an unknown size the callback
// is asked, and "…" shows only if it returns true; without a callback the cell stays blank. As
// data comes through here, the callback can run each time a view fetches the cell, until both
// sizes are set.
CString CFileListModel::GzipText(const CFileEntry& entry) const {
    if (entry.m_bProcessed == 0) return CString();
    if (entry.m_nGzipBefore < 0 || entry.m_nGzipAfter < 0)
        // A backup or file that cannot be read has no figure.
        return m_gzipRequest && m_gzipRequest(entry.m_nId) ? CString("…") : CString();
    return WithThousands(entry.m_nGzipBefore) + " → " + WithThousands(entry.m_nGzipAfter);
}

void CFileListModel::GzipSizesChanged(unsigned id) {
    const int row = RowOf(id);
    if (row < 0) return;
    emit dataChanged(index(row, COLUMN_GZIP), index(row, COLUMN_GZIP), {Qt::DisplayRole});
}

// The entry must be in the list before its row is added. m_states has a key for each id shown,
// which is how a duplicate is refused.
bool CFileListModel::Append(unsigned id, const CString& state) {
    if (m_list.Find(id) == nullptr || m_states.count(id) != 0) return false;
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_ids.push_back(id);
    m_states[id] = state;
    endInsertRows();
    return true;
}

// An unknown id gives row -1, which RemoveAt ignores.
void CFileListModel::Remove(unsigned id) { RemoveAt(RowOf(id)); }

void CFileListModel::RemoveAt(int row) {
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows(QModelIndex(), row, row);
    // The state goes first, because its key is read from the m_ids element that the next line
    // erases.
    m_states.erase(m_ids[static_cast<size_t>(row)]);
    m_ids.erase(m_ids.begin() + row);
    endRemoveRows();
}

// Empties the view's rows only; the entries in m_list are not touched.
void CFileListModel::Clear() {
    beginResetModel();
    m_ids.clear();
    m_states.clear();
    endResetModel();
}

void CFileListModel::SetState(unsigned id, const CString& text) {
    const int row = RowOf(id);
    if (row < 0) return;
    m_states[id] = text;
    // The gzip column goes with the state.
    emit dataChanged(index(row, 0), index(row, COLUMN_COUNT - 1), {Qt::DisplayRole});
}

// 0 stands for "no such row", so it cannot serve as an entry's id.
unsigned CFileListModel::IdAt(int row) const {
    return row >= 0 && row < rowCount() ? m_ids[static_cast<size_t>(row)] : 0;
}

CFileEntry* CFileListModel::EntryAt(int row) const {
    const unsigned id = IdAt(row);
    return id != 0 ? m_list.Find(id) : nullptr;
}

// The entry's m_nIndex is only a hint, used when that row really holds the id; otherwise the ids
// are searched. After row 0 of {5, 7, 9} is removed, id 7 with hint 1 meets 9 there and is found
// by search at row 0. The search also finds rows whose entry has already left the list, so these
// can still be removed.
int CFileListModel::RowOf(unsigned id) const {
    if (id == 0) return -1;
    if (const CFileEntry* entry = m_list.Find(id)) {
        const int hint = entry->m_nIndex;
        if (hint >= 0 && hint < rowCount() && m_ids[static_cast<size_t>(hint)] == id) return hint;
    }
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it != m_ids.end() ? static_cast<int>(it - m_ids.begin()) : -1;
}
