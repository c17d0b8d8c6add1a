// Adding files through the dialog and by dropping, refusing what cannot be added,
// deleting rows, clearing the list, and the list written at close.
#include <unistd.h>

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "app/UlvaroView.h"
#include "platform/MessageBox.h"
#include "tests/gui/support/FrameTestSupport.h"
#include "util/FileHelpers.h"

namespace {

// Reads column 0 from the top row down, so comparing the result with a list of names checks the
// order of the rows as well as their number.
QStringList RowNames(CMainFrame& frame) {
    QStringList names;
    CUlvaroView* view = frame.GetActiveView();
    for (int row = 0; row < view->GetItemCount(); ++row) names << ToQt(view->GetItemText(row, 0));
    return names;
}

// The rows and the entries must stay in step: row i carries entry i.
void VerifyRowsMatchList(CMainFrame& frame) {
    // QCOMPARE returns from this helper only, so a mismatch marks the test as failed but the
    // calling test runs on. The counts are compared first, which means the loop below asks the
    // view only for rows it has.
    CUlvaroView* view = frame.GetActiveView();
    QCOMPARE(view->GetItemCount(), frame.m_workspace.m_fileList.GetCount());
    for (int i = 0; i < frame.m_workspace.m_fileList.GetCount(); ++i) {
        // This compares the entry's address and not its text, so a row that still points to
        // another entry is caught even when both would show the same name.
        QCOMPARE(view->GetItemData(i), frame.m_workspace.m_fileList.GetAt(i));
        // The stored index has to follow every removal: once row 1 of three is deleted, the entry
        // that was at 2 must carry 1.
        QCOMPARE(frame.m_workspace.m_fileList.GetAt(i)->m_nIndex, i);
    }
}

// Only the first literal goes through arg(); the fixed text is appended afterwards. The
// comparisons are on the whole message, so the line breaks and the half-width letters count too.
QString InUseMessage(const CString& path) {
    return QStringLiteral("[ %1 ]\n").arg(ToQt(path)) +
           QString::fromUtf8("ファイルが開けません。\nﾌｧｲﾙが他のﾌﾟﾛｸﾞﾗﾑで開かれています。");
}

}  // namespace

// Qt Test runs each private slot as a test of its own, in the order declared here. A new test has
// to stand in this section to be run. Each slot builds its own environment and frame, so none
// depends on what another left behind.
class AddRemoveTest : public QObject {
    Q_OBJECT
private slots:
    void addThroughDialog();
    void dialogUsesPatternOfSettings();
    void cancelChangesNothing();
    void fileInUseIsRefusedWithItsMessage();
    void nameWithLineBreakIsRefused();
    void dropAddsFilesAndTheScriptsOfFolders();
    void dropWorksDuringRun();
    void deleteSelectedRows();
    void deleteWithoutSelectionAsks();
    void deleteKeyRemovesTheSelectedRow();
    void clearRemovesEverythingButTheFiles();
    void closeWritesFourKeysPerEntry();
    void removingMinifiedRowsAsksFirst();
    void hiddenListIsKeptInTheFile();
};

