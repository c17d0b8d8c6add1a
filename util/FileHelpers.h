// File-system helpers: free functions on paths that the rest of the program calls
// instead of the platform. Paths are byte strings; "/" is the only separator. No
// routine throws or shows anything: failure is a result value.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

// Attribute bit that ClearFileAttributes understands: the owner's write permission.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;

// Something (file or folder) exists at the path.
BOOL PathExists(const CString& path);
// 16 for an existing folder; 0 for a file, a missing path or a path ending with "/".
DWORD IsFolderPath(const CString& path);
// TRUE when the file cannot be opened for reading (missing, no permission, a folder,
// not a regular file) or when another process has it open.
BOOL IsFileInUse(const CString& path);
// folder and name with exactly one "/" between them; the name alone for an empty folder.
CString JoinPath(const CString& folder, const CString& name);
// The part after the last "/".
CString GetFileNameOfPath(const CString& path);
// The part up to and including the last "/"; empty for a bare name.
CString GetFolderOfPath(const CString& path);
// The folder of path as the list shows it: relative to `current` where it lies inside
// it ("." for `current` itself and for a bare name), else the whole folder; without
// the closing "/" (but "/" for the root). A plain comparison of the texts: both are
// taken as the real paths they are.
CString FolderAsShown(const CString& path, const CString& current);
// Full path of the running program, or empty.
CString GetModulePath();
// Folder of the running program ending with "/" when the user may write to it,
// otherwise the user's data folder (GetUserDataFolder); empty when neither is known.
CString GetModuleFolder();
// Last-write time in local time as "%Y%m%d%H%M%S", or empty.
CString GetFileTimeStamp(const CString& path);
// Low 32 bits of the size as a signed number, -1 on failure.
int GetFileSizeOfPath(const CString& path);
// Removes the attribute bits of mask; FILE_ATTRIBUTE_READONLY gives the owner write
// permission back. Failures are ignored.
void ClearFileAttributes(const CString& path, DWORD mask);
// Clears the read-only attribute, then deletes the file.
BOOL ForceDeleteFile(const CString& path);
// Moves the file; never replaces an existing file at newPath; works across file systems.
BOOL RenameFile(const CString& oldPath, const CString& newPath);
