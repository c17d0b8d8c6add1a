// File and folder selection: every file dialog goes through RunFileDialog, a Qt
// dialog over the active window, opened on the first filter. Tests install a hook
// that answers instead of a person and can see what was asked.
#pragma once

#include <functional>
#include <vector>

#include "platform/CString.h"

struct FileDialogRequest {
    enum Kind { OpenFiles, OpenFile, Folder };
    Kind kind = OpenFiles;
    CString caption;               // window title; empty for the dialog's own
    CString startFolder;           // folder shown first; empty for the dialog's own
    std::vector<CString> filters;  // "Javascript (*.js)", ... in order; not for Folder
    int executablesFilter = -1;    // index of a filter that lists only the files the user may run
};

// Shows the dialog and returns the chosen paths (one for OpenFile and Folder), empty
// when the user cancels.
std::vector<CString> RunFileDialog(const FileDialogRequest& request);

// Test hook: when set, receives every request and returns the answer. Returns the
// previous hook so a test can put it back.
using FileDialogHook = std::function<std::vector<CString>(const FileDialogRequest&)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);
