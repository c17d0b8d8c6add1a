// Message boxes through Qt.
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "platform/DialogFrame.h"
#include "platform/QtText.h"

namespace {
MessageBoxHook s_hook;
}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    MessageBoxHook previous = std::move(s_hook);
    s_hook = std::move(hook);
    return previous;
}

int AfxMessageBox(const CString& text, unsigned type) {
    if (s_hook) return s_hook(text, type);
    const bool question = (type & 0x0F) == MB_YESNO;
    // A box that only says OK warns and a box that offers a choice asks, as the desktop
    // the users come from shows them, unless the caller names another sign.
    QMessageBox::Icon icon = question ? QMessageBox::Question : QMessageBox::Warning;
    switch (type & 0xF0) {
    case MB_ICONSTOP: icon = QMessageBox::Critical; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, QStringLiteral("Ulvaro"), TextToQt(text),
                    question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, QApplication::activeWindow());
    if (question && (type & MB_DEFBUTTON2) != 0) box.setDefaultButton(QMessageBox::No);
    UseDialogFrame(&box);
    const int pressed = box.exec();
    if (question) return pressed == QMessageBox::Yes ? IDYES : IDNO;
    return IDOK;
}
