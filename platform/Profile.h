// Profile functions over the settings file (INI format): "[Section]" headers and
// "key=value" lines; names match without regard to letter case; values are stored
// as they are. The file's full path is set once at start-up.
//
// The parsed file is kept in memory and read again only when it changed on disk
// (modification time, size or inode). Every write replaces the file atomically: a
// temporary file beside it is written, flushed to disk and renamed over it.
#pragma once

#include <functional>
#include <string>

#include "platform/CString.h"
#include "platform/Types.h"

// Sets the settings file's full path; the profile functions read and write it.
void SetProfileFileName(const CString& path);
CString GetProfileFileName();
// Told of every replacement of the settings file with the path and the whole content
// written, on the thread that wrote it (runs save the list on a thread of their own).
using ProfileWriteObserver = std::function<void(const CString& path, const std::string& content)>;
void SetProfileWriteObserver(ProfileWriteObserver observer);
// TRUE when the settings file is a symbolic link to a file outside its own folder. Such
// a file is read but never written: every write fails and leaves it as it is.
BOOL IsProfileLinkLeadingOut();

CString GetProfileString(const CString& section, const CString& key, const CString& defaultValue = CString());
// The value's leading decimal number; 0 when it has none; the default when the key is missing.
int GetProfileInt(const CString& section, const CString& key, int defaultValue);
// TRUE when the section holds the key (whatever its value).
BOOL HasProfileKey(const CString& section, const CString& key);
// FALSE (and nothing written) when the write fails or when a name or value holds a line
// break (or a key "=", or a section "]"), which would inject lines into the file.
BOOL WriteProfileString(const CString& section, const CString& key, const CString& value);
BOOL WriteProfileInt(const CString& section, const CString& key, int value);

// Groups the profile reads and writes made during its lifetime: the file on disk is
// checked for changes once, at the batch's first access, and the writes make one
// replacement of the file when the outermost batch ends. Writes inside a batch change
// the file in memory only; their result then tells only whether they were accepted.
// Batches nest.
class CProfileBatch {
public:
    CProfileBatch();
    ~CProfileBatch();
    CProfileBatch(const CProfileBatch&) = delete;
    CProfileBatch& operator=(const CProfileBatch&) = delete;
    // Writes what the batch changed so far; FALSE when the file could not be replaced.
    BOOL Flush();
};
