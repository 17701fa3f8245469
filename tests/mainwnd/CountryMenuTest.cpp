/*
 * Drives the main window's country menu through the fixture's window and application. The tests
 * read the country submenu and its letter popups from the live menu bar, then choose items by
 * triggering their commands or by clicking keys into the open popups. They check item texts, check
 * marks and enabled states against the currency the application loaded and the code stored in the
 * profile. Fixtures that need a user locale set it in a base class built before the window
 * fixture. Tests that load another string language load 1033 again at the end.
 */
#include "MainWndFixture.h"

#include "app/EventLogCapture.h"
#include "app/MessageBoxSeam.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "foundation/UserLocale.h"
#include "foundation/Format.h"
#include "storage/CountryCurrencyDb.h"
#include "storage/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Command ids of two country items, triggered through m_dlg->Command; their check marks show which
// country is current.
constexpr int kUnitedStatesItem = 36865;
constexpr int kJapanItem = 36886;

// Helpers that find the country submenu, its letter popups and the stored code through the live
// window, so they follow whatever menu the window built for the loaded language.
class CountryMenu : public MainWndFixture {
protected:
    // Takes the third top-level menu of the menu bar, then the submenu of its first item. Every
    // helper below depends on this fixed position.
    QMenu* Countries() const { return m_dlg->MenuBar()->actions()[2]->menu()->actions().first()->menu(); }
    // The letter popups in menu order, with their letters.
    QList<std::pair<QString, QMenu*>> LetterPopups() const
    {
        QList<std::pair<QString, QMenu*>> popups;
        for (QAction* a : Countries()->actions()) {
            // Only items that own a submenu are letter popups, so plain items such as the two
            // request items at the end are skipped. Removing the '&' turns a title "&J" into "J".
            if (QMenu* m = a->menu())
                popups.append({m->title().remove(QLatin1Char('&')), m});
        }
        return popups;
    }
    // Returns the popup's own menu action, whose check mark shows which letter holds the chosen
    // country. Returns null when no popup has that letter.
    QAction* LetterOf(const QString& letter) const
    {
        for (const auto& [l, menu] : LetterPopups()) {
            if (l == letter)
                return menu->menuAction();
        }
        return nullptr;
    }
    // 0xDEAD is only the fallback for a missing value. A test expecting 0 or 81 therefore also
    // fails when nothing was written.
    DWORD StoredCountry() { return m_app.Profile().GetDword(QStringLiteral("CntryCode"), 0xDEAD); }
    // Triggers the command as the menu would, then processes posted events so that work the
    // handler queued has run before the checks.
    void Choose(int id)
    {
        m_dlg->Command(id)->trigger();
        QCoreApplication::processEvents();
    }
};

// The application reads the user's country when it is built: the locale is
// in force before the fixture's application object.
struct UserLocaleFirst {
    // The scope member is constructed here, before any base that follows it in a class's base
    // list.
    explicit UserLocaleFirst(const char* name) : scope(QString::fromLatin1(name)) {}
    ScopedUserLocale scope;
};
// Bases are built in the order they are declared, so the private UserLocaleFirst sets the locale
// before CountryMenu and its application exist. It is destroyed after them.
class GermanUser : private UserLocaleFirst, public CountryMenu {
protected:
    GermanUser() : UserLocaleFirst("de_DE.UTF-8") {}
};
class UserOfUnknownCountry : private UserLocaleFirst, public CountryMenu {
protected:
    // C.UTF-8 names no country, so the application finds no country of the user's own.
    UserOfUnknownCountry() : UserLocaleFirst("C.UTF-8") {}
};

