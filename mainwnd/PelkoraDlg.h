#pragma once
// The program's main window: the count sheet with its totals, the Counted-By
// block and the petty-cash panel. Built from its template (BuildControls)
// with the font the dialog runner gives it; the rows of the count sheet are
// created at run time for the current currency.
//
// The window works on the application object's current currency, settings
// and database; the application outlives every window built over it.
#include "app/AccNameHelper.h"
#include "app/Dialog.h"
#include "app/DialogRunner.h"
#include "app/MenuBarDragger.h"
#include "app/MenuHelpers.h"
#include "dialogs/ExportDlg.h"
#include "dialogs/ImportDlg.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"
#include "mainwnd/CountSummary.h"
#include "mainwnd/KeptWindowCentre.h"
#include "mainwnd/PettyCashList.h"
#include "storage/CountedByUserLists.h"
#include "storage/PettyCashLists.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class CPelkoraApp;
class QAction;
class QActionGroup;
class QComboBox;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class PettyCellEditor;
struct PETTY_NEXT_CELL;
class QTimer;
class QTreeWidget;
class QUrl;

// Private messages of the main window. They are delivered as queued calls on
// the window's thread, in the order they were posted.
enum : UINT {
    WM_APP = 0x8000,
    WM_APP_PETTY_END_EDIT = WM_APP + 1,        // the petty-cash list scrolled or was clicked
    WM_APP_PETTY_BEGIN_EDIT = WM_APP + 2,      // Enter in the list: wParam the focused row, lParam -1
    WM_APP_PETTY_NEXT_CELL = WM_APP + 3,       // Tab in the cell editor: data {direction, row id, column id}
    WM_APP_PETTY_COLUMNS_MOVED = WM_APP + 5,   // a column was dragged
    WM_APP_IMPORT_DROPPED_FILE = WM_APP + 12,  // data: the dropped file's path
    WM_APP_REOPEN_DATABASE = WM_APP + 13,      // sent; wParam, lParam: the reload flags
    WM_APP_RELOAD_PERSISTENT_DATA = WM_APP + 14,
};

// The answer to WM_APP_REOPEN_DATABASE when the data was reloaded.
inline constexpr qintptr kReopenDatabaseDone = 55994;

// How an anchored control follows the count sheet when the rows are built.
struct _CTRL_OFFSET {
    enum : int {
        RowArea = 0,        // at the row area's top-left, as wide as the content
        AmountLabel = 1,    // template x; Y + offset
        SymbolBefore = 2,   // before-symbol column; Y + offset
        AmountField = 3,    // amount column; Y + offset
        SymbolAfter = 4,    // after-symbol column; Y + offset
        CountedByBlock = 5, // kept together, right-aligned to the content; Y + offset
        PettyCashList = 6,  // template left, width and top; bottom keeps its distance from the window's bottom
        BottomKept = 7,     // template x; distance from the bottom kept
        SelectionNote = 8,  // between the petty-cash total and "&DONE"
    };

    int id = 0;
    int kind = 0;
    // Kinds 1-5: dy from the row area's bottom, dx from the template left
    // (kind 5: from the block's right edge). Kinds 0 and 6: dx, dy are the
    // template position. Kinds 6, 7: dy2 is the distance from the bottom.
    int dx = 0;
    int dy = 0;
    int cx = 0;
    int cy = 0;
    int dy2 = 0;
};

class CPelkoraDlg : public CDialog, public CCmdUpdateTarget {
    Q_OBJECT

public:
    // rescale: the start-up loop's record of font-size attempts; may be null.
    CPelkoraDlg(CPelkoraApp& app, RescaleRecord* rescale, QWidget* parent = nullptr);
    ~CPelkoraDlg() override;

    // Runs the window; when its modal loop has ended it is torn down as a
    // destroyed window is (see OnDestroy).
    int DoModal() override;

    // The thread the window runs on; other code compares its own with it.
    Qt::HANDLE UiThreadId() const { return m_uiThreadId; }
    const _DPI_SCALE& DpiScale() const { return m_dpiScale; }

    // The title: the program's name, followed by " - [note]" unless the note
    // is empty (the country chosen in the currency menu).
    void SetTitleNote(const QString& note);
    const QString& TitleNote() const { return m_titleNote; }

