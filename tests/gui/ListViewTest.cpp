// The list as the user reads and works it: the folder column with the full path as
// tooltip, sizes with thousands separators, the gzip column, several rows selected at
// once for a run, a restore and a removal (Delete asks where minified files are among
// them), which rows say 処理中 and which 待機中 while a run goes on, and gzip sizes
// of the saved list counted while the window goes on answering.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "app/UlvaroView.h"
#include "filelist/StateTexts.h"
#include "jobs/CompressWorker.h"
#include "jobs/GzipSizeCounter.h"
#include "platform/MessageBox.h"
#include "tests/core/Gate.h"
#include "tests/gui/support/FrameTestSupport.h"
#include "util/FileHelpers.h"
#include "util/GzipSize.h"
#include "util/NumberText.h"

namespace {

QString Cell(CMainFrame& frame, int row, int column) { return ToQt(frame.GetActiveView()->GetItemText(row, column)); }

QString ToolTip(CMainFrame& frame, int row, int column) {
    const QAbstractItemModel* model = frame.GetActiveView()->model();
    return model->data(model->index(row, column), Qt::ToolTipRole).toString();
}

// What the gzip column says of a processed file: both sizes after gzip -9.
QString GzipCell(const CString& backup, const CString& file) {
    return ToQt(WithThousands(GzipSizeOfFile(backup.Str()))) + U(" → ") +
           ToQt(WithThousands(GzipSizeOfFile(file.Str())));
}

// A script of about size bytes that the engine shortens.
QByteArray Script(int functions) {
    QByteArray text;
    for (int i = 0; i < functions; ++i)
        text += "function f" + QByteArray::number(i) + "(alpha, beta) {\n  // add\n  return alpha + beta;\n}\n";
    return text;
}

// Holds the worker before the engine takes the file of a name, until that name is let go.
class CEngineGate {
public:
    explicit CEngineGate(std::vector<QString> names) : m_held(std::move(names)) {
        compress_worker_testing::SetHoldHook([this](compress_worker_testing::Point point, const CCompressJob& job) {
            if (point != compress_worker_testing::Point::BEFORE_ENGINE) return;
            const QString name = ToQt(GetFileNameOfPath(job.strPath));
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cond.wait(lock, [&] { return std::find(m_held.begin(), m_held.end(), name) == m_held.end(); });
        });
    }
    ~CEngineGate() {
        Release();
        compress_worker_testing::SetHoldHook({});
    }
    // Lets the file of that name go on, or every file.
    void Release(const QString& name = QString()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (name.isEmpty()) {
                m_held.clear();
            } else {
                m_held.erase(std::remove(m_held.begin(), m_held.end(), name), m_held.end());
            }
        }
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<QString> m_held;
};

}  // namespace

class ListViewTest : public QObject {
    Q_OBJECT
private slots:
    void folderColumnTellsFilesOfTheSameNameApart();
    void processedRowsShowSizesWithSeparatorsAndGzip();
    void severalSelectedRowsAreRunRestoredAndRemoved();
    void deleteKeyAsksBeforeMinifiedRowsGo();
    void onlyTheFileInTheEngineSaysInProgress();
    void gzipSizesAreCountedWhileTheWindowAnswers();
};

// Files of one name in the current folder, in sub-folders of it and elsewhere: the
// folder column tells them apart, relative inside the current folder, whole outside
// it; name and folder show the full path as tooltip.
void ListViewTest::folderColumnTellsFilesOfTheSameNameApart() {
    CFrameTestEnv env;
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    env.MakeFolder("sub1");
    env.MakeFolder("sub1/deep");
    const CString here = env.MakeFile("a.js", "a"), sub = env.MakeFile("sub1/a.js", "b"),
                  deep = env.MakeFile("sub1/deep/a.js", "c");
    const QString outsidePath = QDir(elsewhere.path()).canonicalPath() + QStringLiteral("/a.js");
    QFile outsideFile(outsidePath);
    QVERIFY(outsideFile.open(QIODevice::WriteOnly) && outsideFile.write("d") == 1);
    outsideFile.close();
    const CString outside = Bytes(outsidePath);
    auto frame = MakeFrame(env, {here, sub, deep, outside});
    QVERIFY(frame);

    const int folder = CFileListModel::COLUMN_FOLDER;
    const CString paths[] = {here, sub, deep, outside};
    const QString folders[] = {".", "sub1", "sub1/deep", QDir(elsewhere.path()).canonicalPath()};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(Cell(*frame, row, CFileListModel::COLUMN_NAME), QStringLiteral("a.js"));
        QCOMPARE(Cell(*frame, row, folder), folders[row]);
        QCOMPARE(ToolTip(*frame, row, CFileListModel::COLUMN_NAME), ToQt(paths[row]));
        QCOMPARE(ToolTip(*frame, row, folder), ToQt(paths[row]));
    }
}

