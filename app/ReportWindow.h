#pragma once
// The built-in report window: shows an HTML report (the count report, the
// previous-counts view), prints and previews it, zooms, and keeps its size
// and place. A window runs modally, or as one of any number of modeless
// windows that the program keeps in a list so that the main window can
// close them all when it closes. ShowPrintWindow is the only way in.
//
// The page never navigates by itself: a click on a link comes to the window,
// which prints ("javascript:" links), scrolls (links into the page itself)
// or hands the link to the desktop (everything else). Only local files and
// the program's own resources are ever loaded into the page.
#include "app/Dialog.h"
#include "app/MenuHelpers.h"
#include "app/MenuBarDragger.h"
#include "app/WindowPlacement.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QFont>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include <memory>

class QAction;
class QMenuBar;
class QPrinter;
class QTextDocument;
class QTimer;
class SettingsStore;

// How a report file is opened in the report window.
struct PrintWindowRequest {
    explicit PrintWindowRequest(int m = 0) : mode(m) {}

    int mode = 0;         // 1 the count report, 2 the previous-counts view
    int modal = 0;        // non-zero: runs modally
    QString title;        // the window's title
    QString pendingText;  // shown in the title while a print is pending
    QString question;     // asked when the window is closed while a print is pending
    QString filePath;     // the HTML file to show
    int deleteFile = 0;   // non-zero: the file is deleted when the window goes
    QString anchor;       // scrolled to once the page is loaded (empty: the top)
    int autoPrint = 0;    // non-zero: the print dialog opens by itself once the page is loaded
};

// Ids of the report window's controls and commands.
enum : int {
    IDC_REPORT_BROWSER = 1183,
    ID_REPORT_PRINT_PREVIEW = 32920,
    ID_REPORT_ZOOM_IN = 32924,
    ID_REPORT_ZOOM_OUT = 32925,
    ID_REPORT_RESET_ZOOM = 32926,
    ID_REPORT_PRINT_MENU = 32929,
    ID_REPORT_COPY = 32933,
    ID_REPORT_PRINT = 32934,
    ID_REPORT_CLOSE = 57602,
};

// The window property that marks a window whose user refused to close it
// while a print was pending.
inline constexpr char kPrintWindowCloseState[] = "cs";
inline constexpr int kPrintWindowRefusedClose = 7;
// The timer that opens the print dialog after loading, and its delay.
inline constexpr int kAutoPrintTimerId = 263;
inline constexpr int kAutoPrintDelayMs = 200;
// The zoom range in percent and one step.
inline constexpr int kMinReportZoom = 10;
inline constexpr int kMaxReportZoom = 1000;
inline constexpr int kReportZoomStep = 10;

namespace IEPrintDlg {

// Hands the clicks on the page's links to the window's link callback.
class CWbEventHandler : public QObject {
public:
    // Called with the link's href as the page has it; FALSE cancels the click.
    using LinkCallback = BOOL (*)(const QString& href, void* userData);

    explicit CWbEventHandler(QObject* parent = nullptr) : QObject(parent) {}
    void SetLinkCallback(LinkCallback callback, void* userData);
    // A click on a link: TRUE when it may go on (no callback, or the callback allows it).
    BOOL OnDocumentClick(const QString& href);

private:
    LinkCallback m_callback = nullptr;
    void* m_userData = nullptr;
};

// The page view. It never follows a link by itself and takes no drops; it
// loads only local files and the program's resources.
class CExplorer1 : public QTextBrowser {
    Q_OBJECT

public:
    explicit CExplorer1(QWidget* parent = nullptr);

    // Shows the document at url; beforeNavigate comes first, documentComplete
    // once it is loaded (queued, after the caller has returned).
    void Navigate2(const QUrl& url);
    void SetRegisterAsDropTarget(bool on);

    QVariant loadResource(int type, const QUrl& name) override;

signals:
    void beforeNavigate(const QUrl& url);
    void documentComplete(const QUrl& url);
};

class CIEPrintDlg : public CDialog, public CCmdUpdateTarget {
    Q_OBJECT

public:
    explicit CIEPrintDlg(const PrintWindowRequest& request, QWidget* parent = nullptr);
    ~CIEPrintDlg() override;

    // Runs the window modally; it is cleaned up when the run ends.
    int DoModal() override;
    // Builds and initialises a modeless window without showing it; FALSE
    // when it cannot show its document.
    BOOL Create();