TEST_F(CountryMenu, OnePopupPerLetterInAlphabeticalOrderInEitherLanguage)
{
    // Runs once per string language: 1033, whose letters the end check expects to run A to Z, and
    // 1049, whose letters it expects in Cyrillic.
    for (const int language : {1033, 1049}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(gStrings.LoadLanguage(language));
        // The window is opened after the strings are loaded, so the menu texts come from that
        // language.
        Open(1);
        const auto popups = LetterPopups();
        QStringList letters;
        int items = 0;
        for (const auto& [letter, menu] : popups) {
            letters << letter;
            // previous starts empty, which never sorts after an item's text, so the first item
            // always passes the order check. Each later item must not sort before the one above
            // it, ignoring case.
            QString previous;
            for (QAction* item : menu->actions()) {
                ++items;
                EXPECT_TRUE(item->text().startsWith(letter)) << item->text().toStdString();
                EXPECT_LE(QString::compare(previous, item->text(), Qt::CaseInsensitive), 0);
                previous = item->text();
            }
        }
        // The count is summed over all popups, so a country that is missing or shown twice fails
        // here even when each popup looks right on its own.
        EXPECT_EQ(items, 100);
        QStringList sorted = letters;
        sorted.sort();
        // Sorting and then removing duplicates yields the original list only when the letters were
        // already in order and each letter appeared once. For example, "A A B" becomes "A B" and
        // fails.
        sorted.removeDuplicates();
        EXPECT_EQ(letters, sorted) << letters.join(u' ').toStdString();
        const QList<QAction*> all = Countries()->actions();
        // The two request items are the last two entries of the submenu, after every letter popup.
        EXPECT_EQ(all.at(all.size() - 2)->text(), gStrings.GetString(IDS_MENU_REQUEST_ADD_COUNTRY));
        EXPECT_EQ(all.last()->text(), gStrings.GetString(IDS_MENU_SEND_CURRENCY_CORRECTION));
        if (language == 1033)
            EXPECT_EQ(letters.first() + letters.last(), QStringLiteral("AZ"));
        else
            EXPECT_EQ(letters.first() + letters.last(), u"АЯ"_qs);
    }
    // The loop ends with 1049, so 1033 is loaded again for the tests that follow.
    ASSERT_TRUE(gStrings.LoadLanguage(1033));
}

TEST_F(GermanUser, TheDefaultItemNamesTheUsersCountry)
{
    // In the de_DE locale Germany is the user's country, so Default names it and can be chosen.
    Open(1);
    QAction* own = m_dlg->Command(ID_VIEW_COUNTRY_DEFAULT);
    EXPECT_EQ(own->text(), QStringLiteral("&Default (Germany)"));
    EXPECT_TRUE(own->isEnabled());
}

