#include "MainWndFixture.h"

#include "common/InterfaceLanguage.h"
#include "foundation/CountryMenuTable.h"
#include "foundation/CountryNames.h"

#include "app/MessageBoxSeam.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/LogCapture.h"
#include "foundation/StringIds.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// US dollars, in row order: 0 Pennies, 1 Nickels, 2 Dimes, 3 Quarters,
// 4 Half-dollars (rare), 5 1 Dollar Coins (rare), 6 1 Dollar Bills,
// 7 2 Dollar Bills (rare), 8 5 ... 12 100 Dollar Bills.
constexpr DWORD kUS = 1;

QString Id(int id) { return QString::number(id); }

class MainWindow : public MainWndFixture {
protected:
    void OpenWith(DWORD enterAsTab, DWORD skipRare, DWORD includeRare)
    {
        _APP_SETTINGS& opts = m_app.Settings().opts;
        opts.EnterAsTab = enterAsTab;
        opts.SkipRareDenoms = skipRare;
        opts.IncludeRareDenoms = includeRare;
        Open(kUS);
        KeepDoneFromRunning();
    }

    // The key tests watch "&DONE" being pressed; the Done flow itself would
    // close the window.
    void KeepDoneFromRunning() { QObject::disconnect(Done(), &QPushButton::clicked, m_dlg.get(), nullptr); }

    // The control of the window that holds the focus (the combo box, not its edit).
    QString FocusedControl() const
    {
        QWidget* w = m_dlg->focusWidget();
        while (w && w->parentWidget() != m_dlg.get())
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }

    // Sends the key where the focus is, as the keyboard would.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = m_dlg->focusWidget();
        QTest::keyClick(target ? target : m_dlg.get(), Qt::Key(key), modifiers);
    }

    QPushButton* Done() const { return Ctl<QPushButton>(IDC_DONE); }
    QComboBox* CountedBy() const { return Ctl<QComboBox>(IDC_COUNTED_BY); }
    QTreeWidget* PettyList() const { return Ctl<QTreeWidget>(IDC_PETTY_CASH_LIST); }
};

TEST_F(MainWindow, EnterAndArrowsMoveBetweenCountRows)
{
    struct Case {
        const char* name;
        DWORD enterAsTab, skipRare, includeRare;
        int rareRowWithCount;  // -1: every rare row empty
        int start;             // row whose count field has the focus
        int key;
        Qt::KeyboardModifiers modifiers;
        int expected;          // control id that has the focus afterwards
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const int base = IDC_ROW_COUNT_BASE;
    const Case cases[] = {
        {"Enter: next row", 1, 1, 1, -1, 0, Qt::Key_Return, none, base + 1},
        {"keypad Enter: next row", 1, 1, 1, -1, 1, Qt::Key_Enter, none, base + 2},
        {"Enter skips empty rare rows", 1, 1, 1, -1, 3, Qt::Key_Return, none, base + 6},
        {"Enter stops at a rare row with a count", 1, 1, 1, 4, 3, Qt::Key_Return, none, base + 4},
        {"Enter visits rare rows when not skipping", 1, 0, 1, -1, 3, Qt::Key_Return, none, base + 4},
        {"Enter in the row before the last: the last row", 1, 1, 1, -1, 11, Qt::Key_Return, none, base + 12},
        {"Enter after the last row: Counted-By", 1, 1, 1, -1, 12, Qt::Key_Return, none, IDC_COUNTED_BY},
        {"Shift+Enter stays", 1, 1, 1, -1, 0, Qt::Key_Return, Qt::ShiftModifier, base + 0},
        {"Enter without EnterAsTab stays", 0, 1, 1, -1, 0, Qt::Key_Return, none, base + 0},
        {"hidden rare rows are not there", 1, 0, 0, -1, 3, Qt::Key_Return, none, base + 6},
        {"Down skips empty rare rows", 1, 1, 1, -1, 3, Qt::Key_Down, none, base + 6},
        {"Down visits rare rows when not skipping", 1, 0, 1, -1, 3, Qt::Key_Down, none, base + 4},
        {"Down from a rare row clicked into", 1, 1, 1, -1, 4, Qt::Key_Down, none, base + 6},
        {"Down in the last row stays", 1, 1, 1, -1, 12, Qt::Key_Down, none, base + 12},
        {"Up skips empty rare rows", 1, 1, 1, -1, 6, Qt::Key_Up, none, base + 3},
        {"Up stops at a rare row with a count", 1, 1, 1, 5, 6, Qt::Key_Up, none, base + 5},
        {"Up in the first row stays", 1, 1, 1, -1, 0, Qt::Key_Up, none, base + 0},
        {"Ctrl+Down stays", 1, 1, 1, -1, 0, Qt::Key_Down, Qt::ControlModifier, base + 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(c.enterAsTab, c.skipRare, c.includeRare);
        if (c.rareRowWithCount >= 0)
            Field(base + c.rareRowWithCount)->setText(QStringLiteral("25"));
        QLineEdit* start = Field(base + c.start);
        ASSERT_NE(start, nullptr);
        start->setFocus();
        QSignalSpy done(Done(), &QPushButton::clicked);

        Press(c.key, c.modifiers);

        EXPECT_EQ(FocusedControl(), Id(c.expected));
        EXPECT_TRUE(m_dlg->isVisible());
        // Enter never presses "&DONE" from a count field while it moves on.
        EXPECT_EQ(done.count(), c.enterAsTab ? 0 : 1);
        if (c.expected == base + c.rareRowWithCount) {
            EXPECT_EQ(Field(c.expected)->selectedText(), QStringLiteral("25")) << "the text is selected";
        }
    }
}

TEST_F(MainWindow, EnterInCountedByPressesDoneUnlessANameIsRequired)
{
    struct Case {
        const char* text;
        DWORD check;
        int presses;
    };
    const Case cases[] = {{"Ann", 2, 1}, {"", 2, 0}, {"   ", 2, 0}, {"", 1, 1}, {"", 0, 1}};
    Open(kUS);
    KeepDoneFromRunning();
    QComboBox* combo = CountedBy();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\", CountedByCheck " << c.check);
        m_app.Settings().opts.CountedByCheck = c.check;
        combo->setEditText(QString::fromUtf8(c.text));
        combo->setFocus();
        QSignalSpy done(Done(), &QPushButton::clicked);
        const int items = combo->count();
        Press(Qt::Key_Return);
        EXPECT_EQ(done.count(), c.presses);
        EXPECT_EQ(combo->count(), items) << "Enter adds no item";
        EXPECT_EQ(FocusedControl(), Id(IDC_COUNTED_BY));
    }
}

