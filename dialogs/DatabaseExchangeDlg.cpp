/*
 * Base of the database export and import dialogs: it builds the path edit and Browse button, the
 * password edit with its show/hide button, the OK/Cancel buttons and the icon frames, then runs
 * the export or import work as a cancellable delayed operation and turns failures into error
 * boxes. The Create* methods must run before InitCommonControls, which reads m_pathEdit,
 * m_passwordEdit, m_showPassword and m_dialogIcon. FinishControls attaches m_dragger and the
 * destructor detaches it. RunJob gives back an ExchangeJobEnd whose Result() merges the runner's
 * outcome with the job's own result.
 */
#include "dialogs/DatabaseExchangeDlg.h"

#include "app/DpiScale.h"
#include "app/FileDialogs.h"
#include "app/ImageResources.h"
#include "app/MessageBoxSeam.h"
#include "app/ShellServices.h"
#include "app/UiHelpers.h"
#include "foundation/ErrorText.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

// The dialogs' icons are compiled into this library; they must be
// registered before the first one is loaded.
static void InitDatabaseExchangeDlgResources()
{
    // The lambda runs once, on the first call, through the static's initialisation; later dialogs
    // skip the registration.
    static const bool registered = [] {
        Q_INIT_RESOURCE(DatabaseExchangeDlgImages);
        return true;
    }();
    Q_UNUSED(registered);
}

// The job's own result when the worker ended; otherwise runner codes 2, -3 and -4 give -2, and
// every other runner code gives -1.
int ExchangeJobEnd::Result() const
{
    if (ended)
        return job;
    switch (runner) {
    case 2:
    case -3:
    case -4: return -2;
    default: return -1;
    }
}

CDatabaseExchangeDlg::CDatabaseExchangeDlg(const DatabaseDlgServices& services, QWidget* parent)
    : CDialog(parent), m_services(services)
{
    InitDatabaseExchangeDlgResources();
}

CDatabaseExchangeDlg::~CDatabaseExchangeDlg() { m_dragger.Detach(); }

QString CDatabaseExchangeDlg::ExportFileFilter()
{
    QString filter = gStrings.GetString(IDS_DATABASE_FILE_FILTER);
    // The #EXT# placeholder in the localized filter becomes the export file extension.
    filter.replace(QStringLiteral("#EXT#"), QString::fromUtf16(kExportFileExtension));
    return filter;
}

QLabel* CDatabaseExchangeDlg::CreateIconFrame(int id, QWidget* parent)
{
    auto* frame = new QLabel(parent);
    // The object name is the numeric id, the same way the other controls here are named.
    frame->setObjectName(QString::number(id));
    frame->setAlignment(Qt::AlignCenter);
    frame->setBackgroundRole(QPalette::Button);
    frame->setAutoFillBackground(true);
    return frame;
}

void CDatabaseExchangeDlg::CreatePathControls(int pathId, QWidget* parent)
{
    m_pathEdit = new QLineEdit(parent);
    m_pathEdit->setObjectName(QString::number(pathId));
    // Wide enough for about 48 average characters of the edit's font.
    m_pathEdit->setMinimumWidth(m_pathEdit->fontMetrics().averageCharWidth() * 48);
    // A file dropped on the edit is the dialog's to handle.
    m_pathEdit->setAcceptDrops(false);
    m_pathLabel = new QLabel(tr("&Path:"), parent);
    m_pathLabel->setBuddy(m_pathEdit);
    m_browse = new QPushButton(tr("&Browse..."), parent);
    m_browse->setObjectName(QString::number(IDC_BROWSE));
    m_browse->setAutoDefault(false);
}

void CDatabaseExchangeDlg::CreatePasswordControls(QWidget* parent)
{
    m_passwordEdit = new QLineEdit(parent);
    m_passwordEdit->setObjectName(QString::number(IDC_PASSWORD));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setAcceptDrops(false);
    m_showPassword = new QPushButton(parent);
    m_showPassword->setObjectName(QString::number(IDC_SHOW_PASSWORD));
    m_showPassword->setAutoDefault(false);
    connect(m_showPassword, &QPushButton::clicked, this, [this] { OnBnClickedShowPassword(); });
}

QDialogButtonBox* CDatabaseExchangeDlg::CreateButtons(const QString& okText)
{
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::number(IDCANCEL));
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    return buttons;
}

void CDatabaseExchangeDlg::FinishControls()
{
    AddOnlineManualKey(this);
    m_dragger.Attach(this);
}

void CDatabaseExchangeDlg::InitCommonControls(int dialogIconId, int dialogIconEvent, QLabel* smallFrame,
                                              int smallIconId, int smallIconEvent)
{
    GetDpiScale(m_dpiScale, this);
    m_pathEdit->setMaxLength(kPathLimit);
    m_passwordEdit->setMaxLength(kPasswordLimit);
    // The echo mode is kept, so hiding the password again restores exactly this mode.
    m_hiddenEchoMode = int(m_passwordEdit->echoMode());
    m_passwordShown = false;
    m_showPassword->setText(gStrings.GetString(IDS_SHOW_PASSWORD));

    // Icons that cannot be loaded are logged and simply not drawn.
    const QPixmap dialogIcon = LoadIconForDpi(dialogIconId, kDialogIconSize, kDialogIconSize, TRUE, kProgramIconModule);
    if (dialogIcon.isNull())
        gEventLog.Log(dialogIconEvent);
    m_dialogIcon->setPixmap(dialogIcon);
    // The frame is the icon size scaled by the larger DPI axis, plus 4 pixels; a size of 32 at
    // scale 1.5 gives a 52-pixel frame.
    const int side = int(std::lround(kDialogIconSize * std::max(m_dpiScale.x, m_dpiScale.y))) + 4;
    m_dialogIcon->setFixedSize(side, side);

    const int small = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const QPixmap smallIcon = LoadIconForDpi(smallIconId, small, small, FALSE, kSystemIconModule);
    if (smallIcon.isNull())
        gEventLog.Log(smallIconEvent, "w=%d, h=%d", small, small);
    smallFrame->setPixmap(smallIcon);
    smallFrame->setFixedSize(small, small);
}