    // The window's position across runs. SaveWindowMidPoint writes the centre
    // of the window as "AppWndMdPtX" and "AppWndMdPtY". RestoreWindowMidPoint
    // centres the window in the work area of the monitor nearest to the saved
    // point: 1 moved, 0 no saved point, -1 failed. PlaceOnStartupMonitor
    // centres it in the work area of the monitor the program was started on
    // (the one under the mouse pointer, else the primary one): 1 moved, 0
    // nothing to do, -1 failed.
    BOOL SaveWindowMidPoint();
    int RestoreWindowMidPoint();
    int PlaceOnStartupMonitor();
    // The window's size with its frame and the size of the work area of its
    // monitor; FALSE when there is no monitor.
    BOOL GetWindowAndWorkAreaSize(QSize& window, QSize& workArea) const;
    // Every display monitor, marking the one that holds this window.
    BOOL GetMonitorsInfo(QList<MONITOR_DBG_INFO>& monitors) const;

    // The Counted-By reminder: the combo blinks (timer 166, 70 ms a tick) for
    // 8 ticks after the one that starts it. Starting it while it runs does
    // nothing; mode is the CountedByCheck value that started it.
    void StartCountedByBlink(int mode);
    void StopCountedByBlink();
    void OnCountedByBlinkTick();
    BOOL IsCountedByBlinking() const { return m_blinkActive; }
    BOOL IsCountedByHighlighted() const { return m_countedByHighlight; }
    int CountedByBlinkMode() const { return m_blinkMode; }
    void OnTimer(int id);

    // Posts a private message: the window handles it later, on its thread.
    void PostAppMessage(UINT message, qintptr wParam = 0, qintptr lParam = 0, const QVariant& data = QVariant());
    // Sends a private message and returns the answer. From another thread the
    // caller waits until the window's thread has handled it; that thread must
    // keep processing events meanwhile.
    qintptr SendAppMessage(UINT message, qintptr wParam = 0, qintptr lParam = 0, const QVariant& data = QVariant());

    BOOL OnUpdateCmdUI(CCmdUI& cmdUI) override;

    QMenuBar* MenuBar() const { return m_menuBar; }
    // TRUE while the petty-cash list is laid out expanded (the logo is then hidden).
    BOOL IsPettyListExpanded() const { return m_pettyListExpanded; }

    // Recomputes the line amounts and the totals; with show writes every text
    // and colour, with out fills the record. Nothing happens while the totals
    // are disabled, unless out is given.
    void RecalcTotals(BOOL show, COUNT_SUMMARY* out);
    // A change of a control's text: TRUE (handled) when it is a row's count field.
    BOOL OnCountEditChange(QObject* sender);
    void OnEnChangeCashDrawerAmount();

    // Empties every count field, shows the stored cash drawer amount and
    // focuses the first count field.
    void ClearCount();
    // Clears after asking, unless the sheet is empty.
    void OnFileClearCashCount();
    void OnAccelClearCashCount();

    // TRUE when no created row counts a piece; the rows' items go to items when given.
    BOOL IsCountSheetEmpty(QList<_COUNT_ITEM>* items);
    // One item per created row, in row order (rare rows only while they are included).
    void CollectCountItems(QList<_COUNT_ITEM>& items);
    // Writes the counts of matching items (same country, face value and
    // flags) into the rows; rows without a match keep their text.
    void ApplyCountItems(const QList<_COUNT_ITEM>& items, BOOL recalc);
    // Focuses the first count field that is not skipped; FALSE when there is none.
    BOOL FocusFirstCountEdit();
    // Count fields of rare rows are tab stops unless SkipRareDenoms is on.
    void ApplyRareTabStops();

    // Records the template geometry of the anchored controls (once).
    BOOL RecordControlAnchors();
    // Creates the rows of the current currency and lays the window out. A
    // rebuild of a window that the start-up loop fitted to its screen fits
    // it again: the font that start-up would choose for this sheet, the
    // whole frame inside the work area.
    BOOL CreateDenominationRows();

