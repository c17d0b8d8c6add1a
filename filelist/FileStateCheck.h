// The check of one entry at start-up and on every tick of the re-check timer: does
// the file exist and can it be opened, was a processed file changed since its stamp
// was recorded, is its backup still there. A changed processed file becomes
// unprocessed; nothing else is changed and nothing is shown.
#pragma once

#include "filelist/FileEntry.h"
#include "filelist/StateTexts.h"
#include "platform/CString.h"

constexpr int FILESTATE_OK = 0;
constexpr int FILESTATE_NOT_FOUND = 1;
constexpr int FILESTATE_CHANGED = 2;
constexpr int FILESTATE_IN_USE = 3;
constexpr int FILESTATE_BACKUP_NOT_FOUND = 4;
constexpr int FILESTATE_BACKUP_IN_USE = 5;

// Returns one of the codes above; for every code but FILESTATE_OK, text receives the
// row's state text (FILESTATE_OK leaves it as it was).
int CheckFileState(CFileEntry& entry, CString& text);

// "処理済(%s byte -> %s byte %d%%)" with the sizes of the backup and of the file and
// the reduction in percent (0 when the backup's size is 0 or cannot be read).
CString FormatProcessedText(const CFileEntry& entry);
// The percentage of that text: 100 - after * 100 / before, truncated, in 64 bits.
int ReductionPercent(int before, int after);
