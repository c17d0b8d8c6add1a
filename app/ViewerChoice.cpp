/*
 * Decides whether a file opens in the desktop's default application, from opening type and program
 * name.
 */
#include "app/ViewerChoice.h"

#include <strings.h>

// The whole name must match, so "C:/notepad.exe" counts as the user's own program.
bool IsDesktopDefaultProgram(const CString& program) {
    return program.IsEmpty() || ::strcasecmp(program, "notepad") == 0 || ::strcasecmp(program, "notepad.exe") == 0;
}

// Type 0 wins even when program names another application.
bool UsesDesktopDefault(int openType, const CString& program) {
    return openType == 0 || IsDesktopDefaultProgram(program);
}
