// The settings dialog. Controls are placed in dialog units, converted to pixels
// through the dialog font's average character width (a quarter of it per unit) and
// height (an eighth per unit), so the dialog keeps its proportions at any font size.
// When a text needs more room than its control has in that font (wide Japanese glyphs
// against a narrow Latin average), the whole layout is stretched by the same factor
// instead of clipping the text.
#include "app/DlgSetting.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>

#include <sys/stat.h>

#include <algorithm>

#include "app/DialogUnits.h"
#include "app/ViewerChoice.h"
#include "filelist/Setting.h"
#include "platform/DialogFrame.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/QtText.h"
#include "util/BrowseForFolder.h"
#include "util/FileHelpers.h"

namespace {

// The dialog's size and each control's rectangle in dialog units.
constexpr int kDialogWidth = 259;
constexpr int kDialogHeight = 212;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A settings file value is one line: a text with a line break could not be kept.
bool HasLineBreak(const CString& s) { return s.FindOneOf("\r\n") >= 0; }

// Creates one folder level for the user alone (it is to hold backups); its parent must exist.
bool CreateOneFolder(const CString& path) { return !path.IsEmpty() && ::mkdir(path, 0700) == 0; }

}  // namespace

CDlgSetting::CDlgSetting(CSetting& setting, QWidget* parent) : QDialog(parent), m_setting(setting) {
    setObjectName(QStringLiteral("CDlgSetting"));
    setWindowTitle(QString::fromUtf8("設定"));
    UseDialogFrame(this);
    setModal(true);
    CreateControls();
    LayOut();
}

// How the minified files are written: license comments kept, the encoding files are read in.
void CDlgSetting::CreateOutputControls() {
    m_groupOutput = new QGroupBox(Text("圧縮後のファイル"), this);
    m_checkKeepLicense = new QCheckBox(Text("ライセンスコメントを残す"), this);
    m_checkKeepLicense->setObjectName(QStringLiteral("IDC_KEEP_LICENSE"));
    m_staticEncoding = new QLabel(Text("文字コード"), this);
    m_comboEncoding = new QComboBox(this);
    m_comboEncoding->setObjectName(QStringLiteral("IDC_ENCODING"));
    // In the order of the setting's values 0, 1 and 2.
    m_comboEncoding->addItems({Text("自動"), QStringLiteral("UTF-8"), QStringLiteral("Shift_JIS")});
}

// Controls in tab order, each named after its control number.
void CDlgSetting::CreateControls() {
    m_staticBackup = new QLabel(Text("バックアップ先フォルダを指定して下さい。"), this);

    m_editBackup = new QLineEdit(this);
    m_editBackup->setObjectName(QStringLiteral("IDC_BACKUP_FOLDER"));
    m_btnBackupBrowse = new QPushButton(Text("参照"), this);
    m_btnBackupBrowse->setObjectName(QStringLiteral("IDC_BACKUP_BROWSE"));

    m_groupOpen = new QGroupBox(Text("ファイルを開く際の動作を指定して下さい。"), this);
    m_radioAssociated = new QRadioButton(Text("システムで関連付けられているプログラムで開く"), this);
    m_radioAssociated->setObjectName(QStringLiteral("IDC_OPEN_ASSOCIATED"));
    m_radioProgram = new QRadioButton(Text("以下のプログラムで開く"), this);
    m_radioProgram->setObjectName(QStringLiteral("IDC_OPEN_PROGRAM"));
    m_editProgram = new QLineEdit(this);
    m_editProgram->setObjectName(QStringLiteral("IDC_PROGRAM"));
    // An empty program (or notepad) opens files with the desktop's default application.
    m_editProgram->setPlaceholderText(Text("（空欄：既定のアプリケーションで開く）"));
    m_btnProgramBrowse = new QPushButton(Text("参照"), this);
    m_btnProgramBrowse->setObjectName(QStringLiteral("IDC_PROGRAM_BROWSE"));

    // Like single-line edit boxes elsewhere, these take no line break, not even pasted.
    auto* oneLine = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\r\\n]*")), this);
    m_editBackup->setValidator(oneLine);
    m_editProgram->setValidator(oneLine);

    m_groupPrevious = new QGroupBox(Text("前回起動時の表示"), this);
    m_radioShow = new QRadioButton(Text("表示する"), this);
    m_radioShow->setObjectName(QStringLiteral("IDC_SHOW_PREVIOUS"));
    m_radioHide = new QRadioButton(Text("表示しない"), this);
    m_radioHide->setObjectName(QStringLiteral("IDC_HIDE_PREVIOUS"));

    CreateOutputControls();

    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("IDOK"));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(Text("キャンセル"), this);
    m_btnCancel->setObjectName(QStringLiteral("IDCANCEL"));

    // The group boxes are only frames drawn behind their buttons; they take no focus.
    for (QWidget* w : {static_cast<QWidget*>(m_staticBackup), static_cast<QWidget*>(m_groupOpen),
                       static_cast<QWidget*>(m_groupPrevious), static_cast<QWidget*>(m_groupOutput),
                       static_cast<QWidget*>(m_staticEncoding)})
        w->setFocusPolicy(Qt::NoFocus);
    m_groupOpen->lower();
    m_groupPrevious->lower();
    m_groupOutput->lower();
    ConnectControls();
}