    // The value a screen reader hears for the amount fields 1012, 1013, 1015
    // and 1014; FALSE leaves the field's own text.
    BOOL GetAmountFieldAccValue(int controlId, QString& text);
    // The same as a value-server callback; context is the window.
    static BOOL AmountFieldAccValue(QWidget* control, QString& text, void* context);

    BOOL TotalsEnabled() const { return m_totalsEnabled; }
    void SetTotalsEnabled(BOOL enabled) { m_totalsEnabled = enabled; }

    // The settings sheet, opened at the page with the template id (0: the
    // first page). After OK the window takes the new settings over: the
    // petty-cash columns, and the count sheet when its digit limit changed
    // (cleared first when the limit became smaller). The sheet's result.
    int ShowPreferences(int startPage);
    // Rebuilds the petty-cash list's columns with automatic widths (with
    // defaults, from the default columns) and fills its rows again.
    BOOL ResetPettyColumns(BOOL defaults);
    // Gives the petty-cash items the currency formats of their countries
    // again (the digit limit of the formats follows the settings).
    BOOL ReloadPettyCashFormats();
    // The "Counted By" users (1017, "+" 1043, "-" 1042).
    //
    // AddCountedByUser stores the trimmed name: a user whose name differs
    // only in letter case is renamed to this spelling, an unknown name is
    // added. 0: nothing to do (empty, or stored as it is), -1: error, else
    // the user's row id. RemoveCountedByUser takes the user (matched as the
    // lookup does) off every petty-cash item, after asking, and out of the
    // program data, then deletes it; TRUE also when nothing was to be done
    // or the user answered No. refill: fill the combo again afterwards.
    int AddCountedByUser(const QString& name, BOOL refill);
    BOOL RemoveCountedByUser(const QString& name, BOOL refill);
    // The user with the name: the exact spelling first, else ignoring case; null when none.
    _CNTD_BY_USER* FindCountedByUser(const QString& name);
    // Lists the users (one empty entry when there are none) without change
    // signals. The text stays, or becomes the last counting user's name
    // (empty when none) with selectLastUser.
    void FillCountedByCombo(BOOL selectLastUser);
    void OnBnClickedAddUser();
    void OnBnClickedRemoveUser();

    // The petty-cash panel: the list 1046, "&+" 1045, "&-" 1044 and the in-place editor.
    //
    // Columns follow the settings' PettyCashCols (id 1 item, 2 date, 4
    // amount, 8 user; width -1 automatic). SetupPettyColumns builds them in
    // that order; ApplyPettyColumnOrder shows them in that order and fills the
    // rows from the items; SavePettyColumnLayout reads order and widths back
    // into PettyCashCols (in memory).
    BOOL SetupPettyColumns();
    BOOL ApplyPettyColumnOrder();
    BOOL SavePettyColumnLayout();
    // Writes the item into the row (its cells and its row id).
    BOOL UpdatePettyRow(int row, const _PTTY_CASH_ITM& item);
    enum : int { PettyCellShort = 0, PettyCellDescription = 1 };
    // A cell's text (PettyCellShort) or its words for a screen reader (PettyCellDescription).
    QString FormatPettyCell(int columnId, const _PTTY_CASH_ITM& item, int mode);
    // Edits a cell in place; column -1: the row's first editable column. The
    // date column and cells too narrow for the editor are not edited.
    BOOL BeginPettyCellEdit(int row, int column);
    // Ends the edit: unless cancelled the trimmed text becomes the cell's
    // value, saved at once when the list lacks the focus. refocus: the list
    // gets the focus. FALSE (after the error beep) when the value was refused
    // or could not be stored.
    BOOL EndPettyCellEdit(BOOL refocus, BOOL cancel);
    BOOL SetPettyCellValue(const QString& text, int columnId, _PTTY_CASH_ITM& item);
    // Saves the changed items; unless forced, nothing while the list has the focus.
    BOOL SavePettyCashItems(BOOL force);
    // Adds an empty item and edits it; refused at 1024 rows and while an
    // item is still unsaved.
    BOOL AddPettyCashItem();
    // Removes the selected items after asking (an empty item goes without asking).
    BOOL RemoveSelectedPettyCashItems();
    // The question asked before the items are removed, and its box type.
    QString PettyRemoveQuestion(const QList<DWORD>& ids, UINT& type);
    // "&-", "&+" and the selection note; runs on a 1 ms one-shot timer after a selection change.
    void UpdatePettySelectionUi();
    // The note on the selected items under the petty-cash list, inside its
    // group and as wide as the list, on as many lines as its text needs; the
    // list ends above it.
    void PlaceSelectionNote();
    // 1 expands the list, 0 collapses it, -1 toggles it and stores the choice
    // as "ExpandPettyCashLst".
    void SetPettyCashListExpanded(int mode);
    CPettyCashList* PettyList() const { return m_pettyList; }
    PettyCellEditor* CellEditor() const { return m_cellEditor; }

