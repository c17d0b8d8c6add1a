// CFileEntry: one file of the list with its backup path, recorded stamp and flag.
#pragma once

#include "platform/CString.h"
#include "util/FileIdentity.h"

class CFileEntry {
public:
    CString m_strPath;        // full path of the JavaScript file; identifies the entry
    CString m_strBackupPath;  // copy taken before the last minification, or empty
    CString m_strStamp;       // last-write stamp recorded when the list was read, or empty
    // The same moment as nanoseconds since the epoch (UTC, so no time zone changes it);
    // -1 when the list had none (written by an older version).
    long long m_nStampNs = -1;
    int m_bProcessed = 0;  // nonzero: the file holds the minified text
    int m_nIndex = 0;      // current position in the list
    // Names the entry for its whole life in the list, whatever rows come and go: runs
    // and restores hand it to their workers and find the entry again by it.
    unsigned m_nId = 0;
    // The minified file as the last commit of this run of the program left it; not
    // kept in the settings file (not valid after a restart, when m_strStamp serves).
    CFileIdentity m_committed;
    // The gzip -9 sizes of the backup and of the minified file while the entry is
    // processed, -1 while not known; not kept in the settings file (counted again
    // when the list shows them). ForgetGzipSizes whenever the flag or backup changes.
    long long m_nGzipBefore = -1;
    long long m_nGzipAfter = -1;
    void ForgetGzipSizes() { m_nGzipBefore = m_nGzipAfter = -1; }
};
