// Which settings files this user's program wrote last, and which contents the user
// allowed: a settings file that is neither (brought by a folder from elsewhere, or
// changed since) is data from elsewhere, whose settings that start a program, choose
// the backup folder or name files outside its folder are not used without asking.
//
// The record lives in the user's private data folder ("settings-trust.txt", 0600):
// one line per settings file and kind, "written" or "allowed", with the SHA-256 of
// the file's real path and of its content. Any thread may call these.
#pragma once

#include <string>

#include "platform/CString.h"
#include "platform/Types.h"

// The SHA-256 of the file's content; FALSE when it cannot be read (or is missing).
BOOL HashSettingsFile(const CString& path, std::string& hash);
// TRUE when the program wrote exactly this content to path last, or the user allowed it.
BOOL IsSettingsContentTrusted(const CString& path, const std::string& contentHash);
// The program has written content to path.
void RecordSettingsWritten(const CString& path, const std::string& content);
// The user allowed the settings of this content of path.
void RecordSettingsAllowed(const CString& path, const std::string& contentHash);

// The folder of the user's private records (this one and the record of the backups the
// program made), made 0700; empty when there is none.
CString PrivateRecordFolder();

namespace settings_trust_testing {
// Keeps the record in folder instead of the user's data folder (empty: back to it).
// Returns the folder set before.
CString SetStoreFolder(const CString& folder);
}  // namespace settings_trust_testing
