// CSetting: the six settings kept in the settings file, and the file list's reading
// and writing. The constructor loads; the destructor saves.
#pragma once

#include "filelist/FileList.h"
#include "platform/CString.h"

class CSetting {
public:
    CSetting();
    ~CSetting();
    CSetting(const CSetting&) = delete;
    CSetting& operator=(const CSetting&) = delete;

    void Load();
    void Save();

    CString GetBackupFolder() const { return m_strBackupFolder; }
    CString GetOpenedBefore() const { return m_strOpenedBefore; }
    CString GetExt() const { return m_strExt; }
    CString GetProgram() const { return m_strProgram; }
    int GetOpenType() const { return m_nOpenType; }
    int GetAutoSave() const { return m_nAutoSave; }

    void SetBackupFolder(const CString& s) { m_strBackupFolder = s; }
    void SetOpenedBefore(const CString& s) { m_strOpenedBefore = s; }
    void SetProgram(const CString& s) { m_strProgram = s; }
    void SetOpenType(int n) { m_nOpenType = n; }
    void SetAutoSave(int n) { m_nAutoSave = n; }

    // Replaces the list's contents with the list in the settings file.
    void LoadList(CFileList& list);
    // Writes the list into the settings file.
    void SaveList(const CFileList& list);

private:
    CString m_strBackupFolder;
    CString m_strOpenedBefore;
    CString m_strExt;
    int m_nOpenType = 1;
    CString m_strProgram;
    int m_nAutoSave = 1;
};
