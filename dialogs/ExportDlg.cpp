/*
 * Runs the Export Database dialog. BuildControls lays out the two mode radios, the path row, the
 * encrypt check with its password row and its warning; OnInitDialog fills them from the request
 * and proposes a dated file on the desktop when the request names no path. ApplyModeAndEncryption
 * enables the path controls for the file mode and the password controls for the encrypt check.
 * OnBnClickedExport checks the input, then RunExportJob runs the export behind the wait window on
 * a state that the job shares with the dialog. A mailed export is written into a private temporary
 * folder, attached by EmailExport and then deleted with its folder.
 */
#include "dialogs/ExportDlg.h"

#include "app/ImageResources.h"
#include "app/MailService.h"
#include "app/MessageBoxSeam.h"
#include "app/UiHelpers.h"
#include "dialogs/SettingsPage.h"
#include "foundation/Clock.h"
#include "foundation/EventLog.h"
#include "foundation/FileDelete.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/LocaleDateTimeFormatter.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/OleDateTime.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/StringIds.h"
#include "foundation/TextUtils.h"
#include "storage/DbLocation.h"
#include "storage/SettingsStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CExportDlg::CExportDlg(_EXPORT_REQUEST& request, const DatabaseDlgServices& services, QWidget* parent)
    : CDatabaseExchangeDlg(services, parent), m_request(request)
{
}

CExportDlg::~CExportDlg() = default;

// The name is the localized default name made safe for a file name, then today's local date in
// brackets, then the export extension; month 3 and day 5 print zero-padded as "03" and "05".
QString CExportDlg::DefaultFileName()
{
    const QDate today = Clock::NowLocal().date();
    return FormatString(u"%s (%04u-%02u-%02u).%s", MakeSafeFileName(gStrings.GetString(IDS_EXPORT_DEFAULT_NAME), TRUE),
                        unsigned(today.year()), unsigned(today.month()), unsigned(today.day()),
                        QString::fromUtf16(kExportFileExtension));
}

