// CAboutDlg: the about box with the program's icon, name and version, the legal
// notice and an OK button; OK and Escape close it.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
