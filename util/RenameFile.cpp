// RenameFile: a move that never replaces an existing file, also across file systems.
//
// On one file system the move is a single rename that refuses an existing name. Across
// file systems the file is copied into a hidden file beside the new path with its
// permission bits and times, flushed, linked to the new name without replacing
// anything, and only then is the source removed; if any step fails, whatever was made
// at the destination is removed again.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/AtomicFile.h"
#include "util/FileHelpers.h"

namespace {

bool MoveAcrossFileSystems(const std::string& from, const std::string& to) {
    if (!atomic_file::CopyFileAtomic(from, to, false, atomic_file::CopyOptions{})) return false;
    if (::unlink(from.c_str()) != 0) {
        // The source stays where it was, so the copy must go again.
        ::unlink(to.c_str());
        return false;
    }
    atomic_file::SyncFolder(atomic_file::FolderOf(from));
    return true;
}

}  // namespace

BOOL RenameFile(const CString& oldPath, const CString& newPath) {
    if (oldPath.IsEmpty() || newPath.IsEmpty()) return FALSE;
    const int err = atomic_file::MoveNoReplace(oldPath.Str(), newPath.Str());
    if (err == 0) return TRUE;
    if (err != EXDEV) return FALSE;
    return MoveAcrossFileSystems(oldPath.Str(), newPath.Str()) ? TRUE : FALSE;
}
