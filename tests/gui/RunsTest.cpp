// Runs driven through the real frame and its worker: a run over all files with an
// engine failure in the middle, a run over the selected file, a force stop, two files
// of one name, a file that fails its pre-check alone, rows dropped during a run, closing during a run,
// and restoring all or the selected file afterwards.
#include <sys/stat.h>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "app/UlvaroView.h"
#include "engine/ScriptShrinker.h"
#include "jobs/RestoreWorker.h"
#include "platform/MessageBox.h"
#include "tests/core/Gate.h"
#include "tests/gui/support/FrameTestSupport.h"
#include "util/FileHelpers.h"

namespace {

// A comment that never ends: the output check refuses the file.
QByteArray Refused() { return "a = 1 /* never closed\nb = 2\n"; }

// The size is chosen to keep the worker occupied for a while. Every line takes 68 bytes plus the
// digits of i, so Big(60000) gives about 4.4 MB and Big(20000) about 1.4 MB. The number in the
// name keeps the functions distinct.
QByteArray Big(int functions) {
    QByteArray s;
    for (int i = 0; i < functions; ++i)
        s += "function f" + QByteArray::number(i) + "(alpha, beta) { var total = alpha + beta; return total; }\n";
    return s;
}

// What the engine writes for a file.
QByteArray Minified(CFrameTestEnv& env, const QByteArray& source) {
    // Runs the engine directly, without frame or worker. The two file names are fixed and used
    // again by the next call, so callers get the bytes and not a path.
    const CString src = env.MakeFile("ref-src.txt", source);
    CScriptShrinker engine;
    CString error;
    engine.ShrinkFile(src, env.Path("ref-out.txt"), error);
    return ReadAll(env.Path("ref-out.txt"));
}

// Takes the restore worker's hold hook away when a test ends, however it ends.
struct CRestoreHookReset {
    ~CRestoreHookReset() { restore_worker_testing::SetHoldHook({}); }
};

// The word struct is needed because the function stat hides the type of the same name. st starts
// zeroed, so a path that cannot be read shows up as mode 0 and time 0.
struct stat StatOf(const CString& path) {
    struct stat st {};
    ::stat(path, &st);
    return st;
}

}  // namespace

class RunsTest : public QObject {
    Q_OBJECT
private slots:
    void runOverAllFilesGoesOnAfterAnEngineFailure();
    void runOverTheSelectedFile();
    void runReadsEachFileInItsEncodingWithTheSettings();
    void forceStopThrowsTheResultAwayAndHoldsBackNewRuns();
    void twoFilesOfOneNameInOneRun();
    void failedPreCheckFailsThatFileAlone();
    void rowsDroppedDuringARunAreProcessed();
    void closingDuringARunWaitsAndSavesTheList();
    void restoreAllWithOneBackupMissing();
    void restoreSelectedAndItsMessages();
    void restoreAllOfManyFilesKeepsTheWindowTurning();
    void forceStopDuringRestoreAll();
    void deletedBackupRoot();
};

