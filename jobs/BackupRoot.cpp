/*
 * Judges the root before making it, so a refused root never reaches MakePrivateFolder, and hands
 * back the text for either failure.
 */
#include "jobs/BackupRoot.h"

#include "util/PrivateFolders.h"

namespace {
const char* const kMessageBackupRoot = "バックアップフォルダの作成に失敗しました。";
// Filled with the root first, then the reason.
const char* const kMessageUnsafeRoot =
    "[ %s ]\nこのバックアップフォルダは使えません。%s\n他のフォルダを指定して下さい。";
}  // namespace

BOOL PrepareBackupRoot(const CString& root, CString& message) {
    const CString why = WhyBackupRootUnsafe(root);
    if (!why.IsEmpty()) {
        message.Format(kMessageUnsafeRoot, root.GetString(), why.GetString());
        return FALSE;
    }
    if (!MakePrivateFolder(root)) {
        message = kMessageBackupRoot;
        return FALSE;
    }
    message.Empty();
    return TRUE;
}
