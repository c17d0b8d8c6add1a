#include "platform/DialogFrame.h"

#include <QWidget>

void UseDialogFrame(QWidget* dialog) {
    // Without CustomizeWindowHint the window manager chooses the buttons, and some
    // give a dialog minimise and maximise.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
}