    // Done: who counted is checked and stored with the program data, the
    // count becomes the snapshot "LastCount", goes into the history and is
    // printed; then the sheet is cleared for the next count or the program
    // closes (CloseAppAfterDoneBtn, and always after an empty sheet).
    //
    // OnDone: -1 when the flow stopped (the Counted-By reminder started, a
    // step failed, or the report was not shown), 1 when the sheet was empty,
    // 0 when the count was finished. A count that is stored and then not
    // shown stays on the sheet; Done on the same count again does not store
    // it twice.
    void OnBnClickedDone();
    void OnFileDone();
    void DoDone(BOOL checkUser);
    int OnDone(BOOL skipUserCheck);

    // The count snapshots "LastCount" (the last finished count) and
    // "LastCountOnCancel" (the sheet at the last close). Saving writes the
    // sheet's items with the current country (nothing when skipWhenEmpty and
    // no piece is counted); restoring puts the counts back only when the
    // snapshot is of the current country.
    BOOL SaveCountSnapshot(const QString& name, BOOL skipWhenEmpty);
    BOOL RestoreCountSnapshot(const QString& name, BOOL recalc);
    // "LastCount" can be read and holds no count or one of the current country.
    BOOL HasRestorableLastCount();
    // "Restore &Last Cash Count..." asks first unless the sheet is empty; Ctrl+R does not.
    void OnFileRestoreLastCashCount();
    void OnAccelRestoreLastCashCount();
    void RestoreLastCount();

    // The count report. CollectCountInfo fills the record from the sheet as
    // it stands (dated now). OpenCountReport writes the report of the record
    // (of the sheet when null) and opens it as OpenRptsIn says; modal asks the
    // report window to run modally and close the program afterwards. 1 shown,
    // 0 left unopened at the user's choice, -1 failed (after an error box).
    BOOL CollectCountInfo(_COUNT_ITEMS_4_PRINT& count);
    int OpenCountReport(const _COUNT_ITEMS_4_PRINT* count, BOOL modal);
    void OnReportsCashCountingReport();

    // Closing. OnClose keeps the sheet as "LastCountOnCancel", closes the
    // report windows and saves the state; FALSE when a report window that is
    // still printing refused to close (the window then stays open).
    // CloseReportWindowsForExit is FALSE only for that refusal.
    // SaveStateForExit runs SavePersistentState once, under the wait cursor.
    // SavePersistentState writes the petty-cash column layout, the program
    // data, the changed petty-cash items and the folder settings; FALSE when
    // any of them failed (the others are still written).
    BOOL OnClose();
    BOOL CloseReportWindowsForExit();
    void SaveStateForExit();
    BOOL SavePersistentState();
    // The currency-by-country menu ("Currency by &Country", the first item
    // of the View menu) and "Hide &Rare Denominations".
    //
    // BuildCountryMenu fills the menu once: "&Default (own country)" (greyed
    // when the user's country has no name), one popup per first letter of
    // the sorted country names, then commands 105 and 106. FALSE when an
    // item could not be made.
    BOOL BuildCountryMenu();
    // Checks the country's item and its letter popup, and shows the
    // country's name in the title (none for the user's own country, code 0).
    BOOL UpdateCountryMenuCheck(DWORD code);
    // The menu states that follow the current country: its check, the rare
    // item, and "Restore &Last Cash Count..." (only with a restorable last count).
    BOOL ApplyMenuStates();
    // "Hide &Rare Denominations": enabled when the currency has a rare
    // denomination, checked while rare rows are hidden.
    BOOL UpdateRareMenuItem();
    void OnViewCurrencyByCountry(int id);
    void OnViewHideRareDenominations();
    // Makes the country current and rebuilds the count sheet and the
    // petty-cash columns for it; with reset (the current country again) the
    // counts are kept. The cash drawer amount is kept as a number. A country
    // that cannot be loaded falls back to the user's own one. Without reset,
    // the current country does nothing. TRUE on success. The window is never
    // hidden meanwhile: its painting is held until the rebuild is done.
    BOOL ApplyCountry(DWORD code, BOOL reset);
    // ApplyCountry; when it fails, the fatal message, and the window closes.
    BOOL SwitchCountry(DWORD code, BOOL reset);