// Every item of the menu is reached by the keyboard on the real menu:
// "&Default" by its letter, the letter popups by theirs, and the popup of
// the letter that "&Default" takes with the arrow keys.
TEST_F(GermanUser, EveryCountryItemIsReachedByKeys)
{
    struct Case {
        const char* name;
        int language;
        QList<QKeyCombination> keys;  // after the View menu opened
        const char16_t* letterKey;    // typed last, when not null
        // The country code expected once the keys are done. 0 is the code that choosing Default
        // gives.
        DWORD country;
    };
    // In each case Key_C opens the country submenu from the View menu. Typing "d" picks Default by
    // its letter. J and Return choose from the J popup. Four Downs and a Right open the popup of
    // Default's own letter, which typing that letter cannot reach.
    const Case cases[] = {
        {"the letter of Default", 1033, {Qt::Key_C}, u"d", 0},
        {"a letter popup by its letter", 1033, {Qt::Key_C, Qt::Key_J, Qt::Key_Return}, nullptr, 0x10001},
        {"the popup of Default's letter by the arrows", 1033,
         {Qt::Key_C, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return}, nullptr, 45},
        {"the letter of Default in Russian", 1049, {Qt::Key_C}, u"п", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(gStrings.LoadLanguage(c.language));
        Open(1);
        // Alt+V reaches the menu bar only in the active window, so the test waits until the window
        // is active.
        m_dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.get()));
        QTest::keyClick(m_dlg.get(), Qt::Key_V, Qt::AltModifier);
        for (const QKeyCombination key : c.keys) {
            // Each key goes to the popup open at that step; if no popup is open, the case stops
            // there.
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            QTest::keyClick(popup, key.key(), key.keyboardModifiers());
        }
        if (c.letterKey) {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_EQ(popup, Countries());
            // Sent as text with Key_unknown, so the menu can match only the typed character. This
            // is how the Cyrillic letter reaches it.
            QTest::sendKeyEvent(QTest::Click, popup, Qt::Key_unknown, QString::fromUtf16(c.letterKey), Qt::NoModifier);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the item was chosen";
        // Choosing by key must change the loaded currency, not only close the menus.
        EXPECT_EQ(m_app.Currency().GetCountryCode(), c.country);
        // No popup shows, no item is left chosen but not applied.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    // The last case loaded 1049, so the English strings are loaded again for the later tests.
    ASSERT_TRUE(gStrings.LoadLanguage(1033));
}

TEST_F(UserOfUnknownCountry, TheDefaultItemIsGreyed)
{
    // With C.UTF-8 there is no country to name, so Default shows no country and is disabled.
    Open(1);
    QAction* own = m_dlg->Command(ID_VIEW_COUNTRY_DEFAULT);
    EXPECT_EQ(own->text(), QStringLiteral("&Default"));
    EXPECT_FALSE(own->isEnabled());
}

TEST_F(CountryMenu, ChoosingJapanShowsTheSheetInYenAndKeepsTheWindowShown)
{
    Open(1);
    // Open(1) starts with the United States item checked, and with it the U popup.
    EXPECT_TRUE(m_dlg->Command(kUnitedStatesItem)->isChecked());
    EXPECT_TRUE(LetterOf(QStringLiteral("U"))->isChecked());
    // A drawer amount and a saved column width of 333 are set first. The checks below can then see
    // the amount shown in the new format and the widths reset by the country change.
    Field(IDC_CASH_DRAWER_AMT)->setText(QStringLiteral("1234"));
    m_dlg->PettyList()->header()->resizeSection(0, 333);
    ASSERT_TRUE(m_dlg->SavePettyColumnLayout());

    // Counts Hide events on the window and returns false, so every event still reaches the window.
    struct HideWatch : QObject {
        int hides = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            hides += e->type() == QEvent::Hide ? 1 : 0;
            return false;
        }
    } watch;
    m_dlg->installEventFilter(&watch);
    // The filter is installed only around the choice, so only hides that the choice causes are
    // counted.
    Choose(kJapanItem);
    m_dlg->removeEventFilter(&watch);

    EXPECT_EQ(watch.hides, 0) << "the window stays where it is";
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_TRUE(m_dlg->updatesEnabled());
    EXPECT_EQ(m_app.Currency().GetCountryCode(), 81u);
    EXPECT_EQ(m_dlg->windowTitle(), QStringLiteral("Pelkora - Vontaro - [Japan]"));
    // The denomination rows are rebuilt for the new currency: a yen row appears and the dime row
    // is gone.
    EXPECT_NE(CountOf(QStringLiteral("10,000 Yen Notes")), nullptr);
    EXPECT_EQ(CountOf(QStringLiteral("Dimes")), nullptr);
    const QString yen = m_app.Currency().GetCurrencyFormat().curSym;
    EXPECT_EQ(yen, u"¥"_qs) << yen.toStdString();
    EXPECT_EQ(Ctl<QLabel>(IDC_SYM_BEFORE_CASH_DRAWER)->text(), yen);
    // The amount 1234 is kept but shown again in the new currency's format, as 1,234.
    EXPECT_EQ(Field(IDC_CASH_DRAWER_AMT)->text(), QStringLiteral("1,234"));
    EXPECT_EQ(StoredCountry(), 81u);
    EXPECT_EQ(m_app.Settings().CntryCode, 81);
    EXPECT_TRUE(m_dlg->Command(kJapanItem)->isChecked());
    EXPECT_FALSE(m_dlg->Command(kUnitedStatesItem)->isChecked());
    EXPECT_TRUE(LetterOf(QStringLiteral("J"))->isChecked());
    EXPECT_FALSE(LetterOf(QStringLiteral("U"))->isChecked());
    // The country change sets every saved petty cash column width to -1, and the list no longer
    // keeps the 333 width.
    for (const _COL_ID_WIDTH& c : m_app.Settings().PettyCashCols)
        EXPECT_EQ(c.width, -1) << c.id;
    EXPECT_NE(m_dlg->PettyList()->header()->sectionSize(0), 333);

    // Default sets code 0, drops the bracketed country from the title, stores 0 and leaves no
    // letter popup checked, since Default belongs to none of them.
    Choose(ID_VIEW_COUNTRY_DEFAULT);
    EXPECT_EQ(m_app.Currency().GetCountryCode(), 0u);
    EXPECT_EQ(m_dlg->windowTitle(), QStringLiteral("Pelkora - Vontaro"));
    EXPECT_EQ(StoredCountry(), 0u);
    EXPECT_TRUE(m_dlg->Command(ID_VIEW_COUNTRY_DEFAULT)->isChecked());
    for (const auto& [letter, menu] : LetterPopups())
        EXPECT_FALSE(menu->menuAction()->isChecked()) << letter.toStdString();
}