void AddRemoveTest::addThroughDialog() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    env.MakeFolder("site");
    // a.js and A.js are two files here, which needs a file system that tells letter case apart.
    const CString a = env.MakeFile("site/a.js", "a"), b = env.MakeFile("site/b.js", "b"),
                  c = env.MakeFile("site/c.js", "c"), upper = env.MakeFile("site/A.js", "A");
    // The frame is declared after the environment and so is destroyed before it; the folders and
    // settings outlast the window that uses them.
    auto frame = env.CreateFrame();
    QVERIFY(frame);

    // The answer must be queued before the command is triggered, since a dialog that finds no
    // answer counts as cancelled. The order c, a, b is deliberately unsorted: the rows below must
    // keep the order of the answer.
    env.QueueDialogAnswer({c, a, b});
    frame->FindAction(ID_FILE_ADD)->trigger();
    QCOMPARE(RowNames(*frame), QStringList({"c.js", "a.js", "b.js"}));
    QCOMPARE(ToQt(frame->GetActiveView()->GetItemText(1, CFileListModel::COLUMN_STATE)), QString::fromUtf8("未処理"));
    VerifyRowsMatchList(*frame);
    // An entry fresh from the dialog carries no backup path, no time stamp and no processed flag.
    const CFileEntry* entry = frame->m_workspace.m_fileList.GetAt(0);
    QVERIFY(entry->m_strBackupPath.IsEmpty() && entry->m_strStamp.IsEmpty() && entry->m_bProcessed == 0);
    // The folder is in the settings file right after the dialog.
    const QString folder = ToQt(env.Path("site")) + "/";
    QCOMPARE(IniValue(env.ReadIni(), "Folder", "OpenedBefore"), folder);

    // The next dialog starts there; a file already listed adds nothing, another letter case does.
    env.QueueDialogAnswer({a, upper});
    frame->FindAction(ID_FILE_ADD)->trigger();
    // Requests pile up over the test: at(0) is still the first dialog and at(1) is the one just
    // answered.
    QCOMPARE(ToQt(env.DialogRequests().at(1).startFolder), folder);
    QCOMPARE(env.DialogRequests().at(0).kind, FileDialogRequest::OpenFiles);
    // Of the two chosen files a.js is already row 1 and is passed over without a message, while
    // A.js is appended, which makes four rows.
    QCOMPARE(RowNames(*frame), QStringList({"c.js", "a.js", "b.js", "A.js"}));
    QVERIFY(env.TakeMessages().isEmpty());
    VerifyRowsMatchList(*frame);
}

void AddRemoveTest::dialogUsesPatternOfSettings() {
    struct Case {
        const char* extLine;
        const char* firstFilter;
    };
    // Without an [Ext] section the first filter falls back to *.js; with Default=*.mjs the pattern
    // in its brackets becomes *.mjs. The other two filters are the same in both cases.
    for (const Case& c :
         {Case{nullptr, "JavaScriptファイル (*.js)"}, Case{"Default=*.mjs", "JavaScriptファイル (*.mjs)"}}) {
        CFrameTestEnv env;
        QStringList lines = {"[Folder]", "Backup=" + ToQt(env.MakeFolder("backup")), "OpenedBefore=/no/such/folder/"};
        if (c.extLine) lines << "[Ext]" << c.extLine;
        env.WriteIni(lines);
        auto frame = env.CreateFrame();
        QVERIFY(frame);
        // No answer is queued, so the dialog is cancelled, yet its request is recorded and can be
        // inspected below.
        frame->OnAddFiles();
        QCOMPARE(env.DialogRequests().size(), size_t(1));
        const FileDialogRequest& request = env.DialogRequests().front();
        QCOMPARE(request.filters.size(), size_t(3));
        QCOMPARE(ToQt(request.filters[0]), QString::fromUtf8(c.firstFilter));
        QCOMPARE(ToQt(request.filters[1]), U("すべてのファイル (*.*)"));
        QCOMPARE(ToQt(request.filters[2]), U("すべてのファイル (*)"));
        QCOMPARE(request.executablesFilter, -1);
        QVERIFY(request.startFolder.IsEmpty());  // a last folder that is gone is not offered
    }
}

void AddRemoveTest::cancelChangesNothing() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    // Read only after the frame exists, so that anything written during start-up is not mistaken
    // for a change made by the cancelled dialog.
    const QByteArray before = env.ReadIni();
    frame->OnAddFiles();  // no answer queued: the dialog is cancelled
    QCOMPARE(env.ReadIni(), before);
    QCOMPARE(frame->GetActiveView()->GetItemCount(), 0);
}

