// The saved list at start: each file state gets its row text, the entry's flag and
// the re-check timer as the check decides; the timer brings rows back once the
// problem is gone and then stops. The tests give the timer its ticks themselves
// (TickRecheckTimer) instead of waiting for its period.
#include <QTest>

#include "app/UlvaroView.h"
#include "filelist/FileStateCheck.h"
#include "tests/gui/support/FrameTestSupport.h"
#include "util/FileHelpers.h"

namespace {

// One saved entry: the file "a.js" and, for a processed one, its backup.
enum Situation {
    Unprocessed,
    // The situations ending in EditedSinceClose leave the file as it is and save a stamp that
    // differs from the file's own, which looks to the check at start like an edit made meanwhile.
    UnprocessedEditedSinceClose,
    Processed,
    ProcessedEditedSinceClose,
    ProcessedWithoutStamp,
    Missing,
    // Here the entry says processed and its backup exists, but the file itself is gone; the flag
    // has to survive this.
    MissingProcessed,
    HeldOpen,
    BackupMissing,
    BackupHeldOpen,
    // Count promises one entry but no src0, bck0, flg0 or sdt0 line is written, so the row comes
    // up without a path.
    EmptyPath,
};

// The lengths matter as well as the contents: the expected row text "10 byte -> 4 byte 60%" comes
// from them, since (10 - 4) / 10 is 60%. Changing either string means changing that text too.
const QByteArray s_original = "0123456789";  // 10 bytes before minification
const QByteArray s_minified = "abcd";        // 4 bytes after

// The number i is counted from 0 and becomes the suffix of all four keys, so entry 0 gives src0,
// bck0, flg0 and sdt0. The caller writes the Count line itself and must keep it in step with the
// entries.
QStringList EntryLines(int i, const CString& path, const CString& backup, int flag, const CString& stamp) {
    return {QStringLiteral("src%1=").arg(i) + ToQt(path), QStringLiteral("bck%1=").arg(i) + ToQt(backup),
            QStringLiteral("flg%1=%2").arg(i).arg(flag), QStringLiteral("sdt%1=").arg(i) + ToQt(stamp)};
}

}  // namespace

// Every test builds its own environment and frame, so no list, timer or file passes from one test
// to the next.
class FileStateTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds this by the suffix _data and runs savedListStates once for each row it adds.
    void savedListStates_data();
    void savedListStates();
    void emptyListStartsNoTimer();
    void timerBringsHeldFileBackAndStops();
    void timerWaitsForMissingFile();
};

// The timer is expected exactly where waiting can help: a file or backup that is missing or held
// open, or an empty path. A changed file is a finished finding, so it starts no timer.
void FileStateTest::savedListStates_data() {
    // Values must follow in the order of the columns and with their exact types, hence the casts
    // of Situation to int.
    QTest::addColumn<int>("situation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flagAfter");
    QTest::addColumn<bool>("timer");
    const QString processed = QString::fromUtf8("処理済(10 byte -> 4 byte 60%)");
    const QString backupProblem = QString::fromUtf8(STATE_TEXT_BACKUP_PROBLEM);
    QTest::newRow("unprocessed") << int(Unprocessed) << QString::fromUtf8("未処理") << 0 << false;
    QTest::newRow("unprocessed, edited: the stamp is ignored")
        << int(UnprocessedEditedSinceClose) << QString::fromUtf8("未処理") << 0 << false;
    QTest::newRow("processed") << int(Processed) << processed << 1 << false;
    // The saved flag is 1, but a stamp that no longer fits the file clears it to 0. An empty
    // stamp, as in the next row, counts as a difference too.
    QTest::newRow("processed, edited since close")
        << int(ProcessedEditedSinceClose) << QString::fromUtf8(STATE_TEXT_CHANGED) << 0 << false;
    QTest::newRow("processed, missing at last close, back now")
        << int(ProcessedWithoutStamp) << QString::fromUtf8(STATE_TEXT_CHANGED) << 0 << false;
    QTest::newRow("missing") << int(Missing) << QString::fromUtf8(STATE_TEXT_NOT_FOUND) << 0 << true;
    QTest::newRow("missing, processed: keeps its flag")
        << int(MissingProcessed) << QString::fromUtf8(STATE_TEXT_NOT_FOUND) << 1 << true;
    QTest::newRow("held open by another process") << int(HeldOpen) << QString::fromUtf8(STATE_TEXT_IN_USE) << 0 << true;
    // A problem with the backup changes the row's text only; the file still counts as processed
    // and its flag stays 1.
    QTest::newRow("backup missing") << int(BackupMissing) << backupProblem << 1 << true;
    QTest::newRow("backup held open") << int(BackupHeldOpen)
                                      << QString::fromUtf8("処理済（ｴﾗｰ：ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙが他のﾌﾟﾛｸﾞﾗﾑで開かれています。）")
                                      << 1 << true;
    QTest::newRow("empty path (count beyond the saved entries)")
        << int(EmptyPath) << QString::fromUtf8(STATE_TEXT_NOT_FOUND) << 0 << true;
}

