// The backup root before a run puts anything into it: made for the user alone when it
// is missing, narrowed to the user when others may read it, and refused when another
// account owns it or may write to it or to a folder above it (that account could swap
// the run folders and plant files that a restore would then put back).
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

// TRUE when root is ready for backups. Otherwise message is the text to show.
BOOL PrepareBackupRoot(const CString& root, CString& message);
