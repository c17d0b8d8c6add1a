// File dialogs through Qt: always Qt's own dialog, so that its texts follow the
// program's language and its list can be narrowed to the files the user may run.
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QStringList>

#include "platform/DialogFrame.h"

namespace {

// While set, it answers RunFileDialog in place of the Qt dialog.
FileDialogHook s_hook;

QString ToQt(const CString& s) { return QString::fromUtf8(s.GetString(), s.GetLength()); }
// Paths use Qt's file name encoding, not the UTF-8 of captions and filters; PathFromQt is the way
// back.
QString PathToQt(const CString& s) { return QFile::decodeName(QByteArray(s.GetString(), s.GetLength())); }
CString PathFromQt(const QString& s) {
    const QByteArray bytes = QFile::encodeName(s);
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

// Lets through the folders and, while narrowing, only the files the user may run.
class CExecutablesFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetNarrowing(bool narrowing) {
        if (narrowing == m_bNarrowing) return;
        m_bNarrowing = narrowing;
        // Makes the proxy run filterAcceptsRow again on the rows already listed.
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!m_bNarrowing) return true;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Without a file system model there is no file information to judge by, so the row stays.
        if (files == nullptr) return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        // Folders pass whatever their permissions, or the user couldn't browse to the files inside
        // them.
        return info.isDir() || info.isExecutable();
    }

private:
    bool m_bNarrowing = false;
};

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
    QFileDialog dialog(QApplication::activeWindow(), ToQt(request.caption), PathToQt(request.startFolder));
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
        for (const CString& filter : request.filters) filters << ToQt(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    const int executables = request.executablesFilter;
    // A negative index means no narrowing. For a folder request filters is empty, so no index
    // passes this test and no proxy is made.
    if (executables >= 0 && executables < filters.size()) {
        auto* proxy = new CExecutablesFilter(&dialog);
        dialog.setProxyModel(proxy);
        // Copied into the lambda because filterSelected reports the chosen filter's text, not its
        // index.
        const QString narrowing = filters[executables];
        QObject::connect(&dialog, &QFileDialog::filterSelected, proxy,
                         [proxy, narrowing](const QString& filter) { proxy->SetNarrowing(filter == narrowing); });
        // Sets the starting state, as filterSelected comes only with a later choice. The dialog
        // opens on the first filter, so index 0 narrows at once, while index 1 waits until that
        // filter is picked.
        proxy->SetNarrowing(executables == 0);
    }

    std::vector<CString> result;
    // A cancelled dialog gives an empty list.
    if (dialog.exec() != QDialog::Accepted) return result;
    for (const QString& path : dialog.selectedFiles()) result.push_back(PathFromQt(path));
    return result;
}
