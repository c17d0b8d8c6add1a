// Folder selection over RunFileDialog; the existence test uses Qt's view of the file
// system so that the dialog and the test agree on what a path names.
#include "util/BrowseForFolder.h"

#include <QFile>
#include <QFileInfo>

#include "platform/FileDialogs.h"

namespace {

// Something exists at the path exactly as written. A trailing "/" never matches,
// the way a search for a folder's entry by its name finds nothing for "name/".
bool EntryExists(const CString& path) {
    if (path.IsEmpty() || path[path.GetLength() - 1] == '/') return false;
    const QFileInfo info(QFile::decodeName(QByteArray(path.GetString(), path.GetLength())));
    return info.exists() || info.isSymLink();
}

}  // namespace

int BrowseFolderCallback(FileDialogRequest& request, const CString& startFolder) {
    if (!startFolder.IsEmpty()) request.startFolder = startFolder;
    return 0;
}

CString BrowseForFolder(const CString& title, const char* startFolder) {
    CString start;
    if (startFolder) {
        start = CString(startFolder);
        if (!EntryExists(start)) return CString();
    }
    FileDialogRequest request;
    request.kind = FileDialogRequest::Folder;
    request.caption = title;
    BrowseFolderCallback(request, start);
    const std::vector<CString> chosen = RunFileDialog(request);
    if (chosen.empty()) return CString();
    return chosen.front();
}
