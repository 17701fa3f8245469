// Every command of the main window's menu bar, run the way the menu runs it
// in a window prepared so that no command has a reason to be greyed: a
// petty-cash item selected, a "LastCount" snapshot of the current country
// and a currency with rare denominations. Each must reach what it is for:
// its dialog, its message box, the page or program it opens, its job or its
// visible effect.
#include "PettyCashFixture.h"

#include "app/DelayedOpRunner.h"
#include "app/FileDialogSeam.h"
#include "app/MenuHelpers.h"
#include "app/MessageBoxSeam.h"
#include "app/ProcessLauncher.h"
#include "app/ReportWindow.h"
#include "storage/CountSnapshots.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <set>

namespace {

class CommandWalk : public PettyCashFixture {
protected:
    void TearDown() override
    {
        DelayedOpTesting::SetRunnerHook({});
        ManagePrintWindows(2, FALSE, 0);
        PettyCashFixture::TearDown();
    }

    // The commands of the menu and of its popups, in menu order.
    static void CollectCommands(const QWidget* menu, QList<QAction*>& out)
    {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (QMenu* popup = a->menu())
                CollectCommands(popup, out);
            else
                out << a;
        }
    }
    int OpenReportWindows() const
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<CIEPrintDlg*>(w) && w->isVisible() ? 1 : 0;
        return n;
    }
    // Pages and files handed to the desktop (queries of its settings aside).
    static qsizetype Opened(const ProcessLauncherScript& launcher)
    {
        return launcher.RequestsFor(QStringLiteral("xdg-open")).size();
    }
    // Posted work of a command (queued commands, a close) is done.
    static void RunQueuedWork()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

enum class Reach { Dialog, Box, Page, Job, Effect };

struct Step {
    int id;
    Reach reach;
    const char* dialog = nullptr;  // the dialog's class, for Reach::Dialog
    // Not so before the command, so after it; optional for all but Reach::Effect.
    std::function<bool()> effect = {};
    int answer = IDCANCEL;  // to its box
};

