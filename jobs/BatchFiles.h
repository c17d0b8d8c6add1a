// File operations for work done in batches: copies that are not flushed one by one,
// and one flush for a whole batch of files and folders. A batch pays for writing to
// disk once instead of once per file; what the user can see is still only ever
// renamed into place after the flush.
#pragma once

#include "platform/AtomicFile.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace batch_files {

// Copies the regular file src into a new hidden file beside target, with the
// permission bits mode (or src's when mode is null) and, when keepTimes, src's access
// and modification times. Not flushed. Returns the hidden file's path, or empty after
// removing whatever was made.
std::string CopyBeside(const std::string& src, const std::string& target, const mode_t* mode, bool keepTimes);

// Plain copy of the regular file src to dst (created or truncated), not flushed.
bool CopyPlain(const std::string& src, const std::string& dst);

// Writes the data of every file and the entries of every folder to disk. Writing of all
// files is started first so that the disk sees them together; a large batch is then
// flushed with one flush per file system, a small one file by file.
bool SyncAll(const std::vector<std::string>& files, const std::vector<std::string>& folders);

// Gives temp the name target without replacing an existing file at target.
bool LinkNoReplace(const std::string& temp, const std::string& target);

using atomic_file::FolderOf;
using atomic_file::NameOf;

}  // namespace batch_files
