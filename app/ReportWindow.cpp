/*
 * Shows a local HTML report in a window with a menu, zoom, printing and link handling. CExplorer1
 * loads only file and qrc content and reports each load. After each load the window wires its link
 * sink, applies the saved zoom, scrolls to the requested anchor and may start an automatic print.
 * Printing hands a stripped copy of the document to PrintDialogSeam, and the pending-print flag
 * guards against overlapping prints and questioned closes. Modeless windows live in a static list
 * of guarded pointers that ShowPrintWindow fills and ManagePrintWindows prunes, closes or
 * destroys; OnDestroy runs once per window and deletes the report file when asked.
 */
#include "app/ReportWindow.h"

#include "app/DpiScale.h"
#include "app/ImageResources.h"
#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/PrintDialogSeam.h"
#include "app/ProgramMainWindow.h"
#include "app/ShellServices.h"
#include "app/WaitCursor.h"
#include "foundation/EventLog.h"
#include "foundation/FileDelete.h"
#include "foundation/LastError.h"
#include "storage/SettingsStore.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <exception>

namespace {

// Profile value holding the zoom percent; absent or -1 means the base font is used, and 100 is
// saved as -1.
constexpr char kZoomValue[] = "HelpZoom";
constexpr char kSettingsSection[] = "Settings";

// The designed client size of the window; the placement makes it larger.
constexpr int kDesignedWidth = 400;
// BuildControls adds the menu bar's height to this height, so the browser itself gets the designed
// area.
constexpr int kDesignedHeight = 300;

QList<QPointer<CIEPrintDlg>>& WindowList()
{
    // Holds only modeless windows; an entry turns null when its object is deleted and stays until
    // a prune removes it.
    static QList<QPointer<CIEPrintDlg>> list;
    return list;
}

// Drops the entries whose window is gone, deleting the objects of closed ones.
void PruneWindowList()
{
    // Iterates a copy because entries are removed and deleted inside the loop. Windows closed
    // through closeEvent are still alive but marked destroyed, so their objects are deleted here.
    const QList<QPointer<CIEPrintDlg>> copy = WindowList();
    for (const QPointer<CIEPrintDlg>& w : copy) {
        if (w && !w->IsDestroyed())
            continue;
        WindowList().removeOne(w);
        delete w.data();
    }
}

void DestroyListedWindows()
{
    const QList<QPointer<CIEPrintDlg>> copy = WindowList();
    // The list is emptied before any deletion, so a destructor that reaches the list finds nothing
    // to touch.
    WindowList().clear();
    for (const QPointer<CIEPrintDlg>& w : copy) {
        if (!w)
            continue;
        w->setProperty(kPrintWindowCloseState, QVariant());
        delete w.data();
    }
}

bool IsJavaScriptLink(const QString& href)
{
    // Case-insensitive, so "JavaScript:window.print();" matches too.
    return href.startsWith(QStringLiteral("javascript:"), Qt::CaseInsensitive);
}

// Whether the page holds an element named name.
bool DocumentHasAnchor(const QTextDocument* doc, const QString& name)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Looks at the anchor names Qt stored in each fragment's character format, visiting
            // every fragment of every block until one matches.
            if (it.fragment().charFormat().anchorNames().contains(name))
                return true;
        }
    }
    return false;
}

// Removes the paragraphs that hold a "javascript:" link: the page's print
// button, which a printout must not show.
void RemovePrintButton(QTextDocument* doc)
{
    QList<int> positions;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (IsJavaScriptLink(it.fragment().charFormat().anchorHref())) {
                // Prepending keeps the positions in descending order, so removing a later
                // paragraph never shifts one still to come; blocks at 0, 40 and 90 are handled as
                // 90, 40, 0.
                positions.prepend(block.position());
                break;
            }
        }
    }
    for (const int pos : positions) {
        const QTextBlock block = doc->findBlock(pos);
        QTextCursor cursor(block);
        // A block's length counts its separator, so the selection ends just before it and the
        // separator is left.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // Removes the separator before the emptied paragraph, or the one after when it is the
        // first. The document's only block stays empty.
        if (block.previous().isValid())
            cursor.deletePreviousChar();
        else if (block.next().isValid())
            cursor.deleteChar();
    }
}

