// A folder's settings file that the user's program did not write: the program it would
// start, the backup folder it names and its files outside its folder are used only once
// the user allows them in one question naming each; the answer holds for that content,
// and a file the program wrote itself is trusted. A settings file that links out of its
// folder is never written. The real frame, offscreen; the question is answered through
// the message-box seam.
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/UlvaroView.h"
#include "jobs/CompressWorker.h"
#include "platform/MessageBox.h"
#include "platform/ShellLaunch.h"
#include "tests/gui/support/FrameTestSupport.h"

namespace {

// The frame with its default backup folder inside the test's folder.
class CTestFrame : public CMainFrame {
public:
    explicit CTestFrame(CString folder) : m_default(std::move(folder)) {}

protected:
    CString DefaultBackupFolder() const override { return m_default; }

private:
    CString m_default;
};

}  // namespace

class SettingsTrustTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void settingsFromElsewhereWaitForTheUser();
    void settingsFileLinkingOutIsNeverWritten();

private:
    std::unique_ptr<CTestFrame> Start(CFrameTestEnv& env);
    QStringList m_questions;
    QStringList m_messages;
    int m_answer = IDNO;
    int m_nQuestionsEnterAllows = 0;  // questions whose default button is "はい"
};

void SettingsTrustTest::cleanup() {
    // Enter alone never gives a folder from elsewhere what it asks for.
    const int enterAllows = m_nQuestionsEnterAllows;
    m_nQuestionsEnterAllows = 0;
    QCOMPARE(enterAllows, 0);
    SetShellLaunchHook(nullptr);
    m_questions.clear();
    m_messages.clear();
    compress_worker_testing::SetTempFolder("");
}

std::unique_ptr<CTestFrame> SettingsTrustTest::Start(CFrameTestEnv& env) {
    SetMessageBoxHook([this](const CString& text, unsigned type) {
        if ((type & 0x0F) != MB_YESNO) {
            m_messages << ToQt(text);
            return IDOK;
        }
        m_questions << ToQt(text);
        if ((type & MB_DEFBUTTON2) == 0) ++m_nQuestionsEnterAllows;
        return m_answer;
    });
    compress_worker_testing::SetTempFolder(env.Path(QStringLiteral("temp")));
    auto frame = std::make_unique<CTestFrame>(env.Path(QStringLiteral("mine")));
    if (frame->OnCreate() != 0) return nullptr;
    frame->show();
    return frame;
}

void SettingsTrustTest::settingsFromElsewhereWaitForTheUser() {
    CFrameTestEnv env;
    QTemporaryDir elsewhere;
    QVERIFY(env.IsValid() && elsewhere.isValid());
    const CString inside = env.MakeFile(QStringLiteral("in.js"), kScript);
    const QString outside = elsewhere.filePath(QStringLiteral("outside.js"));
    QFile out(outside);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(kScript);
    out.close();
    const QString theirs = ToQt(env.MakeFolder(QStringLiteral("theirs")));
    const QByteArray foreign = ("[Folder]\nBackup=" + theirs + "\n[Open]\ntype=1\nProgram=sh\n[save]\nAutoSave=1\n" +
                                "Count=2\nsrc0=" + ToQt(inside) + "\nsrc1=" + outside + "\n")
                                   .toUtf8();
    std::vector<ShellLaunchRequest> launches;
    SetShellLaunchHook([&](const ShellLaunchRequest& r) {
        launches.push_back(r);
        return std::optional<ShellLaunchFailure>();
    });

    // Declined: none of the three is used, and the file no longer holds them.
    env.WriteForeignIni(foreign);
    m_answer = IDNO;
    {
        auto frame = Start(env);
        QVERIFY(frame);
        QCOMPARE(m_questions.size(), 1);
        for (const QString& named : {QStringLiteral("sh"), theirs, outside})
            QVERIFY2(m_questions.front().contains(named), qPrintable(named));
        QCOMPARE(frame->m_workspace.m_setting.GetProgram(), CString("notepad"));
        QCOMPARE(ToQt(frame->m_workspace.m_setting.GetBackupFolder()), ToQt(env.Path(QStringLiteral("mine"))));
        QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 1);
        QCOMPARE(frame->m_workspace.m_fileList.GetAt(0)->m_strPath, inside);
        frame->GetActiveView()->SelectRow(0);
        frame->OnCommand(ID_FILE_VIEW);
        QCOMPARE(int(launches.size()), 1);
        QVERIFY(launches[0].program != CString("sh"));
        frame->OnCommand(ID_COMPRESS_START);
        QVERIFY(WaitIdle(*frame));
        QVERIFY(QDir(theirs).isEmpty());
        QCOMPARE(ReadAll(outside), kScript);
        frame->close();
    }
    const QByteArray after = env.ReadIni();
    QCOMPARE(IniValue(after, "Open", "Program"), QStringLiteral("notepad"));
    QCOMPARE(IniValue(after, "save", "Count"), QStringLiteral("1"));  // the outside file is not read again

    // Allowed: all three are used; the same content is not asked about again, nor a
    // file the program wrote itself; a change makes it ask again.
    struct Round {
        const char* what;
        bool rewrite;  // the foreign content is put back first
        QByteArray extra;
        bool asked;
    } rounds[] = {
        {"allowed", true, {}, true},
        {"the program's own file", false, {}, false},
        {"the allowed content again", true, {}, false},
        {"changed content", true, "; changed\n", true},
    };
    m_answer = IDYES;
    for (const Round& round : rounds) {
        m_questions.clear();
        if (round.rewrite) env.WriteForeignIni(foreign + round.extra);
        auto frame = Start(env);
        QVERIFY2(frame, round.what);
        QVERIFY2(m_questions.size() == (round.asked ? 1 : 0), round.what);
        QVERIFY2(frame->m_workspace.m_setting.GetProgram() == CString("sh"), round.what);
        QVERIFY2(ToQt(frame->m_workspace.m_setting.GetBackupFolder()) == theirs, round.what);
        QVERIFY2(frame->m_workspace.m_fileList.GetCount() == 2, round.what);
        frame->close();
    }
    // One box: the end of the run (its first line; its figures follow).
    QCOMPARE(FirstLines(m_messages), QStringList{U("処理を終了しました。")});
}

void SettingsTrustTest::settingsFileLinkingOutIsNeverWritten() {
    CFrameTestEnv env;
    QTemporaryDir elsewhere;
    QVERIFY(env.IsValid() && elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("bashrc"));
    const QByteArray original = "# the user's own file\n";
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(original);
    file.close();
    QVERIFY(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(env.IniPath()).constData()) == 0);
    {
        auto frame = Start(env);
        QVERIFY(frame);
        frame->close();
    }
    QCOMPARE(ReadAll(target), original);
    QVERIFY(QFileInfo(env.IniPath()).isSymLink());
    QVERIFY(!m_messages.isEmpty());
    QVERIFY2(m_messages.front().contains(env.IniPath()), qPrintable(m_messages.front()));
}

QTEST_MAIN(SettingsTrustTest)
#include "SettingsTrustTest.moc"
