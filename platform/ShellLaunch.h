// Handing a file to another program for viewing. Nothing goes through a shell: a
// path is always passed as one argument, whatever bytes it holds. Failures are
// silent; the caller shows nothing either.
#pragma once

#include <functional>

#include "platform/CString.h"

// What a launch asks the desktop to do, after the program has been resolved.
struct ShellLaunchRequest {
    enum Kind { OpenWithDefault, StartProgram };
    Kind kind = OpenWithDefault;
    CString program;  // the program as configured (StartProgram only)
    CString path;     // the file, passed as the one argument
};

// Opens path with the desktop's default application for its type.
void ShellOpenFile(const CString& path);
// Starts program detached with path as its single argument ("./" put in front of a
// path that starts with "-"). A program that is found neither on the PATH nor at its
// own path, or is no executable file, falls back to ShellOpenFile.
void ShellOpenWith(const CString& program, const CString& path);

// Test hook: when set, receives every request instead of the desktop. Returns the
// previous hook so a test can put it back.
using ShellLaunchHook = std::function<void(const ShellLaunchRequest&)>;
ShellLaunchHook SetShellLaunchHook(ShellLaunchHook hook);