void RunsTest::runOverAllFilesGoesOnAfterAnEngineFailure() {
    CFrameTestEnv env;
    env.MakeFolder("site");
    const CString a = env.MakeFile("site/a.js", kScript, 5000);
    const CString bad = env.MakeFile("site/bad.js", Refused(), 5000);
    const CString c = env.MakeFile("site/c.js", kScript + "var more = 1;\n", 5000);
    ::chmod(c, 0640);
    const struct stat before = StatOf(c);
    auto frame = MakeFrame(env, {a, bad, c});
    QVERIFY(frame);

    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    const QStringList messages = env.TakeMessages();
    QCOMPARE(messages.size(), 2);
    // The box names the refused file and gives the check's reason without its mark.
    QCOMPARE(messages[0],
             U("異常発生：[ ") + ToQt(bad) +
                 U(" ]\n1:7 入力は正しいプログラムではありません: a comment does not end\n処理は続行します。"));
    // The summary: two minified, the refused one left as it was, nothing failed.
    QVERIFY2(messages[1].startsWith(U("処理を終了しました。\n\n圧縮したファイル：2 件\nそのままのファイル：1 件\n"
                                      "失敗したファイル：0 件\n\nサイズ：")),
             qPrintable(messages[1]));

    QVERIFY(QRegularExpression("^\\d{14}_\\d{3}$")
                .match(ToQt(GetFileNameOfPath(frame->m_workspace.m_run.m_strRunBackupFolder)))
                .hasMatch());
    QCOMPARE(ToQt(GetFolderOfPath(frame->m_workspace.m_run.m_strRunBackupFolder)), ToQt(env.Path("backup/")));
    struct Expect {
        CString path;
        QByteArray original;
    } done[] = {{a, kScript}, {c, kScript + "var more = 1;\n"}};
    for (const auto& e : done) {
        const CFileEntry* entry = frame->m_workspace.m_fileList.GetAt(e.path == a ? 0 : 2);
        QCOMPARE(ReadAll(e.path), Minified(env, e.original));
        QCOMPARE(ToQt(entry->m_strBackupPath),
                 ToQt(JoinPath(frame->m_workspace.m_run.m_strRunBackupFolder, GetFileNameOfPath(e.path))));
        QCOMPARE(ReadAll(entry->m_strBackupPath), e.original);
        QVERIFY(entry->m_bProcessed != 0);
        QCOMPARE(ToQt(entry->m_strStamp), ToQt(GetFileTimeStamp(e.path)));
    }
    const struct stat backup = StatOf(frame->m_workspace.m_fileList.GetAt(2)->m_strBackupPath);
    QCOMPARE(backup.st_mode & 07777, before.st_mode & 0700);  // the owner's bits only
    QCOMPARE(backup.st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(StatOf(c).st_mode & 07777, 0640u);

    const int sizeBefore = static_cast<int>(kScript.size());
    const int sizeAfter = static_cast<int>(Minified(env, kScript).size());
    QCOMPARE(
        Row(*frame, 0),
        U("処理済(%1 byte -> %2 byte %3%)").arg(sizeBefore).arg(sizeAfter).arg(100 - sizeAfter * 100 / sizeBefore));
    QCOMPARE(Row(*frame, 1), U("未処理（異常発生のため）"));
    QCOMPARE(ReadAll(bad), Refused());
    QVERIFY(frame->m_workspace.m_fileList.GetAt(1)->m_bProcessed == 0);
    // Once the run is over the status bar is idle again.
    QCOMPARE(ToQt(frame->GetMessageText()), U("レディ"));

    // The re-check keeps the files processed: their stamps are the new files' stamps.
    frame->OnTimer(RECHECK_TIMER_ID);
    QVERIFY(frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed != 0);
    QVERIFY(frame->m_workspace.m_fileList.GetAt(2)->m_bProcessed != 0);
    // Everything processed but the refused file: the next run tries only that one.
    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(env.TakeMessages().size(), 2);
    QCOMPARE(ReadAll(a), Minified(env, kScript));
    QVERIFY(!std::filesystem::exists(env.Path("temp").GetString()));
}

// A Shift-JIS file is read as Shift-JIS and its row says so; a UTF-8 file's row names no
// encoding; with "ライセンスコメントを残す" off both lose their license comment.
void RunsTest::runReadsEachFileInItsEncodingWithTheSettings() {
    CFrameTestEnv env;
    // "ソ" ends in the byte of a backslash.
    const QByteArray sjis = "/*! MIT */\nvar a = '\x83\x5C', b = '  x  '; // '\nconsole.log(a, b);\n";
    const CString s = env.MakeFile("sjis.js", sjis, 5000);
    const CString u = env.MakeFile("utf8.js", "/*! MIT */\nvar c = '\xE3\x82\xBD';\n", 5000);
    auto frame = MakeFrame(env, {s, u});
    QVERIFY(frame);
    frame->m_workspace.m_setting.SetKeepComments(0);

    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(FirstLines(env.TakeMessages()), QStringList({U("処理を終了しました。")}));
    const QByteArray written = "var a='\x83\x5C',b='  x  ';console.log(a,b);";
    QCOMPARE(ReadAll(s), written);
    QCOMPARE(ReadAll(u), QByteArray("var c='\xE3\x82\xBD';"));
    const auto processed = [](const QByteArray& before, const QByteArray& after) {
        return U("処理済(%1 byte -> %2 byte %3%)")
            .arg(before.size())
            .arg(after.size())
            .arg(100 - after.size() * 100 / before.size());
    };
    QCOMPARE(Row(*frame, 0), processed(sjis, written) + U(" Shift_JIS"));
    QVERIFY2(!Row(*frame, 1).contains(U("UTF")), qPrintable(Row(*frame, 1)));
}

void RunsTest::runOverTheSelectedFile() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", kScript), b = env.MakeFile("b.js", kScript);
    auto frame = MakeFrame(env, {a, b});
    QVERIFY(frame);
    frame->GetActiveView()->SelectRow(1);
    QVERIFY(frame->IsCommandEnabled(ID_COMPRESS_SELECTED));
    frame->OnCommand(ID_COMPRESS_SELECTED);
    // Handed to the worker; "処理中" once the engine has it.
    QCOMPARE(Row(*frame, 1), U("待機中"));
    QCOMPARE(ToQt(frame->GetMessageText()), ToQt(b) + U(" を処理中"));
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(env.TakeMessages(), QStringList());
    QCOMPARE(ReadAll(b), Minified(env, kScript));
    QCOMPARE(ReadAll(a), kScript);
    QVERIFY(frame->m_workspace.m_fileList.GetAt(1)->m_bProcessed != 0 &&
            frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed == 0);
    // A processed row is refused even when its handler is called directly.
    frame->CallCommandHandler(ID_COMPRESS_SELECTED);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(ReadAll(b), Minified(env, kScript));
}

