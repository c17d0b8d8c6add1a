// The main window's place and size from one start to the next: a frame closed at a
// place and size leaves them in the settings file's [Window] section and the next
// frame gets them back, maximised too; a place off every screen, or a size larger
// than the screen, comes back on the screen; without a place, or with a damaged one,
// the window opens 700 by 400 in the middle.
#include <QDir>
#include <QScreen>
#include <QTest>

#include "tests/gui/support/FrameTestSupport.h"

class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void closedGeometryComesBack_data();
    void closedGeometryComesBack();
    void maximisedComesBackMaximised();
    void offScreenComesBackOnScreen_data();
    void offScreenComesBackOnScreen();
    void noOrDamagedPlacementCentres_data();
    void noOrDamagedPlacementCentres();
};

namespace {

QRect Available(const QWidget& w) { return w.screen()->availableGeometry(); }

// Puts the frame's corner at place.topLeft() and gives it place.size() inside.
void Place(QWidget& frame, const QRect& place) {
    frame.resize(place.size());
    frame.move(place.topLeft());
}

QString Describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

void WindowPlacementTest::closedGeometryComesBack_data() {
    QTest::addColumn<QRect>("place");  // the frame's corner, the size inside it
    QTest::newRow("moved and resized") << QRect(40, 60, 640, 380);
    QTest::newRow("top left corner") << QRect(0, 0, 500, 300);
    QTest::newRow("taller than the default") << QRect(120, 10, 560, 520);
}

void WindowPlacementTest::closedGeometryComesBack() {
    QFETCH(QRect, place);
    CFrameTestEnv env;
    env.WriteIniWithList({"Count=1", "src0=" + QDir::current().filePath("a.js")});
    env.MakeFile("a.js", "var a;\n");
    {
        auto frame = env.CreateFrame();
        QVERIFY(frame);
        Place(*frame, place);
        QCOMPARE(frame->frameGeometry().topLeft(), place.topLeft());
        frame->close();
    }
    const QByteArray ini = env.ReadIni();
    QCOMPARE(IniValue(ini, "Window", "Left"), QString::number(place.left()));
    QCOMPARE(IniValue(ini, "Window", "Top"), QString::number(place.top()));
    QCOMPARE(IniValue(ini, "Window", "Width"), QString::number(place.width()));
    QCOMPARE(IniValue(ini, "Window", "Height"), QString::number(place.height()));
    QCOMPARE(IniValue(ini, "Window", "Maximized"), QStringLiteral("0"));

    auto frame = env.CreateFrame();
    QVERIFY(frame);
    QCOMPARE(frame->pos(), place.topLeft());
    QCOMPARE(frame->size(), place.size());
    QVERIFY(!frame->isMaximized());
    // The list and the other settings are as they were.
    QCOMPARE(frame->m_workspace.m_fileList.GetCount(), 1);
    QCOMPARE(IniValue(env.ReadIni(), "save", "AutoSave"), QStringLiteral("1"));
}

void WindowPlacementTest::maximisedComesBackMaximised() {
    CFrameTestEnv env;
    env.WriteIniWithList({});
    const QRect normal(50, 70, 600, 350);
    {
        auto frame = env.CreateFrame();
        QVERIFY(frame);
        Place(*frame, normal);
        frame->showMaximized();
        QTRY_VERIFY(frame->isMaximized());
        frame->close();
    }
    QCOMPARE(IniValue(env.ReadIni(), "Window", "Maximized"), QStringLiteral("1"));
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    QTRY_VERIFY(frame->isMaximized());
    frame->showNormal();
    QTRY_COMPARE(frame->pos(), normal.topLeft());
    QCOMPARE(frame->size(), normal.size());
}

void WindowPlacementTest::offScreenComesBackOnScreen_data() {
    QTest::addColumn<QPoint>("offset");  // from the screen's available area's top left
    QTest::addColumn<QSize>("size");     // 0 stands for the screen's size plus 400
    QTest::newRow("right of the screen") << QPoint(5000, 100) << QSize(640, 380);
    QTest::newRow("below the screen") << QPoint(100, 5000) << QSize(640, 380);
    QTest::newRow("left and above") << QPoint(-3000, -3000) << QSize(640, 380);
    QTest::newRow("title bar above the top") << QPoint(100, -200) << QSize(640, 380);
    QTest::newRow("larger than the screen") << QPoint(0, 0) << QSize(0, 0);
}

void WindowPlacementTest::offScreenComesBackOnScreen() {
    QFETCH(QPoint, offset);
    QFETCH(QSize, size);
    CFrameTestEnv env;
    env.WriteIniWithList({});
    QRect screen;
    {
        auto frame = env.CreateFrame();
        QVERIFY(frame);
        screen = Available(*frame);
        if (size.isNull()) size = screen.size() + QSize(400, 400);
        Place(*frame, QRect(screen.topLeft() + offset, size));
        frame->close();
    }
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    QVERIFY2(screen.contains(frame->frameGeometry()), qPrintable(Describe(frame->frameGeometry())));
    // As much of it as fits: a window within the screen's size keeps its size.
    if (size.width() < screen.width()) QCOMPARE(frame->size(), size);
}

void WindowPlacementTest::noOrDamagedPlacementCentres_data() {
    QTest::addColumn<QString>("window");  // the [Window] section's lines, "|" between them
    QTest::newRow("no placement") << "";
    QTest::newRow("no corner") << "Width=500|Height=300";
    QTest::newRow("no height") << "Left=10|Top=10|Width=500";
    QTest::newRow("zero width") << "Left=10|Top=10|Width=0|Height=300";
    QTest::newRow("negative height") << "Left=10|Top=10|Width=500|Height=-300";
    QTest::newRow("not numbers") << "Left=here|Top=there|Width=wide|Height=high";
}

void WindowPlacementTest::noOrDamagedPlacementCentres() {
    QFETCH(QString, window);
    CFrameTestEnv env;
    QStringList lines;
    if (!window.isEmpty()) lines << "[Window]" << window.split('|');
    env.WriteIniWithList(lines);
    auto frame = env.CreateFrame();
    QVERIFY(frame);
    QCOMPARE(frame->size(), QSize(700, 400));
    QVERIFY((frame->frameGeometry().center() - Available(*frame).center()).manhattanLength() <= 2);
}

QTEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