// The radio groups, the tab order and the handlers of the controls.
void CDlgSetting::ConnectControls() {
    // Two radio groups: 1002/1003 and 1006/1007, each exclusive on its own.
    m_openGroup = new QButtonGroup(this);
    m_openGroup->addButton(m_radioAssociated, IDC_OPEN_ASSOCIATED);
    m_openGroup->addButton(m_radioProgram, IDC_OPEN_PROGRAM);
    m_previousGroup = new QButtonGroup(this);
    m_previousGroup->addButton(m_radioShow, IDC_SHOW_PREVIOUS);
    m_previousGroup->addButton(m_radioHide, IDC_HIDE_PREVIOUS);

    setTabOrder(m_editBackup, m_btnBackupBrowse);
    setTabOrder(m_btnBackupBrowse, m_radioAssociated);
    setTabOrder(m_radioAssociated, m_radioProgram);
    setTabOrder(m_radioProgram, m_editProgram);
    setTabOrder(m_editProgram, m_btnProgramBrowse);
    setTabOrder(m_btnProgramBrowse, m_radioShow);
    setTabOrder(m_radioShow, m_radioHide);
    setTabOrder(m_radioHide, m_checkKeepLicense);
    setTabOrder(m_checkKeepLicense, m_comboEncoding);
    setTabOrder(m_comboEncoding, m_btnOK);
    setTabOrder(m_btnOK, m_btnCancel);

    connect(m_btnBackupBrowse, &QPushButton::clicked, this, &CDlgSetting::OnBackupBrowse);
    connect(m_btnOK, &QPushButton::clicked, this, &CDlgSetting::OnOK);
    connect(m_btnProgramBrowse, &QPushButton::clicked, this, &CDlgSetting::OnProgramBrowse);
    connect(m_radioAssociated, &QRadioButton::clicked, this, &CDlgSetting::OnOpenAssociated);
    connect(m_radioProgram, &QRadioButton::clicked, this, &CDlgSetting::OnOpenProgram);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgSetting::LayOut() {
    struct Item {
        QWidget* widget;
        DialogRect du;
    };
    const Item items[] = {
        {m_staticBackup, {8, 8, 163, 8}},         {m_editBackup, {8, 20, 200, 12}},
        {m_btnBackupBrowse, {210, 20, 40, 12}},   {m_groupOpen, {8, 40, 243, 60}},
        {m_radioAssociated, {16, 53, 159, 10}},   {m_radioProgram, {16, 67, 87, 10}},
        {m_editProgram, {28, 82, 178, 12}},       {m_btnProgramBrowse, {208, 82, 40, 12}},
        {m_groupPrevious, {7, 106, 245, 32}},     {m_radioShow, {16, 120, 45, 10}},
        {m_radioHide, {74, 120, 51, 10}},         {m_groupOutput, {7, 142, 245, 44}},
        {m_checkKeepLicense, {16, 155, 150, 10}}, {m_staticEncoding, {16, 171, 44, 8}},
        {m_comboEncoding, {62, 169, 80, 12}},     {m_btnOK, {148, 192, 50, 14}},
        {m_btnCancel, {202, 192, 50, 14}},
    };

    const QFontMetrics fm(font());
    CDialogUnits units(font());

    // The room each text needs, to stretch the layout where the font asks for more.
    const QStyle* st = style();
    const int indicator = st->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this) +
                          st->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, this);
    double scaleX = 1.0;
    double scaleY = 1.0;
    for (const Item& item : items) {
        QString text;
        int extra = 0;
        int needHeight = 0;
        if (auto* label = qobject_cast<QLabel*>(item.widget)) {
            text = label->text();
        } else if (auto* radio = qobject_cast<QRadioButton*>(item.widget)) {
            text = radio->text();
            extra = indicator + 2;
            needHeight = radio->sizeHint().height();
        } else if (auto* check = qobject_cast<QCheckBox*>(item.widget)) {
            text = check->text();
            extra = indicator + 2;
            needHeight = check->sizeHint().height();
        } else if (auto* button = qobject_cast<QPushButton*>(item.widget)) {
            text = button->text();
            extra = 2 * fm.averageCharWidth() + 8;
            needHeight = fm.height() + 6;
        } else if (auto* group = qobject_cast<QGroupBox*>(item.widget)) {
            text = group->title();
            extra = 4 * fm.averageCharWidth();
        } else if (qobject_cast<QLineEdit*>(item.widget)) {
            needHeight = fm.height() + 6;
        } else if (auto* combo = qobject_cast<QComboBox*>(item.widget)) {
            // The widest entry with the room of the arrow beside it.
            text = combo->itemText(2);
            needHeight = combo->sizeHint().height();
            extra = std::max(0, combo->sizeHint().width() - fm.horizontalAdvance(text));
        }
        const double haveWidth = units.WidthOf(item.du.cx);
        const double haveHeight = units.HeightOf(item.du.cy);
        if (!text.isEmpty()) scaleX = std::max(scaleX, (fm.horizontalAdvance(text) + extra) / haveWidth);
        if (needHeight > 0) scaleY = std::max(scaleY, needHeight / haveHeight);
    }

    units.Stretch(scaleX, scaleY);
    for (const Item& item : items) item.widget->setGeometry(units.Rect(item.du));
    setFixedSize(units.X(kDialogWidth), units.Y(kDialogHeight));
}

