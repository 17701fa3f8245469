// The main window's menu bar (menu 131), its commands and the header menu of
// the petty-cash list.
#include "mainwnd/PelkoraDlg.h"

#include "app/MenuHelpers.h"
#include "dialogs/SettingsDenoms.h"
#include "dialogs/SettingsPettyCash.h"
#include "foundation/EventLog.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "mainwnd/MainWndIds.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QTreeWidget>

// menu may be null: CreateCommands and CreatePettyCashCommands use that for commands that have no
// menu item but are still looked up by id.
QAction* CPelkoraDlg::AddCommand(QMenu* menu, int id, const QString& text)
{
    // The keys named in the texts are the accelerator tables' (see TranslateAccelerator).
    return AddCommandAction(this, menu, id, text);
}

void CPelkoraDlg::CreateMenuBar()
{
    m_menuBar = CreateWindowMenuBar(this, 131);
    // The menu keeps the desktop's menu font whatever size the window's
    // controls are built in.
    QFont menuFont = QApplication::font(m_menuBar);
    // Marking every property resolved makes the font explicit, so setFont keeps all of it instead
    // of merging in the window's own font.
    menuFont.setResolveMask(QFont::AllPropertiesResolved);
    m_menuBar->setFont(menuFont);

    // The order of the top-level menus matters: RemoveUninstallMenuItem finds Help as the fifth
    // action of the bar, index 4, after File, Edit, View and Reports.
    QMenu* file = m_menuBar->addMenu(tr("&File"));
    AddCommand(file, ID_FILE_CLEAR_CASH_COUNT, tr("&Clear Cash Count...\tCtrl+Backspace"));
    AddCommand(file, ID_FILE_RESTORE_LAST_COUNT, tr("Restore &Last Cash Count...\tCtrl+R"));
    file->addSeparator();
    AddCommand(file, ID_FILE_IMPORT_DATABASE, tr("&Import Database..."));
    AddCommand(file, ID_FILE_EXPORT_DATABASE, tr("&Export Database..."));
    file->addSeparator();
    AddCommand(file, ID_FILE_DONE, tr("&Done\tCtrl+Enter"));
    file->addSeparator();
    AddCommand(file, ID_FILE_EXIT, tr("&Exit"));

    QMenu* edit = m_menuBar->addMenu(tr("&Edit"));
    AddCommand(edit, ID_EDIT_ADD_PETTY_CASH_ITEM, tr("&Add Petty Cash Item...\tCtrl+N"));
    AddCommand(edit, ID_EDIT_REMOVE_PETTY_CASH_ITEMS, tr("&Remove Selected Petty Cash Items..."));
    edit->addSeparator();
    AddCommand(edit, ID_EDIT_CURRENCY_FORMAT, tr("Edit &Currency Format..."));
    AddCommand(edit, ID_EDIT_PREFERENCES, tr("&Preferences...\tCtrl+K"));

    QMenu* view = m_menuBar->addMenu(tr("&View"));
    // Only the default-country item is added here; the submenu gets nothing else in this file.
    QMenu* countries = view->addMenu(tr("Currency by &Country"));
    // Named with the user's own country once the country menu is built.
    AddCommand(countries, ID_VIEW_COUNTRY_DEFAULT, gStrings.GetString(IDS_MENU_DEFAULT_COUNTRY));
    view->addSeparator();
    AddCommand(view, ID_VIEW_HIDE_RARE_DENOMINATIONS, tr("Hide &Rare Denominations"));
    AddCommand(view, ID_VIEW_EXPAND_PETTY_CASH_LIST, tr("&Expand Petty Cash List"));

    QMenu* reports = m_menuBar->addMenu(tr("&Reports"));
    AddCommand(reports, ID_REPORTS_CASH_COUNT_REPORT, tr("Cash Counting &Report...\tCtrl+P"));
    AddCommand(reports, ID_REPORTS_PREVIOUS_COUNTS, tr("Previous Cash &Counts...\tCtrl+Shift+P"));

    QMenu* help = m_menuBar->addMenu(tr("&Help"));
    AddCommand(help, ID_HELP_ONLINE_MANUAL, tr("Online &Manual...\tF1"));
    AddCommand(help, ID_HELP_VIDEO_TUTORIAL, tr("&Video Tutorial\tAlt+F1"));
    help->addSeparator();
    AddCommand(help, ID_HELP_CHECK_FOR_UPDATES, tr("Check For U&pdates..."));
    // The uninstall item has to stay a direct item of Help: RemoveUninstallMenuItem searches only
    // Help's own actions, not its submenus.
    AddCommand(help, ID_HELP_HOW_TO_UNINSTALL, tr("Ho&w To Uninstall..."));
    AddCommand(help, ID_HELP_FAQ, tr("Frequently Asked &Questions..."));
    help->addSeparator();
    // Bug reporting and the event log commands share a submenu under Help.
    QMenu* bugs = help->addMenu(tr("Bu&g Reports"));
    AddCommand(bugs, ID_HELP_REPORT_BUG, tr("Report a &Bug..."));
    bugs->addSeparator();
    AddCommand(bugs, ID_HELP_OPEN_EVENT_LOG, tr("&Open Event Log"));
    AddCommand(bugs, ID_HELP_EXPORT_EVENT_LOG, tr("&Export Event Log..."));
    AddCommand(help, ID_HELP_USER_FEEDBACK, tr("&User Feedback..."));
    AddCommand(help, ID_HELP_REQUEST_ACCESSIBILITY, tr("Request A&ccessibility Improvement..."));
    AddCommand(help, ID_HELP_SUGGEST_IMPROVEMENT, tr("Suggest An &Improvement..."));
    help->addSeparator();
    AddCommand(help, ID_HELP_ABOUT, tr("&About Pelkora..."));

    // The height is recorded for SetPettyCashListExpanded, which measures the expanded panel's top
    // from the bottom of the bar.
    m_menuBarHeight = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, width(), m_menuBarHeight);

    // Each popup's items take their states from the window's update handlers
    // as the popup opens.
    ConnectPopupCommandUpdates(this, m_menuBar);
}