void AddRemoveTest::fileInUseIsRefusedWithItsMessage() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    env.MakeFolder("site");
    const CString a = env.MakeFile("site/a.js", "a"), held = env.MakeFile("site/held.js", "h"),
                  c = env.MakeFile("site/c.txt", "c");
    // The holder lives until the end of the test, so the file is in use during both the dialog and
    // the drop.
    CFileHolder holder(held);
    // If the hold had failed, the file would be an ordinary one and the refusals below would say
    // nothing.
    QVERIFY(holder.IsHolding());
    auto frame = env.CreateFrame();
    QVERIFY(frame);

    env.QueueDialogAnswer({a, held});
    frame->OnAddFiles();
    // Taking the messages also empties the store, which is why the same single message can be
    // expected again after the drop.
    QCOMPARE(env.TakeMessages(), QStringList({InUseMessage(held)}));
    QCOMPARE(RowNames(*frame), QStringList({"a.js"}));
    // The folder is remembered although one of the two chosen files was refused.
    QCOMPARE(IniValue(env.ReadIni(), "Folder", "OpenedBefore"), ToQt(env.Path("site")) + "/");

    // Among dropped files, the held one is refused and the others still added.
    frame->OnDropFiles({held, c});
    QCOMPARE(env.TakeMessages(), QStringList({InUseMessage(held)}));
    // c.txt is accepted: a file dropped by itself is not held to the script extensions.
    QCOMPARE(RowNames(*frame), QStringList({"a.js", "c.txt"}));
    VerifyRowsMatchList(*frame);
}

void AddRemoveTest::nameWithLineBreakIsRefused() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    // The saved list keeps each path as the value of one line, such as src0=/path/a.js. Both line
    // feed and carriage return are tried.
    for (const char* name : {"two\nlines.js", "carriage\rreturn.js"}) {
        const CString path = env.MakeFile(QString::fromUtf8(name), "x");
        // The file really exists, so the refusal below can only come from its name and not from a
        // missing file.
        QVERIFY(PathExists(path));
        QVERIFY(!frame->AddFile(path));
        const QStringList messages = env.TakeMessages();
        // This check also guards the next line: on any other count the test returns before
        // messages[0] is read.
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains(ToQt(path)));
    }
    // A refused file must leave neither an entry in the list nor a row in the view.
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 0);
    QCOMPARE(frame->GetActiveView()->GetItemCount(), 0);
}

