// The file and folder dialogs the program shows speak Japanese in their list too:
// the kind of a folder, the sizes and times (which Qt writes in the system's
// language), the types of files, the column heads, the tooltips of their buttons and
// the entries of their context menu; and the list still sorts folders first and
// sizes by value.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/UlvaroApp.h"
#include "tests/gui/support/FrameTestSupport.h"

class FileDialogTextsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(LoadStandardDialogTexts(), "Qt's Japanese translations (qt6-translations-l10n) are not installed");
    }
    void listSpeaksJapanese_data();
    void listSpeaksJapanese();
};

namespace {

// English words that Qt's dialogs write where nothing translates them.
const QRegularExpression kEnglish(QStringLiteral(
    "\\b(Folder|Drive|Shortcut|Unknown|bytes?|KiB|MiB|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|AM|PM|"
    "program|document|File|Name|Size|Type|Date|Modified|Back|Forward|Parent|Create|New|View|Detail|List|"
    "Rename|Delete|Show|hidden)\\b"));

// The rows of the detailed list, each as its cells joined by " | ".
QStringList Rows(const QTreeView* tree) {
    QStringList rows;
    const QAbstractItemModel* model = tree->model();
    for (int r = 0; r < model->rowCount(tree->rootIndex()); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(tree->rootIndex()); ++c)
            cells << model->index(r, c, tree->rootIndex()).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

}  // namespace

void FileDialogTextsTest::listSpeaksJapanese_data() {
    QTest::addColumn<bool>("folders");  // the add-folder dialog, else the add-files one
    QTest::newRow("add files") << false;
    QTest::newRow("add a folder") << true;
}

void FileDialogTextsTest::listSpeaksJapanese() {
    QFETCH(bool, folders);
    CFrameTestEnv env;
    env.MakeFolder(QStringLiteral("backup"));
    const CString site = env.MakeFolder(QStringLiteral("site"));
    env.MakeFolder(QStringLiteral("site/zlib"));
    env.MakeFile(QStringLiteral("site/small.js"), QByteArray(10, 'a'));
    env.MakeFile(QStringLiteral("site/big.js"), QByteArray(3000, 'a'));
    env.MakeFile(QStringLiteral("site/mid.js"), QByteArray(200, 'a'));
    env.WriteIni({"[Folder]", "Backup=" + ToQt(env.Path(QStringLiteral("backup"))), "OpenedBefore=" + ToQt(site) + "/",
                  "[save]", "AutoSave=1"});
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    const FileDialogHook hook = SetFileDialogHook(nullptr);

    QStringList rows, bySize, texts;
    bool shown = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || shown) return;
        shown = true;
        poll.stop();
        dialog->setViewMode(QFileDialog::Detail);
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (tree != nullptr) {
            const int wanted = folders ? 1 : 4;
            const bool read =
                QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) == wanted; }, 10000);
            // A click on a column head sorts at once.
            tree->header()->setSortIndicator(1, Qt::AscendingOrder);
            bySize = Rows(tree);
            tree->header()->setSortIndicator(0, Qt::AscendingOrder);
            if (read) rows = Rows(tree);
            for (int c = 0; c < tree->model()->columnCount(); ++c)
                texts << tree->model()->headerData(c, Qt::Horizontal).toString();
        }
        for (const QWidget* w : dialog->findChildren<QWidget*>()) texts << w->toolTip();
        for (const QAction* action : dialog->findChildren<QAction*>()) texts << action->text();
        dialog->reject();
    });
    poll.start();
    if (folders)
        frame->OnAddFolder();
    else
        frame->OnAddFiles();
    SetFileDialogHook(hook);
    QVERIFY(shown);

    const QString time = QStringLiteral(" \\| \\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}$");
    QVERIFY2(!rows.isEmpty(), "the dialog's list was not read");
    QVERIFY2(QRegularExpression("^zlib \\|  \\| " + U("フォルダー") + time).match(rows[0]).hasMatch(),
             qPrintable(rows[0]));
    if (!folders) {
        QCOMPARE(rows.size(), 4);
        QVERIFY2(QRegularExpression("^big.js \\| 2.9 KB \\| .+" + time).match(rows[1]).hasMatch(), qPrintable(rows[1]));
        QVERIFY2(QRegularExpression("^mid.js \\| 200 " + U("バイト") + " \\| .+" + time).match(rows[2]).hasMatch(),
                 qPrintable(rows[2]));
        QCOMPARE(bySize.size(), 4);
        QVERIFY2(bySize[0].startsWith("zlib |") && bySize[1].startsWith("small.js |") &&
                     bySize[2].startsWith("mid.js |") && bySize[3].startsWith("big.js |"),
                 qPrintable(bySize.join('\n')));
    }
    for (const QString& text : rows + texts) QVERIFY2(!kEnglish.match(text).hasMatch(), qPrintable(text));
}

QTEST_MAIN(FileDialogTextsTest)
#include "FileDialogTextsTest.moc"
