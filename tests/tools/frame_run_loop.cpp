// The real main frame, offscreen, driven through its command handlers until it is
// killed: runs over all files and restores (all at once, or row by row), round after
// round, with the program's own settings file, backups and list saving. A test kills
// it at random moments, starts it again and looks at what is on disk.
//   frame_run_loop <root> loop     run and restore until killed
//   frame_run_loop <root> finish   restore every processed file, close the window
// <root>/Ulvaro.ini is the settings file (its Folder/Backup names the backup root);
// <root>/files/*.js are added to the list when the saved list is empty; the worker's
// temporary folder is <root>/temp. Every message box is answered with OK or Yes; its
// text goes to standard error.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>
#include <random>

#include "app/MainFrame.h"
#include "app/UlvaroView.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "util/SettingsTrust.h"

namespace {

bool WaitUntilIdle(CMainFrame& frame) {
    return QTest::qWaitFor([&] { return frame.m_workspace.m_run.m_nRunMode == RUN_IDLE && !frame.m_workspace.m_run.IsBusy(); }, 600000);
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
    // The test kills at random moments counted from here.
    std::printf("ready\n");
    std::fflush(stdout);
    std::mt19937 rng(std::random_device{}());
    for (;;) {
        // The phase goes to standard output, so the test knows where its kill landed.
        std::printf("run\n");
        std::fflush(stdout);
        frame.OnCompressStart();
        if (!WaitUntilIdle(frame)) return 1;
        CUlvaroView* view = frame.GetActiveView();
        std::printf("restore\n");
        std::fflush(stdout);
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
