// Why an operation on a file failed, in words the user can act on. One table gives
// each cause its one Japanese text; rows, message boxes and the command line all take
// their texts from it. A cause is found from the system's error number where an
// operation failed (FailureOfError), or by looking at the file as it is now
// (FindReadFailure) where only "it cannot be used" was known.
//
// A failure is told of a subject: the user's file or its backup. The same cause then
// names the subject's file or folder ("ﾌｧｲﾙ", "ﾌｫﾙﾀﾞ" or "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙ",
// "ﾊﾞｯｸｱｯﾌﾟﾌｫﾙﾀﾞ").
#pragma once

#include "platform/CString.h"

// Keep in the order of s_failureTexts (FailureTexts.cpp).
enum FailureCause : int {
    FAILURE_NONE = 0,
    FAILURE_NOT_FOUND,              // the file is not there
    FAILURE_FOLDER_NOT_FOUND,       // a folder of its path is not there (or is a file)
    FAILURE_ACCESS_DENIED,          // the file's permissions shut this user out
    FAILURE_READ_ONLY_FILE,         // the file is read-only (its owner may not write it)
    FAILURE_FOLDER_NOT_SEARCHABLE,  // a folder of the path may not be entered
    FAILURE_FOLDER_NOT_WRITABLE,    // the folder may not be written (no new name, no rename)
    FAILURE_READ_ONLY_FILE_SYSTEM,  // the folder is on a file system mounted read-only
    FAILURE_NO_SPACE,               // the disk (or the user's quota) is full
    FAILURE_NOT_REGULAR,            // a folder, device, FIFO or socket, not a file
    FAILURE_IN_USE,                 // another process has the file open
    FAILURE_DAMAGED,                // the file is there but does not hold what it should
    FAILURE_NAME_TAKEN,             // the folder holds another file of that name already
    FAILURE_IO_ERROR,               // the disk reported an error
    FAILURE_TOO_MANY_OPEN_FILES,    // the process or the system has no descriptor left
    FAILURE_NAME_TOO_LONG,          // the path or a name in it is too long
    FAILURE_LINK_LOOP,              // symbolic links lead round in a circle
    FAILURE_CHANGED,                // the file was written while it was processed
    FAILURE_WORK_FILE_GONE,         // the program's own temporary file was removed
    FAILURE_OUT_OF_MEMORY,          // memory ran out
    FAILURE_INTERNAL,               // an unexpected error inside the program
    FAILURE_OTHER,                  // any other system error (its number is kept)
    FAILURE_CAUSE_COUNT
};

enum FailureSubject : int {
    SUBJECT_FILE = 0,  // the user's file, or its folder
    SUBJECT_BACKUP,    // the backup, or the backup folder
};

struct CFailure {
    int cause = FAILURE_NONE;
    int subject = SUBJECT_FILE;
    int err = 0;  // the system's error number where one was met, else 0
    bool IsFailure() const { return cause != FAILURE_NONE; }
};

// Where an operation met the error: in the file itself (opening, reading, writing it)
// or in its folder (making, renaming or removing a name there).
enum FailurePlace : int { PLACE_FILE = 0, PLACE_FOLDER };

// The cause of errno value err met on path (a missing file and a missing folder are
// told apart by looking whether path's folder is there).
CFailure FailureOfError(int err, const CString& path, FailurePlace place, FailureSubject subject = SUBJECT_FILE);
// Why path cannot be opened for reading now: missing, shut out, not a regular file, or
// open in another process. FAILURE_NONE when it can.
CFailure FindReadFailure(const CString& path, FailureSubject subject = SUBJECT_FILE);

// The text of a failure, e.g. "ﾌｧｲﾙが見つかりません。".
CString FailureText(const CFailure& failure);
// A row's state text for a file that was left as it was: "未処理（ｴﾗｰ：…）".
CString FailureRowText(const CFailure& failure);
// A message naming the file: "[ path ]\n…".
CString FailureMessage(const CString& path, const CFailure& failure);

// The text of an exception that escaped the program's own code: memory exhausted, or
// an unexpected internal error with what it says of itself ("" when nothing).
CString OutOfMemoryText();
CString InternalErrorText(const char* what);

// The engine's reason for refusing a file as the user reads it: the output check's
// mark ("VERIFY" and a tab, which tells its refusals apart for the program) is left
// out, so "1:7 入力は…" remains; any other text stays as it is.
CString EngineErrorText(const CString& error);