// A dropped folder adds its scripts, also those of its sub-folders, but nothing of
// node_modules, .git or *.min.js; files already listed are counted in the status bar.
void AddRemoveTest::dropAddsFilesAndTheScriptsOfFolders() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    const CString folder = env.MakeFolder("dropped");
    env.MakeFolder("dropped/lib/deep");
    env.MakeFolder("dropped/node_modules/pkg");
    env.MakeFolder("dropped/.git");
    // Of the seven files made below this folder only inside.js, m.mjs and c.cjs may be added. The
    // others fail by extension, by the .min.js ending or by the folder they lie in.
    env.MakeFile("dropped/inside.js", "i");
    env.MakeFile("dropped/lib/m.mjs", "m");
    env.MakeFile("dropped/lib/deep/c.cjs", "c");
    env.MakeFile("dropped/lib/app.min.js", "x");
    env.MakeFile("dropped/lib/readme.txt", "r");
    env.MakeFile("dropped/node_modules/pkg/index.js", "p");
    env.MakeFile("dropped/.git/hook.js", "h");
    const CString a = env.MakeFile("a.js", "a"), text = env.MakeFile("notes.txt", "n");
    auto frame = env.CreateFrame();
    QVERIFY(frame);

    // A real drop from a file manager: local URLs on the window.
    QMimeData data;
    // The drop mixes a folder, a script, a path that does not exist and a text file. notes.txt is
    // named directly and gets in, while lib/readme.txt, found only by searching the folder, does
    // not.
    data.setUrls({QUrl::fromLocalFile(ToQt(folder)), QUrl::fromLocalFile(ToQt(a)),
                  QUrl::fromLocalFile(ToQt(env.Path("missing.js"))), QUrl::fromLocalFile(ToQt(text))});
    // The events are built by hand and sent straight to the frame, with no real drag behind them.
    // They hold only a pointer to the mime data, which therefore has to outlive them both.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &drop);
    // The folder's files take the folder's place in the drop, ahead of a.js. Within lib, m.mjs
    // comes before deep/c.cjs, so files of a folder precede those of its sub-folders.
    QCOMPARE(RowNames(*frame), QStringList({"inside.js", "m.mjs", "c.cjs", "a.js", "notes.txt"}));
    QVERIFY(env.TakeMessages().isEmpty());
    // Three scripts from the folder plus a.js and notes.txt make 5. The missing path is in neither
    // number and raises no message.
    QCOMPARE(ToQt(frame->GetMessageText()), U("5 件のファイルを追加しました（既にリストにあるファイル：0 件）"));
    VerifyRowsMatchList(*frame);

    // The same folder again, through the folder command: nothing new, all counted.
    env.QueueDialogAnswer({folder});
    frame->OnCommand(ID_FOLDER_ADD);
    QCOMPARE(env.DialogRequests().back().kind, FileDialogRequest::Folder);
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 5);
    // Only the three scripts found in the folder are counted as listed; a.js and notes.txt lie
    // outside it and do not enter the count.
    QCOMPARE(ToQt(frame->GetMessageText()), U("0 件のファイルを追加しました（既にリストにあるファイル：3 件）"));

    // Other names of listed files: a symbolic link, a hard link, a path through "..",
    // a link and its file in one drop. None is added; each counts as listed.
    const auto path = [&](const char* name) { return env.Path(QString(name)); };
    QCOMPARE(::symlink(a.GetString(), path("link.js").GetString()), 0);
    QCOMPARE(::link(a.GetString(), path("hard.js").GetString()), 0);
    const CString fresh = env.MakeFile("fresh.js", "f");
    QCOMPARE(::symlink(fresh.GetString(), path("fresh-link.js").GetString()), 0);
    // The first three paths all lead to a.js. fresh.js is new, and its link is then matched
    // against the entry added a moment earlier in the same drop: 1 added, 4 listed. fresh.js has
    // to come before its link, as the row is expected under that name.
    frame->OnDropFiles({path("link.js"), path("hard.js"), path("dropped/../a.js"), fresh, path("fresh-link.js")});
    QCOMPARE(RowNames(*frame), QStringList({"inside.js", "m.mjs", "c.cjs", "a.js", "notes.txt", "fresh.js"}));
    QCOMPARE(ToQt(frame->GetMessageText()), U("1 件のファイルを追加しました（既にリストにあるファイル：4 件）"));
    VerifyRowsMatchList(*frame);
}

void AddRemoveTest::dropWorksDuringRun() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    const CString a = env.MakeFile("a.js", "a"), b = env.MakeFile("b.js", "b");
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    frame->OnDropFiles({a});
    // Only the mode is set; no worker is started, so the list cannot change by itself while the
    // drop is handled.
    frame->m_workspace.m_run.m_nRunMode = RUN_ALL;
    frame->OnDropFiles({b});
    QCOMPARE(RowNames(*frame), QStringList({"a.js", "b.js"}));
    VerifyRowsMatchList(*frame);
}

void AddRemoveTest::deleteSelectedRows() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    const CString a = env.MakeFile("a.js", "a"), b = env.MakeFile("b.js", "b"), c = env.MakeFile("c.js", "c");
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    frame->OnDropFiles({a, b, c});

    frame->GetActiveView()->SelectRow(1);
    frame->FindAction(ID_LIST_DELETE)->trigger();
    QCOMPARE(RowNames(*frame), QStringList({"a.js", "c.js"}));
    VerifyRowsMatchList(*frame);
    // c moved up from index 2 to 1, so the next deletion at row 1 must take c and not the file
    // that stood there before.
    QCOMPARE(frame->m_workspace.m_fileList.GetAt(1)->m_strPath, c);

    // From the context menu, on the row now second: exactly that file goes.
    frame->GetActiveView()->SelectRow(1);
    frame->UpdateCommandUI();
    frame->FindPopupAction(ID_LIST_DELETE)->trigger();
    QCOMPARE(RowNames(*frame), QStringList({"a.js"}));
    VerifyRowsMatchList(*frame);
    QVERIFY(PathExists(b) && PathExists(c));  // the files themselves stay
    QVERIFY(env.TakeMessages().isEmpty());
}

