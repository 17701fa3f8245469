/*
 * Runs the Import Database dialog, which replaces the current database either with a blank one or
 * with the content of an export file. The blank mode needs the typed confirmation phrase and a Yes
 * before RunResetJob runs. The file mode takes a path that is typed, browsed or dropped on the
 * dialog, plus a password; it asks its warning once per run of the dialog, lets the main window
 * save its state, then runs RunImportJob. Both jobs go through RunJob behind the wait window, and
 * m_dropAllowed turns drops away while one runs. The warning's link ends the dialog with
 * kExportFirstResult without importing anything.
 */
#include "dialogs/ImportDlg.h"

#include "app/ImageResources.h"
#include "app/MessageBoxSeam.h"
#include "app/UiHelpers.h"
#include "dialogs/SettingsPage.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "foundation/TextCompare.h"
#include "storage/DbLocation.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The colour of the whole warning, its link included.
const QColor kExportLinkColour(155, 0, 0);

// Drops every character with a code of 32 or less (spaces, tabs, line breaks, control characters)
// and both kinds of quote mark; for example `"ab c"` becomes `abc`.
QString StripForPhrase(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() <= 32 || c == u'"' || c == u'\'')
            continue;
        out.append(c);
    }
    return out;
}

// One string serves the hint, the error text and the check, so all three always show the same
// phrase.
QString ConfirmationPhrase() { return gStrings.GetString(IDS_CONFIRM_PHRASE); }

// A link label whose link the keyboard reaches: tabbing into it focuses the
// link, so that Enter follows it rather than pressing the default button.
class LinkLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // After Tab or Shift+Tab brings focus in, QLabel's own focusNextPrevChild moves the keyboard
    // focus onto the label's link instead of leaving it on the label as a whole.
    void focusInEvent(QFocusEvent* event) override
    {
        QLabel::focusInEvent(event);
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            QLabel::focusNextPrevChild(event->reason() == Qt::TabFocusReason);
    }
};

} // namespace

CImportDlg::CImportDlg(_IMPORT_REQUEST& request, const DatabaseDlgServices& services, QWidget* parent)
    : CDatabaseExchangeDlg(services, parent), m_request(request)
{
}

CImportDlg::~CImportDlg() = default;

// Both sides are stripped and compared without regard to case, so typing `"abc"` matches a phrase
// of `ABC`; a phrase that strips to nothing never matches anything.
bool CImportDlg::MatchesConfirmationPhrase(const QString& typed)
{
    const QString phrase = StripForPhrase(ConfirmationPhrase());
    return !phrase.isEmpty() && EqualsNoCase(StripForPhrase(typed), phrase);
}