TEST_F(CountryMenu, ChoosingTheCurrentCountryChangesNothing)
{
    Open(1);
    QLineEdit* dimes = CountOf(QStringLiteral("Dimes"));
    dimes->setText(QStringLiteral("7"));
    // Written behind the window's back. If choosing the current country wrote the stored code,
    // this 44 would be overwritten.
    m_app.Profile().WriteDword(QStringLiteral("CntryCode"), 44);
    Choose(kUnitedStatesItem);
    // The same widget pointer shows that the rows were not rebuilt, and the typed count of 7 is
    // still there.
    EXPECT_EQ(CountOf(QStringLiteral("Dimes")), dimes) << "the rows were not rebuilt";
    EXPECT_EQ(dimes->text(), QStringLiteral("7"));
    EXPECT_EQ(StoredCountry(), 44u);
    EXPECT_TRUE(m_dlg->Command(kUnitedStatesItem)->isChecked());
}

TEST_F(CountryMenu, HidingRareRowsKeepsTheOtherCountsAndTheDrawerAmount)
{
    Open(1, 50.0);
    QAction* hide = m_dlg->Command(ID_VIEW_HIDE_RARE_DENOMINATIONS);
    ASSERT_TRUE(hide->isEnabled());
    EXPECT_FALSE(hide->isChecked());
    ASSERT_NE(CountOf(QStringLiteral("2 Dollar Bills")), nullptr);
    // Three dimes and one 2-dollar bill are counted, so removing the rare row shows in the total.
    CountOf(QStringLiteral("Dimes"))->setText(QStringLiteral("3"));
    CountOf(QStringLiteral("2 Dollar Bills"))->setText(QStringLiteral("1"));
    const QString drawer = Field(IDC_CASH_DRAWER_AMT)->text();

    Choose(ID_VIEW_HIDE_RARE_DENOMINATIONS);
    EXPECT_EQ(m_app.Settings().opts.IncludeRareDenoms, 0u);
    // The fallback 7 makes the check fail if the value was never written to the profile.
    EXPECT_EQ(m_app.Profile().GetDword(QStringLiteral("IncludeRareDenoms"), 7), 0u);
    EXPECT_TRUE(hide->isChecked());
    EXPECT_EQ(CountOf(QStringLiteral("2 Dollar Bills")), nullptr);
    EXPECT_EQ(CountOf(QStringLiteral("Dimes"))->text(), QStringLiteral("3"));
    EXPECT_EQ(Field(IDC_CASH_DRAWER_AMT)->text(), drawer);
    // With the 2-dollar row gone, only the three dimes count: 3 × 0.10 = 0.30.
    EXPECT_EQ(Field(IDC_TOTAL_COUNTED)->text(), QStringLiteral("0.30"));

    // Choosing the item again stores 1 and brings the row back, with the dime count kept.
    Choose(ID_VIEW_HIDE_RARE_DENOMINATIONS);
    EXPECT_EQ(m_app.Profile().GetDword(QStringLiteral("IncludeRareDenoms"), 7), 1u);
    EXPECT_FALSE(hide->isChecked());
    ASSERT_NE(CountOf(QStringLiteral("2 Dollar Bills")), nullptr);
    EXPECT_EQ(CountOf(QStringLiteral("Dimes"))->text(), QStringLiteral("3"));
}