void CExportDlg::BuildControls()
{
    setWindowTitle(tr("Export Database"));
    m_dialogIcon = CreateIconFrame(IDC_DIALOG_ICON, this);

    m_email = new QRadioButton(tr("E&mail entire database"), this);
    m_email->setObjectName(QString::number(IDC_EMAIL));
    m_saveToFile = new QRadioButton(tr("&Save entire database to a file"), this);
    m_saveToFile->setObjectName(QString::number(IDC_SAVE_TO_FILE));
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_email);
    modes->addButton(m_saveToFile);

    CreatePathControls(IDC_PATH, this);

    m_encrypt = new QCheckBox(tr("Encr&ypt exported database with a password:"), this);
    m_encrypt->setObjectName(QString::number(IDC_ENCRYPT));
    CreatePasswordControls(this);

    m_infoIcon = CreateIconFrame(IDC_INFO_ICON, this);
    m_warning = new QLabel(tr("Make sure to memorize the password. Password recovery is not available!"), this);
    m_warning->setObjectName(QString::number(IDC_WARNING));
    m_warning->setTextFormat(Qt::PlainText);
    SetNoteColour(m_warning);
    // Hidden without encryption, yet the dialog keeps its size.
    for (QWidget* w : {static_cast<QWidget*>(m_infoIcon), static_cast<QWidget*>(m_warning)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    // The radio button's own height is the indent of the rows under each option and, halved, the
    // gap between groups, so the spacing grows with the controls rather than being a fixed pixel
    // count.
    const int indent = m_email->sizeHint().height();
    auto* pathRow = new QHBoxLayout;
    pathRow->setContentsMargins(indent, 0, 0, 0);
    pathRow->addWidget(m_pathLabel);
    pathRow->addWidget(m_pathEdit, 1);
    pathRow->addWidget(m_browse);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->setContentsMargins(indent, 0, 0, 0);
    passwordRow->addWidget(m_passwordEdit, 1);
    passwordRow->addWidget(m_showPassword);
    auto* warningRow = new QHBoxLayout;
    warningRow->setContentsMargins(indent, 0, 0, 0);
    warningRow->addWidget(m_infoIcon, 0, Qt::AlignVCenter);
    warningRow->addWidget(m_warning, 1);

    auto* content = new QVBoxLayout;
    content->addWidget(m_email);
    content->addWidget(m_saveToFile);
    content->addLayout(pathRow);
    content->addSpacing(indent / 2);
    content->addWidget(m_encrypt);
    content->addLayout(passwordRow);
    content->addLayout(warningRow);

    auto* body = new QHBoxLayout;
    body->addWidget(m_dialogIcon, 0, Qt::AlignTop);
    body->addSpacing(indent / 2);
    body->addLayout(content, 1);

    auto* layout = new QVBoxLayout(this);
    // The window cannot be resized; it always takes the size its layout asks for.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(body);
    layout->addWidget(CreateButtons(tr("&EXPORT")));

    // These react to clicks only; the setChecked calls in OnInitDialog emit no clicked signal,
    // which is why OnInitDialog calls ApplyModeAndEncryption itself.
    connect(m_email, &QRadioButton::clicked, this, [this] { OnBnClickedEmail(); });
    connect(m_saveToFile, &QRadioButton::clicked, this, [this] { OnBnClickedSaveToFile(); });
    connect(m_encrypt, &QCheckBox::clicked, this, [this] { OnBnClickedEncrypt(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBnClickedBrowse(); });
    // Runs last, once every control above exists.
    FinishControls();
}

BOOL CExportDlg::OnInitDialog()
{
    CDatabaseExchangeDlg::OnInitDialog();
    // A request mode other than the two leaves both radios unchecked, and SelectedMode then
    // answers 0.
    m_email->setChecked(m_request.mode == _EXPORT_REQUEST::ModeEmail);
    m_saveToFile->setChecked(m_request.mode == _EXPORT_REQUEST::ModeSaveToFile);
    m_encrypt->setChecked(m_request.encrypt != 0);

    // An empty request path is replaced by the desktop folder joined with today's default file
    // name.
    const QString path = m_request.path.isEmpty()
                             ? GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY) + QLatin1Char('/') + DefaultFileName()
                             : m_request.path;
    InitCommonControls(IDI_EXPORT_DIALOG, 756, m_infoIcon, IDI_ASTERISK, 783);
    SetEditTextAndCaret(m_pathEdit, path, -1);
    // Brings the enabled and visible states in line with the checks just set.
    ApplyModeAndEncryption();
    return TRUE;
}

// The button group keeps the radios exclusive, so at most one of them is checked.
int CExportDlg::SelectedMode() const
{
    if (m_email->isChecked())
        return _EXPORT_REQUEST::ModeEmail;
    return m_saveToFile->isChecked() ? _EXPORT_REQUEST::ModeSaveToFile : 0;
}

// The password row and the warning follow only the encrypt check, whatever the mode; the hidden
// warning keeps its space.
void CExportDlg::ApplyModeAndEncryption()
{
    const bool toFile = SelectedMode() == _EXPORT_REQUEST::ModeSaveToFile;
    m_pathEdit->setEnabled(toFile);
    m_browse->setEnabled(toFile);
    const bool encrypt = m_encrypt->isChecked();
    m_passwordEdit->setEnabled(encrypt);
    m_showPassword->setEnabled(encrypt);
    m_warning->setVisible(encrypt);
    m_infoIcon->setVisible(encrypt);
}

void CExportDlg::OnBnClickedSaveToFile() { ApplyModeAndEncryption(); }

void CExportDlg::OnBnClickedEmail() { ApplyModeAndEncryption(); }

void CExportDlg::OnBnClickedEncrypt() { ApplyModeAndEncryption(); }

// true asks for a save dialog; 757 is the event logged when that dialog fails.
void CExportDlg::OnBnClickedBrowse() { BrowseForExportFile(true, 757); }

// Enter and OK pass through the same checks as the Export button.
void CExportDlg::OnOK() { OnBnClickedExport(); }

void CExportDlg::OnBnClickedExport()
{
    // The mode and the encrypt flag go back into the request before any check, so they are kept
    // even when a check below returns with the dialog still open.
    const int mode = SelectedMode();
    m_request.mode = mode;
    m_request.encrypt = m_encrypt->isChecked() ? 1 : 0;

    QString path;
    if (mode == _EXPORT_REQUEST::ModeSaveToFile) {
        // The trimmed path is put back into the edit, so the user sees the exact path that was
        // checked and used.
        path = m_pathEdit->text().trimmed();
        SetEditTextAndCaret(m_pathEdit, path, -1);
        if (path.isEmpty()) {
            m_pathEdit->setFocus(Qt::OtherFocusReason);
            ShowErrorBox(gStrings.GetString(IDS_ERR_NO_EXPORT_PATH));
            return;
        }
        // Writing the export over the database itself would lose the database.
        if (IsDatabaseFile(path, Services().host)) {
            gEventLog.Log(767, "path=\"%s\"", path);
            m_pathEdit->setFocus(Qt::OtherFocusReason);
            // The refusal reaches the user as a failure box with the sharing-violation code.
            ShowFailureBox(IDS_ERR_EXPORT_FAILED, &path, ERROR_SHARING_VIOLATION);
            return;
        }
    }

    QString password;
    if (m_request.encrypt) {
        // The password is taken untrimmed; only an empty one is refused, so a password of spaces
        // is accepted.
        password = TypedPassword();
        if (password.isEmpty()) {
            m_passwordEdit->setFocus(Qt::OtherFocusReason);
            ShowErrorBox(gStrings.GetString(IDS_ERR_NO_EXPORT_PASSWORD));
            return;
        }
    } else if (mode == _EXPORT_REQUEST::ModeEmail) {
        m_encrypt->setFocus(Qt::OtherFocusReason);
        if (ShowMessageBox(this, gStrings.GetString(IDS_ASK_EMAIL_UNENCRYPTED), QString(),
                           MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
            return;
    }

    // A mailed export lies in a folder of its own under the name the
    // recipient sees, and goes when the mail program has its own copy.
    QString mailFolder;
    if (mode != _EXPORT_REQUEST::ModeSaveToFile) {
        const QString temp = PrivateTempFolder::Path();
        // A missing temporary root and a failed folder creation end the same way; the last error
        // is read at once, before other calls can change it.
        mailFolder = temp.isEmpty() ? QString() : PrivateTempFolder::CreateUniqueFolder(temp, u"export-");
        if (mailFolder.isEmpty()) {
            const DWORD error = GetLastError();
            const QString location = PrivateTempFolder::Location();
            gEventLog.Log(779, "rz=%d, path=\"%s\"", -1, location);
            ShowFailureBox(IDS_ERR_EXPORT_FAILED, &location, error);
            m_passwordEdit->clear();
            return;
        }
        // Inside the unique folder the file carries the dated default name, which is the name the
        // recipient sees.
        path = mailFolder + QLatin1Char('/') + DefaultFileName();
    }

    // The password moves into the job's state; the dialog keeps no copy of its own.
    int r = RunExportJob(path, std::move(password));
    // Only a finished export is mailed; a mail failure, already shown by EmailExport, turns the
    // result into -1 and keeps the dialog open.
    if (r == 0 && mode == _EXPORT_REQUEST::ModeEmail && !EmailExport(path))
        r = -1;
    // The temporary file and its folder go whatever the result; rmdir removes the folder only once
    // it is empty.
    if (!mailFolder.isEmpty()) {
        DeleteFileForce(path);
        QDir().rmdir(mailFolder);
    }

    // A cancelled export (-2) and a failure (-1) keep the dialog open with the password cleared.
    if (r == 0) {
        EndDialog(IDOK);
    } else if (r == -3) {
        gEventLog.Log(1046);
        EndDialog(kFatalExchangeResult);
    } else {
        m_passwordEdit->clear();
    }
}

int CExportDlg::RunExportJob(const QString& path, QString password)
{
    // The job's lambda holds one reference to the state and m_state another, so the state lives on
    // if RunJob returns while the job still runs.
    auto state = std::make_shared<ExportState>(Services().host);
    state->iterationSetting = Services().exportIterations;
    state->password = std::move(password);
    m_state = state;

    IDatabaseExchange& operations = Services().Operations();
    const ExchangeJobEnd end = RunJob(IDS_EXPORTING_WAIT, [state, path, &operations](CancelState& cancel) {
        // The runner's cancel flag is handed to the state, where the export can look at it.
        state->cancelFlag = cancel.cancelFlag;
        const int r = operations.Export(path, *state);
        // A cancellation (-2) is not logged here; only failures and fatal ends are.
        if (r == -1 || r == -3)
            gEventLog.Log(779, "rz=%d, path=\"%s\"", r, path);
        return r;
    });
    // A failing runner is logged with the job's result as well, which stays -1 while the job has
    // not returned.
    if (end.runner < 0)
        gEventLog.Log(777, "r=%d, lRs=%d, error=%d, path=\"%s\"", end.runner, end.job, int(end.error), path);
    const int result = end.Result();

    // A job that has not ended (the program is quitting) still uses its
    // state; it is wiped when the job lets go of it.
    if (end.ended) {
        state->Wipe();
        // outputWritten marks a file this attempt put in place; a file the user's path already
        // named without it is left alone.
        if (result != 0 && state->outputWritten)
            DeleteFileForce(path);
        state->DeleteTemporaryFiles();
    }

    // A cancellation shows no box; the failure box carries the job's last error, or the runner's
    // when the job never returned.
    if (result == -3) {
        gEventLog.Log(780, "FATAL TERMINATION, path=\"%s\"", path);
        ShowFatalBox(IDS_FATAL_EXPORT);
    } else if (result == -1) {
        ShowFailureBox(IDS_ERR_EXPORT_FAILED, &path, end.error);
    }
    return result;
}

BOOL CExportDlg::EmailExport(const QString& path)
{
    // The subject is "<application> - <localized text> - <date only>"; the body's format takes the
    // application name, the program version and the full local date and time.
    const QDateTime now = Clock::NowLocal();
    const OleDateTime stamp = OleDateTime::FromLocal(now);
    const QString product = QString::fromUtf16(SettingsStore::kApplication);
    const QString subject = FormatString(u"%s - %s - %s", product, gStrings.GetString(IDS_EMAIL_EXPORTED_DATABASE),
                                         FormatDateTimeWithLocale(stamp, VAR_DATEVALUEONLY, LCID(0x400)));
    const QString body = FormatString(gStrings.GetString(IDS_EMAIL_EXPORT_BODY), product, kProgramVersion,
                                      FormatDateTimeWithLocale(stamp, 0, LCID(0x400)));
    QString errorText;
    if (SendMailWithAttachment(this, QString(), subject, body, path, errorText))
        return TRUE;
    // On failure SendMailWithAttachment fills errorText, which is logged and then shown after the
    // localized message and a blank line.
    gEventLog.Log(784, "path=\"%s\", desc=%s", path, errorText);
    ShowErrorBox(gStrings.GetString(IDS_ERR_EMAIL_EXPORT) + QStringLiteral("\n\n") + errorText);
    return FALSE;
}
