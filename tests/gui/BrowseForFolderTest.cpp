// BrowseForFolder: when the folder dialog opens, with what start folder, and what it
// returns, answered through the file dialog seam.
#include <QTemporaryDir>
#include <QTest>

#include "platform/FileDialogs.h"
#include "tests/gui/support/FrameTestSupport.h"
#include "util/BrowseForFolder.h"

// Runs each start folder row through BrowseForFolder with a hook standing in for the dialog, so no
// window opens and nobody has to answer. The hook counts its calls and keeps the request, which
// lets a test tell a refused start folder (no call, empty result) from a cancelled dialog. All
// rows share one temporary folder, whose path is the prefix of every start except null and empty.
class BrowseForFolderTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_root = QFile::encodeName(m_dir.path()).constData();
        QFile file(m_dir.filePath("a file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Runs even after a failed check, so no later test calls a hook whose captured locals are
    // gone.
    void cleanup() { SetFileDialogHook(nullptr); }

    void startFolder_data() {
        QTest::addColumn<QString>("start");  // relative to the temporary folder; "<null>" for none
        QTest::addColumn<bool>("dialogShown");
        QTest::addColumn<QString>("expectedStart");
        QTest::newRow("existing folder") << "" << true << "";
        QTest::newRow("existing file") << "/a file.txt" << true << "/a file.txt";
        QTest::newRow("missing folder") << "/missing" << false << "";
        // The folder itself exists here; the added slash alone must keep the dialog closed.
        QTest::newRow("trailing slash") << "/" << false << "";
        QTest::newRow("null start") << "<null>" << true << "<none>";
        QTest::newRow("empty start") << "<empty>" << false << "";
    }
    void startFolder() {
        QFETCH(QString, start);
        QFETCH(bool, dialogShown);
        QFETCH(QString, expectedStart);
        int calls = 0;
        FileDialogRequest seen;
        SetFileDialogHook([&](const FileDialogRequest& request) {
            ++calls;
            seen = request;
            return std::vector<CString>{CString("/chosen/folder")};
        });
        CString given = m_root + CString(start.toUtf8().constData());
        // Points into given, which must therefore outlive the call below.
        const char* arg = given;
        if (start == "<null>") arg = nullptr;
        if (start == "<empty>") arg = "";

        const CString result = BrowseForFolder("タイトル", arg);

        QCOMPARE(calls, dialogShown ? 1 : 0);
        QCOMPARE(result, CString(dialogShown ? "/chosen/folder" : ""));
        if (!dialogShown) return;
        QCOMPARE(seen.kind, FileDialogRequest::Folder);
        QCOMPARE(seen.caption, CString("タイトル"));
        const CString wanted =
            expectedStart == "<none>" ? CString() : m_root + CString(expectedStart.toUtf8().constData());
        QCOMPARE(seen.startFolder, wanted);
    }

    void cancelGivesEmpty() {
        // An empty vector is how the hook reports a cancel.
        SetFileDialogHook([](const FileDialogRequest&) { return std::vector<CString>{}; });
        QCOMPARE(BrowseForFolder("t", m_root), CString());
        QCOMPARE(BrowseForFolder("t", nullptr), CString());
    }

private:
    QTemporaryDir m_dir;
    CString m_root;
};

QTEST_MAIN(BrowseForFolderTest)
#include "BrowseForFolderTest.moc"