void CPelkoraDlg::CreateCommands()
{
    // Commands without a menu item: keys of the accelerator tables, and the
    // header menu of the petty-cash list.
    AddCommand(nullptr, ID_ACCEL_CLEAR_CASH_COUNT, QString());
    AddCommand(nullptr, ID_ACCEL_RESTORE_LAST_COUNT, QString());
    AddCommand(nullptr, ID_ACCEL_SELECT_ALL_PETTY_CASH, QString());
    AddCommand(nullptr, ID_ACCEL_ADD_PETTY_CASH_ITEM, QString());
    AddCommand(nullptr, ID_PETTY_HEADER_EDIT_COLUMNS, tr("&Edit Columns..."));
    AddCommand(nullptr, ID_PETTY_HEADER_RESET_COLUMNS, tr("&Reset to Defaults"));

    // The menu item and the accelerator key for clearing the count have separate handlers.
    connect(Command(ID_FILE_CLEAR_CASH_COUNT), &QAction::triggered, this, [this] { OnFileClearCashCount(); });
    connect(Command(ID_ACCEL_CLEAR_CASH_COUNT), &QAction::triggered, this, [this] { OnAccelClearCashCount(); });
    connect(Command(ID_FILE_EXIT), &QAction::triggered, this, [this] { OnFileExit(); });
    connect(Command(ID_ACCEL_SELECT_ALL_PETTY_CASH), &QAction::triggered, this, [this] { OnSelectAllPettyCashItems(); });
    // Queued: the sheet may rebuild the count rows, one of which may be
    // handling the key that asked for it.
    connect(Command(ID_EDIT_PREFERENCES), &QAction::triggered, this, [this] { ShowPreferences(0); }, Qt::QueuedConnection);
    connect(Command(ID_PETTY_HEADER_EDIT_COLUMNS), &QAction::triggered, this,
            [this] { ShowPreferences(CSettingsPettyCash::kTemplateId); }, Qt::QueuedConnection);
    ConnectHelpCommands();
    ConnectLinkCommands();
    ConnectHistoryCommands();
    ConnectEventLogCommands();
    CreatePettyCashCommands();
    CreateDoneCommands();
    // About is queued like Preferences, so it opens only after the triggering event has been
    // handled.
    connect(Command(ID_HELP_ABOUT), &QAction::triggered, this, [this] { OnHelpAbout(); }, Qt::QueuedConnection);
    connect(Command(ID_EDIT_CURRENCY_FORMAT), &QAction::triggered, this,
            [this] { ShowPreferences(CSettingsDenoms::kTemplateId); }, Qt::QueuedConnection);
    ConnectDatabaseCommands();
}

