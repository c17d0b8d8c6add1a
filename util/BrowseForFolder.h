// Folder selection through the program's file dialog seam (RunFileDialog, kind Folder).
#pragma once

#include "platform/CString.h"

struct FileDialogRequest;

// Lets the user choose a folder; returns its path, or empty on cancel. With a start
// folder (not null) the dialog opens with it selected; when nothing exists at that
// path as written (a path ending with "/" counts as missing) no dialog is shown and
// the result is empty. With a null start folder the dialog opens where it likes.
CString BrowseForFolder(const CString& title, const char* startFolder);

// Prepares the dialog before it opens: selects startFolder when it is not empty.
// Always returns 0.
int BrowseFolderCallback(FileDialogRequest& request, const CString& startFolder);
