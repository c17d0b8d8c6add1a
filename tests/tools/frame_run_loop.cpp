// The real main frame, offscreen, driven through its command handlers until it is
// killed: runs over all files and restores (all at once, or row by row), round after
// round, with the program's own settings file, backups and list saving. A test kills
// it at points it reaches, starts it again and looks at what is on disk.
//   frame_run_loop <root> loop     run and restore until killed
//   frame_run_loop <root> finish   restore every processed file, close the window
// In the loop every point below is said on standard output, one line each, and the
// program waits there until it reads one byte from standard input (one point at a
// time, whatever thread reaches it), so that the test kills it there or lets it go on:
//   run              the window is about to start a run over the list
//   engine           the minifying thread is about to copy and minify a file
//   replace          a batch's backups are saved and named in the list, no file replaced
//   restore          the window is about to restore (all at once, or row by row)
//   restore-replace  a restore batch's copies are on disk, no file replaced
// <root>/Ulvaro.ini is the settings file (its Folder/Backup names the backup root);
// <root>/files/*.js are added to the list when the saved list is empty; the worker's
// temporary folder is <root>/temp. Every message box is answered with OK or Yes; its
// text goes to standard error.
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>

#include "app/MainFrame.h"
#include "app/UlvaroView.h"
#include "jobs/RestoreWorker.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "util/SettingsTrust.h"

namespace {

bool WaitUntilIdle(CMainFrame& frame) {
    return QTest::qWaitFor(
        [&] { return frame.m_workspace.m_run.m_nRunMode == RUN_IDLE && !frame.m_workspace.m_run.IsBusy(); }, 600000);
}

// Says the point and waits for the test's byte; ends the program when the test is gone.
void Point(const char* name) {
    static std::mutex one;
    std::lock_guard<std::mutex> lock(one);
    std::printf("%s\n", name);
    std::fflush(stdout);
    char go = 0;
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, &go, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1) std::_Exit(3);
}

void HoldAtPoints() {
    compress_worker_testing::SetHoldHook([](compress_worker_testing::Point point, const CCompressJob&) {
        Point(point == compress_worker_testing::Point::BEFORE_ENGINE ? "engine" : "replace");
    });
    restore_worker_testing::SetHoldHook([](const CRestoreJob&) { Point("restore-replace"); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: frame_run_loop <root> loop|finish\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray root = argv[1];
    const bool finish = QByteArray(argv[2]) == "finish";
    SetProfileFileName(CString((root + "/Ulvaro.ini").constData()));
    compress_worker_testing::SetTempFolder(CString((root + "/temp").constData()));
    // The record of the settings files the program wrote stays with the test too.
    settings_trust_testing::SetStoreFolder(CString((root + "/userdata").constData()));
    SetMessageBoxHook([](const CString& text, unsigned type) {
        std::fprintf(stderr, "message: %s\n", text.GetString());
        return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
    });

    CMainFrame frame;
    if (frame.OnCreate() != 0) return 1;
    frame.ShowFileList();
    frame.m_bListShown = TRUE;
    frame.show();
    if (frame.m_workspace.m_fileList.GetCount() == 0) {
        std::vector<CString> files;
        const QDir dir(QString::fromUtf8(root + "/files"));
        for (const QString& name : dir.entryList({QStringLiteral("*.js")}, QDir::Files, QDir::Name))
            files.emplace_back(QFile::encodeName(dir.filePath(name)).constData());
        frame.OnDropFiles(files);
        frame.SaveFileList();
    }

    if (finish) {
        frame.OnRestoreAll();
        if (!WaitUntilIdle(frame)) return 1;
        frame.close();
        return 0;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    HoldAtPoints();
    std::mt19937 rng(std::random_device{}());
    for (;;) {
        Point("run");
        frame.OnCompressStart();
        if (!WaitUntilIdle(frame)) return 1;
        CUlvaroView* view = frame.GetActiveView();
        Point("restore");
        if (rng() % 2 == 0) {
            frame.OnRestoreAll();
            if (!WaitUntilIdle(frame)) return 1;
        } else {
            for (int row = 0; row < view->GetItemCount(); ++row) {
                if (view->GetItemData(row)->m_bProcessed == 0) continue;
                view->SelectRow(row);
                frame.OnRestoreSelected();
                if (!WaitUntilIdle(frame)) return 1;
            }
        }
        QCoreApplication::processEvents();
    }
}