// A processed file of the saved list and one minified now: the sizes carry commas and
// the gzip column shows both sizes after gzip; an unprocessed row has no gzip figure.
void ListViewTest::processedRowsShowSizesWithSeparatorsAndGzip() {
    CFrameTestEnv env;
    const QByteArray original = Script(300);
    const CString backup = env.MakeFile("a.bak.js", original, 200);
    const CString minified = env.MakeFile("a.js", QByteArray(4321, 'x'), 100);
    const CString plain = env.MakeFile("b.js", Script(100), 100);
    env.WriteIniWithList({"Count=1", "src0=" + ToQt(minified), "bck0=" + ToQt(backup), "flg0=1",
                          "sdt0=" + ToQt(GetFileTimeStamp(minified))});
    compress_worker_testing::SetTempFolder(env.Path(QStringLiteral("temp")));
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    frame->OnDropFiles({plain});
    const long long percent = 100 - 4321LL * 100 / original.size();
    QCOMPARE(Row(*frame, 0),
             U("処理済(%1 byte -> 4,321 byte %2%)").arg(ToQt(WithThousands(original.size()))).arg(percent));
    // Counted off the window's thread for the row of the saved list.
    QTRY_COMPARE_WITH_TIMEOUT(Cell(*frame, 0, CFileListModel::COLUMN_GZIP), GzipCell(backup, minified), 60000);
    QCOMPARE(Cell(*frame, 1, CFileListModel::COLUMN_GZIP), QString());

    frame->GetActiveView()->SelectRow(1);
    frame->OnCommand(ID_COMPRESS_SELECTED);
    QVERIFY(WaitIdle(*frame));
    const CFileEntry* entry = frame->m_workspace.m_fileList.GetAt(1);
    QVERIFY(entry->m_bProcessed != 0);
    const long long before = GetFileSizeOfPath(entry->m_strBackupPath), after = GetFileSizeOfPath(plain);
    QVERIFY(before >= 1000);
    QCOMPARE(Row(*frame, 1), U("処理済(%1 byte -> %2 byte %3%)")
                                 .arg(ToQt(WithThousands(before)), ToQt(WithThousands(after)))
                                 .arg(100 - after * 100 / before));
    QCOMPARE(Cell(*frame, 1, CFileListModel::COLUMN_GZIP), GzipCell(entry->m_strBackupPath, plain));
}