TEST_F(CountryMenu, ACurrencyWithoutRareDenominationsGreysTheRareItem)
{
    // Open(81) starts in Japan, whose currency has no rare denominations. The item stays disabled
    // until the United States is chosen.
    Open(81);
    EXPECT_FALSE(m_dlg->Command(ID_VIEW_HIDE_RARE_DENOMINATIONS)->isEnabled());
    Choose(kUnitedStatesItem);
    EXPECT_TRUE(m_dlg->Command(ID_VIEW_HIDE_RARE_DENOMINATIONS)->isEnabled());
}

TEST_F(CountryMenu, ACountryThatCannotBeLoadedFallsBackToTheUsersOwn)
{
    Open(1);
    EventLogCapture log;
    MessageBoxScript boxes;
    // The real loader, kept so that the replacement can pass every code except 81 through to it.
    const CPelkoraApp::CountryLoader real = [this](CHistoryDb& db, SettingsStore& profile, DWORD code) {
        return LoadCountryData(db, profile, m_app.Currency(), code);
    };
    m_app.SetCountryLoader([real](CHistoryDb& db, SettingsStore& profile, DWORD code) {
        // Fails only for code 81, so only the Japan load fails and the fallback load still works.
        return code == 81 ? FALSE : real(db, profile, code);
    });
    Choose(kJapanItem);
    // A single log line names the failed code; 0x51 is 81 in hex. No message box appears, and the
    // window falls back to code 0 with Default checked and stored.
    EXPECT_EQ(log.CountContaining(QStringLiteral("[319] ctryCd=0x51")), 1);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_EQ(m_app.Currency().GetCountryCode(), 0u);
    EXPECT_EQ(StoredCountry(), 0u);
    EXPECT_TRUE(m_dlg->Command(ID_VIEW_COUNTRY_DEFAULT)->isChecked());
    EXPECT_FALSE(m_dlg->Command(kJapanItem)->isChecked());
}

TEST_F(CountryMenu, WhenNoCountryCanBeLoadedTheFatalMessageClosesTheWindow)
{
    Open(1);
    EventLogCapture log;
    MessageBoxScript boxes;
    // Every load fails, including the fallback, so the application cannot keep any currency.
    m_app.SetCountryLoader([](CHistoryDb&, SettingsStore&, DWORD) { return FALSE; });
    Choose(kJapanItem);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    // The message is formatted from the failed code 81, the Japan item's id and the support
    // address.
    EXPECT_EQ(boxes.Boxes()[0].text,
              FormatString(gStrings.GetString(IDS_ERR_LOAD_COUNTRY_CONTROLS), 81, kJapanItem,
                           QString::fromUtf16(kSupportEmail)));
    EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    EXPECT_EQ(log.CountContaining(QStringLiteral("[320]")), 1);
    EXPECT_EQ(log.CountContaining(QStringLiteral("[612] ctryCd=0x51")), 1);
    // After the fatal message the window is hidden, with its updates enabled again.
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_TRUE(m_dlg->updatesEnabled());
}

} // namespace