BOOL ReportLinkCallback(const QString& href, void* userData)
{
    // userData is the window that registered this callback in InitWindow.
    return static_cast<CIEPrintDlg*>(userData)->OnLinkClicked(href);
}

} // namespace

namespace IEPrintDlg {

void CWbEventHandler::SetLinkCallback(LinkCallback callback, void* userData)
{
    m_callback = callback;
    m_userData = userData;
}

BOOL CWbEventHandler::OnDocumentClick(const QString& href)
{
    // With no callback set, every click is reported as TRUE.
    if (!m_callback)
        return TRUE;
    return m_callback(href, m_userData);
}

CExplorer1::CExplorer1(QWidget* parent) : QTextBrowser(parent)
{
    // Clicks are not followed by the browser; anchorClicked reaches the window's sink, which
    // decides.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    SetRegisterAsDropTarget(false);
    // As in a web browser a word is never broken inside: a table that has
    // no room for its words makes the page wider, and the view scrolls
    // sideways.
    setWordWrapMode(QTextOption::WordWrap);
    connect(this, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        // Queued, so documentComplete arrives after setSource has returned and the new document is
        // in place.
        QMetaObject::invokeMethod(this, [this, url] { emit documentComplete(url); }, Qt::QueuedConnection);
    });
}

void CExplorer1::Navigate2(const QUrl& url)
{
    // Emitted before loading so the window disconnects its link sink while the page changes.
    emit beforeNavigate(url);
    setSource(url);
}

void CExplorer1::SetRegisterAsDropTarget(bool on)
{
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
}

QVariant CExplorer1::loadResource(int type, const QUrl& name)
{
    // Relative names resolve against the current source; any scheme but file and qrc yields an
    // empty result, so nothing remote is fetched.
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    const QString scheme = url.scheme();
    if (scheme != QStringLiteral("file") && scheme != QStringLiteral("qrc"))
        return QVariant();
    return QTextBrowser::loadResource(type, name);
}

CIEPrintDlg::CIEPrintDlg(const PrintWindowRequest& request, QWidget* parent) : CDialog(parent), m_request(request)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
}

CIEPrintDlg::~CIEPrintDlg()
{
    // A window deleted without being closed still runs OnDestroy, which deletes the report file.
    if (!m_destroyed)
        OnDestroy();
}

SettingsStore& CIEPrintDlg::Profile()
{
    // Without an app a settings store of the window's own is made once and reused.
    if (CPelkoraApp* app = GetApp())
        return app->Profile();
    if (!m_ownProfile)
        m_ownProfile = std::make_unique<SettingsStore>();
    return *m_ownProfile;
}

QAction* CIEPrintDlg::Command(int id) const { return FindCommandAction(this, id); }

QAction* CIEPrintDlg::AddCommand(QWidget* menu, int id, const QString& text)
{
    QAction* action = AddCommandAction(this, menu, id, text);
    // Every command action, in a menu or not, runs RunCommand with its own id.
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    return action;
}

