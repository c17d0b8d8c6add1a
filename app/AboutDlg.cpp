// The about box, laid out in dialog units of its font like the original resource:
// 235 by 55 units, icon at the left, two lines of text, OK at the right.
#include "app/AboutDlg.h"

#include "Version.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "app/DialogUnits.h"
#include "platform/DialogFrame.h"

namespace {

const DialogRect s_iconRect = {11, 17, 20, 20};
const DialogRect s_nameRect = {40, 10, 119, 8};
const DialogRect s_legalRect = {40, 25, 119, 8};
const DialogRect s_okRect = {178, 7, 50, 16};
constexpr int s_dialogWidth = 235;
constexpr int s_dialogHeight = 55;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));
    setWindowTitle(QString::fromUtf8("バージョン情報 Ulvaro"));
    UseDialogFrame(this);
    // The face of the Windows desktop; elsewhere a Japanese gothic font stands in.
    QFont::insertSubstitutions(
        QStringLiteral("MS UI Gothic"),
        {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
         QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic")});
    QFont font(QStringLiteral("MS UI Gothic"), 9);
    setFont(font);
    const CDialogUnits units(font);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    const QRect iconRect = units.Rect(s_iconRect);
    const QIcon programIcon = QApplication::windowIcon();
    icon->setPixmap(programIcon.pixmap(iconRect.size()));
    icon->setGeometry(iconRect);

    auto* name = new QLabel(QStringLiteral("Ulvaro Version " ULVARO_VERSION), this);
    name->setObjectName(QStringLiteral("aboutName"));
    name->setGeometry(units.Rect(s_nameRect).adjusted(0, -2, 0, 4));

    auto* legal = new QLabel(QStringLiteral("Copyright (C) 2026 Ulvaro developers"), this);
    legal->setObjectName(QStringLiteral("aboutLegal"));
    legal->setGeometry(units.Rect(s_legalRect).adjusted(0, -2, 0, 4));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    ok->setGeometry(units.Rect(s_okRect));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(units.X(s_dialogWidth), units.Y(s_dialogHeight));
}
