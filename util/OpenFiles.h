// Whether another process holds a file open, found through /proc.
//
// Scanning every descriptor of every process costs milliseconds, so one snapshot of the
// open files (device and inode of each) serves all checks made within a short window
// (kSnapshotLifetimeMs); checking a whole list costs one scan and one stat per file. A
// file found open in a kept snapshot is confirmed by a new scan, so a closed file whose
// inode number was reused is never reported in use. A file opened by another process
// inside that window may be seen one check late.
// Processes of other users whose descriptors cannot be read are not seen.
#pragma once

#include "platform/CString.h"

constexpr int kSnapshotLifetimeMs = 200;

// True when the path cannot be opened for reading, is no regular file, or is open in
// another process.
bool IsFileOpenElsewhere(const CString& path);

namespace open_files_testing {
// Drops the current snapshot, so the next check scans /proc again.
void ForgetSnapshot();
}  // namespace open_files_testing