void CIEPrintDlg::BuildControls()
{
    m_menuBar = CreateWindowMenuBar(this, 168);
    // Translated under the class's bare name (tr() would look them up under
    // the name with its namespace, which the translation file does not use).
    QMenu* file = m_menuBar->addMenu(QCoreApplication::translate("CIEPrintDlg", "&File"));
    AddCommand(file, ID_REPORT_PRINT_PREVIEW, QCoreApplication::translate("CIEPrintDlg", "Print &Preview"));
    file->addSeparator();
    AddCommand(file, ID_REPORT_CLOSE, QCoreApplication::translate("CIEPrintDlg", "&Close"));
    QMenu* view = m_menuBar->addMenu(QCoreApplication::translate("CIEPrintDlg", "&View"));
    AddCommand(view, ID_REPORT_ZOOM_IN, QCoreApplication::translate("CIEPrintDlg", "Zoom &In\tCtrl++"));
    AddCommand(view, ID_REPORT_ZOOM_OUT, QCoreApplication::translate("CIEPrintDlg", "Zoom &Out\tCtrl+-"));
    view->addSeparator();
    AddCommand(view, ID_REPORT_RESET_ZOOM, QCoreApplication::translate("CIEPrintDlg", "&Reset Zoom\tCtrl+0"));
    AddCommand(m_menuBar, ID_REPORT_PRINT_MENU, QCoreApplication::translate("CIEPrintDlg", "&Print"));
    // These two have no menu of their own; Copy is taken through Command() for the context menu.
    AddCommand(nullptr, ID_REPORT_PRINT, QString());
    AddCommand(nullptr, ID_REPORT_COPY, QCoreApplication::translate("CIEPrintDlg", "&Copy\tCtrl+C"));
    ConnectPopupCommandUpdates(this, m_menuBar);

    m_browser = new CExplorer1(this);
    // InitWindow's anchor entry refers to the browser by this same id.
    m_browser->setObjectName(QString::number(IDC_REPORT_BROWSER));
    connect(m_browser, &CExplorer1::beforeNavigate, this, [this](const QUrl& url) { OnBeforeNavigate2(url); });
    connect(m_browser, &CExplorer1::documentComplete, this, [this] { OnDocumentComplete(); });
    // The filter sees all three; key presses are handled from any of them, context menu, wheel and
    // double click only from the browser or its viewport.
    for (QObject* o : {static_cast<QObject*>(this), static_cast<QObject*>(m_browser),
                       static_cast<QObject*>(m_browser->viewport())})
        o->installEventFilter(this);

    const int menuHeight = m_menuBar->sizeHint().height();
    resize(kDesignedWidth, kDesignedHeight + menuHeight);
    m_menuBar->setGeometry(0, 0, width(), menuHeight);
    m_browser->setGeometry(0, menuHeight, width(), height() - menuHeight);
    // Taken before any zoom: every zoom percent and every printout is measured from this font.
    m_baseFont = m_browser->document()->defaultFont();
}

BOOL CIEPrintDlg::InitWindow()
{
    // The horizontal scale found here is what ResetZoom turns into a percent.
    GetDpiScale(m_dpiScale, this);
    if (!m_sink) {
        m_sink = new CWbEventHandler(this);
        m_sink->SetLinkCallback(&ReportLinkCallback, this);
    }
    RefreshTitle();

    BOOL made = FALSE;
    const QString url = PathToFileUrl(m_request.filePath, &made);
    const QFileInfo file(m_request.filePath);
    // A file that is missing or unreadable fails here: OnInitDialog then ends the dialog with -1,
    // and Create returns FALSE.
    if (!made || !file.isFile() || !file.isReadable()) {
        gEventLog.Log(981, "url:=%s", m_request.filePath);
        return FALSE;
    }
    m_docUrl = QUrl(url);
    m_browser->Navigate2(m_docUrl);
    m_browser->SetRegisterAsDropTarget(false);

    const ANCHOR_ENTRY anchors[] = {{IDC_REPORT_BROWSER, ANCHOR_ALL, 0, QRect()}};
    m_placement.InitLayout(this, anchors, 1, 0);
    PLACEMENT_DEFAULTS defaults;
    defaults.mode = 1;
    // Mode 2 opens larger by default, 90% by 86% against 70% by 80%, and keeps its placement under
    // its own profile key.
    const bool history = m_request.mode == 2;
    defaults.widthFraction = history ? 0.9 : 0.7;
    defaults.heightFraction = history ? 0.86 : 0.8;
    m_placement.RestorePlacement(this, &Profile(), QString::fromLatin1(kSettingsSection),
                                 history ? QStringLiteral("PrntWndPrvPK") : QStringLiteral("PrntWndPK"), &defaults);
    m_dragger.Attach(this);
    m_browser->setFocus();
    return TRUE;
}

