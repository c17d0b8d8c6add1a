// The backup history: every run folder under the backup root as its catalog describes
// it, whatever the list still names. A file of a run can be put back (with the same
// checks as a restore from the list) and an old run deleted. Qt-free; the backup
// history window shows it.
#pragma once

#include <string>
#include <vector>

#include "filelist/BackupCatalog.h"

struct CHistoryRun {
    CCatalogRun run;
    long long bytes = 0;  // what the run folder holds on disk, catalog included
};

// What became of a file put back from its run.
enum class HistoryRestore {
    RESTORED,   // the file holds its original again
    UNCHANGED,  // it held its original already
    EDITED,     // it was edited since it was minified: asked first (see RestoreFromRun)
    DAMAGED,    // the backup is missing or not the recorded original: nothing changed
    FAILED,     // the file could not be written: nothing changed
};

namespace backup_history {

// Every run folder with a catalog under root, oldest first, with its size.
std::vector<CHistoryRun> Read(const std::string& root);
// The date and time of a run from its folder name ("2024/03/01 09:30:15"), or the name.
std::string RunDate(const std::string& name);
// Bytes of the files in folder and its sub-folders (links not followed).
long long FolderBytes(const std::string& folder);
// Puts the record's original back at its path. A file edited since is put back only
// with overwriteEdited, and is then kept beside the backup first (".1", ".2", ...).
HistoryRestore RestoreFromRun(const std::string& runFolder, const CCatalogRecord& record, bool overwriteEdited);
// Removes the run folder with its backups and catalog; only a folder directly under
// root. TRUE when it is gone.
bool DeleteRun(const std::string& root, const std::string& runFolder);

}  // namespace backup_history
