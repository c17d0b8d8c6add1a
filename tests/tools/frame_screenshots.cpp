// Pictures of the window for a person to look at: the list after a folder was added
// and a run went over it (a file that cannot be read fails when not run as root), the
// same list in a wider window with several rows selected, and the run's summary box.
//   xvfb-run -a frame_screenshots <empty folder>
// writes <folder>/list-running.png (a run held before the engine takes one file),
// <folder>/list.png, <folder>/list-wide.png and <folder>/summary.png. The folder
// is made the current folder, so the list's folder column is relative to it. Runs on the screen it is given (an
// X server such as Xvfb), so that fonts and frames are drawn as a desktop draws them.
#include <sys/stat.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "app/MainFrame.h"
#include "app/UlvaroApp.h"
#include "app/UlvaroView.h"
#include "jobs/CompressWorker.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/QtText.h"

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

QByteArray Script(int functions) {
    QByteArray s = "// a library\n";
    for (int i = 0; i < functions; ++i)
        s += "function helper" + QByteArray::number(i) +
             "(firstValue, secondValue) {\n  var total = firstValue + "
             "secondValue; // add\n  return total;\n}\n";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: frame_screenshots <empty folder>\n");
        return 2;
    }
    QApplication app(argc, argv);
    LoadStandardDialogTexts();
    const QString root = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(root + "/backup");
    Write(root + "/Ulvaro.ini", ("[Folder]\nBackup=" + root + "/backup\n[save]\nAutoSave=1\n").toUtf8());
    SetProfileFileName(CString(QFile::encodeName(root + "/Ulvaro.ini").constData()));
    compress_worker_testing::SetTempFolder(CString(QFile::encodeName(root + "/temp").constData()));
    QDir::setCurrent(root);
    Write(root + "/site/app.js", Script(400));
    Write(root + "/site/lib/app.js", Script(2500));
    Write(root + "/site/lib/util.js", Script(1200));
    Write(root + "/site/lib/format.mjs", Script(60));
    Write(root + "/site/vendor/jquery.min.js", "var a=1;");
    Write(root + "/site/node_modules/x/index.js", Script(5));
    Write(root + "/site/secret.js", Script(3));

    QStringList texts;
    SetMessageBoxHook([&](const CString& text, unsigned) {
        texts << QString::fromUtf8(text.GetString());
        return IDOK;
    });
    CMainFrame frame;
    if (frame.OnCreate() != 0) return 1;
    frame.show();
    frame.OnDropFiles({CString(QFile::encodeName(root + "/site").constData())});
    ::chmod(QFile::encodeName(root + "/site/secret.js").constData(), 0);
    // The run is held before the engine takes the large file, for a picture of the rows
    // while one file is in the engine and the others wait.
    std::mutex holdMutex;
    std::condition_variable holdCond;
    bool released = false;
    compress_worker_testing::SetHoldHook([&](compress_worker_testing::Point point, const CCompressJob& job) {
        if (point != compress_worker_testing::Point::BEFORE_ENGINE || !job.strPath.Str().ends_with("/site/app.js"))
            return;
        std::unique_lock<std::mutex> lock(holdMutex);
        holdCond.wait(lock, [&] { return released; });
    });
    frame.OnCommand(ID_COMPRESS_START);
    CUlvaroView* view = frame.GetActiveView();
    const bool held = QTest::qWaitFor(
        [&] {
            for (int row = 0; row < view->GetItemCount(); ++row)
                if (view->GetItemData(row)->m_strPath.Str().ends_with("/site/app.js"))
                    return view->GetItemText(row, CFileListModel::COLUMN_STATE) == CString("処理中");
            return false;
        },
        60000);
    QTest::qWait(300);
    if (held) frame.grab().save(root + "/list-running.png");
    {
        std::lock_guard<std::mutex> lock(holdMutex);
        released = true;
    }
    holdCond.notify_all();
    if (!QTest::qWaitFor(
            [&] { return frame.m_workspace.m_run.m_nRunMode == RUN_IDLE && !frame.m_workspace.m_run.IsBusy(); }, 60000))
        return 1;
    QTest::qWait(300);
    frame.grab().save(root + "/list.png");
    // Wide enough for every column, with two rows selected.
    frame.resize(1250, 400);
    frame.GetActiveView()->SelectRows({0, 2});
    QTest::qWait(300);
    frame.grab().save(root + "/list-wide.png");

    // The summary once more, in the program's own box this time.
    SetMessageBoxHook(nullptr);
    QTimer::singleShot(800, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->grab().save(root + "/summary.png");
            box->close();
        }
    });
    if (texts.isEmpty()) return 1;
    const bool allWell = texts.back().contains(QString::fromUtf8("失敗したファイル：0 件"));
    AfxMessageBox(TextFromQt(texts.back()), MB_OK | (allWell ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
    ::chmod(QFile::encodeName(root + "/site/secret.js").constData(), 0644);
    return 0;
}