BOOL CIEPrintDlg::OnInitDialog()
{
    // EndDialog(-1) makes DoModal return -1, which ShowPrintWindow logs and reports as 0.
    if (!InitWindow())
        EndDialog(-1);
    return FALSE;
}

BOOL CIEPrintDlg::Create()
{
    CreateControls();
    setWindowModality(Qt::NonModal);
    return InitWindow();
}

int CIEPrintDlg::DoModal()
{
    const int result = CDialog::DoModal();
    // A close that ended the modal loop through EndDialog skips OnDestroy in closeEvent, so it
    // runs here.
    if (!m_destroyed)
        OnDestroy();
    return result;
}

void CIEPrintDlg::resizeEvent(QResizeEvent* event)
{
    CDialog::resizeEvent(event);
    // Only the menu bar is sized here; the placement's anchors take care of the browser.
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), m_menuBar->sizeHint().height());
    m_placement.OnSize(width(), height());
}

void CIEPrintDlg::ConnectSink()
{
    // Disconnecting first keeps at most one connection, so a page loaded twice never handles a
    // click twice.
    DisconnectSink();
    m_sinkConnection = connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (m_sink)
            m_sink->OnDocumentClick(link.toString(QUrl::FullyEncoded));
    });
}

void CIEPrintDlg::DisconnectSink()
{
    if (m_sinkConnection)
        disconnect(m_sinkConnection);
    m_sinkConnection = {};
}

void CIEPrintDlg::OnBeforeNavigate2(const QUrl&) { DisconnectSink(); }

void CIEPrintDlg::OnDocumentComplete()
{
    // The queued notice can arrive after the window has been destroyed; it then does nothing.
    if (m_destroyed)
        return;
    ConnectSink();
    m_zoomSupported = TRUE;
    const int saved = int(Profile().GetDword(QString::fromLatin1(kZoomValue), DWORD(-1)));
    // The saved zoom is applied without being written back; with 130 saved the font grows to 130%
    // of the base.
    const bool zoomed = saved > 0 && SetZoom(saved, FALSE);
    if (m_request.anchor.isEmpty()) {
        if (zoomed)
            ScrollToTop();
    } else if (!ScrollToAnchor(m_request.anchor)) {
        gEventLog.Log(983, "anchor=\"%s\"", m_request.anchor);
        MessageBeep(MB_ICONHAND);
    }
    // The single-shot timer is made once and restarted on each load, so one print starts
    // kAutoPrintDelayMs after the last load.
    if (m_request.autoPrint) {
        if (!m_autoPrintTimer) {
            m_autoPrintTimer = new QTimer(this);
            m_autoPrintTimer->setObjectName(QString::number(kAutoPrintTimerId));
            m_autoPrintTimer->setSingleShot(true);
            connect(m_autoPrintTimer, &QTimer::timeout, this, [this] { Print(FALSE); });
        }
        m_autoPrintTimer->start(kAutoPrintDelayMs);
    }
    raise();
    activateWindow();
    m_browser->setFocus();
}

void CIEPrintDlg::RunCommand(int id)
{
    switch (id) {
    case ID_REPORT_PRINT_PREVIEW: Print(TRUE); break;
    case ID_REPORT_PRINT:
    case ID_REPORT_PRINT_MENU: Print(FALSE); break;
    case ID_REPORT_ZOOM_IN: ZoomIn(); break;
    case ID_REPORT_ZOOM_OUT: ZoomOut(); break;
    case ID_REPORT_RESET_ZOOM: ResetZoom(); break;
    case ID_REPORT_COPY: m_browser->copy(); break;
    case ID_REPORT_CLOSE:
        // Queued so the menu action returns before closeEvent shows its question or ends the
        // dialog.
        if (!QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection))
            gEventLog.LogId(982);
        break;
    default: break;
    }
}