    // The Help menu's web pages and the feedback forms.
    enum : int { FeedbackInfo = 0, FeedbackGlitch = 1 };
    // Opens the feedback form of the kind; its description is the
    // computer's diagnostic text (with display details when asked), then
    // extra. FALSE when the page could not be opened (reported).
    BOOL OpenFeedbackPage(int kind, const QString& extra, BOOL includeDescription, BOOL withDisplayDetails);
    // Where the diagnostic text comes from: GetSystemInfoText unless set.
    using SystemInfoTextSource = std::function<QString(BOOL withDisplayDetails)>;
    void SetSystemInfoTextSource(SystemInfoTextSource source) { m_systemInfoText = std::move(source); }
    void OnHelpFaq();
    void OnHelpCheckForUpdates();
    void OnHelpHowToUninstall();
    void OnHelpUserFeedback();
    void OnHelpReportBug();
    void OnHelpSuggestImprovement();
    void OnHelpRequestAccessibility();
    void OnViewRequestAddCountry();
    void OnViewSendCurrencyCorrection();

    // "Previous Cash &Counts...": the selection dialog, run modally.
    void OnReportsPreviousCashCounts();
    // Presents counts found in the history: a CSV file (written, and opened
    // when srch.open4View) or the printable page in the way OpenRptsIn
    // chooses. 1 shown or written; 0 the CSV file failed, -1 the page
    // failed or no counts were given; every failure is reported to the user.
    int PresentCountHistory(const QList<_COUNT_ITEMS_4_PRINT>* counts, const _HISTORY_SEARCH_PARAMS& srch);
    // The database commands. ExportDatabase saves the window's state and
    // runs the export dialog. ImportDatabase runs the import dialog, in its
    // file mode with the path when one is given; after an import or a reset
    // the window reloads its data and clears the count. A fatal failure of
    // either ends the process at once (0xDEAD0002 after an export,
    // 0xDEAD0001 after an import or a reset).
    void ExportDatabase();
    void ImportDatabase(const QString& path);
    // A file dropped on the window or on any of its controls is imported.
    // Dropping is allowed while the window is up and no dialog, box or job
    // is open over it.
    BOOL IsDropAllowed() const;
    // Loads the users and the petty-cash items from the database again and
    // rebuilds the count sheet for the current country; TRUE when every
    // step succeeded (every step runs).
    BOOL ReloadPersistentData();
    // Ends the process at once with an exit code; tests put another in
    // (empty: the real end).
    using FatalExitHandler = std::function<void(unsigned exitCode)>;
    static void SetFatalExitHandler(FatalExitHandler handler);

    CPelkoraApp& App() { return m_app; }
    PettyCashLists& PettyCash() { return m_pettyCash; }
    CountedByUserLists& CountedByUsers() { return m_countedByUsers; }
    // The control with the id, or null.
    QWidget* Control(int id) const;
    QAction* Command(int id) const;

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;

    // The keyboard rules see every key of the window first (PreTranslateMessage).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A close of the window runs OnClose, once; one arriving after the window
    // has ended changes nothing.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // The controls of the window's template, below the menu bar (once).
    void CreateTemplateControls();
    void CreateCommands();
    // Menu 131, filled with the commands; the controls go below it.
    void CreateMenuBar();
    QAction* AddCommand(QMenu* menu, int id, const QString& text);
    // Runs a command unless it is disabled; TRUE when it ran.
    BOOL RunCommand(int id);
    // Takes "Ho&w To Uninstall..." out of the fifth menu (events 533 to 535).
    void RemoveUninstallMenuItem();

