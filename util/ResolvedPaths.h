// Paths as the system will take them: made absolute, with "." and ".." steps and
// symbolic links resolved, so that a path from a settings file is judged by where it
// leads and not by how it is written.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

// The real path of what path names, following every link, also one at the last step.
// A path whose end does not exist yet resolves its deepest existing folder and keeps
// the rest as written (with "." and ".." steps applied). A relative path is taken
// from the current folder. Empty for an empty path or a link loop.
CString RealPathOf(const CString& path);

// A list entry as the program keeps it: absolute (a relative one is taken from base),
// its folder part resolved to the real folder, and its last step kept as named, so a
// symbolic link in the list stays a link. Empty stays empty.
CString ResolveEntryPath(const CString& path, const CString& base);

// TRUE when path leads to folder itself or to something inside it, both resolved.
BOOL IsInsideFolder(const CString& path, const CString& folder);