void FileStateTest::savedListStates() {
    QFETCH(int, situation);
    QFETCH(QString, text);
    QFETCH(int, flagAfter);
    QFETCH(bool, timer);

    CFrameTestEnv env;
    const bool processed = situation == Processed || situation == ProcessedEditedSinceClose ||
                           situation == ProcessedWithoutStamp || situation == MissingProcessed ||
                           situation == BackupMissing || situation == BackupHeldOpen;
    CString path = env.MakeFile("a.js", processed ? s_minified : s_original, 100);
    const CString backup = processed ? env.MakeFile("a.bak.js", s_original, 200) : CString();
    // The stamp has to be read before the switch, which may remove the file or empty the path.
    // Situations the switch doesn't give another stamp thus save one that fits the file.
    CString stamp = GetFileTimeStamp(path);
    switch (situation) {
    case UnprocessedEditedSinceClose:
    case ProcessedEditedSinceClose: stamp = "20000101000000"; break;
    case ProcessedWithoutStamp: stamp = ""; break;
    case Missing:
    case MissingProcessed: QFile::remove(ToQt(path)); break;
    case BackupMissing: QFile::remove(ToQt(backup)); break;
    case EmptyPath: path = ""; break;
    default: break;
    }
    // The holder must have the file open before the frame is created, because the states are
    // decided while the saved list loads. Declared before the frame, it also outlives it.
    std::unique_ptr<CFileHolder> holder;
    if (situation == HeldOpen) holder = std::make_unique<CFileHolder>(path);
    if (situation == BackupHeldOpen) holder = std::make_unique<CFileHolder>(backup);
    if (holder) QVERIFY(holder->IsHolding());
    QStringList lines = {"Count=1"};
    if (situation != EmptyPath) lines << EntryLines(0, path, backup, processed ? 1 : 0, stamp);
    env.WriteIniWithList(lines);

    auto frame = env.CreateFrame();
    QVERIFY(frame);
    CUlvaroView* view = frame->GetActiveView();
    QCOMPARE(view->GetItemCount(), 1);
    QCOMPARE(ToQt(view->GetItemText(0, 0)), situation == EmptyPath ? QString() : QStringLiteral("a.js"));
    QCOMPARE(ToQt(view->GetItemText(0, CFileListModel::COLUMN_STATE)), text);
    // The row's item data is the pointer to its list entry, which ties the view's row to the entry
    // whose flag is checked next.
    QCOMPARE(view->GetItemData(0), frame->m_workspace.m_fileList.GetAt(0));
    QCOMPARE(frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed, flagAfter);
    QCOMPARE(bool(frame->IsTimerRunning(RECHECK_TIMER_ID)), timer);
    // Problems found at start show in the rows alone; no message may come up for them.
    QVERIFY(env.TakeMessages().isEmpty());
}

void FileStateTest::emptyListStartsNoTimer() {
    CFrameTestEnv env;
    env.WriteIniWithList({"Count=0"});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    QCOMPARE(frame->GetActiveView()->GetItemCount(), 0);
    QVERIFY(!frame->IsTimerRunning(RECHECK_TIMER_ID));
    // A tick with no row finds no problem and stops the timer.
    frame->SetTimer(RECHECK_TIMER_ID, RECHECK_TIMER_PERIOD_MS);
    QVERIFY(TickRecheckTimer(*frame));
    QVERIFY(!frame->IsTimerRunning(RECHECK_TIMER_ID));
}

