// Which program views a file: the desktop's default application unless the settings
// name a program of the user's own. The frame's viewing command and the settings
// dialog both ask here, so that the dialog shows what viewing will do.
#pragma once

#include "platform/CString.h"

// True for the program names that stand for no program of the user's: empty, or
// notepad (any case, with or without ".exe"), the default of settings files written
// for Windows, where it named that system's text editor.
bool IsDesktopDefaultProgram(const CString& program);

// True when files open with the desktop's default application: the type says so
// (0), or the program named is one of the names above.
bool UsesDesktopDefault(int openType, const CString& program);
