// Pictures of the file and folder dialogs the program shows, for a person to look at,
// with every text each one carries (labels, buttons, tooltips, column heads, the
// rows of its file list and the entries of its context menu) printed below its name:
//   xvfb-run -a frame_dialog_screenshots <empty folder>
// writes <folder>/add-files.png, add-files-details.png, add-folder.png, settings.png,
// program.png, and cannot-open.png: the box when the desktop's opener on the PATH
// (if any) cannot open a file. Runs on the screen it is given (an X server such as Xvfb), so that
// fonts and frames are drawn as a desktop draws them.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <functional>

#include "app/DlgSetting.h"
#include "app/MainFrame.h"
#include "app/UlvaroApp.h"
#include "app/UlvaroView.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/QtText.h"

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

void Print(const QString& what, const QString& text) {
    if (!text.trimmed().isEmpty()) std::printf("  %s: %s\n", qPrintable(what), qPrintable(text.simplified()));
}

// The texts of the rows and column heads a view shows.
void PrintView(const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    if (model == nullptr || !view->isVisible()) return;
    for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
        Print(QStringLiteral("head"), model->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < model->rowCount(view->rootIndex()) && r < 12; ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
            cells << model->index(r, c, view->rootIndex()).data().toString();
        Print(QStringLiteral("row"), cells.join(QStringLiteral(" | ")));
    }
}

void PrintTexts(QWidget* dialog) {
    Print(QStringLiteral("title"), dialog->windowTitle());
    for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->toolTip().isEmpty()) Print(QStringLiteral("tooltip"), w->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(w)) Print(QStringLiteral("label"), label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            Print(QStringLiteral("button"), button->text());
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) Print(QStringLiteral("edit"), edit->text());
        if (const auto* combo = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i) Print(QStringLiteral("choice"), combo->itemText(i));
        if (const auto* view = qobject_cast<const QAbstractItemView*>(w))
            if (qobject_cast<const QComboBox*>(w->parentWidget()) == nullptr) PrintView(view);
    }
    for (const QAction* action : dialog->findChildren<QAction*>()) Print(QStringLiteral("action"), action->text());
}

// Runs show, and while its modal dialog is up (after its list has been read), prints
// its texts, saves its picture as <root>/<name>.png, lets prepare change it first and
// closes it.
void Shoot(const QString& root, const QString& name, const std::function<void()>& show,
           const std::function<void(QWidget*)>& prepare = nullptr) {
    QTimer::singleShot(1200, [=] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) return;
        if (prepare) prepare(dialog);
        QTest::qWait(600);
        std::printf("%s\n", qPrintable(name));
        PrintTexts(dialog);
        dialog->grab().save(root + "/" + name + ".png");
        auto* dlg = qobject_cast<QDialog*>(dialog);
        if (dlg) dlg->reject();
    });
    show();
}

void ShowDetails(QWidget* dialog) {
    if (auto* files = qobject_cast<QFileDialog*>(dialog)) files->setViewMode(QFileDialog::Detail);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: frame_dialog_screenshots <empty folder>\n");
        return 2;
    }
    QApplication app(argc, argv);
    LoadStandardDialogTexts();
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString site = root + "/site";
    QDir().mkpath(root + "/backup");
    Write(site + "/app.js", "var a = 1;\n");
    Write(site + "/lib/util.js", "var b = 2;\n");
    Write(site + "/readme.txt", "text\n");
    Write(site + "/style.css", "a{}\n");
    Write(root + "/Ulvaro.ini", ("[Folder]\nBackup=" + root + "/backup\nOpenedBefore=" + site +
                                 "/\n[save]\nAutoSave=1\nCount=1\nsrc0=" + site + "/app.js\n")
                                    .toUtf8());
    SetProfileFileName(CString(QFile::encodeName(root + "/Ulvaro.ini").constData()));

    // The settings file was written here, not by the program: trust it without asking.
    SetMessageBoxHook([](const CString& text, unsigned) {
        std::printf("box: %s\n", text.GetString());
        return IDYES;
    });
    CMainFrame frame;
    if (frame.OnCreate() != 0) return 1;
    frame.show();
    Shoot(root, "add-files", [&] { frame.OnAddFiles(); });
    Shoot(
        root, "add-files-details", [&] { frame.OnAddFiles(); }, ShowDetails);
    Shoot(
        root, "add-folder", [&] { frame.OnAddFolder(); }, ShowDetails);
    Shoot(root, "settings", [&] { frame.OnSettings(); });
    // With no program of the user's own.
    frame.m_workspace.m_setting.SetProgram("");
    Shoot(root, "settings-no-program", [&] { frame.OnSettings(); });
    // The program chooser of the settings dialog, opened over it.
    QTimer::singleShot(1000, [&] {
        auto* settings = qobject_cast<CDlgSetting*>(QApplication::activeModalWidget());
        auto* browse = settings ? settings->findChild<QAbstractButton*>(QStringLiteral("IDC_PROGRAM_BROWSE")) : nullptr;
        if (browse == nullptr) return;
        Shoot(
            root, "program", [browse] { browse->setEnabled(true), browse->click(); }, ShowDetails);
        settings->reject();
    });
    frame.OnSettings();

    // The real box this time, after the opener has ended.
    SetMessageBoxHook(nullptr);
    frame.GetActiveView()->SelectRow(0);
    Shoot(root, "cannot-open", [&] {
        frame.OnViewFile();
        QTest::qWait(3000);
    });
    return 0;
}
