// Profile functions over the settings file (INI format): "[Section]" headers and
// "key=value" lines; names match without regard to letter case; values are stored
// as they are. The file's full path is set once at start-up.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

// Sets the settings file's full path; the profile functions read and write it.
void SetProfileFileName(const CString& path);
CString GetProfileFileName();

CString GetProfileString(const CString& section, const CString& key, const CString& defaultValue = CString());
// The value's leading decimal number; 0 when it has none; the default when the key is missing.
int GetProfileInt(const CString& section, const CString& key, int defaultValue);
// FALSE (and nothing written) when the write fails or when a name or value holds a line
// break (or a key "=", or a section "]"), which would inject lines into the file.
BOOL WriteProfileString(const CString& section, const CString& key, const CString& value);
BOOL WriteProfileInt(const CString& section, const CString& key, int value);
