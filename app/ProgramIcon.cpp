/*
 * Collects the bundled pictures into one icon first, because the theme lookup takes it as its
 * fallback.
 */
#include "app/ProgramIcon.h"

QIcon ProgramIcon() {
    QIcon own;
    for (const char* path :
         {":/icons/ulvaro.png", ":/icons/ulvaro-48.png", ":/icons/ulvaro-64.png", ":/icons/ulvaro-128.png"})
        own.addFile(QString::fromLatin1(path));
    return QIcon::fromTheme(QStringLiteral("ulvaro"), own);
}
