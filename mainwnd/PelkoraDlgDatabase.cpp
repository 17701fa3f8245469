// The main window's database commands: the export and import dialogs, an
// export file dropped on the window, the window's data taken over from a new
// database, and the program's immediate end when a database could not be
// put back in use.
#include "mainwnd/PelkoraDlg.h"

#include "app/DatabaseExchangeBinding.h"
#include "app/DelayedOpRunner.h"
#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/UiHelpers.h"
#include "foundation/EventLog.h"
#include "mainwnd/MainWndIds.h"
#include "storage/CountryCurrencyDb.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <cstdlib>

namespace {

// Exit codes of the fatal end; only the low byte reaches the parent process.
constexpr unsigned kExportFatalExitCode = 0xDEAD0002u;
constexpr unsigned kImportFatalExitCode = 0xDEAD0001u;

CPelkoraDlg::FatalExitHandler& FatalExit()
{
    static CPelkoraDlg::FatalExitHandler handler;
    return handler;
}

} // namespace

void CPelkoraDlg::SetFatalExitHandler(FatalExitHandler handler) { FatalExit() = std::move(handler); }

void CPelkoraDlg::EndProcessNow(unsigned exitCode)
{
    if (const FatalExitHandler& handler = FatalExit()) {
        handler(exitCode);
        return;
    }
    // Nothing of the run may be written any more: the database is not in use.
    std::_Exit(int(exitCode));
}

void CPelkoraDlg::ConnectDatabaseCommands()
{
    // Queued: the dialogs run their own loops, not inside the menu's.
    connect(Command(ID_FILE_EXPORT_DATABASE), &QAction::triggered, this, [this] { ExportDatabase(); },
            Qt::QueuedConnection);
    connect(Command(ID_FILE_IMPORT_DATABASE), &QAction::triggered, this, [this] { ImportDatabase(QString()); },
            Qt::QueuedConnection);
}

DatabaseDlgServices CPelkoraDlg::DatabaseServices()
{
    DatabaseDlgServices services;
    services.host = BindDatabaseExchangeHost(
        m_app, [this](qintptr wParam) { return SendAppMessage(WM_APP_REOPEN_DATABASE, wParam, 0); },
        [this] {
            PostAppMessage(WM_APP_RELOAD_PERSISTENT_DATA);
            return TRUE;
        });
    services.exportIterations = m_app.Settings().opts.Pbkdf2IterExpDb;
    services.savePersistentState = [this] { return SavePersistentState(); };
    return services;
}

void CPelkoraDlg::ExportDatabase()
{
    if (!SavePersistentState())
        gEventLog.Log(929);
    CExportDlg dlg(m_exportRequest, DatabaseServices(), this);
    const int r = dlg.DoModal();
    if (r == IDOK || r == IDCANCEL)
        return;
    if (r == kFatalExchangeResult) {
        gEventLog.Log(825, "exit=0x%X", kExportFatalExitCode);
        EndProcessNow(kExportFatalExitCode);
        return;
    }
    gEventLog.Log(816, "n=%d", r);
}

void CPelkoraDlg::ImportDatabase(const QString& path)
{
    if (!path.isEmpty()) {
        m_importRequest.mode = _IMPORT_REQUEST::ModeFile;
        m_importRequest.path = path;
    } else {
        m_importRequest.path.clear();
    }
    CImportDlg dlg(m_importRequest, DatabaseServices(), this);
    const int r = dlg.DoModal();
    switch (r) {
    case CImportDlg::kImportedResult:
    case CImportDlg::kResetResult:
        OnDatabaseReplaced(r == CImportDlg::kResetResult ? TRUE : FALSE);
        break;
    case IDCANCEL:
        break;
    case CImportDlg::kExportFirstResult:
        ExportDatabase();
        break;
    case kFatalExchangeResult:
        gEventLog.Log(826, "exit=0x%X", kImportFatalExitCode);
        EndProcessNow(kImportFatalExitCode);
        break;
    default:
        gEventLog.Log(817, "n=%d", r);
        break;
    }
}

BOOL CPelkoraDlg::IsDropAllowed() const
{
    if (!m_initialised || m_destroyed || m_closing || m_exitSaved)
        return FALSE;
    // A box or a file dialog of the platform over the window.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return FALSE;
    // The window's own run counts among the running dialogs.
    const int others = CDialog::RunningDialogs() - (IsRunning() ? 1 : 0);
    return others == 0 && !IsDelayedOpRunnerWaiting() ? TRUE : FALSE;
}

bool CPelkoraDlg::OnDragEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != this)
        return false;
    // QDragEnterEvent and QDragMoveEvent are drop events too.
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    bool take = false;
    if (type == QEvent::Drop)
        take = OnDropFiles(urls);
    else
        take = !urls.isEmpty() && !LocalFilePath(urls.first()).isEmpty() && (drop->possibleActions() & Qt::CopyAction);
    // The file is read, never moved: the place it was dragged from keeps it.
    if (take) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
    } else {
        drop->ignore();
    }
    return true;
}

BOOL CPelkoraDlg::OnDropFiles(const QList<QUrl>& urls)
{
    const QString path = IsDropAllowed() && !urls.isEmpty() ? LocalFilePath(urls.first()) : QString();
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists() || file.isDir()) {
        MessageBeep(MB_ICONHAND);
        return FALSE;
    }
    PostAppMessage(WM_APP_IMPORT_DROPPED_FILE, 0, 0, file.absoluteFilePath());
    return TRUE;
}

void CPelkoraDlg::OnImportDroppedFile(const QString& path)
{
    // Something may have opened over the window since the file was dropped.
    if (!IsDropAllowed() || path.isEmpty()) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    ImportDatabase(path);
}

void CPelkoraDlg::OnDatabaseReplaced(BOOL reset)
{
    // The last user is forgotten (and after a reset the drawer amount), but
    // the row id stays the new file's: a cleared id would have the next
    // write add a second row, which the next start never reads.
    _PERSISTENT_DATA& data = m_app.PersistentData();
    const int row = data.id;
    data.Reset(reset);
    data.id = row;
    if (!ReloadPersistentData()) {
        gEventLog.Log(836);
        MessageBeep(MB_ICONHAND);
    }
    ClearCount();
    if (m_countedBy)
        m_countedBy->setEditText(QString());
}

BOOL CPelkoraDlg::ReloadPersistentData()
{
    BOOL ok = TRUE;
    if (!m_countedByUsers.LoadUsers(m_app.Db())) {
        gEventLog.Log(829);
        ok = FALSE;
    }
    const int digitLimit = int(m_app.Settings().opts.LimitCountDigits);
    if (!m_pettyCash.LoadPettyCash(m_app.Db(), digitLimit, &GetCountryCurrencyFormat)) {
        gEventLog.Log(830, "lmt=%d", digitLimit);
        ok = FALSE;
    }
    if (!ApplyPettyColumnOrder()) {
        gEventLog.Log(831);
        ok = FALSE;
    }
    FillCountedByCombo(m_app.Settings().opts.RememberCntdBy ? TRUE : FALSE);
    const DWORD code = m_app.Currency().GetCountryCode();
    if (!ApplyCountry(code, TRUE)) {
        gEventLog.Log(835, "ctryCd=0x%x", code);
        ok = FALSE;
    }
    RecalcTotals(TRUE, nullptr);
    UpdatePettySelectionUi();
    return ok;
}

void CPelkoraDlg::OnReloadPersistentData()
{
    if (!ReloadPersistentData())
        gEventLog.Log(838);
}
