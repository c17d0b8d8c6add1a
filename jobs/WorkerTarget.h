// CWorkerTarget: the window that a compression worker reports to. The frame
// implements it; the worker writes the error text into m_szWorkerError before it
// posts WM_USER, and Commit reads the run's backup folder.
#pragma once

#include "platform/CString.h"
#include "platform/Wnd.h"

class CWorkerTarget : public CWnd {
public:
    char m_szWorkerError[256] = {};  // engine error text of the last failed file
    CString m_strRunBackupFolder;    // backup folder of the current run

    // Writes the file list to the settings file now; FALSE when it could not be
    // written. Called by commits; shows nothing.
    virtual BOOL SaveFileList() { return TRUE; }
};