BOOL CIEPrintDlg::OnUpdateCmdUI(CCmdUI& cmdUI)
{
    switch (cmdUI.Id()) {
    case ID_REPORT_ZOOM_IN:
    case ID_REPORT_ZOOM_OUT:
    // Zoom stays disabled until a document has completed; preview is disabled while a print is
    // pending.
    case ID_REPORT_RESET_ZOOM: cmdUI.Enable(m_zoomSupported); return TRUE;
    case ID_REPORT_PRINT_PREVIEW: cmdUI.Enable(!m_printPending); return TRUE;
    default: return FALSE;
    }
}

BOOL CIEPrintDlg::SetZoom(int percent, BOOL save)
{
    if (!m_zoomSupported)
        return FALSE;
    // Percents outside kMinReportZoom..kMaxReportZoom are clamped. For example, a 9 pt base at
    // 130% becomes 11.7 pt.
    m_zoom = std::clamp(percent, kMinReportZoom, kMaxReportZoom);
    // The page's sizes are relative to the base font, so they all follow it.
    QFont font = m_baseFont;
    font.setPointSizeF(m_baseFont.pointSizeF() * m_zoom / 100.0);
    m_browser->document()->setDefaultFont(font);
    if (save)
        Profile().WriteDword(QString::fromLatin1(kZoomValue), m_zoom == 100 ? DWORD(-1) : DWORD(m_zoom));
    return TRUE;
}

void CIEPrintDlg::ZoomIn() { SetZoom(std::min(m_zoom + kReportZoomStep, kMaxReportZoom), TRUE); }

void CIEPrintDlg::ZoomOut() { SetZoom(std::max(m_zoom - kReportZoomStep, kMinReportZoom), TRUE); }

// Resets to 100 times the horizontal DPI scale: a scale of 1.5 gives 150, which is saved as 150
// rather than as the -1 default.
void CIEPrintDlg::ResetZoom() { SetZoom(qRound(100.0 * m_dpiScale.x), TRUE); }

void CIEPrintDlg::ScrollToTop() { m_browser->verticalScrollBar()->setValue(0); }

BOOL CIEPrintDlg::ScrollToAnchor(const QString& anchor)
{
    // "#sec" and "sec" name the same anchor; an empty name, as from "#", scrolls to the top and
    // counts as found.
    const QString name = anchor.startsWith(QLatin1Char('#')) ? anchor.mid(1) : anchor;
    if (name.isEmpty()) {
        ScrollToTop();
        return TRUE;
    }
    // The browser's scroll reports nothing, so the anchor is looked up first to tell a missing one
    // apart.
    if (!DocumentHasAnchor(m_browser->document(), name))
        return FALSE;
    m_browser->scrollToAnchor(name);
    return TRUE;
}

BOOL CIEPrintDlg::OnLinkClicked(const QString& href)
{
    // The href arrives fully encoded and is decoded before the test, so an encoded "javascript:"
    // link still prints. Every branch returns FALSE.
    if (IsJavaScriptLink(QUrl::fromPercentEncoding(href.toUtf8()))) {
        Print(FALSE);
        return FALSE;
    }
    const QUrl resolved = m_docUrl.resolved(QUrl(href));
    // Only the fragment differs: the link jumps inside this page. Any other target is handed to
    // the shell.
    if (resolved.adjusted(QUrl::RemoveFragment) == m_docUrl.adjusted(QUrl::RemoveFragment)) {
        if (!ScrollToAnchor(resolved.fragment(QUrl::FullyDecoded))) {
            gEventLog.Log(989, "anchor=\"%s\"", resolved.fragment(QUrl::FullyDecoded));
            MessageBeep(MB_ICONHAND);
        }
        return FALSE;
    }
    const QString target = resolved.toString(QUrl::FullyEncoded);
    if (!OpenInShell(target, this, 0)) {
        gEventLog.Log(990, "url=\"%s\", origUrl=\"%s\"", target, href);
        MessageBeep(MB_ICONHAND);
    }
    return FALSE;
}