void RunsTest::forceStopThrowsTheResultAwayAndHoldsBackNewRuns() {
    CFrameTestEnv env;
    const QByteArray big = Big(60000);
    const CString a = env.MakeFile("big.js", big), b = env.MakeFile("b.js", kScript);
    auto frame = MakeFrame(env, {a, b});
    QVERIFY(frame);
    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(frame->m_workspace.m_run.IsBusy());
    frame->OnCommand(ID_COMPRESS_STOP);
    QCOMPARE(frame->m_workspace.m_run.m_nRunMode, RUN_IDLE);
    QCOMPARE(Row(*frame, 0), U("待機中"));
    // The stopped file is still with the worker: no new run may start.
    frame->GetActiveView()->SelectRow(1);
    QVERIFY(!frame->IsCommandEnabled(ID_COMPRESS_START));
    QVERIFY(!frame->IsCommandEnabled(ID_COMPRESS_SELECTED));
    frame->CallCommandHandler(ID_COMPRESS_SELECTED);
    QCOMPARE(env.TakeMessages(), QStringList({U("処理中です。\n処理を一旦停止してから、再度実行して下さい。")}));
    frame->CallCommandHandler(ID_COMPRESS_START);
    QCOMPARE(frame->m_workspace.m_run.m_nRunMode, RUN_IDLE);

    QVERIFY(WaitIdle(*frame));
    QCOMPARE(Row(*frame, 0), U("未処理"));
    // The status bar tells what the stopped run did.
    QCOMPARE(ToQt(frame->GetMessageText()), U("処理を中止しました（圧縮したファイル：0 件、失敗したファイル：0 件）"));
    QCOMPARE(ReadAll(a), big);
    QCOMPARE(ReadAll(b), kScript);
    QVERIFY(!std::filesystem::exists(frame->m_workspace.m_run.m_strRunBackupFolder.GetString()));
    QCOMPARE(env.TakeMessages(), QStringList());
    QVERIFY(frame->IsCommandEnabled(ID_COMPRESS_START));
    frame->CallCommandHandler(ID_COMPRESS_STOP);
    QCOMPARE(env.TakeMessages(), QStringList({U("処理中ではありません。")}));
}

void RunsTest::twoFilesOfOneNameInOneRun() {
    CFrameTestEnv env;
    env.MakeFolder("one");
    env.MakeFolder("two");
    const CString a = env.MakeFile("one/x.js", kScript), b = env.MakeFile("two/x.js", kScript + "\n");
    auto frame = MakeFrame(env, {a, b});
    QVERIFY(frame);
    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(FirstLines(env.TakeMessages()), QStringList({U("処理を終了しました。")}));
    // Both are minified; the second backup goes into a sub-folder of the run folder.
    QCOMPARE(ReadAll(a), Minified(env, kScript));
    QCOMPARE(ReadAll(b), Minified(env, kScript + "\n"));
    QVERIFY(frame->m_workspace.m_fileList.GetAt(1)->m_bProcessed != 0);
    QCOMPARE(ReadAll(JoinPath(frame->m_workspace.m_run.m_strRunBackupFolder, "x.js")), kScript);
    QCOMPARE(ReadAll(frame->m_workspace.m_fileList.GetAt(1)->m_strBackupPath), kScript + "\n");
}