TEST_F(MainWindow, IsATopLevelWindowOfItsOwnThatBlocksNoOtherWindow)
{
    // Run through its own loop, as the start-up runs it.
    CDialog::SetModalLoopHook({});
    m_app.Settings().CntryCode = int(kUS);
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
    m_dlg = std::make_unique<CPelkoraDlg>(m_app, &m_rescale);
    struct Seen {
        Qt::WindowType type = Qt::Dialog;
        bool owned = true;
        Qt::WindowModality modality = Qt::ApplicationModal;
        bool modalWidget = true;
        bool minimizable = false;
    } seen;
    QTimer::singleShot(0, m_dlg.get(), [&] {
        seen = {m_dlg->windowType(), m_dlg->parentWidget() != nullptr, m_dlg->windowModality(),
                QApplication::activeModalWidget() != nullptr,
                m_dlg->windowFlags().testFlag(Qt::WindowMinimizeButtonHint)};
        m_dlg->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(DoModalRescaled(nullptr, m_dlg.get(), 102, QString(), 14, nullptr), IDCANCEL);
    EXPECT_EQ(seen.type, Qt::Window);
    EXPECT_FALSE(seen.owned);
    EXPECT_EQ(seen.modality, Qt::NonModal);
    EXPECT_FALSE(seen.modalWidget);
    EXPECT_TRUE(seen.minimizable);
}

TEST_F(MainWindow, EscapeNeverClosesTheWindow)
{
    Open(kUS);
    PettyList()->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Stamps")}));
    QSignalSpy done(Done(), &QPushButton::clicked);
    for (const int id : {IDC_ROW_COUNT_BASE, IDC_CASH_DRAWER_AMT, IDC_COUNTED_BY, IDC_PETTY_CASH_LIST, IDC_DONE}) {
        SCOPED_TRACE(id);
        Ctl(id)->setFocus();
        Press(Qt::Key_Escape);
        EXPECT_TRUE(m_dlg->isVisible());
        EXPECT_EQ(FocusedControl(), Id(id));
    }
    // Enter belongs to the petty-cash list while it has the focus.
    PettyList()->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(m_dlg->isVisible());
}

TEST_F(MainWindow, AcceleratorKeysComeBeforeTheFocusedControl)
{
    Open(kUS);
    QLineEdit* pennies = Field(IDC_ROW_COUNT_BASE);
    QLineEdit* dimes = Field(IDC_ROW_COUNT_BASE + 2);
    pennies->setText(QStringLiteral("5"));
    dimes->setText(QStringLiteral("12"));

    // Ctrl+K is the preferences' key: the edit does not cut
    // its text to the end of the line.
    dimes->setFocus();
    dimes->setCursorPosition(0);
    Press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(dimes->text(), QStringLiteral("12"));

    // Ctrl+Backspace clears the whole count, not the word before the caret.
    dimes->setCursorPosition(2);
    Press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(pennies->text().isEmpty());
    EXPECT_TRUE(dimes->text().isEmpty());
    EXPECT_EQ(FocusedControl(), Id(IDC_ROW_COUNT_BASE));

    // Ctrl+A selects the petty-cash items only while their list has the focus.
    QTreeWidget* list = PettyList();
    for (const char* name : {"Stamps", "Coffee", "Taxi"})
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(name)}));
    dimes->setText(QStringLiteral("7"));
    dimes->setFocus();
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(dimes->selectedText(), QStringLiteral("7"));
    list->setFocus();
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->selectedItems().size(), 3);
}

