// Folders and files that are the user's alone: made readable and writable by the user
// only, and checked before they are trusted, so that another account can neither read
// what the program keeps there nor plant or swap anything in it.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

// Permission bits of what the program makes for itself: folders and files.
constexpr unsigned kPrivateFolderMode = 0700;
constexpr unsigned kPrivateFileMode = 0600;

// Makes folder (one level; its parent must exist) with kPrivateFolderMode, or takes an
// existing one. An existing folder must be a real folder (no symbolic link) owned by
// the user; one of the user's that others may enter is narrowed to kPrivateFolderMode.
// TRUE when folder is private to the user afterwards.
BOOL MakePrivateFolder(const CString& folder);

// TRUE when path is a real folder (no symbolic link), owned by the user, with no
// permission for group and others.
BOOL IsPrivateFolder(const CString& path);

// TRUE when nothing is at path, or when what is there is no symbolic link, is owned by
// the user and is of the kind asked for (a socket when socket, else a regular file).
BOOL IsMissingOrUsersOwn(const CString& path, BOOL socket);

// Why an existing backup root cannot be trusted, or empty when it can: it is no
// folder, another account owns it, or group or others may write to it or to a folder
// above it, up to the first folder that is sticky or owned by the system's
// administrator (whose entries only their owners may rename). A missing root is fine.
CString WhyBackupRootUnsafe(const CString& root);