// A file that is gone when its turn comes fails alone with its cause; the files after
// it are processed in the same run.
void RunsTest::failedPreCheckFailsThatFileAlone() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", kScript), b = env.MakeFile("b.js", kScript),
                  c = env.MakeFile("c.js", kScript);
    auto frame = MakeFrame(env, {a, b, c});
    QVERIFY(frame);
    ::unlink(b);
    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(env.TakeMessages().size(), 1);
    QVERIFY(frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed != 0);
    QVERIFY(frame->m_workspace.m_fileList.GetAt(1)->m_bProcessed == 0);
    QVERIFY(frame->m_workspace.m_fileList.GetAt(2)->m_bProcessed != 0);
    QCOMPARE(Row(*frame, 1), U("未処理（ｴﾗｰ：ﾌｧｲﾙが見つかりません。）"));
    QCOMPARE(ReadAll(c), Minified(env, kScript));
}

void RunsTest::rowsDroppedDuringARunAreProcessed() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("big.js", Big(20000)), b = env.MakeFile("late.js", kScript);
    auto frame = MakeFrame(env, {a});
    QVERIFY(frame);
    frame->OnCommand(ID_COMPRESS_START);
    frame->OnDropFiles({b});
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(FirstLines(env.TakeMessages()), QStringList({U("処理を終了しました。")}));
    QCOMPARE(ReadAll(b), Minified(env, kScript));
    QVERIFY(frame->m_workspace.m_fileList.GetAt(1)->m_bProcessed != 0);
}

void RunsTest::closingDuringARunWaitsAndSavesTheList() {
    CFrameTestEnv env;
    const QByteArray big = Big(60000);
    const CString a = env.MakeFile("big.js", big);
    auto frame = MakeFrame(env, {a});
    QVERIFY(frame);
    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(frame->m_workspace.m_run.IsBusy());
    // Closing asks first; "no" keeps the window and the run.
    QStringList asked;
    int answer = IDNO;
    const MessageBoxHook previous = SetMessageBoxHook([&](const CString& text, unsigned) {
        asked << ToQt(text);
        return answer;
    });
    QVERIFY(!frame->close());
    QVERIFY(frame->m_workspace.m_run.m_nRunMode == RUN_ALL);
    answer = IDYES;
    QVERIFY(frame->close());
    SetMessageBoxHook(previous);
    QCOMPARE(asked, QStringList({U("処理中です。処理を中止して終了しますか？"),
                                 U("処理中です。処理を中止して終了しますか？")}));
    frame.reset();  // waits for the file in progress
    QCOMPARE(ReadAll(a), big);
    QVERIFY(env.ReadIni().contains(QFile::encodeName(ToQt(a))));
    // Neither the copy nor the engine's output is left behind.
    QVERIFY(!std::filesystem::exists(env.Path("temp").GetString()));
}

void RunsTest::restoreAllWithOneBackupMissing() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", kScript, 7000), b = env.MakeFile("b.js", kScript, 7000),
                  c = env.MakeFile("c.js", kScript, 7000);
    ::chmod(c, 0444);
    const struct stat before = StatOf(c);
    auto frame = MakeFrame(env, {a, b, c});
    QVERIFY(frame);
    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    env.TakeMessages();
    const CString missing = frame->m_workspace.m_fileList.GetAt(1)->m_strBackupPath;
    ::unlink(missing);

    QVERIFY(frame->IsCommandEnabled(ID_RESTORE_ALL));
    frame->OnCommand(ID_RESTORE_ALL);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(env.TakeMessages(),
             QStringList({U("[ %1 ]\nバックアップファイルが壊れているか、見つかりません。ファイルはそのままにします。")
                              .arg(ToQt(missing))}));
    QCOMPARE(ReadAll(a), kScript);
    QCOMPARE(ReadAll(c), kScript);
    QCOMPARE(StatOf(c).st_mode & 07777, 0444u);  // a read-only original comes back read-only
    QCOMPARE(StatOf(c).st_mtim.tv_sec, before.st_mtim.tv_sec);
    QCOMPARE(ReadAll(b), Minified(env, kScript));
    QCOMPARE(Row(*frame, 0), U("未処理"));
    QCOMPARE(Row(*frame, 2), U("未処理"));
    QVERIFY(frame->m_workspace.m_fileList.GetAt(1)->m_bProcessed != 0);
    QVERIFY(frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed == 0);
    QVERIFY(!frame->m_workspace.m_fileList.GetAt(0)->m_strBackupPath.IsEmpty());  // kept
}