void CDlgSetting::SetProgramEnabled(bool enabled) {
    m_editProgram->setEnabled(enabled);
    m_btnProgramBrowse->setEnabled(enabled);
}

int CDlgSetting::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? 1 : 2;
}

bool CDlgSetting::OnInitDialog() {
    // The open controls show what viewing will do: a program name that stands for the
    // desktop's default (notepad from a settings file written for Windows) shows as the
    // default choice with an empty box. The record keeps its value until OK.
    const CString program = m_setting.GetProgram();
    m_editBackup->setText(PathToQt(m_setting.GetBackupFolder()));
    m_editProgram->setText(IsDesktopDefaultProgram(program) ? QString() : PathToQt(program));
    m_editBackup->setCursorPosition(0);
    m_editProgram->setCursorPosition(0);

    const bool associated = UsesDesktopDefault(m_setting.GetOpenType(), program);
    m_radioAssociated->setChecked(associated);
    m_radioProgram->setChecked(!associated);
    SetProgramEnabled(!associated);

    // Only the value 1 means "show"; anything else shows the other button.
    const bool show = m_setting.GetAutoSave() == 1;
    m_radioShow->setChecked(show);
    m_radioHide->setChecked(!show);

    m_checkKeepLicense->setChecked(m_setting.GetKeepComments() != 0);
    // A value the dialog does not offer shows as "自動", as the engine reads it.
    const int encoding = m_setting.GetEncoding();
    m_comboEncoding->setCurrentIndex(encoding >= 0 && encoding <= 2 ? encoding : 0);

    m_editBackup->setFocus();
    return true;
}

// The folder dialog starts at the saved folder, not at the text being typed.
void CDlgSetting::OnBackupBrowse() {
    const CString saved = m_setting.GetBackupFolder();
    const CString folder = BrowseForFolder("バックアップ先フォルダを指定して下さい。", saved);
    if (!folder.IsEmpty()) m_editBackup->setText(PathToQt(folder));
}

// Validates the backup folder, then stores every value together and closes.
void CDlgSetting::OnOK() {
    const CString folder = PathFromQt(m_editBackup->text());
    if (HasLineBreak(folder) || (!PathExists(folder) && !CreateOneFolder(folder))) {
        AfxMessageBox("指定したフォルダは使用できません。別のフォルダを指定して下さい。", MB_OK);
        return;
    }
    m_setting.SetBackupFolder(folder);
    m_setting.SetOpenType(m_radioAssociated->isChecked() ? 0 : 1);
    m_setting.SetProgram(PathFromQt(m_editProgram->text()));
    m_setting.SetAutoSave(m_radioShow->isChecked() ? 1 : 0);
    m_setting.SetKeepComments(m_checkKeepLicense->isChecked() ? 1 : 0);
    m_setting.SetEncoding(m_comboEncoding->currentIndex());
    accept();
}

// Programs on this system mostly have no extension, which neither "*.exe" nor "*.*"
// matches: the dialog opens on the files the user may run, and the last filter
// offers every file.
void CDlgSetting::OnProgramBrowse() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::OpenFile;
    request.filters = {"実行可能ファイル (*)", "exe (*.exe)", "すべてのファイル (*.*)", "すべてのファイル (*)"};
    request.executablesFilter = 0;
    const std::vector<CString> chosen = RunFileDialog(request);
    if (!chosen.empty()) m_editProgram->setText(PathToQt(chosen.front()));
}

void CDlgSetting::OnOpenAssociated() {
    if (m_radioAssociated->isChecked()) SetProgramEnabled(false);
}

void CDlgSetting::OnOpenProgram() {
    if (m_radioProgram->isChecked()) SetProgramEnabled(true);
}
