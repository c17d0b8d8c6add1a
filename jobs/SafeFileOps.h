// File operations that never leave a user's file half-written: every new content is
// written to a hidden file in the target's own folder, flushed to disk and renamed
// over the target in one step, so a crash or a full disk leaves either the old file or
// the complete new one. Nothing throws; failure is the result FALSE, and whatever a
// failed operation made is removed again.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

// Copies src to dst with src's permission bits and last-write time. With
// bFailIfExists an existing dst is never replaced; otherwise it is replaced in one
// step whatever its permission bits. bFlush writes the copy to disk before it appears.
BOOL CopyFile(const CString& src, const CString& dst, BOOL bFailIfExists, BOOL bFlush = TRUE);

// Makes backup a complete copy of path, flushed to disk, without replacing an existing
// file: a hard link where possible (same bytes, permission bits and times by nature),
// else a copy keeping the permission bits and last-write time. A file with more than
// one name is always copied, so that the backup owns its bytes.
BOOL MakeBackup(const CString& path, const CString& backup);

// Puts newFile in the place of path in one step with the permission bits mode: flushed
// and renamed when both are on one file system, else copied into path's folder (with
// newFile's modification time) and flushed first. newFile is gone afterwards only when
// it could be renamed.
BOOL ReplaceWithFile(const CString& newFile, const CString& path, unsigned mode);

// Puts the backup back at path with the backup's bytes, permission bits and last-write
// time. Refuses when the current file at path is not writable (no owner write
// permission, or no write access) or is not a file, and when the backup is not a
// regular file (never waits on a FIFO); a missing path is created. When path is a
// symbolic link, the file it leads to is restored and the link stays.
BOOL RestoreFromBackup(const CString& backup, const CString& path);

// The permission bits of a file put back from backup: the owner's bits the backup kept,
// with the bits of group and others (and the special bits) of the file now at path, as
// the minified file carries the original's; none for others when nothing is there.
unsigned RestoredMode(const CString& backup, const CString& path);

// Keeps a copy of the file at path beside backup, named after the backup with ".1",
// ".2", ... appended (the first free one; nothing is ever replaced), readable by the
// user only like the backups. Returns the copy's
// path, or an empty text when no copy could be made.
CString KeepFurtherBackup(const CString& path, const CString& backup);

// Writes the file's data to disk.
BOOL FlushFile(const CString& path);

// Writes the folder's entries (names created, renamed or removed in it) to disk.
BOOL FlushFolder(const CString& folder);

// TRUE when something exists at path whose owner write permission is missing or that
// this process may not write.
BOOL IsReadOnlyPath(const CString& path);

namespace safe_file_ops_testing {
// Makes every hard link and rename act as if source and target were on different file
// systems, so that the copying fallbacks run on one file system.
void ForceCrossDevice(bool on);
bool IsCrossDeviceForced();
}  // namespace safe_file_ops_testing