// Rows 0 and 2 selected: "このファイルのみサイズ圧縮" minifies both and nothing else; a
// selection holding both and an unprocessed row restores both; a selection removes all
// of its rows.
void ListViewTest::severalSelectedRowsAreRunRestoredAndRemoved() {
    CFrameTestEnv env;
    std::vector<CString> files;
    for (const char* name : {"a.js", "b.js", "c.js", "d.js"}) files.push_back(env.MakeFile(name, kScript, 100));
    auto frame = MakeFrame(env, files);
    QVERIFY(frame);
    CUlvaroView* view = frame->GetActiveView();
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);

    view->SelectRows({0, 2});
    frame->UpdateCommandUI();
    QVERIFY(frame->FindPopupAction(ID_COMPRESS_SELECTED)->isEnabled());
    QVERIFY(!frame->FindPopupAction(ID_RESTORE_FILE)->isEnabled());
    frame->FindPopupAction(ID_COMPRESS_SELECTED)->trigger();
    QVERIFY(WaitIdle(*frame));
    for (int row = 0; row < 4; ++row) {
        const bool chosen = row == 0 || row == 2;
        QCOMPARE(frame->m_workspace.m_fileList.GetAt(row)->m_bProcessed != 0, chosen);
        QCOMPARE(ReadAll(files[static_cast<size_t>(row)]) == kScript, !chosen);
    }
    QVERIFY(env.TakeMessages().isEmpty());

    view->SelectRows({0, 1, 2});
    frame->UpdateCommandUI();
    QVERIFY(frame->FindPopupAction(ID_RESTORE_FILE)->isEnabled());
    QVERIFY(frame->FindPopupAction(ID_COMPRESS_SELECTED)->isEnabled());  // b.js is unprocessed
    frame->FindPopupAction(ID_RESTORE_FILE)->trigger();
    QVERIFY(WaitIdle(*frame));
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(frame->m_workspace.m_fileList.GetAt(row)->m_bProcessed, 0);
        QCOMPARE(ReadAll(files[static_cast<size_t>(row)]), kScript);
        QCOMPARE(Row(*frame, row), U("未処理"));
    }
    QVERIFY(env.TakeMessages().isEmpty());
    QCOMPARE(ToQt(frame->GetMessageText()), U("圧縮前に戻しました：2 件（戻せなかったファイル：0 件）"));

    view->SelectRows({1, 3});
    frame->FindAction(ID_LIST_DELETE)->trigger();
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 2);
    QCOMPARE(frame->m_workspace.m_fileList.GetAt(0)->m_strPath, files[0]);
    QCOMPARE(frame->m_workspace.m_fileList.GetAt(1)->m_strPath, files[2]);
    QCOMPARE(view->GetItemCount(), 2);
    QCOMPARE(view->GetItemData(1), frame->m_workspace.m_fileList.GetAt(1));
    QVERIFY(view->GetSelectedRows().empty());
    QVERIFY(env.TakeMessages().isEmpty());
}

// Delete on a selection with minified files asks first, naming how many; "no" keeps
// every row, "yes" removes the whole selection and no file.
void ListViewTest::deleteKeyAsksBeforeMinifiedRowsGo() {
    CFrameTestEnv env;
    std::vector<CString> files;
    for (const char* name : {"a.js", "b.js", "c.js"}) files.push_back(env.MakeFile(name, kScript, 100));
    auto frame = MakeFrame(env, files);
    QVERIFY(frame);
    CUlvaroView* view = frame->GetActiveView();
    view->SelectRows({0, 1});
    frame->OnCommand(ID_COMPRESS_SELECTED);
    QVERIFY(WaitIdle(*frame));
    QVERIFY(frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed != 0 &&
            frame->m_workspace.m_fileList.GetAt(1)->m_bProcessed != 0);

    QStringList asked;
    int answer = IDNO;
    const MessageBoxHook old = SetMessageBoxHook([&](const CString& text, unsigned type) {
        asked << ToQt(text);
        return (type & MB_YESNO) != 0 ? answer : IDOK;
    });
    const QString question =
        U("縮小済みのファイルが2件あります。\nリストから削除しても、"
          "元のファイルはバックアップフォルダに残ります。\n削除しますか？");
    view->SelectRows({0, 1, 2});
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(asked, QStringList({question}));
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 3);
    answer = IDYES;
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 0);
    QCOMPARE(view->GetItemCount(), 0);
    SetMessageBoxHook(old);
    for (const CString& file : files) QVERIFY(PathExists(file));
}

// The worker is held before the engine takes the first file, then the second: the file
// the engine has says 処理中, the files behind it 待機中, the one before it (minified,
// waiting for its commit, or processed) no longer 処理中; all end processed.
void ListViewTest::onlyTheFileInTheEngineSaysInProgress() {
    CFrameTestEnv env;
    std::vector<CString> files;
    for (const char* name : {"a.js", "b.js", "c.js"}) files.push_back(env.MakeFile(name, kScript, 100));
    auto frame = MakeFrame(env, files);
    QVERIFY(frame);
    {
        CEngineGate gate({"a.js", "b.js"});
        frame->OnCommand(ID_COMPRESS_START);
        QTRY_COMPARE_WITH_TIMEOUT(Row(*frame, 0), U(STATE_TEXT_IN_PROGRESS), 30000);
        QCOMPARE(Row(*frame, 1), U(STATE_TEXT_WAITING));
        QCOMPARE(Row(*frame, 2), U(STATE_TEXT_WAITING));
        gate.Release("a.js");
        QTRY_COMPARE_WITH_TIMEOUT(Row(*frame, 1), U(STATE_TEXT_IN_PROGRESS), 30000);
        QVERIFY2(Row(*frame, 0) == U(STATE_TEXT_WAITING) || Row(*frame, 0).startsWith(U("処理済(")),
                 qPrintable(Row(*frame, 0)));
        QCOMPARE(Row(*frame, 2), U(STATE_TEXT_WAITING));
        gate.Release();
        QVERIFY(WaitIdle(*frame));
    }
    for (int row = 0; row < 3; ++row) QVERIFY2(Row(*frame, row).startsWith(U("処理済(")), qPrintable(Row(*frame, row)));
    QCOMPARE(FirstLines(env.TakeMessages()), QStringList({U("処理を終了しました。")}));
}