void CIEPrintDlg::RefreshTitle()
{
    QString title = m_request.title;
    if (m_printPending) {
        if (m_request.pendingText.isEmpty())
            title += QStringLiteral(" [*]");
        else
            title = QStringLiteral("%1 - [%2]").arg(m_request.title, m_request.pendingText);
    }
    // "[*]" is a modification mark to a Qt window title; doubled it shows as it is.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[[*]]"));
    setWindowTitle(title);
    // The print menu is disabled while a print is pending; OnUpdateCmdUI does the same for
    // preview.
    if (QAction* print = Command(ID_REPORT_PRINT_MENU))
        print->setEnabled(!m_printPending);
}

void CIEPrintDlg::Print(BOOL preview)
{
    // A second request while a print is pending only beeps.
    if (m_printPending) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    CWaitCursor wait;
    // Pending from here: a dialog that ends at once must find it set.
    m_printPending = TRUE;
    RefreshTitle();
    // The callbacks may run after the window is gone; the guarded pointer turns them into no-ops
    // then.
    QPointer<CIEPrintDlg> self(this);
    PrintDialogRequest request;
    request.owner = this;
    request.preview = preview;
    // The first callback prints to the chosen printer, the second clears the pending state when
    // the dialog goes. When opening fails, both are undone here.
    const BOOL opened = PrintDialogSeam::Open(
        request,
        [self](QPrinter* printer) {
            if (self)
                self->PrintDocument(printer);
        },
        [self] {
            if (self)
                self->OnPrintTemplateTeardown();
        });
    if (!opened) {
        gEventLog.Log(995, "preview=%d, hr=0x%x", preview, 0x80004005u);
        m_printPending = FALSE;
        RefreshTitle();
        MessageBeep(MB_ICONHAND);
    }
}

// The clone exists only for this statement and is deleted once printing returns.
void CIEPrintDlg::PrintDocument(QPrinter* printer) { DocumentForPrinter(printer)->print(printer); }

std::unique_ptr<QTextDocument> CIEPrintDlg::DocumentForPrinter(QPrinter* printer) const
{
    // A document with a page size prints without the page numbers that Qt
    // adds to one without; the page is laid out for the printer's own page.
    std::unique_ptr<QTextDocument> doc(m_browser->document()->clone());
    // Printed at the base font, so the on-screen zoom never changes the printout.
    doc->setDefaultFont(m_baseFont);
    RemovePrintButton(doc.get());
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Millimeter);
    // A printer that reports zero margins gets 15 mm on every side.
    if (margins.isNull())
        printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    doc->documentLayout()->setPaintDevice(printer);
    // Page size in the printer's device units, so pages match the paper the printer lays out.
    doc->setPageSize(QSizeF(printer->width(), printer->height()));
    // Words are kept whole where the page has room for them. Paper cannot
    // scroll sideways: a table wider than the page breaks words where it
    // must rather than being cut off at the page's edge.
    if (doc->documentLayout()->documentSize().width() > printer->width()) {
        QTextOption option = doc->defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc->setDefaultTextOption(option);
    }
    return doc;
}

void CIEPrintDlg::OnPrintTemplateTeardown()
{
    // Clears the pending state and title; an open close question is dismissed since the print it
    // asked about is over.
    m_printPending = FALSE;
    RefreshTitle();
    // The close question asked meanwhile has no reason left.
    if (m_asking)
        MessageBoxSeam::CloseBoxesOf(this);
}