TEST_F(CommandWalk, EveryMenuCommandIsEnabledAndReachesWhatItIsFor)
{
    AddItem(QStringLiteral("Stamps"), 2.5);
    ASSERT_TRUE(WriteCountSnapshot(m_app.Profile(), QStringLiteral("Settings"), QStringLiteral("LastCount"), int(kUS),
                                   {_COUNT_ITEM{kUS, 0.01, 1, 3}}));
    _APP_SETTINGS& opts = m_app.Settings().opts;
    opts.CloseAppAfterDoneBtn = 0;
    opts.CountedByCheck = 0;
    opts.IncludeRareDenoms = 1;
    opts.ExpandPettyCashLst = 0;
    Open(kUS);
    List()->topLevelItem(0)->setSelected(true);
    m_dlg->UpdatePettySelectionUi();
    QLineEdit* pennies = CountOf(QStringLiteral("Pennies"));
    pennies->setText(QStringLiteral("7"));

    QStringList dialogs;
    CDialog::SetModalLoopHook([&](CDialog& dlg) {
        dialogs << QString::fromLatin1(dlg.metaObject()->className());
        return int(IDCANCEL);
    });
    int jobs = 0;
    DelayedOpTesting::SetRunnerHook([&](DelayedOpParams&, int* result) {
        ++jobs;
        *result = 0;
        return 0;
    });
    MessageBoxScript boxes;
    ProcessLauncherScript launcher;
    FileDialogScript folders;

    const auto sheetEmpty = [this] { return m_dlg->IsCountSheetEmpty(nullptr) != FALSE; };
    int reportWindows = OpenReportWindows();
    const auto reportWindowOpened = [&] {
        const int now = OpenReportWindows();
        const bool opened = now > reportWindows;
        reportWindows = now;
        return opened;
    };
    QList<Step> steps = {
        {ID_FILE_CLEAR_CASH_COUNT, Reach::Box, nullptr, sheetEmpty, IDYES},
        {ID_FILE_RESTORE_LAST_COUNT, Reach::Effect, nullptr, [&] { return pennies->text() == QStringLiteral("3"); }},
        {ID_FILE_DONE, Reach::Effect, nullptr, reportWindowOpened},
        {ID_FILE_IMPORT_DATABASE, Reach::Dialog, "CImportDlg"},
        {ID_FILE_EXPORT_DATABASE, Reach::Dialog, "CExportDlg"},
        {ID_EDIT_REMOVE_PETTY_CASH_ITEMS, Reach::Box},
        {ID_EDIT_ADD_PETTY_CASH_ITEM, Reach::Effect, nullptr, [this] { return List()->topLevelItemCount() == 2; }},
        {ID_EDIT_CURRENCY_FORMAT, Reach::Dialog, "CSettingsSheet"},
        {ID_EDIT_PREFERENCES, Reach::Dialog, "CSettingsSheet"},
        {ID_VIEW_EXPAND_PETTY_CASH_LIST, Reach::Effect, nullptr,
         [this] { return m_dlg->IsPettyListExpanded() != FALSE; }},
        {ID_VIEW_HIDE_RARE_DENOMINATIONS, Reach::Effect, nullptr,
         [this] {
             const QLineEdit* halfDollars = CountOf(QStringLiteral("Half-dollars"));
             return !halfDollars || !halfDollars->isVisible();
         }},
        {ID_REPORTS_CASH_COUNT_REPORT, Reach::Effect, nullptr, reportWindowOpened},
        {ID_REPORTS_PREVIOUS_COUNTS, Reach::Dialog, "CPrevCashCountSel"},
        {ID_HELP_ONLINE_MANUAL, Reach::Page},
        {ID_HELP_VIDEO_TUTORIAL, Reach::Page},
        {ID_HELP_CHECK_FOR_UPDATES, Reach::Page},
        {ID_HELP_FAQ, Reach::Page},
        {ID_HELP_REPORT_BUG, Reach::Page},
        {ID_HELP_OPEN_EVENT_LOG, Reach::Page},
        {ID_HELP_EXPORT_EVENT_LOG, Reach::Job},
        {ID_HELP_USER_FEEDBACK, Reach::Page},
        {ID_HELP_REQUEST_ACCESSIBILITY, Reach::Box},
        {ID_HELP_SUGGEST_IMPROVEMENT, Reach::Page},
        {ID_HELP_ABOUT, Reach::Dialog, "CAboutDlg"},
        {ID_VIEW_REQUEST_ADD_COUNTRY, Reach::Page},
        {ID_VIEW_SEND_CURRENCY_CORRECTION, Reach::Page},
    };
    // Each country, the user's own last: its item is checked.
    QList<QAction*> commands;
    CollectCommands(m_dlg->MenuBar(), commands);
    for (QAction* a : commands) {
        const int id = a->data().toInt();
        if (id > ID_VIEW_COUNTRY_DEFAULT && id <= ID_VIEW_COUNTRY_LAST)
            steps.append({id, Reach::Effect, nullptr, [a] { return a->isChecked(); }});
    }
    steps.append({ID_VIEW_COUNTRY_DEFAULT, Reach::Effect, nullptr, [this] {
                      return m_dlg->Command(ID_VIEW_COUNTRY_DEFAULT)->isChecked();
                  }});
    steps.append({ID_FILE_EXIT, Reach::Effect, nullptr, [this] { return !m_dlg->isVisible(); }});

    std::set<int> walked;
    for (const Step& step : steps)
        walked.insert(step.id);
    std::set<int> inMenu;
    for (const QAction* a : commands)
        inMenu.insert(a->data().toInt());
    EXPECT_EQ(walked, inMenu) << "every command of the menu is walked";

    for (const Step& step : steps) {
        SCOPED_TRACE(step.id);
        // The popup opens: its items take their states.
        auto* popup = qobject_cast<QMenu*>(FindMenuContainingId(m_dlg->MenuBar(), step.id));
        ASSERT_NE(popup, nullptr);
        emit popup->aboutToShow();
        QAction* command = m_dlg->Command(step.id);
        EXPECT_TRUE(command->isEnabled());
        if (!command->isEnabled())
            continue;
        if (step.effect) {
            ASSERT_FALSE(step.effect());
        }

        dialogs.clear();
        const qsizetype boxesBefore = boxes.Boxes().size();
        const qsizetype pagesBefore = Opened(launcher);
        const int jobsBefore = jobs;
        if (step.reach == Reach::Box)
            boxes.Answer(step.answer);
        if (step.reach == Reach::Job)
            folders.Answer(FileDialogAnswer::Chosen, {m_dir.path()});
        command->trigger();
        RunQueuedWork();

        EXPECT_EQ(dialogs, step.reach == Reach::Dialog ? QStringList{QString::fromLatin1(step.dialog)} : QStringList{});
        EXPECT_EQ(boxes.Boxes().size() - boxesBefore, step.reach == Reach::Box ? 1 : 0);
        EXPECT_EQ(Opened(launcher) - pagesBefore, step.reach == Reach::Page ? 1 : 0);
        EXPECT_EQ(jobs - jobsBefore, step.reach == Reach::Job ? 1 : 0);
        if (step.effect) {
            EXPECT_TRUE(step.effect());
        }
    }
    EXPECT_TRUE(boxes.Beeps().isEmpty());
}

} // namespace
