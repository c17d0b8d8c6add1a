// File dialogs through Qt.
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "platform/QtText.h"

namespace {

FileDialogHook s_hook;

}  // namespace

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    FileDialogHook previous = std::move(s_hook);
    s_hook = std::move(hook);
    return previous;
}

std::vector<CString> RunFileDialog(const FileDialogRequest& request) {
    if (s_hook) return s_hook(request);
    QWidget* parent = QApplication::activeWindow();
    const QString caption = TextToQt(request.caption);
    const QString start = PathToQt(request.startFolder);
    QStringList filters;
    for (const CString& filter : request.filters) filters << TextToQt(filter);
    const QString filter = filters.join(QStringLiteral(";;"));

    QStringList chosen;
    switch (request.kind) {
    case FileDialogRequest::OpenFiles:
        chosen = QFileDialog::getOpenFileNames(parent, caption, start, filter);
        break;
    case FileDialogRequest::OpenFile: {
        const QString one = QFileDialog::getOpenFileName(parent, caption, start, filter);
        if (!one.isEmpty()) chosen << one;
        break;
    }
    case FileDialogRequest::Folder: {
        const QString one = QFileDialog::getExistingDirectory(parent, caption, start);
        if (!one.isEmpty()) chosen << one;
        break;
    }
    }
    std::vector<CString> result;
    for (const QString& path : chosen) result.push_back(PathFromQt(path));
    return result;
}
