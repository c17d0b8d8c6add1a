// Message boxes through Qt.
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "platform/DialogFrame.h"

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
    // A box that only says OK warns; the desktop the users come from shows the
    // warning sign on such a box.
    QMessageBox::Icon icon = QMessageBox::Warning;
    switch (type & 0xF0) {
    case MB_ICONSTOP: icon = QMessageBox::Critical; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, QStringLiteral("Ulvaro"),
                    QString::fromUtf8(text.GetString(), text.GetLength()), QMessageBox::Ok,
                    QApplication::activeWindow());
    UseDialogFrame(&box);
    box.exec();
    return IDOK;
}