    // The keyboard rules for a key pressed in the window; TRUE when the key
    // is used up.
    BOOL PreTranslateMessage(QKeyEvent* event);
    // Runs the command of an accelerator table that the key matches; TRUE
    // when the key is one of the table's.
    BOOL TranslateAccelerator(int table, const QKeyEvent* event);
    // The row whose count field the widget is; -1 when none.
    int CountRowOf(const QWidget* w) const;
    // A row the keys move to: it has a count field and, while SkipRareDenoms
    // is on, is not a rare row with an empty count field.
    bool IsEligibleRow(int row) const;
    // Focuses the count field of the row with its text selected.
    void FocusCountRow(int row);
    bool IsInPettyList(const QWidget* w) const;
    bool IsInCountedBy(const QWidget* w) const;

    // Ends the window when it does not fit the work area of its monitor,
    // while the attempt counter is below 8: event 1049, one more attempt,
    // the result 7919. TRUE when it ended the window.
    BOOL EndWhenTooLarge();
    // The room the window system's frame adds to the window: a guess until
    // the window manager has framed it (a title bar and a border), then the
    // frame it draws. The fit test takes the larger of the two.
    QSize GuessedFrameExtra() const;
    bool IsFramed() const;
    QSize FrameExtra() const;
    QSize FitFrameExtra() const;
    // The window's size with its frame, and its frame on the desktop.
    QSize FrameSize() const;
    QRect FrameRect() const;
    // Centres the window in a work area, never starting left of or above it,
    // and keeps that centre for the resizes to come.
    void CentreInWorkArea(const QRect& work);
    // The frame the window manager really draws is known once the window is
    // shown: a window still where it was put is centred again with it.
    void CentreWithRealFrame();

    // Names and value servers for screen readers (step 9 of the initialisation).
    void CreateAccessibility();
    static BOOL PettyListAccName(QWidget* list, int item, QString& text, void* context);
    // The window's clean-up once it is closed: saves its mid-point, takes
    // back the accessibility names and servers, destroys the rows.
    void OnDestroy();

    // "Currency by &Country"; null when the menu bar lacks it.
    QMenu* CountryMenu() const;
    // The commands of the web pages and of the previous counts, connected
    // to their handlers.
    void ConnectLinkCommands();
    void ConnectHistoryCommands();
    // The error boxes of a report page that could not be made, and of one
    // that could not be opened (with the error code and its text).
    void ShowReportViewError();
    void ShowReportOpenError(const QString& path, DWORD error);
    // A feedback form's address with the description filled in.
    QString FeedbackPageUrl(int kind, const QString& description);
    QString SystemInfoText(BOOL withDisplayDetails) const;

    void SetCountedByHighlight(bool on);
    qintptr OnAppMessage(UINT message, qintptr wParam, qintptr lParam, const QVariant& data);
    void OnPettyHeaderContextMenu(const QPoint& pos);