TEST_F(MainWindow, MenuBarHoldsEveryCommandBelowWhichTheControlsLie)
{
    Open(kUS);
    QMenuBar* bar = m_dlg->MenuBar();
    ASSERT_NE(bar, nullptr);
    const QList<QAction*> menus = bar->actions();
    QStringList titles;
    for (const QAction* a : menus)
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Reports", "&Help"}));

    struct Item {
        int menu;  // top-level position
        int id;
        const char* text;
    };
    const Item items[] = {
        {0, 32773, "&Clear Cash Count...\tCtrl+Backspace"}, {0, 32859, "Restore &Last Cash Count...\tCtrl+R"},
        {0, 32918, "&Import Database..."}, {0, 32917, "&Export Database..."}, {0, 32776, "&Done\tCtrl+Enter"},
        {0, 32775, "&Exit"}, {1, 32777, "&Add Petty Cash Item...\tCtrl+N"},
        {1, 32778, "&Remove Selected Petty Cash Items..."}, {1, 32913, "Edit &Currency Format..."},
        {1, 32779, "&Preferences...\tCtrl+K"}, {2, 36864, "&Default (United States)"}, {2, 32856, "Hide &Rare Denominations"},
        {2, 32912, "&Expand Petty Cash List"}, {3, 32772, "Cash Counting &Report...\tCtrl+P"},
        {3, 32771, "Previous Cash &Counts...\tCtrl+Shift+P"}, {4, 32876, "Online &Manual...\tF1"},
        {4, 32881, "&Video Tutorial\tAlt+F1"}, {4, 32885, "Check For U&pdates..."},
        {4, 32887, "Frequently Asked &Questions..."}, {4, 32878, "Report a &Bug..."}, {4, 32916, "&Open Event Log"},
        {4, 32915, "&Export Event Log..."}, {4, 32868, "&User Feedback..."},
        {4, 32893, "Request A&ccessibility Improvement..."}, {4, 32910, "Suggest An &Improvement..."},
        {4, 32774, "&About Pelkora..."},
    };
    // Every command is enabled but for its own state: 32778 needs a selected
    // petty-cash item and 32859 a "LastCount" snapshot, neither of which
    // this window has.
    const std::vector<int> greyed = {32778, 32859};
    for (const Item& item : items) {
        SCOPED_TRACE(item.id);
        QWidget* holder = FindMenuContainingId(menus[item.menu]->menu(), item.id);
        ASSERT_NE(holder, nullptr);
        QAction* action = m_dlg->Command(item.id);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(holder->actions().contains(action));
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
        EXPECT_EQ(action->data().toInt(), item.id);
        EXPECT_EQ(action->isEnabled(), std::find(greyed.begin(), greyed.end(), item.id) == greyed.end());
    }
    EXPECT_EQ(FindMenuContainingId(bar, 32888), nullptr) << "the uninstall item is taken out";
    EXPECT_EQ(m_dlg->Command(32888)->text(), QStringLiteral("Ho&w To Uninstall..."));
    EXPECT_EQ(menus[2]->menu()->actions().first()->text(), QStringLiteral("Currency by &Country"));

    // The window's controls all lie below the menu bar, which spans the window.
    EXPECT_EQ(bar->geometry(), QRect(0, 0, m_dlg->width(), bar->height()));
    for (QWidget* w : m_dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != bar && w->isVisible()) {
            EXPECT_GE(w->y(), bar->height()) << w->objectName().toStdString();
        }
    }

    // "&Exit" closes the window once the current event is done.
    m_dlg->Command(ID_FILE_EXIT)->trigger();
    EXPECT_TRUE(m_dlg->isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->result(), IDCANCEL);
}

TEST_F(MainWindow, TitleNamesTheChosenCountry)
{
    Open(kUS);
    EXPECT_EQ(m_dlg->windowTitle(), QStringLiteral("Pelkora - Vontaro - [United States]"));
    m_dlg->SetTitleNote(QStringLiteral("Germany"));
    EXPECT_EQ(m_dlg->windowTitle(), QStringLiteral("Pelkora - Vontaro - [Germany]"));
    m_dlg->SetTitleNote(QString());
    EXPECT_EQ(m_dlg->windowTitle(), QStringLiteral("Pelkora - Vontaro"));
}

TEST_F(MainWindow, CountedByBlinksFor630MillisecondsThenGoesBack)
{
    Open(kUS);
    const QColor normal = CountedBy()->palette().color(QPalette::Base);
    m_dlg->StartCountedByBlink(1);
    auto* timer = m_dlg->findChild<QTimer*>(QStringLiteral("166"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 70);
    EXPECT_EQ(m_dlg->CountedByBlinkMode(), 1);

    for (int tick = 1; tick <= 9; ++tick) {
        SCOPED_TRACE(tick);
        if (tick == 4)
            m_dlg->StartCountedByBlink(2);  // no effect while it blinks
        m_dlg->OnTimer(166);
        const bool lastTick = tick == 9;
        EXPECT_EQ(m_dlg->IsCountedByBlinking(), !lastTick);
        const bool on = !lastTick && tick % 2 == 1;
        EXPECT_EQ(m_dlg->IsCountedByHighlighted(), on);
        EXPECT_EQ(CountedBy()->palette().color(QPalette::Base), on ? QColor(255, 192, 192) : normal);
        EXPECT_EQ(CountedBy()->lineEdit()->palette().color(QPalette::Base), on ? QColor(255, 192, 192) : normal);
    }
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(m_dlg->CountedByBlinkMode(), 1);
}

TEST_F(MainWindow, LogoAndIconComeFromTheProgramsImages)
{
    // The logo shows where the collapsed petty-cash list leaves room.
    m_app.Settings().opts.ExpandPettyCashLst = 0;
    Open(kUS);
    EXPECT_FALSE(m_dlg->windowIcon().isNull());
    const QImage shot = m_dlg->grab().toImage();
    const QRect frame = Ctl(IDC_LOGO_FRAME)->geometry();
    const QColor face = m_dlg->palette().color(QPalette::Window);
    int drawn = 0;
    for (int y = frame.top(); y <= frame.bottom(); y += 4) {
        for (int x = frame.left(); x <= frame.right(); x += 4)
            drawn += shot.pixelColor(x, y) != face ? 1 : 0;
    }
    EXPECT_GT(drawn, 100) << "the logo is painted in its frame";
}

TEST_F(MainWindow, AccessibleNamesAndValuesLiveAsLongAsTheWindow)
{
    // A modal loop that the window ends at once, as closing it would.
    CDialog::SetModalLoopHook([](CDialog& dlg) {
        dlg.show();
        dlg.close();
        return dlg.result();
    });
    m_app.Settings().CntryCode = int(kUS);
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
    m_dlg = std::make_unique<CPelkoraDlg>(m_app, &m_rescale);

    struct Probe {
        QString name1045, name1012, value1014;
    };
    Probe open;
    QMetaObject::Connection probe = QObject::connect(m_dlg.get(), &QDialog::finished, [&] {
        open.name1045 = Ctl(IDC_ADD_PETTY_CASH)->accessibleName();
        open.name1012 = Ctl(IDC_CASH_DRAWER_AMT)->accessibleName();
        if (QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(Ctl(IDC_DIFFERENCE)))
            open.value1014 = acc->text(QAccessible::Value);
    });
    EXPECT_EQ(m_dlg->DoModal(), IDCANCEL);
    QObject::disconnect(probe);

    EXPECT_EQ(open.name1045, gStrings.GetString(IDS_ACC_ADD_PETTY_CASH_ITEM));
    EXPECT_EQ(open.name1012, gStrings.GetString(IDS_ACC_CASH_DRAWER_AMOUNT));
    EXPECT_EQ(open.value1014, QStringLiteral("$0"));

    // Closed: the names and the value servers are gone, so are the rows.
    EXPECT_TRUE(Ctl(IDC_ADD_PETTY_CASH)->accessibleName().isEmpty());
    QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(Ctl(IDC_DIFFERENCE));
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->text(QAccessible::Value), Field(IDC_DIFFERENCE)->text());
    EXPECT_TRUE(m_app.Currency().Rows().isEmpty());
}