void CImportDlg::BuildControls()
{
    setWindowTitle(tr("Import Database"));
    m_dialogIcon = CreateIconFrame(IDC_DIALOG_ICON, this);

    m_importBlank = new QRadioButton(tr("Import a blan&k database"), this);
    m_importBlank->setObjectName(QString::number(IDC_IMPORT_BLANK));
    m_importFile = new QRadioButton(tr("&Import entire database from a file"), this);
    m_importFile->setObjectName(QString::number(IDC_IMPORT_FILE));
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_importBlank);
    modes->addButton(m_importFile);

    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName(QString::number(IDC_CONFIRMATION));
    // The confirmation takes no drops, so the phrase cannot be filled in by dragging text onto it.
    m_confirmation->setAcceptDrops(false);
    auto* confirmationLabel = new QLabel(tr("Confirm&ation:"), this);
    confirmationLabel->setBuddy(m_confirmation);
    // The hint shows the phrase the check compares with.
    m_hint = new QLabel(tr("Type \"%1\" to confirm").arg(ConfirmationPhrase().toUpper()), this);
    m_hint->setObjectName(QString::number(IDC_CONFIRMATION_HINT));
    m_hint->setTextFormat(Qt::PlainText);
    SetNoteColour(m_hint);
    // The hint hides outside the blank mode yet keeps its space, so the fixed-size dialog does not
    // change shape.
    QSizePolicy hintPolicy = m_hint->sizePolicy();
    hintPolicy.setRetainSizeWhenHidden(true);
    m_hint->setSizePolicy(hintPolicy);

    CreatePathControls(IDC_PATH, this);
    CreatePasswordControls(this);
    // As the buddy, the label's mnemonic moves focus to the password edit.
    auto* passwordLabel = new QLabel(tr("Pass&word:"), this);
    passwordLabel->setBuddy(m_passwordEdit);

    m_warningIcon = CreateIconFrame(IDC_WARNING_ICON, this);
    // The text marks its link with a bare <a>; the link's target is added here, and
    // the colour of the whole warning (a label's links ignore its palette).
    QString linkText = tr("Importing will override your current database. Make sure to <a>export it</a> first!");
    // Every bare "<a>" gets the href and the inline colour; the href is only a marker, since
    // OnExportLink does not read it.
    linkText.replace(QStringLiteral("<a>"),
                     QStringLiteral("<a href=\"export\" style=\"color: %1;\">").arg(kExportLinkColour.name()));
    m_exportLink = new LinkLabel(linkText, this);
    m_exportLink->setObjectName(QString::number(IDC_EXPORT_LINK));
    m_exportLink->setTextFormat(Qt::RichText);
    m_exportLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The link is never opened as a URL; linkActivated alone handles it.
    m_exportLink->setOpenExternalLinks(false);
    // The palette colours the plain text around the link to match it.
    QPalette linkPalette = m_exportLink->palette();
    linkPalette.setColor(QPalette::WindowText, kExportLinkColour);
    m_exportLink->setPalette(linkPalette);

    // The radio height is the indent and, halved, the spacing, as in the export dialog.
    const int indent = m_importBlank->sizeHint().height();
    auto* fields = new QGridLayout;
    fields->setContentsMargins(indent, 0, 0, 0);
    fields->addWidget(confirmationLabel, 0, 0);
    fields->addWidget(m_confirmation, 0, 1);
    fields->addWidget(m_hint, 1, 1);
    auto* fileFields = new QGridLayout;
    fileFields->setContentsMargins(indent, 0, 0, 0);
    fileFields->addWidget(m_pathLabel, 0, 0);
    fileFields->addWidget(m_pathEdit, 0, 1);
    fileFields->addWidget(m_browse, 0, 2);
    fileFields->addWidget(passwordLabel, 1, 0);
    fileFields->addWidget(m_passwordEdit, 1, 1);
    fileFields->addWidget(m_showPassword, 1, 2);
    // Only the edits' column stretches, so the labels and buttons keep their natural width.
    fileFields->setColumnStretch(1, 1);

    auto* content = new QVBoxLayout;
    content->addWidget(m_importBlank);
    content->addLayout(fields);
    content->addSpacing(indent / 2);
    content->addWidget(m_importFile);
    content->addLayout(fileFields);

    auto* body = new QHBoxLayout;
    body->addWidget(m_dialogIcon, 0, Qt::AlignTop);
    body->addSpacing(indent / 2);
    body->addLayout(content, 1);

    // The warning row spans the full width under the icon and the fields, without the indent.
    auto* warningRow = new QHBoxLayout;
    warningRow->addWidget(m_warningIcon, 0, Qt::AlignVCenter);
    warningRow->addWidget(m_exportLink, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(body);
    layout->addSpacing(indent / 2);
    layout->addLayout(warningRow);
    layout->addWidget(CreateButtons(tr("I&MPORT")));

    // Clicks only; the programmatic setChecked calls in OnInitDialog and dropEvent are followed by
    // ApplyMode calls of their own.
    connect(m_importBlank, &QRadioButton::clicked, this, [this] { OnBnClickedImportBlank(); });
    connect(m_importFile, &QRadioButton::clicked, this, [this] { OnBnClickedImportFile(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBnClickedBrowse(); });
    connect(m_exportLink, &QLabel::linkActivated, this, [this] { OnExportLink(); });
    FinishControls();
}

BOOL CImportDlg::OnInitDialog()
{
    CDatabaseExchangeDlg::OnInitDialog();
    m_importBlank->setChecked(m_request.mode == _IMPORT_REQUEST::ModeBlank);
    m_importFile->setChecked(m_request.mode == _IMPORT_REQUEST::ModeFile);
    InitCommonControls(IDI_IMPORT_DIALOG, 814, m_warningIcon, IDI_EXCLAMATION, 815);
    // No path is proposed; the edit is filled only when the request brings one.
    if (!m_request.path.isEmpty())
        SetEditTextAndCaret(m_pathEdit, m_request.path, -1);
    // Drops are accepted only once the controls are initialised.
    setAcceptDrops(true);
    m_dropAllowed = true;
    ApplyMode();
    return TRUE;
}

int CImportDlg::SelectedMode() const
{
    if (m_importBlank->isChecked())
        return _IMPORT_REQUEST::ModeBlank;
    return m_importFile->isChecked() ? _IMPORT_REQUEST::ModeFile : 0;
}

// Only the chosen mode's controls are enabled; with neither radio checked every input below them
// is disabled and the hint is hidden.
void CImportDlg::ApplyMode()
{
    const int mode = SelectedMode();
    const bool blank = mode == _IMPORT_REQUEST::ModeBlank;
    m_confirmation->setEnabled(blank);
    m_hint->setVisible(blank);
    const bool file = mode == _IMPORT_REQUEST::ModeFile;
    for (QWidget* w : {static_cast<QWidget*>(m_pathEdit), static_cast<QWidget*>(m_browse),
                       static_cast<QWidget*>(m_passwordEdit), static_cast<QWidget*>(m_showPassword)})
        w->setEnabled(file);
}

void CImportDlg::OnBnClickedImportBlank() { ApplyMode(); }

void CImportDlg::OnBnClickedImportFile() { ApplyMode(); }

// false asks for an open dialog; 818 is the event logged when it fails.
void CImportDlg::OnBnClickedBrowse() { BrowseForExportFile(false, 818); }

// Ends the dialog at once with its own result; nothing is imported or reset.
void CImportDlg::OnExportLink() { EndDialog(kExportFirstResult); }

void CImportDlg::OnOK() { OnBnClickedImport(); }

void CImportDlg::OnBnClickedImport()
{
    // The mode goes back into the request; any mode but blank, 0 included, takes the file path.
    const int mode = SelectedMode();
    m_request.mode = mode;
    if (mode == _IMPORT_REQUEST::ModeBlank)
        ImportBlank();
    else
        ImportFile();
}

void CImportDlg::ImportBlank()
{
    // On a mismatch the typed text stays for correcting, and the error shows the phrase in upper
    // case in place of "#C#".
    if (!MatchesConfirmationPhrase(m_confirmation->text())) {
        m_confirmation->setFocus(Qt::OtherFocusReason);
        QString text = gStrings.GetString(IDS_ERR_WRONG_CONFIRMATION);
        text.replace(QStringLiteral("#C#"), ConfirmationPhrase().toUpper());
        ShowErrorBox(text);
        return;
    }
    // Anything but Yes clears the confirmation, so the phrase must be typed again before another
    // try.
    if (ShowMessageBox(this, gStrings.GetString(IDS_ASK_RESET_WARNING), QString(),
                       MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
        m_confirmation->clear();
        return;
    }
    // A failure (-1, already shown) or a cancellation (-2) keeps the dialog open.
    const int r = RunResetJob();
    if (r == 0) {
        gEventLog.LogInfo("[847] Reset database");
        EndDialog(kResetResult);
    } else if (r == -3) {
        gEventLog.Log(1047);
        EndDialog(kFatalExchangeResult);
    }
}

void CImportDlg::ImportFile()
{
    // The path is used as typed, without trimming.
    const QString path = m_pathEdit->text();
    if (path.isEmpty()) {
        m_pathEdit->setFocus(Qt::OtherFocusReason);
        ShowErrorBox(gStrings.GetString(IDS_ERR_NO_IMPORT_PATH));
        return;
    }
    // Asked once in a run of the dialog: a second attempt goes ahead.
    if (!m_importWarningAsked) {
        m_importWarningAsked = true;
        if (ShowMessageBox(this, gStrings.GetString(IDS_ASK_IMPORT_WARNING), QString(),
                           MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
            return;
    }
    // Saving the main window's state is optional, and its failure is only logged; the import goes
    // ahead either way.
    if (Services().savePersistentState && !Services().savePersistentState())
        gEventLog.Log(839);

    // TypedPassword gives a buffer of its own, which moves into the job's state.
    const int r = RunImportJob(path, TypedPassword());
    if (r == 0) {
        gEventLog.LogInfo(u"[827] Imported database from: \"%s\"", path);
        EndDialog(kImportedResult);
    } else if (r == -3) {
        gEventLog.Log(1048);
        EndDialog(kFatalExchangeResult);
    } else {
        // A wrong password (1), a failure (-1) and a cancellation (-2) all clear the password
        // edit.
        m_passwordEdit->clear();
    }
}

int CImportDlg::RunImportJob(const QString& path, QString password)
{
    auto state = std::make_shared<ImportState>(Services().host);
    state->password = std::move(password);
    m_state = state;

    IDatabaseExchange& operations = Services().Operations();
    // Drops stay off while the job runs, so a drop during the wait window cannot change the path.
    m_dropAllowed = false;
    const ExchangeJobEnd end = RunJob(IDS_IMPORTING_WAIT, [state, path, &operations](CancelState& cancel) {
        // The job hands the runner's cancel flag to the import state, where the import can look at
        // it.
        state->cancelFlag = cancel.cancelFlag;
        const int r = operations.Import(path, *state);
        if (r == -1 || r == -3)
            gEventLog.Log(821, "rz=%d, path=\"%s\"", r, path);
        return r;
    });
    m_dropAllowed = true;
    if (end.runner < 0)
        gEventLog.Log(820, "r=%d, lRs=%d, error=%d, path=\"%s\"", end.runner, end.job, int(end.error), path);
    const int result = end.Result();

    // A job that has not ended (the program is quitting) still uses its
    // state; it is wiped when the job lets go of it. A safety copy that a
    // fatal end kept is no longer named in it.
    if (end.ended) {
        state->Wipe();
        state->DeleteTemporaryFiles();
    }

    if (result == -3) {
        gEventLog.Log(822, "FATAL TERMINATION, DB CLEARED!, path=\"%s\"", path);
        ShowFatalBox(IDS_FATAL_IMPORT);
    } else if (result == 1) {
        m_passwordEdit->setFocus(Qt::OtherFocusReason);
        ShowErrorBox(gStrings.GetString(IDS_ERR_WRONG_PASSWORD));
    } else if (result == -1) {
        ShowFailureBox(IDS_ERR_IMPORT_FAILED, &path, end.error);
    }
    return result;
}

int CImportDlg::RunResetJob()
{
    // The reset state carries only the host; the job ignores the cancel state, and no copy is kept
    // in m_state.
    auto state = std::make_shared<ResetState>(ResetState{Services().host});
    IDatabaseExchange& operations = Services().Operations();
    m_dropAllowed = false;
    const ExchangeJobEnd end = RunJob(IDS_RESETTING_WAIT, [state, &operations](CancelState&) {
        const int r = operations.Reset(*state);
        if (r == -1 || r == -3)
            gEventLog.Log(844, "rz=%d", r);
        return r;
    });
    m_dropAllowed = true;
    if (end.runner < 0)
        gEventLog.Log(845, "r=%d, lRs=%d, error=%d", end.runner, end.job, int(end.error));
    const int result = end.Result();

    // The reset box names no path; a cancellation again shows nothing.
    if (result == -3) {
        gEventLog.Log(846, "FATAL TERMINATION, DB RESET!");
        ShowFatalBox(IDS_FATAL_RESET);
    } else if (result == -1) {
        ShowFailureBox(IDS_ERR_RESET_FAILED, nullptr, end.error);
    }
    return result;
}

// Only the first URL counts, and it must be a local file with a copy allowed; anything else is
// left unaccepted and shows as not droppable.
void CImportDlg::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && !LocalFilePath(urls.first()).isEmpty() && (event->possibleActions() & Qt::CopyAction)) {
        // The file is read, never moved: the place it was dragged from keeps it.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void CImportDlg::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // m_dropAllowed is checked on the drop rather than on entry, so a drop during a job, or of a
    // file that does not exist, is refused with a beep.
    const QString path = m_dropAllowed && !urls.isEmpty() ? LocalFilePath(urls.first()) : QString();
    if (!path.isEmpty() && FileExists(path)) {
        SetEditTextAndCaret(m_pathEdit, path, -1);
        // Dropping a file switches the dialog to the file mode; setChecked emits no clicked
        // signal, hence the ApplyMode call.
        m_importBlank->setChecked(false);
        m_importFile->setChecked(true);
        ApplyMode();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        MessageBeep(MB_ICONHAND);
        event->ignore();
    }
}
