// The pictures compiled into the program are reachable from any program that links
// the user-interface library and have the sizes the toolbar and the desktop expect.
#include <QImage>
#include <QTest>

#include "app/ProgramIcon.h"

class IconsTest : public QObject {
    Q_OBJECT
private slots:
    void pictures_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        for (const char* name : {"add", "clear", "compress-all", "compress-selected", "stop", "settings", "ulvaro"})
            QTest::newRow(name) << QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)) << 16;
        for (int size : {48, 64, 128})
            QTest::newRow(qPrintable(QString::number(size)))
                << QStringLiteral(":/icons/ulvaro-%1.png").arg(size) << size;
    }
    void pictures() {
        QFETCH(QString, path);
        QFETCH(int, size);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        // Something is drawn: a picture of only transparent pixels would pass the checks above.
        int opaque = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) opaque += qAlpha(image.pixel(x, y)) == 255;
        QVERIFY(opaque > size * size / 8);
    }
    // The window icon offers each built-in size, so the about box draws no blown-up 16 px picture.
    void programIconSizes() {
        if (QIcon::hasThemeIcon("ulvaro")) QSKIP("an installed theme icon takes precedence");
        const QList<QSize> sizes = ProgramIcon().availableSizes();
        for (int size : {16, 48, 64, 128})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    }
};

QTEST_MAIN(IconsTest)
#include "IconsTest.moc"
