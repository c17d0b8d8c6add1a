// CDlgSetting: the modal settings dialog. It edits the backup folder, how a file is
// opened for viewing, whether the previous list is shown at start, whether license
// comments stay in the minified files and which encoding files are read in, and stores the
// values into the settings record it is given when the user confirms with OK. It never
// writes the settings file itself: its caller saves after OK.
#pragma once

#include <QDialog>

class CSetting;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgSetting : public QDialog {
    Q_OBJECT
public:
    // Control numbers; each control's object name is its name below ("IDC_PROGRAM", ...).
    enum {
        IDD = 9,
        IDC_BACKUP_FOLDER = 1000,
        IDC_BACKUP_BROWSE = 1001,
        IDC_OPEN_ASSOCIATED = 1002,
        IDC_OPEN_PROGRAM = 1003,
        IDC_PROGRAM = 1004,
        IDC_PROGRAM_BROWSE = 1005,
        IDC_SHOW_PREVIOUS = 1006,
        IDC_HIDE_PREVIOUS = 1007,
        IDC_KEEP_LICENSE = 1008,
        IDC_ENCODING = 1009,
    };

    CDlgSetting(CSetting& setting, QWidget* parent = nullptr);

    // Fills the controls from the settings record and runs the dialog modally.
    // Returns 1 (OK) or 2 (Cancel).
    int DoModal();
    // Fills the controls from the settings record; DoModal calls it before showing.
    bool OnInitDialog();

private slots:
    void OnBackupBrowse();
    void OnOK();
    void OnProgramBrowse();
    void OnOpenAssociated();
    void OnOpenProgram();

private:
    void CreateControls();
    void CreateOutputControls();
    void ConnectControls();
    void LayOut();
    void SetProgramEnabled(bool enabled);

    CSetting& m_setting;
    QLabel* m_staticBackup = nullptr;
    QLineEdit* m_editBackup = nullptr;
    QPushButton* m_btnBackupBrowse = nullptr;
    QGroupBox* m_groupOpen = nullptr;
    QRadioButton* m_radioAssociated = nullptr;
    QRadioButton* m_radioProgram = nullptr;
    QLineEdit* m_editProgram = nullptr;
    QPushButton* m_btnProgramBrowse = nullptr;
    QGroupBox* m_groupPrevious = nullptr;
    QRadioButton* m_radioShow = nullptr;
    QRadioButton* m_radioHide = nullptr;
    QGroupBox* m_groupOutput = nullptr;
    QCheckBox* m_checkKeepLicense = nullptr;
    QLabel* m_staticEncoding = nullptr;
    QComboBox* m_comboEncoding = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QButtonGroup* m_openGroup = nullptr;
    QButtonGroup* m_previousGroup = nullptr;
};
