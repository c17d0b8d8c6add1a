// File operations for work done in batches: one flush for a whole batch of files and
// folders. A batch pays for writing to disk once instead of once per file; what the
// user can see is still only ever renamed into place after the flush. The copies of a
// batch are made by the atomic writer's copy routine without its own flush.
#pragma once

#include "platform/AtomicFile.h"

#include <string>
#include <vector>

namespace batch_files {

// Writes the data of every file and the entries of every folder to disk. A large batch
// is flushed with one flush per file system, a small one file by file.
bool SyncAll(const std::vector<std::string>& files, const std::vector<std::string>& folders);

using atomic_file::FolderOf;
using atomic_file::NameOf;

}  // namespace batch_files