    // The petty-cash panel's part of the initialisation: the owner, the
    // editor, the columns (event 542).
    void InitPettyCashList();
    // Commands of the panel and of the Counted-By block, connected to their handlers.
    void CreatePettyCashCommands();
    // The window is going: the list and the editor stop calling it.
    void DetachPettyCashList();
    qintptr OnPettyCashMessage(UINT message, qintptr wParam, qintptr lParam, const QVariant& data);
    void OnPettyNextCell(const PETTY_NEXT_CELL& next);
    void OnPettyListFocusLost();
    void OnPettyItemMenu(const QPoint& globalPos, int row, int column, bool fromKeyboard);
    // Fills a row's cells, their descriptions and its row id.
    void FillPettyRow(QTreeWidgetItem* row, const _PTTY_CASH_ITM& item);
    // The column id of a column of the list (0 when unknown) and the column with an id (-1).
    int PettyColumnId(int column) const;
    int PettyColumnOf(int columnId) const;
    bool IsPettyCellEditable(int row, int column) const;
    // The next editable column after column in the shown order, wrapping
    // (direction 0: the one before); -1 when none. column -1 with direction
    // 1 gives the first.
    int NextEditablePettyColumn(int row, int column, int direction) const;
    // Saves one item; a new item's row takes the id it was stored with.
    BOOL SaveOnePettyItem(DWORD id);
    // The date as the list shows it; empty when it is not valid.
    QString FormatPettyDate(const OleDateTime& date) const;
    // The commands of the Done flow, the snapshots and the count report.
    void CreateDoneCommands();
    // Connects "&DONE" and puts back the count left at the last close
    // (RestoreCshCntOnCncl).
    void InitDoneFlow();
    void OnFileExit();
    void OnSelectAllPettyCashItems();
    // The File menu's database commands.
    void ConnectDatabaseCommands();
    void OnReloadPersistentData();
    // Drags over the window: those that carry URLs are the window's, also
    // over a control that takes dropped text; TRUE when the event was one.
    bool OnDragEvent(QObject* watched, QEvent* event);
    // The first dropped URL, when it is a local file that exists and is not
    // a folder, is posted for import (TRUE); anything else beeps.
    BOOL OnDropFiles(const QList<QUrl>& urls);
    void OnImportDroppedFile(const QString& path);
    // What the export and import dialogs need of the window.
    DatabaseDlgServices DatabaseServices();
    // After an import (reset: after a reset) the window takes the new
    // database's data over.
    void OnDatabaseReplaced(BOOL reset);
    static void EndProcessNow(unsigned exitCode);
    // F1: the online manual.
    void OnHelpInfo();
    // The Help menu's web pages.
    void ConnectHelpCommands();
    void OnHelpOnlineManual();
    void OnHelpVideoTutorial();
    // "&About Pelkora...": the About box.
    void OnHelpAbout();
    // "&Open Event Log": the event log in the desktop's program for it.
    // "&Export Event Log...": the day's archive of the event-log report in a
    // folder the user picks.
    void ConnectEventLogCommands();
    void OnHelpOpenEventLog();
    void OnHelpExportEventLog();
    // Applies the colours of the count sheet to its controls.
    void ApplyColours();
    // Places the anchored controls for the row area ending at rowBottom.
    struct SheetColumns;
    void ApplyAnchors(const SheetColumns& columns, int rowBottom, int clientHeight);
    void ResizeKeepingCentre(const QSize& clientSize);
    // Puts a frame of frameSize around the centre kept (the window's frame
    // now is frame), inside the work area of its monitor (event 572 when
    // there is none).
    void MoveAroundKeptCentre(const QRect& frame, const QSize& frameSize);
    // The template's controls placed in the window's font (the amount labels
    // as wide as the widest of them); its client size in that font.
    void LayOutTemplateControls();
    QSize TemplateClientSize() const;
    // Creates the rows and lays the window out in its font; the client size
    // the layout needs. FALSE when the rows could not be made.
    BOOL LayOutCountSheet(QSize* clientSize);
    // The start-up rule for a rebuilt sheet: one point smaller until the
    // frame fits the work area of the window's monitor (event 1049, down to
    // the smallest size), or larger while it still fits, never above the
    // size start-up begins with. clientSize is the sheet's at the font kept.
    void FitSheetToWorkArea(QSize& clientSize);
    // The window's font at the point size and the whole layout in it.
    BOOL SetSheetPointSize(int points, QSize* clientSize);

    CPelkoraApp& m_app;
    Qt::HANDLE m_uiThreadId = nullptr;
    _DPI_SCALE m_dpiScale;
    QIcon m_appIcon;
    QPixmap m_logo;
    RescaleRecord* m_rescale;
    BOOL m_initialised = FALSE;
    BOOL m_totalsEnabled = FALSE;
    BOOL m_created = FALSE;    // initialisation began: the window exists
    BOOL m_destroyed = FALSE;  // torn down by OnDestroy
    KeptWindowCentre m_keptCentre;  // what the count sheet's resizes keep
    // The start-up loop fitted the window to its screen: its rebuilds are
    // fitted the same way.
    bool m_fitOnRebuild = false;
    // The window was centred again once its real frame was known.
    bool m_centredWithRealFrame = false;

