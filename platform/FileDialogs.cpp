// File dialogs through Qt: always Qt's own dialog, so that its texts follow the
// program's language and its list can be narrowed to the files the user may run.
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLayout>
#include <QLocale>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStringList>
#include <QTreeView>
#include <algorithm>

#include "platform/DialogFrame.h"
#include "platform/QtText.h"

namespace {

// While set, it answers RunFileDialog in place of the Qt dialog.
FileDialogHook s_hook;

// The dialog's list of files. Sizes and times in Japanese whatever the system's
// language (the file model writes them in the system's); while narrowing, only the
// folders and the files the user may run. Sorting is left to the file model, which
// keeps folders first and compares sizes and times by value.
class CDialogFiles : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetNarrowing(bool narrowing) {
        if (narrowing == m_bNarrowing) return;
        m_bNarrowing = narrowing;
        invalidateFilter();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const QFileSystemModel* files = Files();
        if (role != Qt::DisplayRole || files == nullptr || !index.isValid())
            return QSortFilterProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case kSizeColumn:
            if (files->isDir(source)) break;
            return m_japanese.formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
        case kTimeColumn: return m_japanese.toString(files->lastModified(source), QLocale::ShortFormat);
        default: break;
        }
        return QSortFilterProxyModel::data(index, role);
    }
    void sort(int column, Qt::SortOrder order) override {
        if (sourceModel() != nullptr) sourceModel()->sort(column, order);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QFileSystemModel* files = Files();
        if (!m_bNarrowing || files == nullptr) return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }

private:
    // The file model's columns: name, size, type, time.
    static constexpr int kSizeColumn = 1;
    static constexpr int kTimeColumn = 3;
    const QFileSystemModel* Files() const { return qobject_cast<const QFileSystemModel*>(sourceModel()); }

    QLocale m_japanese{QLocale::Japanese, QLocale::Japan};
    bool m_bNarrowing = false;
};

// Widens the columns of the detailed list, and the dialog with them, so that the
// texts of a size, a type and a time fit besides a name of some 36 characters, and
// gives the list of places the width of its names. Columns the user made wider
// earlier stay so.
void FitColumns(QFileDialog& dialog) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (tree == nullptr || splitter == nullptr || splitter->count() != 2) return;
    const QFontMetrics metrics = tree->fontMetrics();
    const int padding = 3 * metrics.averageCharWidth();
    const char* const samples[] = {nullptr, "999.9 KB", "JavaScript プログラム", "2027/12/31 23:59"};
    QHeaderView* header = tree->header();
    int list = 44 * metrics.averageCharWidth();  // the name, the scroll bar and the frame
    for (int column = 1; column < 4 && column < header->count(); ++column) {
        const int width = metrics.horizontalAdvance(QString::fromUtf8(samples[column])) + padding;
        header->resizeSection(column, std::max(header->sectionSize(column), width));
        list += header->sectionSize(column);
    }
    const int places = metrics.horizontalAdvance(QString::fromUtf8("コンピュータ")) + 2 * padding + 24;
    const QMargins around = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
    const int margins = around.left() + around.right() + splitter->handleWidth();
    const QScreen* screen = dialog.screen();
    const int limit = screen ? screen->availableGeometry().width() : places + list + margins;
    dialog.resize(std::max(dialog.width(), std::min(places + list + margins, limit)), std::max(dialog.height(), 440));
    splitter->setSizes({places, dialog.width() - margins - places});
}

}  // namespace

// Returns the previous hook so that the caller can put it back; an empty hook brings the real
// dialog back.
FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    FileDialogHook previous = std::move(s_hook);
    s_hook = std::move(hook);
    return previous;
}

std::vector<CString> RunFileDialog(const FileDialogRequest& request) {
    if (s_hook) return s_hook(request);
    QFileDialog dialog(QApplication::activeWindow(), TextToQt(request.caption), PathToQt(request.startFolder));
    dialog.setObjectName(QStringLiteral("fileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    UseDialogFrame(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    switch (request.kind) {
    case FileDialogRequest::OpenFiles: dialog.setFileMode(QFileDialog::ExistingFiles); break;
    case FileDialogRequest::OpenFile: dialog.setFileMode(QFileDialog::ExistingFile); break;
    case FileDialogRequest::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    QStringList filters;
    if (request.kind != FileDialogRequest::Folder)
        for (const CString& filter : request.filters) filters << TextToQt(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    auto* proxy = new CDialogFiles(&dialog);
    dialog.setProxyModel(proxy);
    const int executables = request.executablesFilter;
    if (executables >= 0 && executables < filters.size()) {
        const QString narrowing = filters[executables];
        QObject::connect(&dialog, &QFileDialog::filterSelected, proxy,
                         [proxy, narrowing](const QString& filter) { proxy->SetNarrowing(filter == narrowing); });
        proxy->SetNarrowing(executables == 0);
    }

    FitColumns(dialog);

    std::vector<CString> result;
    if (dialog.exec() != QDialog::Accepted) return result;
    for (const QString& path : dialog.selectedFiles()) result.push_back(PathFromQt(path));
    return result;
}