// Triggers nothing and returns FALSE when the id has no action or its action is disabled;
// otherwise triggers it and returns TRUE.
BOOL CPelkoraDlg::RunCommand(int id)
{
    QAction* action = Command(id);
    if (!action || !action->isEnabled())
        return FALSE;
    action->trigger();
    return TRUE;
}

// Finds Help by position and takes the uninstall item out of it, logging a different event for a
// missing bar, a missing Help menu or a missing item. removeAction leaves the action alive, so
// Command(ID_HELP_HOW_TO_UNINSTALL) and its connection stay valid.
void CPelkoraDlg::RemoveUninstallMenuItem()
{
    if (!m_menuBar) {
        gEventLog.LogId(533);
        return;
    }
    const QList<QAction*> menus = m_menuBar->actions();
    QMenu* help = menus.size() > 4 ? menus[4]->menu() : nullptr;
    if (!help) {
        gEventLog.Log(534, "cnt=%d", int(menus.size()));
        return;
    }
    for (QAction* item : help->actions()) {
        if (CommandIdOf(item) == ID_HELP_HOW_TO_UNINSTALL) {
            help->removeAction(item);
            return;
        }
    }
    gEventLog.Log(535, "id=%d", int(ID_HELP_HOW_TO_UNINSTALL));
}

// Returns TRUE for the three ids it gives a state to and FALSE for every other id, setting nothing
// for them.
BOOL CPelkoraDlg::OnUpdateCmdUI(CCmdUI& cmdUI)
{
    switch (cmdUI.Id()) {
    case ID_EDIT_REMOVE_PETTY_CASH_ITEMS: {
        // The menu item follows the Remove button, whose state UpdatePettySelectionUi keeps; a
        // missing button disables the item.
        const QWidget* button = Control(IDC_REMOVE_PETTY_CASH);
        cmdUI.Enable(button && button->isEnabled());
        return TRUE;
    }
    case ID_VIEW_EXPAND_PETTY_CASH_LIST:
        cmdUI.SetCheck(m_pettyListExpanded ? 1 : 0);
        return TRUE;
    case ID_FILE_RESTORE_LAST_COUNT:
        cmdUI.Enable(HasRestorableLastCount());
        return TRUE;
    default:
        return FALSE;
    }
}

void CPelkoraDlg::OnFileExit()
{
    // Queued, so close() runs from the event loop after the handler of the menu or key that chose
    // Exit has returned.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void CPelkoraDlg::OnSelectAllPettyCashItems()
{
    if (m_pettyList)
        m_pettyList->selectAll();
}

// Going through RunCommand, F1 does nothing while the manual command is disabled.
void CPelkoraDlg::OnHelpInfo() { RunCommand(ID_HELP_ONLINE_MANUAL); }

void CPelkoraDlg::OnPettyHeaderContextMenu(const QPoint& pos)
{
    // Any open cell edit is ended and committed (cancel is FALSE) before the menu shows. The menu
    // is a throwaway deleted on close and holds the two shared header actions. pos comes in header
    // coordinates and is mapped to the screen.
    if (!m_pettyList)
        return;
    EndPettyCellEdit(FALSE, FALSE);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("135"));
    menu->addAction(Command(ID_PETTY_HEADER_EDIT_COLUMNS));
    menu->addAction(Command(ID_PETTY_HEADER_RESET_COLUMNS));
    menu->popup(m_pettyList->header()->mapToGlobal(pos));
}