void CIEPrintDlg::closeEvent(QCloseEvent* event)
{
    if (m_destroyed) {
        event->accept();
        return;
    }
    if (m_printPending && !m_request.question.isEmpty()) {
        // A close that arrives while the question is already open keeps IDCANCEL and is refused
        // without asking again.
        int answer = IDCANCEL;
        if (!m_asking) {
            m_asking = true;
            QPointer<CIEPrintDlg> self(this);
            // No is the default button. A window deleted while the box was open returns at once,
            // without touching its members.
            answer = ShowMessageBox(this, m_request.question, QString(), MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
            if (!self)
                return;
            m_asking = false;
        }
        if (answer != IDYES) {
            // The refusal mark is what ManagePrintWindows looks for when stopIfPending is set.
            setProperty(kPrintWindowCloseState, kPrintWindowRefusedClose);
            event->ignore();
            return;
        }
    }
    CWaitCursor wait;
    DisconnectSink();
    event->accept();
    // A modal window only ends its loop; DoModal then runs OnDestroy. A modeless one is hidden and
    // torn down here, and PruneWindowList deletes its object later.
    if (IsRunning()) {
        EndDialog(IDCANCEL);
        return;
    }
    hide();
    OnDestroy();
}

void CIEPrintDlg::OnCancel()
{
    // Escape ends a modal window, through the close question; a modeless one stays.
    if (IsRunning())
        close();
}

void CIEPrintDlg::OnDestroy()
{
    // Set first, so a later closeEvent accepts at once and a queued documentComplete does nothing.
    m_destroyed = true;
    if (m_autoPrintTimer)
        m_autoPrintTimer->stop();
    DisconnectSink();
    delete m_sink;
    m_sink = nullptr;
    // A print or preview dialog still open goes with the window.
    for (QDialog* child : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            child->reject();
    }
    if (m_request.deleteFile && !m_request.filePath.isEmpty() && !DeleteFileForce(m_request.filePath))
        gEventLog.Log(984, "path=\"%s\"", m_request.filePath);
    // Clears any refusal mark left by a refused close.
    setProperty(kPrintWindowCloseState, QVariant());
}

BOOL CIEPrintDlg::TranslateAccelerator(const QKeyEvent* event)
{
    // The keypad modifier is dropped, so the keypad's plus, minus and 0 act like the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_F1 && mods == Qt::NoModifier) {
        OpenOnlineHelp();
        return TRUE;
    }
    // Ctrl is required, and Alt or Meta rule a shortcut out; Shift is allowed, so Ctrl+Shift+=
    // still zooms in.
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier)))
        return FALSE;
    switch (key) {
    case Qt::Key_0: RunCommand(ID_REPORT_RESET_ZOOM); return TRUE;
    case Qt::Key_Plus:
    // Equal is accepted so zoom-in works without Shift on layouts where plus needs it.
    case Qt::Key_Equal: RunCommand(ID_REPORT_ZOOM_IN); return TRUE;
    case Qt::Key_Minus: RunCommand(ID_REPORT_ZOOM_OUT); return TRUE;
    case Qt::Key_P:
        // Ctrl+Shift+P is not a print shortcut; only Ctrl+P prints.
        if (mods == Qt::ControlModifier) {
            RunCommand(ID_REPORT_PRINT);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

void CIEPrintDlg::ShowContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("170"));
    menu.addAction(Command(ID_REPORT_COPY));
    menu.exec(globalPos);
}

