// The JavaScript files of a folder and its sub-folders (.js, .mjs, .cjs), for adding a
// whole folder to the list. Names that match one of the skip patterns (fnmatch
// patterns such as "node_modules", ".git", "*.min.js") are left out, folders with all
// they hold. Links to folders are not followed, so a loop of links ends nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/CString.h"

// The files in path order (sorted by name within each folder).
std::vector<CString> FindScripts(const CString& folder, const std::vector<std::string>& skip);
// "node_modules;.git;*.min.js" -> {"node_modules", ".git", "*.min.js"}.
std::vector<std::string> SplitPatterns(const CString& patterns);