// Minified files of the saved list, one with a fifo for its backup: their gzip cells say
// "…" while the count is held on the counter's thread, and the window goes on handling
// events and commands; once let go, the figures appear. What is no regular file is
// never read and asked for once only: its cell ends empty.
void ListViewTest::gzipSizesAreCountedWhileTheWindowAnswers() {
    CFrameTestEnv env;
    const CString backup = env.MakeFile("a.bak.js", Script(300), 200);
    const CString minified = env.MakeFile("a.js", QByteArray(4321, 'x'), 100);
    const CString fifo = env.Path("b.bak.js");
    QVERIFY(::mkfifo(fifo.GetString(), 0600) == 0);
    const CString second = env.MakeFile("b.js", QByteArray(99, 'y'), 100);
    const CString plain = env.MakeFile("c.js", kScript, 100);
    env.WriteIniWithList({"Count=2", "src0=" + ToQt(minified), "bck0=" + ToQt(backup), "flg0=1",
                          "sdt0=" + ToQt(GetFileTimeStamp(minified)), "src1=" + ToQt(second), "bck1=" + ToQt(fifo),
                          "flg1=1", "sdt1=" + ToQt(GetFileTimeStamp(second))});
    Gate gate(false);
    std::mutex mutex;
    std::vector<CString> counted;  // the files of each job the counter took
    bool onWindowThread = false;
    gzip_size_testing::SetHoldHook([&](const CGzipSizeJob& job) {
        // Held there the window would never answer again: only noted.
        const bool here = QThread::currentThread() == QCoreApplication::instance()->thread();
        {
            std::lock_guard<std::mutex> lock(mutex);
            counted.push_back(job.strPath);
            onWindowThread = onWindowThread || here;
        }
        if (!here) gate.Wait();
    });
    std::unique_ptr<CMainFrame> frame;
    // Whatever fails, the counter is let go before the frame waits for it at its end.
    const AtScopeEnd letGo([&] {
        gzip_size_testing::SetHoldHook({});
        gate.Open();
    });
    frame = env.CreateFrame();
    QVERIFY(frame);
    const int gzip = CFileListModel::COLUMN_GZIP;
    QCOMPARE(Cell(*frame, 0, gzip), U("…"));
    QVERIFY(gate.WaitUntilHeld());

    // The window answers while the count is held: a posted call runs, a file is added.
    bool answered = false;
    QMetaObject::invokeMethod(
        frame.get(), [&] { answered = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);
    frame->OnDropFiles({plain});
    QCOMPARE(frame->GetActiveView()->GetItemCount(), 3);
    QCOMPARE(Row(*frame, 2), U("未処理"));
    QCOMPARE(Cell(*frame, 0, gzip), U("…"));
    QCOMPARE(Cell(*frame, 1, gzip), U("…"));

    gate.Open();
    QTRY_COMPARE_WITH_TIMEOUT(Cell(*frame, 0, gzip), GzipCell(backup, minified), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(Cell(*frame, 1, gzip), QString(), 60000);
    QCoreApplication::processEvents();
    QCOMPARE(Cell(*frame, 1, gzip), QString());
    std::lock_guard<std::mutex> lock(mutex);
    QVERIFY(!onWindowThread);
    QCOMPARE(int(counted.size()), 2);
    QCOMPARE(int(std::count(counted.begin(), counted.end(), minified)), 1);
    QCOMPARE(int(std::count(counted.begin(), counted.end(), second)), 1);
}

QTEST_MAIN(ListViewTest)
#include "ListViewTest.moc"
