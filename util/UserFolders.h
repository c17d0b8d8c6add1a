// The per-user folders of the desktop's base-directory rules: where a program keeps
// its data and its settings when it may not write beside itself.
#pragma once

#include "platform/CString.h"

// $XDG_DATA_HOME/ulvaro/ (default ~/.local/share/ulvaro/), ending with "/". The folder
// is created when it is missing; the path is returned even when that fails, so the
// caller's own attempt to write there reports the failure. Empty without a home folder.
CString GetUserDataFolder();
// $XDG_CONFIG_HOME/ulvaro/ (default ~/.config/ulvaro/), ending with "/", created like
// the data folder.
CString GetUserConfigFolder();
// Creates folder and every missing folder above it, new ones readable by the user
// only. TRUE when the folder exists afterwards.
BOOL MakeFolderPath(const CString& folder);
