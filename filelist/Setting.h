// CSetting: the settings kept in the settings file, and the file list's reading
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
    // What adding a folder leaves out: names matching these ";"-separated patterns
    // ("Skip" in the section "Ext"; read only, never written).
    CString GetSkipPatterns() const { return m_strSkip; }
    static constexpr char kDefaultSkip[] = "node_modules;.git;*.min.js";
    // "ライセンスコメントを残す": nonzero keeps license comments in the minified files.
    int GetKeepComments() const { return m_nKeepComments; }
    // "文字コード": 0 finds each file's encoding, 1 reads every file as UTF-8, 2 as Shift_JIS.
    int GetEncoding() const { return m_nEncoding; }

    // Setters change the value in memory and mark it as changed in the program: Save
    // writes only such values (and those the file lacks), so that a setting edited in
    // the file by hand while the program runs is kept unless the program changed it.
    void SetBackupFolder(const CString& s) { Change(m_strBackupFolder, s, kBackupFolder); }
    void SetOpenedBefore(const CString& s) { Change(m_strOpenedBefore, s, kOpenedBefore); }
    void SetProgram(const CString& s) { Change(m_strProgram, s, kProgram); }
    void SetOpenType(int n) { Change(m_nOpenType, n, kOpenType); }
    void SetAutoSave(int n) { Change(m_nAutoSave, n, kAutoSave); }
    void SetKeepComments(int n) { Change(m_nKeepComments, n, kKeepComments); }
    void SetEncoding(int n) { Change(m_nEncoding, n, kEncoding); }

    // Replaces the list's contents with the list in the settings file. Positions
    // without any key of their own between saved entries become empty entries, at most
    // kMaxPlaceholders of them in all; the others are skipped, so a hostile "Count"
    // neither hangs the start nor fills memory.
    void LoadList(CFileList& list);
    // Writes the list into the settings file; FALSE when it could not be written.
    BOOL SaveList(const CFileList& list);

    static constexpr int kMaxPlaceholders = 256;

private:
    enum : unsigned {
        kBackupFolder = 1,
        kOpenedBefore = 2,
        kOpenType = 4,
        kProgram = 8,
        kAutoSave = 16,
        kKeepComments = 32,
        kEncoding = 64,
    };
    template <class T>
    void Change(T& field, const T& value, unsigned bit) {
        if (!(field == value)) m_changed |= bit;
        field = value;
    }

    unsigned m_changed = 0;  // settings changed in the program since they were read
    CString m_strBackupFolder;
    CString m_strOpenedBefore;
    CString m_strExt;
    CString m_strSkip;
    int m_nOpenType = 1;
    CString m_strProgram;
    int m_nAutoSave = 1;
    int m_nKeepComments = 1;
    int m_nEncoding = 0;
};