bool CIEPrintDlg::eventFilter(QObject* watched, QEvent* event)
{
    const bool inBrowser = m_browser && (watched == m_browser || watched == m_browser->viewport());
    switch (event->type()) {
    case QEvent::KeyPress:
        if (TranslateAccelerator(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::ContextMenu:
        if (inBrowser) {
            auto* e = static_cast<QContextMenuEvent*>(event);
            // A keyboard-opened menu appears at the widget's top-left corner instead of the mouse
            // position.
            const QPoint pos = e->reason() == QContextMenuEvent::Mouse
                                   ? e->globalPos()
                                   : static_cast<QWidget*>(watched)->mapToGlobal(QPoint(0, 0));
            ShowContextMenu(pos);
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        // Right-button double clicks in the browser are swallowed.
        if (inBrowser && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        break;
    case QEvent::Wheel:
        if (inBrowser && (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier)) {
            // Ctrl+wheel zooms one step per event, whatever the size of the delta; a zero delta
            // does nothing but is still consumed.
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (delta > 0)
                RunCommand(ID_REPORT_ZOOM_IN);
            else if (delta < 0)
                RunCommand(ID_REPORT_ZOOM_OUT);
            return true;
        }
        break;
    default:
        break;
    }
    return CDialog::eventFilter(watched, event);
}

} // namespace IEPrintDlg

int ShowPrintWindow(const PrintWindowRequest& request, QWidget* parent)
{
    try {
        if (request.modal) {
            // Over a hidden main window the report stands alone, with a taskbar entry of its own.
            QWidget* main = ProgramMainWindow();
            // Over a hidden main window the dialog gets no Qt owner, while its placement still
            // uses parent.
            QWidget* owner = (main && !main->isVisible()) ? nullptr : parent;
            CIEPrintDlg dlg(request, owner);
            dlg.Placement().SetOwner(parent);
            const int r = dlg.DoModal();
            // IDOK and IDCANCEL give 1; any other result, such as -1 from a failed InitWindow, is
            // logged and gives 0.
            if (r == IDOK || r == IDCANCEL)
                return 1;
            gEventLog.Log(1007, "r=%d", r);
            MessageBeep(MB_ICONHAND);
            return 0;
        }
        CWaitCursor wait;
        // Action 0 only prunes the list and returns 0, so this log appears only when it reports
        // -1.
        const int pruned = ManagePrintWindows(0, FALSE, 5000);
        if (pruned != 0)
            gEventLog.Log(986, "r=%d", pruned);
        auto* dlg = new CIEPrintDlg(request, parent);
        dlg->Placement().SetOwner(parent);
        // Deleting the failed window runs its destructor, and OnDestroy then deletes the report
        // file when deleteFile is set.
        if (!dlg->Create()) {
            delete dlg;
            return 0;
        }
        // The list owns the window from here; it is deleted after closing by a prune or at once by
        // DestroyListedWindows.
        WindowList().append(dlg);
        dlg->show();
        return 1;
    } catch (const std::exception& e) {
        gEventLog.Log(985, "%s", e.what());
        return 0;
    }
}

int ManagePrintWindows(int action, BOOL stopIfPending, DWORD timeoutMs)
{
    try {
        PruneWindowList();
        // Action 0 prunes only (0), 2 destroys every listed window (1), and 1 closes them and
        // waits. Any other action is -1 with ERROR_INVALID_PARAMETER.
        switch (action) {
        case 0: return 0;
        case 2: DestroyListedWindows(); return 1;
        case 1: break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return -1;
        }
        // A refusal counts only when it answers this request.
        const QList<QPointer<CIEPrintDlg>> copy = WindowList();
        for (const QPointer<CIEPrintDlg>& w : copy) {
            if (w)
                w->setProperty(kPrintWindowCloseState, QVariant());
        }
        for (const QPointer<CIEPrintDlg>& w : copy) {
            if (w && !w->IsDestroyed())
                w->close();
        }
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            PruneWindowList();
            if (stopIfPending) {
                for (const QPointer<CIEPrintDlg>& w : WindowList()) {
                    if (w && w->property(kPrintWindowCloseState).toInt() == kPrintWindowRefusedClose) {
                        SetLastError(ERROR_REQUEST_ABORTED);
                        return 2;
                    }
                }
            }
            // 0 means every window closed within the time.
            if (WindowList().isEmpty())
                return 0;
            // After timeoutMs, 5000 for example, the windows still open are destroyed without
            // further questions and the result is 1.
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs))
                break;
            // Lets queued closes, questions and print teardowns proceed between checks, pausing 10
            // ms each round.
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        DestroyListedWindows();
        return 1;
    } catch (const std::exception& e) {
        gEventLog.Log(987, "err: %s", e.what());
        return -1;
    }
}

QList<CIEPrintDlg*> OpenPrintWindows()
{
    QList<CIEPrintDlg*> open;
    for (const QPointer<CIEPrintDlg>& w : WindowList()) {
        // Windows already closed but not yet pruned are left out.
        if (w && !w->IsDestroyed())
            open.append(w.data());
    }
    return open;
}

QString BuildResourceUrl(int id, const QString& type)
{
    const QString path = ProgramResourcePath(id, type);
    // Empty when the resource has no path; otherwise "qrc" is put in front of the path, the scheme
    // CExplorer1::loadResource accepts.
    return path.isEmpty() ? QString() : QStringLiteral("qrc") + path;
}