TEST_F(MainWindow, ReopenDatabaseAnswersAWorkerThreadThatWaits)
{
    Open(kUS);
    // A folder whose database file is no database.
    QTemporaryDir broken;
    QFile junk(broken.filePath(QStringLiteral("VNT_pelkora_db.plkradb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    struct Case {
        const char* name;
        bool usableFolder;
        qintptr answer;
    };
    for (const Case& c : {Case{"database reopened", true, kReopenDatabaseDone}, Case{"database gone", false, 0}}) {
        SCOPED_TRACE(c.name);
        MessageBoxScript boxes;
        // The import or the reset has closed the database and replaced its file.
        m_app.Db().CloseIfOpen(nullptr);
        m_app.Settings().DatabaseFolderPath = c.usableFolder ? m_dir.path() : broken.path();
        std::atomic<qintptr> answer{-1};
        std::thread worker([&] { answer = m_dlg->SendAppMessage(WM_APP_REOPEN_DATABASE, 1, 0); });
        QTRY_VERIFY_WITH_TIMEOUT(answer != -1, 10000);
        worker.join();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(boxes.Boxes().isEmpty(), c.usableFolder);
    }
    m_app.Settings().DatabaseFolderPath = m_dir.path();
}

class MainWindowFit : public MainWindow {
protected:
    void LoadCurrency()
    {
        m_app.Settings().CntryCode = int(kUS);
        ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
    }

    // The size, with its frame, of the window built at a point size, before
    // it is shown (as the fit test sees it).
    QSize SizeAt(int points)
    {
        LoadCurrency();
        CDialog::SetModalLoopHook([](CDialog&) { return IDOK; });
        RescaleRecord skip;
        skip.attempt = 8;
        auto dlg = std::make_unique<CPelkoraDlg>(m_app, &skip);
        QSize window, work;
        EXPECT_EQ(DoModalRescaled(nullptr, dlg.get(), 102, QString(), std::uint16_t(points), nullptr), IDOK);
        EXPECT_TRUE(dlg->GetWindowAndWorkAreaSize(window, work));
        CDialog::SetModalLoopHook([](CDialog& d) {
            d.show();
            return IDOK;
        });
        return window;
    }
};

TEST_F(MainWindowFit, AWindowLargerThanItsScreenEndsForASmallerFontUntilTheEighthAttempt)
{
    LoadCurrency();
    const qsizetype rows = m_app.Currency().Rows().size();
    SetMonitors({Monitor(QRect(0, 0, 640, 480), QRect(0, 0, 640, 450), true)});

    LogCapture log;
    m_dlg = std::make_unique<CPelkoraDlg>(m_app, &m_rescale);
    EXPECT_EQ(DoModalRescaled(nullptr, m_dlg.get(), 102, QString(), 14, nullptr), kRescaleDialogResult);
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_rescale.attempt, 1);
    QSize window, work;
    ASSERT_TRUE(m_dlg->GetWindowAndWorkAreaSize(window, work));
    EXPECT_EQ(work, QSize(640, 450));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[1049] Rescaling main wnd: attempt=0, szMainWnd={")).size(), 1);
    EXPECT_EQ(log.Texts().filter(QStringLiteral("szScr={640, 450}")).size(), 1);
    m_dlg.reset();
    EXPECT_EQ(m_app.Currency().Rows().size(), rows) << "the next round finds the rows";

    // A window whose rows make it wider than its template (and its screen)
    // ends as well, after it was set up; the next round still finds the rows.
    m_app.Settings().opts.LimitCountDigits = 9;
    const QSize withRows = SizeAt(14);
    LoadCurrency();
    SetMonitors({Monitor(QRect(0, 0, 100, 100), QRect(0, 0, 100, 100), true)});
    QSize templ;
    {
        RescaleRecord probe;
        CPelkoraDlg dlg(m_app, &probe);
        EXPECT_EQ(DoModalRescaled(nullptr, &dlg, 102, QString(), 14, nullptr), kRescaleDialogResult);
        ASSERT_TRUE(dlg.GetWindowAndWorkAreaSize(templ, work));
    }
    ASSERT_GT(withRows.width(), templ.width());
    SetMonitors({Monitor(QRect(0, 0, 4000, 3000), QRect(QPoint(0, 0), QSize(templ.width(), 3000)), true)});
    m_rescale.attempt = 0;
    m_dlg = std::make_unique<CPelkoraDlg>(m_app, &m_rescale);
    EXPECT_EQ(DoModalRescaled(nullptr, m_dlg.get(), 102, QString(), 14, nullptr), kRescaleDialogResult);
    EXPECT_EQ(m_rescale.attempt, 1);
    m_dlg.reset();
    EXPECT_EQ(m_app.Currency().Rows().size(), rows);
    m_app.Settings().opts.LimitCountDigits = 3;

    // From the eighth attempt on the window opens whatever its size.
    m_rescale.attempt = 8;
    m_dlg = std::make_unique<CPelkoraDlg>(m_app, &m_rescale);
    EXPECT_EQ(DoModalRescaled(nullptr, m_dlg.get(), 102, QString(), 14, nullptr), IDOK);
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_EQ(m_rescale.attempt, 8);
}

TEST_F(MainWindowFit, TheStartUpLoopShowsTheWindowInAFontThatFitsAndNeverBelowSixPoints)
{
    const QSize at11 = SizeAt(11);
    ASSERT_LT(at11.width(), SizeAt(12).width());
    m_app.SetMainWindowFactory([](CPelkoraApp& app, RescaleRecord* r) -> std::unique_ptr<CDialog> {
        return std::make_unique<CPelkoraDlg>(app, r);
    });

    struct Case {
        const char* name;
        QSize work;
        int largest;  // the window is shown at this size at most
        int smallest;
    };
    const Case cases[] = {
        {"a screen for 11 points", at11 + QSize(1, 1), 11, 7},
        {"a screen too small for any size", QSize(200, 150), 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadCurrency();
        SetMonitors({Monitor(QRect(QPoint(0, 0), c.work + QSize(0, 30)), QRect(QPoint(0, 0), c.work), true)});
        std::vector<int> shown;
        QSize shownSize;
        CDialog::SetModalLoopHook([&](CDialog& dlg) {
            shown.push_back(dlg.font().pointSize());
            QSize work;
            static_cast<CPelkoraDlg&>(dlg).GetWindowAndWorkAreaSize(shownSize, work);
            return IDOK;
        });
        MessageBoxScript boxes;
        LogCapture log;
        m_rescale = RescaleRecord();
        EXPECT_EQ(m_app.RunMainWindow(), IDOK);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_LE(shown[0], c.largest);
        EXPECT_GE(shown[0], c.smallest);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        // One rescale per point from 14 down, each for a window really too large.
        const QStringList rescales = log.Texts().filter(QStringLiteral("[1049] Rescaling main wnd: "));
        EXPECT_EQ(rescales.size(), 14 - shown[0]);
        const QString screen = FormatString(u"szScr={%d, %d}", c.work.width(), c.work.height());
        for (const QString& line : rescales)
            EXPECT_TRUE(line.endsWith(screen)) << line.toStdString();
        if (shown[0] > 6) {
            EXPECT_LE(shownSize.width(), c.work.width());
            EXPECT_LE(shownSize.height(), c.work.height());
        }
    }
}

TEST_F(MainWindowFit, OnlyTheWindowThatWasShownKeepsItsMidPoint)
{
    // A screen too small for the first font size: the first rounds end
    // before their window is shown, a later one shows it.
    const QSize at13 = SizeAt(13);
    LoadCurrency();
    const QRect work(QPoint(0, 0), at13 + QSize(1, 1));
    SetMonitors({Monitor(work.adjusted(0, 0, 0, 30), work, true)});
    m_app.SetMainWindowFactory([](CPelkoraApp& app, RescaleRecord* r) -> std::unique_ptr<CDialog> {
        return std::make_unique<CPelkoraDlg>(app, r);
    });
    m_app.Profile().DeleteValue(QStringLiteral("AppWndMdPtX"));
    m_app.Profile().DeleteValue(QStringLiteral("AppWndMdPtY"));
    bool savedBeforeShown = true;
    QRect shownFrame;
    CDialog::SetModalLoopHook([&](CDialog& dlg) {
        savedBeforeShown = m_app.Profile().Exists(QStringLiteral("AppWndMdPtX"));
        QSize window, screen;
        static_cast<CPelkoraDlg&>(dlg).GetWindowAndWorkAreaSize(window, screen);
        shownFrame = QRect(dlg.pos(), window);
        return IDOK;
    });
    LogCapture log;
    EXPECT_EQ(m_app.RunMainWindow(), IDOK);
    ASSERT_GE(log.Texts().filter(QStringLiteral("[1049] Rescaling main wnd: ")).size(), 1);
    EXPECT_FALSE(savedBeforeShown) << "a round that was not shown wrote its mid-point";
    DWORD x = 0, y = 0;
    ASSERT_TRUE(m_app.Profile().ReadDword(QStringLiteral("AppWndMdPtX"), x));
    ASSERT_TRUE(m_app.Profile().ReadDword(QStringLiteral("AppWndMdPtY"), y));
    EXPECT_EQ(QPoint(int(x), int(y)), shownFrame.topLeft() + QPoint(shownFrame.width() / 2, shownFrame.height() / 2))
        << "the centre of the window that was shown";
    m_app.Profile().DeleteValue(QStringLiteral("AppWndMdPtX"));
    m_app.Profile().DeleteValue(QStringLiteral("AppWndMdPtY"));
}

// The main window run by the start-up loop and rebuilt by the user's choices.
class MainWindowRebuild : public MainWindow {
protected:
    struct Shown {
        int points = 0;
        QSize size;   // with the frame the fit test counts
        QRect frame;  // on the screen
        // The frame the program counts: where the window is, at the size
        // with the frame it assumes (guessed until a window manager frames it).
        QRect Counted() const { return QRect(frame.topLeft(), size); }
    };
    // The window as the user sees it: its font, its size and its frame.
    static Shown Look(CPelkoraDlg& dlg)
    {
        QSize window, work;
        EXPECT_TRUE(dlg.GetWindowAndWorkAreaSize(window, work));
        return Shown{dlg.font().pointSize(), window, dlg.frameGeometry()};
    }
    static std::string Where(const QRect& r)
    {
        return FormatString(u"%d,%d %dx%d", r.x(), r.y(), r.width(), r.height()).toStdString();
    }
    // Runs the start-up loop for the country; check sees the window shown.
    void Start(DWORD code, const std::function<void(CPelkoraDlg&)>& check)
    {
        m_app.Settings().CntryCode = int(code);
        ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
        CDialog::SetModalLoopHook([&](CDialog& dlg) {
            dlg.show();
            check(static_cast<CPelkoraDlg&>(dlg));
            return int(IDOK);
        });
        EXPECT_EQ(m_app.RunMainWindow(), IDOK);
    }
    void UseTheProgramsMainWindow()
    {
        m_app.SetMainWindowFactory([](CPelkoraApp& app, RescaleRecord* r) -> std::unique_ptr<CDialog> {
            return std::make_unique<CPelkoraDlg>(app, r);
        });
    }
    // What a fresh start shows for each country.
    std::map<DWORD, Shown> FreshStarts(const QList<_NAME_AND_CODE>& countries)
    {
        std::map<DWORD, Shown> fresh;
        for (const _NAME_AND_CODE& country : countries)
            Start(country.code, [&](CPelkoraDlg& dlg) { fresh[country.code] = Look(dlg); });
        return fresh;
    }
    // The window's country chosen from the country menu.
    void Choose(CPelkoraDlg& dlg, DWORD code)
    {
        dlg.Command(GetMenuIdForCountry(code))->trigger();
        ASSERT_EQ(m_app.Currency().GetCountryCode(), code);
    }
};

// A rebuilt count sheet (here: every built-in country chosen in turn) is
// fitted to the screen as start-up fits a fresh window: the font a fresh
// start with that country chooses, the whole frame in the work area. Back at
// the first country, the window has its first place, size and font.
class MainWindowRebuildFit : public MainWindowRebuild,
                             public testing::WithParamInterface<std::tuple<bool, QSize>> {
protected:
    bool Russian() const { return std::get<0>(GetParam()); }
    QRect Work() const { return QRect(QPoint(0, 0), std::get<1>(GetParam()) - QSize(0, 30)); }
};

TEST_P(MainWindowRebuildFit, EveryCountryChosenShowsTheWindowAFreshStartShows)
{
    std::optional<ScopedRussianInterface> language;
    if (Russian())
        language.emplace();
    SetMonitors({Monitor(QRect(QPoint(0, 0), std::get<1>(GetParam())), Work(), true)});
    UseTheProgramsMainWindow();
    MessageBoxScript boxes;

    // What a fresh start shows for each country.
    const QList<_NAME_AND_CODE>& countries = GetSortedCountryList();
    ASSERT_EQ(countries.size(), 100);
    const std::map<DWORD, Shown> fresh = FreshStarts(countries);

    int smaller = 0;
    int larger = 0;
    LogCapture log;
    Start(kUS, [&](CPelkoraDlg& dlg) {
        const Shown first = Look(dlg);
        int points = first.points;
        for (const _NAME_AND_CODE& country : countries) {
            SCOPED_TRACE(country.name.toStdString());
            ASSERT_NO_FATAL_FAILURE(Choose(dlg, country.code));
            const Shown now = Look(dlg);
            EXPECT_EQ(now.points, fresh.at(country.code).points);
            EXPECT_EQ(now.size, fresh.at(country.code).size);
            EXPECT_TRUE(Work().contains(now.frame)) << now.frame.x() << ',' << now.frame.y() << ' '
                                                    << now.frame.width() << 'x' << now.frame.height();
            smaller += now.points < points;
            larger += now.points > points;
            points = now.points;
        }
        ASSERT_NO_FATAL_FAILURE(Choose(dlg, kUS));
        const Shown back = Look(dlg);
        EXPECT_EQ(back.points, first.points);
        EXPECT_EQ(back.size, first.size);
        EXPECT_EQ(back.frame, first.frame);
    });
    // The table has sheets that need a smaller font than the first country's
    // and ones that take a larger one back on every screen of this test.
    EXPECT_GT(smaller, 0);
    EXPECT_GT(larger, 0);
    // Each point given up is logged as at start-up.
    EXPECT_GE(log.Texts().filter(QStringLiteral("[1049] Rescaling main wnd: ")).size(), smaller);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(, MainWindowRebuildFit,
                         testing::Combine(testing::Bool(), testing::Values(QSize(1366, 768), QSize(1024, 768))),
                         [](const testing::TestParamInfo<std::tuple<bool, QSize>>& info) {
                             return std::string(std::get<0>(info.param) ? "Russian" : "English") + "_" +
                                    std::to_string(std::get<1>(info.param).width());
                         });

constexpr DWORD kSwitzerland = 41;
constexpr DWORD kUnitedKingdom = 44;

// A window the user moved into a corner of the work area keeps its frame
// (with the frame the program counts) inside the work area when a country
// with a larger sheet is chosen: centred where the user put the window, the
// frame would run past the corner's edges, so it is pushed back in, as little
// as it must be: the edges it grew past are the work area's. The first
// country's sheet comes back to the very place the user gave the window, and
// no country's sheet leaves the work area.
TEST_F(MainWindowRebuild, AWindowMovedIntoACornerStaysInsideTheWorkAreaWhenItsSheetGrows)
{
    const QRect screen(0, 0, 1366, 768);
    const struct {
        const char* name;
        QRect work;  // the screen less a 30-pixel panel
        bool bottomRight;
    } corners[] = {
        {"the bottom-right corner, a panel at the bottom", QRect(0, 0, 1366, 738), true},
        {"the top-left corner, a panel at the top", QRect(0, 30, 1366, 738), false},
    };
    // Sheets larger than the first country's: Switzerland's wider,
    // the United Kingdom's taller.
    const DWORD larger[] = {kSwitzerland, kUnitedKingdom};
    UseTheProgramsMainWindow();
    MessageBoxScript boxes;
    const QList<_NAME_AND_CODE>& countries = GetSortedCountryList();
    for (const auto& c : corners) {
        SCOPED_TRACE(c.name);
        SetMonitors({Monitor(screen, c.work, true)});
        Start(kUS, [&](CPelkoraDlg& dlg) {
            const Shown first = Look(dlg);
            ASSERT_TRUE(c.work.contains(first.Counted())) << Where(first.Counted());
            // The user drags the window into the corner: its top-left is no
            // longer where the program put it.
            const QPoint corner =
                c.bottomRight ? c.work.bottomRight() + QPoint(1, 1) - QPoint(first.size.width(), first.size.height())
                              : c.work.topLeft();
            ASSERT_NE(corner, first.frame.topLeft());
            dlg.move(corner);
            const QRect moved = Look(dlg).Counted();
            ASSERT_EQ(moved, QRect(corner, first.size));

            bool wider = false;
            bool taller = false;
            for (const DWORD code : larger) {
                SCOPED_TRACE(GetCountryDisplayName(code).toStdString());
                ASSERT_NO_FATAL_FAILURE(Choose(dlg, code));
                const Shown now = Look(dlg);
                const QRect counted = now.Counted();
                const bool w = now.size.width() > first.size.width();
                const bool h = now.size.height() > first.size.height();
                ASSERT_TRUE(w || h) << "the sheet does not grow";
                EXPECT_TRUE(c.work.contains(counted)) << Where(counted) << " in " << Where(c.work);
                // Pushed in no further than it must be: the edges it grew
                // past are the work area's.
                if (w) {
                    EXPECT_EQ(c.bottomRight ? counted.right() : counted.left(),
                              c.bottomRight ? c.work.right() : c.work.left());
                }
                if (h) {
                    EXPECT_EQ(c.bottomRight ? counted.bottom() : counted.top(),
                              c.bottomRight ? c.work.bottom() : c.work.top());
                }
                wider = wider || w;
                taller = taller || h;

                ASSERT_NO_FATAL_FAILURE(Choose(dlg, kUS));
                const Shown back = Look(dlg);
                EXPECT_EQ(back.points, first.points);
                EXPECT_EQ(back.Counted(), moved) << "back where the user put it";
            }
            EXPECT_TRUE(wider);
            EXPECT_TRUE(taller);

            for (const _NAME_AND_CODE& country : countries) {
                SCOPED_TRACE(country.name.toStdString());
                ASSERT_NO_FATAL_FAILURE(Choose(dlg, country.code));
                const QRect now = Look(dlg).Counted();
                EXPECT_TRUE(c.work.contains(now)) << Where(now) << " in " << Where(c.work);
            }
            ASSERT_NO_FATAL_FAILURE(Choose(dlg, kUS));
            EXPECT_EQ(Look(dlg).Counted(), moved) << "back where the user put it";
        });
    }
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

// On an 800x600 screen some sheets need the smallest size start-up uses and
// some do not fit even in it: start-up shows those at the smallest size all
// the same, from the work area's left or top edge where the frame is larger than the work area. A rebuild never takes a
// smaller font than that: every country chosen in turn shows the window a
// fresh start with that country shows, font, size and place.
class MainWindowRebuildOnASmallScreen : public MainWindowRebuild, public testing::WithParamInterface<bool> {};

TEST_P(MainWindowRebuildOnASmallScreen, NoSheetTakesAFontBelowTheSmallestAStartUpShows)
{
    std::optional<ScopedRussianInterface> language;
    if (GetParam())
        language.emplace();
    const QRect work(0, 0, 800, 570);
    SetMonitors({Monitor(QRect(0, 0, 800, 600), work, true)});
    UseTheProgramsMainWindow();
    MessageBoxScript boxes;

    const QList<_NAME_AND_CODE>& countries = GetSortedCountryList();
    ASSERT_EQ(countries.size(), 100);
    const std::map<DWORD, Shown> fresh = FreshStarts(countries);
    // The smallest size start-up shows, taken from what it shows rather than
    // from the constant alone: a rebuild is held to what start-up does.
    int smallest = CPelkoraApp::kMainWindowPointSize;
    for (const auto& [code, shown] : fresh)
        smallest = std::min(smallest, shown.points);
    EXPECT_EQ(smallest, CPelkoraApp::kMinMainWindowPointSize);

    const auto fits = [&](const Shown& shown) {
        return shown.size.width() <= work.width() && shown.size.height() <= work.height();
    };
    // Inside the work area along each side it fits on; from its left or top
    // edge along one it does not, so that the title bar stays on the screen.
    const auto placedAsStartUpDoes = [&](const QRect& frame) {
        const auto along = [](int start, int length, int workStart, int workLength) {
            return length > workLength ? start == workStart
                                       : start >= workStart && start + length <= workStart + workLength;
        };
        return along(frame.x(), frame.width(), work.x(), work.width()) &&
               along(frame.y(), frame.height(), work.y(), work.height());
    };
    int atTheSmallest = 0;
    int tooLarge = 0;
    Start(kUS, [&](CPelkoraDlg& dlg) {
        const Shown first = Look(dlg);
        for (const _NAME_AND_CODE& country : countries) {
            SCOPED_TRACE(country.name.toStdString());
            ASSERT_NO_FATAL_FAILURE(Choose(dlg, country.code));
            const Shown now = Look(dlg);
            const Shown& start = fresh.at(country.code);
            EXPECT_GE(now.points, smallest);
            EXPECT_GE(now.points, CPelkoraApp::kMinMainWindowPointSize);
            EXPECT_EQ(now.points, start.points);
            EXPECT_EQ(now.Counted(), start.Counted())
                << Where(now.Counted()) << ", a fresh start " << Where(start.Counted());
            EXPECT_TRUE(placedAsStartUpDoes(now.Counted())) << Where(now.Counted()) << " in " << Where(work);
            atTheSmallest += now.points == smallest;
            tooLarge += !fits(now);
        }
        ASSERT_NO_FATAL_FAILURE(Choose(dlg, kUS));
        const Shown back = Look(dlg);
        EXPECT_EQ(back.points, first.points);
        EXPECT_EQ(back.Counted(), first.Counted());
    });
    // The screen is small enough for both kinds of sheet.
    EXPECT_GT(atTheSmallest, 0);
    EXPECT_GT(tooLarge, 0);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(, MainWindowRebuildOnASmallScreen, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Russian" : "English") + "_800";
                         });

class MainWindowPosition : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        m_app.Profile().DeleteValue(QStringLiteral("AppWndMdPtX"));
        m_app.Profile().DeleteValue(QStringLiteral("AppWndMdPtY"));
        SetMonitors({m_primary, m_left});
        QCursor::setPos(m_primary.rcMonitor.center());
    }
    void TearDown() override
    {
        MainWindow::TearDown();
        m_app.Profile().DeleteValue(QStringLiteral("AppWndMdPtX"));
        m_app.Profile().DeleteValue(QStringLiteral("AppWndMdPtY"));
    }

    // The centre of the window with its frame.
    QPoint Centre() const
    {
        QSize window, work;
        EXPECT_TRUE(m_dlg->GetWindowAndWorkAreaSize(window, work));
        return m_dlg->pos() + QPoint(window.width() / 2, window.height() / 2);
    }
    // The centre of a work area as Centre() counts it: left plus half the
    // width, not QRect::center(), which is half a pixel left of it.
    static QPoint CentreOf(const QRect& work) { return work.topLeft() + QPoint(work.width() / 2, work.height() / 2); }
    // Before a window is first shown its frame is only estimated, so its
    // centre may miss by part of a title bar.
    static void ExpectNear(const QPoint& a, const QPoint& b)
    {
        EXPECT_LE(std::abs(a.x() - b.x()), 2) << a.x() << " vs " << b.x();
        EXPECT_LE(std::abs(a.y() - b.y()), 20) << a.y() << " vs " << b.y();
    }
    std::int32_t Saved(const char* name)
    {
        DWORD v = 0;
        EXPECT_TRUE(m_app.Profile().ReadDword(QString::fromLatin1(name), v));
        return std::int32_t(v);
    }

    MONITOR_DBG_INFO m_primary = Monitor(QRect(0, 0, 2560, 1440), QRect(0, 0, 2560, 1400), true);
    MONITOR_DBG_INFO m_left = Monitor(QRect(-1920, 0, 1920, 1200), QRect(-1920, 40, 1920, 1160));
};

TEST_F(MainWindowPosition, TheWindowReturnsToTheMonitorItWasLastOn)
{
    // First run: centred on the monitor the program started on.
    Open(kUS);
    ExpectNear(Centre(), CentreOf(m_primary.rcWork));

    // Moved to the monitor on the left and closed: its centre is kept, the
    // negative coordinate as its 32-bit pattern.
    m_dlg->move(-1700, 100);
    const QPoint centre = Centre();
    m_dlg.reset();
    EXPECT_EQ(Saved("AppWndMdPtX"), centre.x());
    EXPECT_EQ(Saved("AppWndMdPtY"), centre.y());
    EXPECT_LT(centre.x(), 0);

    // Next run: centred in the work area of that monitor.
    Open(kUS);
    ExpectNear(Centre(), CentreOf(m_left.rcWork));
    QList<MONITOR_DBG_INFO> monitors;
    ASSERT_TRUE(m_dlg->GetMonitorsInfo(monitors));
    ASSERT_EQ(monitors.size(), 2);
    EXPECT_FALSE(monitors[0].holdsAppWindow);
    EXPECT_TRUE(monitors[1].holdsAppWindow);

    // That monitor is gone: the nearest one takes the window.
    m_dlg.reset();
    SetMonitors({m_primary});
    Open(kUS);
    ExpectNear(Centre(), CentreOf(m_primary.rcWork));
}

TEST_F(MainWindowPosition, AnUnreadableSavedPointFallsBackToTheStartUpMonitor)
{
    m_app.Profile().WriteString(QStringLiteral("AppWndMdPtX"), QStringLiteral("left"));
    LogCapture log;
    Open(kUS);
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[965] r=-1")).size(), 1);
    ExpectNear(Centre(), CentreOf(m_primary.rcWork));
}

} // namespace