void CDatabaseExchangeDlg::OnBnClickedShowPassword()
{
    // Toggles between plain text and the saved hidden mode, and swaps the button text to match.
    m_passwordShown = !m_passwordShown;
    m_passwordEdit->setEchoMode(m_passwordShown ? QLineEdit::Normal : QLineEdit::EchoMode(m_hiddenEchoMode));
    m_passwordEdit->update();
    m_showPassword->setText(gStrings.GetString(m_passwordShown ? IDS_HIDE_PASSWORD : IDS_SHOW_PASSWORD));
}

void CDatabaseExchangeDlg::BrowseForExportFile(bool save, int failureEvent)
{
    const QString filter = ExportFileFilter();
    QString path;
    const int r = save ? ShowSaveFileDialog(path, this, 0, QString::fromUtf16(kExportFileExtension), filter, 2,
                                            QString(), QString())
                       : ShowOpenFileDialog(path, this, OFN_FILEMUSTEXIST, filter, 2, QString());
    // A result of 0 fills the edit with the chosen path, with the caret at -1; a result of 1 is
    // left silent, and any other result is logged with the filter.
    if (r == 0)
        SetEditTextAndCaret(m_pathEdit, path, -1);
    else if (r != 1)
        gEventLog.Log(failureEvent, "r=%d, fltr=\"%s\"", r, filter);
}

// Runs work on the delayed-operation runner and collects its result; the state the worker writes
// lives in a shared Report, which the callback also holds.
ExchangeJobEnd CDatabaseExchangeDlg::RunJob(int waitTextId, std::function<int(CancelState& cancel)> work)
{
    // What the worker reports; shared, as the worker may outlive this call
    // when the program is asked to quit while the job runs.
    struct Report {
        std::atomic<bool> ended{false};
        std::atomic<int> result{-1};
        std::atomic<DWORD> error{0};
    };
    auto report = std::make_shared<Report>();

    DelayedOpParams job;
    job.owner = this;
    job.flags = DOF_CAN_CANCEL;
    job.graceMs = kJobGraceMs;
    job.texts.text[DelayedOpText::Line1] = gStrings.GetString(waitTextId);
    job.callback = [report, work = std::move(work)](CancelState& cancel, StatusLink&, void*, std::intptr_t,
                                                    std::intptr_t, std::intptr_t) {
        const int result = work(cancel);
        report->error.store(GetLastError());
        report->result.store(result);
        // The release store pairs with the acquire load below, so once ended reads true, the
        // result and error written before it are visible.
        report->ended.store(true, std::memory_order_release);
        return result;
    };

    ExchangeJobEnd end;
    int callbackResult = -1;
    end.runner = RunDelayedOpWithDefaults(job, &callbackResult);
    // Read right after the runner returns, before any other call can replace the last error.
    const DWORD runnerError = GetLastError();
    end.ended = report->ended.load(std::memory_order_acquire);
    end.job = end.ended ? report->result.load() : -1;
    // The worker's error is used only when it ended and the runner's code is not negative;
    // otherwise the runner's own error is reported.
    end.error = end.ended && end.runner >= 0 ? report->error.load() : runnerError;
    return end;
}

void CDatabaseExchangeDlg::ShowFailureBox(int captionId, const QString* path, DWORD code)
{
    const QString caption = gStrings.GetString(captionId);
    const QString error = gStrings.GetString(IDS_ERROR_WORD);
    // With a path the box shows caption, path and error; without one, only caption and error, each
    // with the code and its user text.
    const QString text = path ? FormatString(u"%s\n\n%s\n\n%s: (%d) %s", caption, *path, error, int(code),
                                             GetUserErrorText(code))
                              : FormatString(u"%s\n\n%s: (%d) %s", caption, error, int(code), GetUserErrorText(code));
    ShowErrorBox(text);
}

void CDatabaseExchangeDlg::ShowFatalBox(int textId)
{
    QString text = gStrings.GetString(textId);
    // The #E# placeholder in the text becomes the support address.
    text.replace(QStringLiteral("#E#"), QString::fromUtf16(kSupportEmail));
    ShowErrorBox(text);
}

void CDatabaseExchangeDlg::ShowErrorBox(const QString& text) { ShowMessageBox(this, text, QString(), MB_OK | MB_ICONERROR); }

QString CDatabaseExchangeDlg::TypedPassword() const
{
    QString password = m_passwordEdit->text();
    // detach gives the returned string its own buffer instead of sharing the edit's text data.
    password.detach();
    return password;
}
