// The frame's trust in its settings file. A settings file that this user's program did
// not write last (a folder from elsewhere brought it, or it changed since) is data from
// elsewhere: what in it would start a program, choose where the backups go or name
// files outside its folder is used only when the user allows it, in one question that
// names each of them. The answer is kept for that content; declined settings are put
// back to the program's own and written over at once, so that no later write of the
// program makes them its own.
#include <fstream>
#include <iterator>
#include <string>

#include "app/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "util/FileHelpers.h"
#include "util/ResolvedPaths.h"
#include "util/SettingsTrust.h"

namespace {

const char* const kMessageAskTrust =
    "[ %s ]\nこの設定ファイルは、このユーザーの Ulvaro が書いたものではないか、書いた後に変更されています。\n"
    "次の設定を使ってもよろしいですか？\n%s\n"
    "「いいえ」を選ぶと、これらは使わず、フォルダの外のファイルは一覧から外します。";
const char* const kProgramLine = "\nファイルを開くプログラム（引数: 開くファイルのパス）:\n  %s\n";
const char* const kBackupLine = "\nバックアップ先フォルダ:\n  %s\n";
const char* const kOutsideLine = "\n設定ファイルのフォルダの外にあるファイル（%d 件）:\n";
const char* const kMoreLine = "  ほか %d 件\n";
// The outside files named one by one in the question; the rest are counted.
constexpr int kNamedOutside = 30;
const char* const kDefaultProgram = "notepad";

// What the settings file would have the program use beyond the list inside its folder.
struct Untrusted {
    CString program;
    CString backup;
    std::vector<int> outside;  // positions in the list
    bool Empty() const { return program.IsEmpty() && backup.IsEmpty() && outside.empty(); }
};

// The question's list: each setting and each outside file (the first kNamedOutside).
CString Describe(const Untrusted& u, const CFileList& list) {
    CString text, line;
    if (!u.program.IsEmpty()) text += (line.Format(kProgramLine, u.program.GetString()), line);
    if (!u.backup.IsEmpty()) text += (line.Format(kBackupLine, u.backup.GetString()), line);
    if (!u.outside.empty()) {
        text += (line.Format(kOutsideLine, static_cast<int>(u.outside.size())), line);
        for (size_t i = 0; i < u.outside.size() && i < kNamedOutside; ++i)
            text += "  " + list.GetAt(u.outside[i])->m_strPath + "\n";
        if (u.outside.size() > kNamedOutside)
            text += (line.Format(kMoreLine, static_cast<int>(u.outside.size()) - kNamedOutside), line);
    }
    return text;
}

void RecordWrite(const CString& path, const std::string& content) { RecordSettingsWritten(path, content); }

}  // namespace

// Installed once for the process: every write of a settings file is recorded as the
// program's own, including the last ones when the frame goes.
void CMainFrame::RecordSettingsWrites() {
    static bool s_installed = false;
    if (s_installed) return;
    s_installed = true;
    SetProfileWriteObserver(RecordWrite);
}

// Writes the declined settings over with the program's own and drops the outside files
// from the file's list. Until all of it is written no write counts as the program's: a
// file holding a declined value must never become trusted.
void CMainFrame::WriteOverDeclined(const CString& ini, bool program, bool backup, bool outside) {
    SetProfileWriteObserver(nullptr);
    bool ok = true;
    if (program) ok = WriteProfileString("Open", "Program", kDefaultProgram) && ok;
    if (backup) ok = WriteProfileString("Folder", "Backup", "") && ok;
    if (outside) ok = SaveFileList() && ok;
    SetProfileWriteObserver(RecordWrite);
    std::ifstream in(ini.GetString(), std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (ok && in) RecordSettingsWritten(ini, content);
}

void CMainFrame::ApplySettingsTrust() {
    const CString ini = GetProfileFileName();
    std::string hash;
    if (ini.IsEmpty() || !HashSettingsFile(ini, hash) || IsSettingsContentTrusted(ini, hash)) return;
    Untrusted found;
    // The program's own defaults are no choice of the file's.
    if (m_workspace.m_setting.GetOpenType() != 0 && HasProfileKey("Open", "Program") &&
        m_workspace.m_setting.GetProgram() != kDefaultProgram)
        found.program = m_workspace.m_setting.GetProgram();
    if (HasProfileKey("Folder", "Backup") && m_workspace.m_setting.GetBackupFolder() != DefaultBackupFolder())
        found.backup = m_workspace.m_setting.GetBackupFolder();
    const CString folder = GetFolderOfPath(ini);
    for (int i = 0; i < m_workspace.m_fileList.GetCount(); ++i) {
        const CString& path = m_workspace.m_fileList.GetAt(i)->m_strPath;
        if (!path.IsEmpty() && !IsInsideFolder(path, folder)) found.outside.push_back(i);
    }
    if (found.Empty()) return;
    CString text;
    text.Format(kMessageAskTrust, ini.GetString(), Describe(found, m_workspace.m_fileList).GetString());
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        RecordSettingsAllowed(ini, hash);
        return;
    }
    // An empty backup folder is set up by the caller: the default one.
    if (!found.program.IsEmpty()) m_workspace.m_setting.SetProgram(kDefaultProgram);
    if (!found.backup.IsEmpty()) m_workspace.m_setting.SetBackupFolder(CString());
    for (auto it = found.outside.rbegin(); it != found.outside.rend(); ++it) m_workspace.m_fileList.RemoveAt(*it);
    WriteOverDeclined(ini, !found.program.IsEmpty(), !found.backup.IsEmpty(), !found.outside.empty());
}