void FileStateTest::timerBringsHeldFileBackAndStops() {
    CFrameTestEnv env;
    const CString held = env.MakeFile("held.js", s_original, 100);
    const CString changed = env.MakeFile("changed.js", s_minified, 100);
    const CString changedBackup = env.MakeFile("changed.bak.js", s_original, 100);
    CFileHolder holder(held);
    QVERIFY(holder.IsHolding());
    QStringList lines = {"Count=2"};
    lines << EntryLines(0, held, "", 0, GetFileTimeStamp(held));
    // Flag 1 with an old stamp makes this the changed row. It would start no timer by itself; the
    // held row does that.
    lines << EntryLines(1, changed, changedBackup, 1, "20000101000000");
    env.WriteIniWithList(lines);

    auto frame = env.CreateFrame();
    QVERIFY(frame);
    CUlvaroView* view = frame->GetActiveView();
    QCOMPARE(ToQt(view->GetItemText(0, CFileListModel::COLUMN_STATE)), QString::fromUtf8(STATE_TEXT_IN_USE));
    QCOMPARE(ToQt(view->GetItemText(1, CFileListModel::COLUMN_STATE)), QString::fromUtf8(STATE_TEXT_CHANGED));
    QVERIFY(frame->IsTimerRunning(RECHECK_TIMER_ID));

    // The first tick: the changed row now shows its flag's text; the held one stays.
    QVERIFY(TickRecheckTimer(*frame));
    QCOMPARE(ToQt(view->GetItemText(1, CFileListModel::COLUMN_STATE)), QString::fromUtf8("未処理"));
    QCOMPARE(ToQt(view->GetItemText(0, CFileListModel::COLUMN_STATE)), QString::fromUtf8(STATE_TEXT_IN_USE));
    QVERIFY(frame->IsTimerRunning(RECHECK_TIMER_ID));

    // Once the file is released neither row has a problem left, so the same tick that corrects the
    // text also stops the timer.
    holder.Release();
    QVERIFY(TickRecheckTimer(*frame));
    QCOMPARE(ToQt(view->GetItemText(0, CFileListModel::COLUMN_STATE)), QString::fromUtf8("未処理"));
    QVERIFY(!frame->IsTimerRunning(RECHECK_TIMER_ID));
}

void FileStateTest::timerWaitsForMissingFile() {
    CFrameTestEnv env;
    const CString path = env.Path("later.js");
    QStringList lines = {"Count=1"};
    // The empty stamp does no harm with flag 0, as stamps are compared for processed entries only;
    // the file can therefore appear later and be plainly unprocessed.
    lines << EntryLines(0, path, "", 0, "");
    env.WriteIniWithList(lines);
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    CUlvaroView* view = frame->GetActiveView();
    QCOMPARE(ToQt(view->GetItemText(0, CFileListModel::COLUMN_STATE)), QString::fromUtf8(STATE_TEXT_NOT_FOUND));
    QVERIFY(TickRecheckTimer(*frame));  // a tick while the file is still missing
    QCOMPARE(ToQt(view->GetItemText(0, CFileListModel::COLUMN_STATE)), QString::fromUtf8(STATE_TEXT_NOT_FOUND));
    QVERIFY(frame->IsTimerRunning(RECHECK_TIMER_ID));
    env.MakeFile("later.js", s_original);
    QVERIFY(TickRecheckTimer(*frame));
    QCOMPARE(ToQt(view->GetItemText(0, CFileListModel::COLUMN_STATE)), QString::fromUtf8("未処理"));
    QVERIFY(!frame->IsTimerRunning(RECHECK_TIMER_ID));
    QVERIFY(!TickRecheckTimer(*frame));  // a stopped timer has no tick to give
}

QTEST_MAIN(FileStateTest)
#include "FileStateTest.moc"