void AddRemoveTest::deleteKeyRemovesTheSelectedRow() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    const CString a = env.MakeFile("a.js", "a"), b = env.MakeFile("b.js", "b");
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    frame->OnDropFiles({a, b});
    frame->GetActiveView()->SelectRow(0);
    // The key goes to the list view itself, which tests the keyboard route and not the menu
    // command.
    QTest::keyClick(frame->GetActiveView(), Qt::Key_Delete);
    QCOMPARE(RowNames(*frame), QStringList({"b.js"}));
    VerifyRowsMatchList(*frame);
    QVERIFY(QFile::exists(ToQt(a)));  // the file itself stays
}

void AddRemoveTest::deleteWithoutSelectionAsks() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    frame->OnDropFiles({env.MakeFile("a.js", "a")});
    // Selecting -1 clears the selection, so the outcome does not hang on what the drop may have
    // left selected.
    frame->GetActiveView()->SelectRow(-1);
    frame->OnDeleteRow();
    QCOMPARE(env.TakeMessages(), QStringList({QString::fromUtf8("行を選択して下さい。")}));
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 1);
}

void AddRemoveTest::clearRemovesEverythingButTheFiles() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    const CString a = env.MakeFile("a.js", "a"), b = env.MakeFile("b.js", "b");
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    frame->OnDropFiles({a, b});
    frame->FindAction(ID_LIST_CLEAR)->trigger();
    QCOMPARE(frame->GetActiveView()->GetItemCount(), 0);
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 0);
    QVERIFY(PathExists(a) && PathExists(b));
    QVERIFY(env.TakeMessages().isEmpty());
    // With the list empty the command has to be disabled, without the test asking for an update of
    // the commands.
    QVERIFY(!frame->FindAction(ID_LIST_CLEAR)->isEnabled());
}

void AddRemoveTest::closeWritesFourKeysPerEntry() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", "aaaa"), b = env.MakeFile("b.js", "bb");
    const CString backup = env.MakeFile("a.bak.js", "aaaaaaaa");
    // An earlier, longer list: its later keys stay unread behind the new count.
    QStringList lines = {"Count=3"};
    // Each entry takes four numbered keys: src for the path, bck for the backup, flg for the
    // processed flag and sdt for the time stamp.
    for (int i = 0; i < 3; ++i)
        lines << QStringLiteral("src%1=/old/%1.js").arg(i) << QStringLiteral("bck%1=").arg(i)
              << QStringLiteral("flg%1=0").arg(i) << QStringLiteral("sdt%1=").arg(i);
    // The 0 keeps the saved list hidden at start, so the frame opens without the three /old
    // entries and the two dropped files become entries 0 and 1.
    env.WriteIniWithList(lines, 0);
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    frame->OnDropFiles({a, b});
    // The state a run would leave is set by hand, so that one entry is saved with flag and backup
    // and the other without.
    frame->m_workspace.m_fileList.GetAt(0)->m_bProcessed = 1;
    frame->m_workspace.m_fileList.GetAt(0)->m_strBackupPath = backup;
    frame->close();

    // The hidden list of the last start is written back behind the shown one.
    const QByteArray ini = env.ReadIni();
    // Two shown entries plus three hidden ones.
    QCOMPARE(IniValue(ini, "save", "Count"), QStringLiteral("5"));
    // Both entries are expected with their file's time stamp, also b.js, which was never processed
    // and which gets no stamp when it is added.
    const QStringList expected[2] = {{ToQt(a), ToQt(backup), "1", ToQt(GetFileTimeStamp(a))},
                                     {ToQt(b), "", "0", ToQt(GetFileTimeStamp(b))}};
    for (int i = 0; i < 2; ++i) {
        QStringList actual;
        for (const char* key : {"src", "bck", "flg", "sdt"}) actual << IniValue(ini, "save", key + QString::number(i));
        QCOMPARE(actual, expected[i]);
    }
    // The hidden entries are renumbered behind the shown ones: /old/0.js moves from src0 to src2,
    // and /old/2.js from src2 to src4. They are kept although the test never makes those files.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(IniValue(ini, "save", QStringLiteral("src%1").arg(i + 2)), QStringLiteral("/old/%1.js").arg(i));
}

