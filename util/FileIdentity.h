// What tells one state of a file from another: the file itself (device and inode),
// its size and its modification time to the nanosecond. Taken through symbolic links.
#pragma once

#include <sys/types.h>

#include "platform/CString.h"

struct CFileIdentity {
    bool valid = false;  // false: nothing was found at the path
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;

    bool operator==(const CFileIdentity&) const = default;
};

// The identity of the file at path now; not valid when the path names nothing.
CFileIdentity GetFileIdentity(const CString& path);
