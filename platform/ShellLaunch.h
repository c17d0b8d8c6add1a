// Handing a file to another program for viewing. Nothing goes through a shell: a
// path is always passed as one argument, whatever bytes it holds. When nothing could
// open the file, the caller's report function hears why; a program the user chose
// is otherwise left alone (what it does with the file and how it ends is its own).
#pragma once

#include <functional>
#include <optional>

#include "platform/CString.h"

class QObject;

// The desktop's opener: it starts the application the desktop associates with the
// file's type. It takes no "--"; it is always given an absolute path, which it
// cannot read as an option.
extern const char* const kDesktopOpener;

// What a launch asks the system to start.
struct ShellLaunchRequest {
    enum Kind { OpenWithDefault, StartProgram };
    Kind kind = OpenWithDefault;
    CString program;  // kDesktopOpener, or the program as configured
    CString path;     // the file, passed as the one argument
};

// Why nothing could open the file.
struct ShellLaunchFailure {
    enum Kind {
        OpenerMissing,     // kDesktopOpener is on no folder of the PATH
        OpenerNotStarted,  // it is there but could not be started (code: errno)
        OpenerFailed,      // it ended with a failure (code: its exit status, or -signal)
    };
    Kind kind = OpenerFailed;
    int code = 0;
};
using ShellLaunchReport = std::function<void(const ShellLaunchFailure&)>;

// Opens path with the desktop's default application for its type: kDesktopOpener
// gets the absolute path. report is called (on this thread) when the opener is
// missing, cannot be started, or ends with a failure, which may be long after this
// returns; never once owner (when one is given) is gone.
void ShellOpenFile(const CString& path, QObject* owner, const ShellLaunchReport& report);
// Starts program in a session of its own with path as its single argument ("./" put
// in front of a path that starts with "-"). A program that is found neither on the
// PATH nor at its own path, is no executable file or cannot be started falls back
// to ShellOpenFile.
void ShellOpenWith(const CString& program, const CString& path, QObject* owner, const ShellLaunchReport& report);

// The programs started here that have not ended yet (their end is still awaited).
int RunningShellLaunches();

// Test hook: when set, receives every request instead of the system and answers how
// it went: no value when the program started (and, for the opener, succeeded).
// Returns the previous hook so a test can put it back.
using ShellLaunchHook = std::function<std::optional<ShellLaunchFailure>(const ShellLaunchRequest&)>;
ShellLaunchHook SetShellLaunchHook(ShellLaunchHook hook);