// Removing minified files from the list is asked first, naming how many there are;
// "no" keeps every row. Unprocessed rows go without a question.
void AddRemoveTest::removingMinifiedRowsAsksFirst() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    const CString a = env.MakeFile("a.js", "a"), b = env.MakeFile("b.js", "b"), c = env.MakeFile("c.js", "c");
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    frame->OnDropFiles({a, b, c});
    // Rows 0 and 1 count as minified and row 2 stays unprocessed, which gives the counts 2, 1 and
    // none in the questions below.
    for (int i = 0; i < 2; ++i) frame->m_workspace.m_fileList.GetAt(i)->m_bProcessed = 1;
    QStringList asked;
    int answer = IDNO;
    // The hook records each text and gives the current answer to yes/no boxes, IDOK to others. It
    // captures by reference, so changing the variable later changes the reply without setting a
    // new hook.
    const MessageBoxHook old = SetMessageBoxHook([&](const CString& text, unsigned type) {
        asked << ToQt(text);
        return (type & MB_YESNO) != 0 ? answer : IDOK;
    });
    // The two adjacent literals join into the placeholder %1, which arg() fills with the number of
    // minified files.
    const QString question =
        U("縮小済みのファイルが%"
          "1件あります。\nリストから削除しても、元のファイルはバックアップフォルダに残ります。\n削除しますか？");
    frame->FindAction(ID_LIST_CLEAR)->trigger();
    // One question covers the whole list, and it names 2 although three rows would go.
    QCOMPARE(asked, QStringList({question.arg(2)}));
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 3);
    frame->GetActiveView()->SelectRow(0);
    frame->OnDeleteRow();
    QCOMPARE(asked.size(), 2);
    // Only the selected row is counted, so the number is 1 while two minified files are listed.
    QCOMPARE(asked.back(), question.arg(1));
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 3);
    frame->GetActiveView()->SelectRow(2);
    frame->OnDeleteRow();  // unprocessed: no question
    QCOMPARE(asked.size(), 2);
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 2);
    // From here on the hook says yes; the two minified rows still listed go after a third
    // question.
    answer = IDYES;
    frame->FindAction(ID_LIST_CLEAR)->trigger();
    QCOMPARE(asked.size(), 3);
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 0);
    // The hook refers to local variables of this test, so the former one is put back before they
    // go out of scope.
    SetMessageBoxHook(old);
}

// With the list hidden at start, a close writes it back: the saved list with its
// processed entries and backups is still there for the next start that shows it.
void AddRemoveTest::hiddenListIsKeptInTheFile() {
    CFrameTestEnv env;
    const CString a = env.MakeFile("a.js", "aaaa"), backup = env.MakeFile("a.bak.js", "aaaaaaaa");
    env.WriteIniWithList({"Count=1", "src0=" + ToQt(a), "bck0=" + ToQt(backup), "flg0=1", "sdt0="}, 0);
    {
        // The inner block closes and destroys the frame before the settings file is read, so the
        // checks see its final state.
        auto frame = env.CreateFrame();
        QVERIFY(frame);
        // The saved entry is not loaded into the list, so the count of 1 found later can only come
        // from the hidden list being written back.
        QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 0);
        frame->close();
    }
    const QByteArray ini = env.ReadIni();
    QCOMPARE(IniValue(ini, "save", "Count"), QStringLiteral("1"));
    QCOMPARE(IniValue(ini, "save", "src0"), ToQt(a));
    QCOMPARE(IniValue(ini, "save", "bck0"), ToQt(backup));
    QCOMPARE(IniValue(ini, "save", "flg0"), QStringLiteral("1"));
}

QTEST_MAIN(AddRemoveTest)
#include "AddRemoveTest.moc"