    QMenuBar* m_menuBar = nullptr;
    int m_menuBarHeight = 0;
    QComboBox* m_countedBy = nullptr;      // 1017
    CPettyCashList* m_pettyList = nullptr; // 1046
    CMenuBarDragger m_dragger;

    QLineEdit* m_totalCounted = nullptr;   // 1013
    QLineEdit* m_cashDrawer = nullptr;     // 1012
    QLineEdit* m_difference = nullptr;     // 1014
    QLineEdit* m_pettyCashTotal = nullptr; // 1015

    // The text colours of the difference and of the petty-cash total; an
    // invalid colour is the palette's button text.
    QColor m_differenceColour;
    QColor m_pettyCashColour;

    CAccNameHelper m_accNames;
    AccessibilityListView::CAccPropServer_ListView* m_accPettyList = nullptr;
    AccessibilityCtrl::CAccPropServer_Ctrl* m_accValue[4] = {};  // 1012, 1013, 1015, 1014

    QList<_CTRL_OFFSET> m_ctrlLayout;
    QSize m_templateClientSize;
    QRect m_templateRowArea;
    int m_templateGroupBottomGap = 0;  // petty-cash group below its list

    CountedByUserLists m_countedByUsers;
    PettyCashLists m_pettyCash;
    BOOL m_pettyListExpanded = FALSE;
    PettyCellEditor* m_cellEditor = nullptr;
    QTimer* m_pettySelectionTimer = nullptr;
    QPointer<QObject> m_pettyHeaderWatcher;  // saves the columns when a resize ends
    // The template tops of the petty-cash group box, its buttons and the list.
    QList<int> m_pettyTemplateTops;
    // Columns are being rebuilt: the header's moves and resizes are the program's.
    bool m_pettyColumnsBusy = false;
    // A column's edge is being dragged: the layout is saved on the release.
    bool m_pettyHeaderResizing = false;
    // The cell the item menu was opened for.
    int m_pettyMenuRow = -1;
    int m_pettyMenuColumn = -1;

    // The Counted-By highlight and its blink.
    bool m_countedByHighlight = false;
    int m_countedByEditId = 0;
    bool m_blinkActive = false;
    int m_blinkTicks = 0;
    int m_blinkMode = 0;
    QTimer* m_blinkTimer = nullptr;

    QString m_titleNote;

    // The count the last Done stored while it stays on the sheet (its report
    // was not shown); forgotten when the sheet is cleared.
    std::optional<_COUNT_ITEMS_4_PRINT> m_storedCount;
    bool m_closing = false;     // OnClose is running
    bool m_exitSaved = false;   // the state was saved for the exit: the window is ending
    // The country items, one of them checked; null until the menu is built.
    QActionGroup* m_countryItems = nullptr;
    QActionGroup* m_countryLetters = nullptr;
    SystemInfoTextSource m_systemInfoText;
    // The dialogs' choices, kept for the run.
    _EXPORT_REQUEST m_exportRequest;
    _IMPORT_REQUEST m_importRequest;
};

// The extent of a text in the font of a dialog's control; FALSE when the
// dialog has no such control.
BOOL MeasureTextWidth(const QWidget* dialog, int controlId, const QString& text, QSize* out);

// The size a line edit needs to show a text of this extent, with its frame,
// its inner margins and room for the caret.
QSize LineEditSizeForText(const QLineEdit* edit, int textWidth, int textHeight);

// Sets an edit's text whole. A line edit cuts text beyond its length limit,
// also text set by the program; the limit is for typing, so it grows to
// what the program writes instead.
void SetEditTextUntruncated(QLineEdit* edit, const QString& text);
// Limits typing to the number of characters, keeping the text the edit holds.
void SetEditTextLimit(QLineEdit* edit, int limit);

// A count field's pieces: the leading decimal integer of its text, taken as
// its absolute value; 0 for an empty field or one without digits.
int ReadCountEdit(const QLineEdit* edit);

// Registers the images of the main window (the program's icon among them);
// main() calls it before the application object loads its icon. Calling it
// again does nothing.
void InitMainWndResources();