void RunsTest::restoreSelectedAndItsMessages() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", kScript), b = env.MakeFile("b.js", kScript);
    auto frame = MakeFrame(env, {a, b});
    QVERIFY(frame);
    frame->GetActiveView()->SelectRow(0);
    frame->OnCommand(ID_COMPRESS_SELECTED);
    QVERIFY(WaitIdle(*frame));

    frame->GetActiveView()->SelectRow(-1);
    frame->CallCommandHandler(ID_RESTORE_FILE);
    QCOMPARE(env.TakeMessages(), QStringList({U("ファイルを選択して下さい。")}));
    frame->GetActiveView()->SelectRow(1);
    QVERIFY(!frame->IsCommandEnabled(ID_RESTORE_FILE));
    frame->CallCommandHandler(ID_RESTORE_FILE);
    QCOMPARE(env.TakeMessages(), QStringList({U("指定のファイルはサイズ圧縮されていません。")}));

    // A current file that may not be written is not overwritten.
    frame->GetActiveView()->SelectRow(0);
    ::chmod(a, 0444);
    frame->OnCommand(ID_RESTORE_FILE);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(env.TakeMessages(), QStringList({U("指定のファイルが圧縮前に戻せません。\nﾌｧｲﾙが読み取り専用です。")}));
    QCOMPARE(ReadAll(a), Minified(env, kScript));
    QVERIFY(frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed != 0);

    ::chmod(a, 0644);
    frame->OnCommand(ID_RESTORE_FILE);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(env.TakeMessages(), QStringList());
    QCOMPARE(ReadAll(a), kScript);
    QCOMPARE(Row(*frame, 0), U("未処理"));
    QVERIFY(frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed == 0);
    QVERIFY(!frame->IsCommandEnabled(ID_RESTORE_FILE));
}

namespace {

// Files f0.js ... f<n-1>.js, all minified by one run.
std::vector<CString> MinifiedFiles(CFrameTestEnv& env, std::unique_ptr<CMainFrame>& frame, int n) {
    // Failure is returned as an empty list, because QVERIFY returns without a value and cannot be
    // used in this function. Callers catch it by comparing the size. Row i holds f<i>.js, which
    // the index loops of the callers rely on.
    env.MakeFolder("many");
    std::vector<CString> files;
    for (int i = 0; i < n; ++i) files.push_back(env.MakeFile(QStringLiteral("many/f%1.js").arg(i), kScript, 7000));
    frame = MakeFrame(env, files);
    if (!frame) return {};
    frame->OnCommand(ID_COMPRESS_START);
    if (!WaitIdle(*frame)) return {};
    env.TakeMessages();
    return files;
}

}  // namespace

void RunsTest::restoreAllOfManyFilesKeepsTheWindowTurning() {
    CFrameTestEnv env;
    std::unique_ptr<CMainFrame> frame;
    const std::vector<CString> files = MinifiedFiles(env, frame, 600);
    QCOMPARE(files.size(), size_t(600));
    QCOMPARE(ToQt(frame->GetProgressText()), QString());

    // A timer of the window's own thread keeps firing while the files are put back:
    // the first batch is not put in place before the timer has fired.
    int ticksDuringRestore = 0;
    QStringList progress;
    Gate ticked(false);
    const CRestoreHookReset reset;
    restore_worker_testing::SetHoldHook([&](const CRestoreJob&) { ticked.Wait(); });
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, [&] {
        if (frame->m_workspace.m_run.m_nRunMode != RUN_RESTORE_ALL) return;
        ++ticksDuringRestore;
        progress << ToQt(frame->GetProgressText());
        ticked.Open();
    });
    timer.start();
    frame->OnCommand(ID_RESTORE_ALL);
    QCOMPARE(frame->m_workspace.m_run.m_nRunMode, RUN_RESTORE_ALL);
    QCOMPARE(ToQt(frame->GetProgressText()), QStringLiteral("0 / 600"));
    QVERIFY(!frame->IsCommandEnabled(ID_COMPRESS_START));
    QVERIFY(frame->IsCommandEnabled(ID_COMPRESS_STOP));
    QVERIFY(WaitIdle(*frame));
    timer.stop();

    QVERIFY(ticksDuringRestore > 0);
    for (const QString& text : progress)
        QVERIFY2(QRegularExpression("^\\d+ / 600$").match(text).hasMatch(), qPrintable(text));
    QCOMPARE(ToQt(frame->GetProgressText()), QString());  // hidden once done
    QCOMPARE(env.TakeMessages(), QStringList());
    for (int i = 0; i < 600; ++i) {
        QCOMPARE(ReadAll(files[static_cast<size_t>(i)]), kScript);
        QCOMPARE(Row(*frame, i), U("未処理"));
    }
    QVERIFY(!frame->m_workspace.m_fileList.HasProcessed());
    QCOMPARE(IniValue(env.ReadIni(), "save", "flg599"), QStringLiteral("0"));
}

