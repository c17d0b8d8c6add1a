// The frame of every dialog and message box: a title, a system menu and a close
// button, no minimise or maximise button.
#pragma once

class QWidget;

void UseDialogFrame(QWidget* dialog);