    const PrintWindowRequest& Request() const { return m_request; }
    CExplorer1* Browser() const { return m_browser; }
    QMenuBar* MenuBar() const { return m_menuBar; }
    QAction* Command(int id) const;
    // The URL the document was loaded from.
    const QUrl& DocumentUrl() const { return m_docUrl; }
    CWindowPlacement& Placement() { return m_placement; }

    // Runs a command of the menus, the accelerators or the context menu.
    void RunCommand(int id);
    // Opens the print (or preview) dialog; only a beep while one is pending.
    void Print(BOOL preview);
    BOOL IsPrintPending() const { return m_printPending; }
    // The print (or preview) dialog has gone and printing has ended.
    void OnPrintTemplateTeardown();
    // Prints the page as it is shown, without its print button, onto the printer.
    void PrintDocument(QPrinter* printer);
    // The page as it is printed: laid out for the printer's page, never
    // wider than the page.
    std::unique_ptr<QTextDocument> DocumentForPrinter(QPrinter* printer) const;

    void ZoomIn();
    void ZoomOut();
    void ResetZoom();
    // Sets the zoom (clamped to the range), saved as "HelpZoom" when asked
    // (100 saved as -1). FALSE when zooming is not supported.
    BOOL SetZoom(int percent, BOOL save);
    int Zoom() const { return m_zoom; }

    // Scrolls to the element of the page named anchor (a leading '#' is
    // dropped; an empty name is the top of the page). FALSE when the page has
    // no such name.
    BOOL ScrollToAnchor(const QString& anchor);
    void ScrollToTop();

    // A link of the page was clicked: prints, scrolls or opens it outside.
    // Always FALSE: the page itself never leaves.
    BOOL OnLinkClicked(const QString& href);

    // Closed and cleaned up (a modeless window waits in the list for removal).
    BOOL IsDestroyed() const { return m_destroyed; }

    BOOL OnUpdateCmdUI(CCmdUI& cmdUI) override;

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    virtual void OnBeforeNavigate2(const QUrl& url);

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BOOL InitWindow();
    void OnDocumentComplete();
    void ConnectSink();
    void DisconnectSink();
    void RefreshTitle();
    void ShowContextMenu(const QPoint& globalPos);
    // The accelerator keys; TRUE when the key was one.
    BOOL TranslateAccelerator(const QKeyEvent* event);
    // The clean-up of a window that is gone: the link hook, the file, the mark.
    void OnDestroy();
    QAction* AddCommand(QWidget* menu, int id, const QString& text);
    SettingsStore& Profile();

    PrintWindowRequest m_request;
    CMenuBarDragger m_dragger;
    _DPI_SCALE m_dpiScale;
    CWindowPlacement m_placement;
    CExplorer1* m_browser = nullptr;
    QMenuBar* m_menuBar = nullptr;
    BOOL m_zoomSupported = FALSE;
    int m_zoom = 100;
    QFont m_baseFont;
    QUrl m_docUrl;
    CWbEventHandler* m_sink = nullptr;
    QMetaObject::Connection m_sinkConnection;
    BOOL m_printPending = FALSE;
    bool m_asking = false;
    bool m_destroyed = false;
    QTimer* m_autoPrintTimer = nullptr;
    std::unique_ptr<SettingsStore> m_ownProfile;
};

} // namespace IEPrintDlg

using IEPrintDlg::CExplorer1;
using IEPrintDlg::CIEPrintDlg;
using IEPrintDlg::CWbEventHandler;

// Shows a report window: 1 shown (a modal one has ended normally), 0 failed.
// A modal window is run here; a modeless one joins the list of report windows.
// Without a saved place the window opens on the monitor of parent (also when
// parent is hidden and a modal window stands alone).
int ShowPrintWindow(const PrintWindowRequest& request, QWidget* parent);

// Works on the list of modeless report windows, dropping those that are gone
// first. action 0: nothing more, 0. action 1: asks every window to close and
// waits up to timeoutMs (processing events) for them to go: 0 when all went,
// 2 (last error 1235) when stopIfPending and a user refused to close a window
// that is still printing, 1 when windows had to be destroyed after the wait.
// action 2: destroys every window, 1. Any other action: -1, last error 87.
int ManagePrintWindows(int action, BOOL stopIfPending, DWORD timeoutMs);

// The listed report windows that are still open.
QList<CIEPrintDlg*> OpenPrintWindows();

// The URL of a program resource for a page ("qrc:/gif/174.gif"); empty when
// the program has no such resource.
QString BuildResourceUrl(int id, const QString& type);