void RunsTest::forceStopDuringRestoreAll() {
    CFrameTestEnv env;
    std::unique_ptr<CMainFrame> frame;
    const std::vector<CString> files = MinifiedFiles(env, frame, 600);
    QCOMPARE(files.size(), size_t(600));
    const QByteArray minified = Minified(env, kScript);
    // The first batch is put in place; the stop comes while the second waits before
    // its files are replaced.
    int batches = 0;
    Gate stopped(false);
    const CRestoreHookReset reset;
    restore_worker_testing::SetHoldHook([&](const CRestoreJob&) {
        if (++batches == 2) stopped.Wait();
    });
    frame->OnCommand(ID_RESTORE_ALL);
    QVERIFY2(stopped.WaitUntilHeld(), "600 files come in more than one batch");
    frame->OnCommand(ID_COMPRESS_STOP);
    stopped.Open();
    QCOMPARE(frame->m_workspace.m_run.m_nRunMode, RUN_IDLE);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(env.TakeMessages(), QStringList());
    int restored = 0;
    for (int i = 0; i < 600; ++i) {
        const CFileEntry* entry = frame->m_workspace.m_fileList.GetAt(i);
        // Every file is either back (and its entry unprocessed) or untouched.
        QCOMPARE(ReadAll(files[static_cast<size_t>(i)]), entry->m_bProcessed ? minified : kScript);
        QCOMPARE(Row(*frame, i).left(3), entry->m_bProcessed ? U("処理済") : U("未処理"));
        if (!entry->m_bProcessed) ++restored;
    }
    QVERIFY(restored > 0);  // the first batch
    QVERIFY(restored < 600);
    QCOMPARE(ToQt(frame->GetProgressText()), QString());
    // The rest can be put back afterwards.
    frame->OnCommand(ID_RESTORE_ALL);
    QVERIFY(WaitIdle(*frame));
    for (const CString& file : files) QCOMPARE(ReadAll(file), kScript);
}

void RunsTest::deletedBackupRoot() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", kScript), b = env.MakeFile("b.js", kScript);
    auto frame = MakeFrame(env, {a});
    QVERIFY(frame);
    // Deleted while the program runs: the run makes it again.
    QVERIFY(QDir(ToQt(env.Path("backup"))).removeRecursively());
    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(FirstLines(env.TakeMessages()), QStringList({U("処理を終了しました。")}));
    QCOMPARE(ReadAll(frame->m_workspace.m_fileList.GetAt(0)->m_strBackupPath), kScript);

    // A root that cannot be made again is reported as start-up reports it, and the
    // run does not claim to have finished.
    frame->OnDropFiles({b});
    frame->m_workspace.m_setting.SetBackupFolder(JoinPath(a, "backup"));
    frame->OnCommand(ID_COMPRESS_START);
    QVERIFY(WaitIdle(*frame));
    QCOMPARE(env.TakeMessages(), QStringList({U("バックアップフォルダの作成に失敗しました。")}));
    QCOMPARE(ReadAll(b), kScript);
    QCOMPARE(Row(*frame, 1), U("未処理"));
    QVERIFY(frame->m_workspace.m_fileList.GetAt(1)->m_bProcessed == 0);
}

// Supplies main, which creates the application object and runs the private slots. The moc file has
// to be included after it because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(RunsTest)
#include "RunsTest.moc"
