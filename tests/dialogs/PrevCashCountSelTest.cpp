/*
 * Tests CPrevCashCountSel, which turns range, filter and presentation choices into a history
 * search and hands it to a presenter. The fixture creates a real history database in a temporary
 * folder, a currency from built-in data, a settings file and a FakePresenter that records each
 * search and how many counts it received. Run builds the dialog from Sources() every time, so any
 * change to m_users, m_opts or the presenter's result made between runs takes effect. A dialog the
 * steps leave open is ended with Cancel and flagged in m_leftOpen. Pure static helpers (date
 * ranges, option-set packing, the open-for-viewing decision) are tested directly.
 */
#include "dialogs/PrevCashCountSel.h"

#include "app/Dialog.h"
#include "app/EventLogCapture.h"
#include "app/FileDialogSeam.h"
#include "app/FileDialogs.h"
#include "app/MessageBoxSeam.h"
#include "app/ProcessLauncher.h"
#include "common/ModalLoopStandIn.h"
#include "foundation/Clock.h"
#include "foundation/CountryCurrency.h"
#include "foundation/CountryTable.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/StringIds.h"
#include "foundation/UserLocale.h"
#include "storage/AppSettings.h"
#include "storage/HistoryDb.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

using Dlg = CPrevCashCountSel;

class FakePresenter : public CPrevCountsPresenter {
public:
    // Records the search and the number of counts, using -1 when no list was passed, so that a
    // null list can be told apart from an empty one.
    int PresentCountHistory(const QList<_COUNT_ITEMS_4_PRINT>* counts, const _HISTORY_SEARCH_PARAMS& srch) override
    {
        calls.append(srch);
        found.append(counts ? int(counts->size()) : -1);
        return result;
    }

    // The value the dialog gets back: the tests show that -1 and 0 leave the dialog open, and 1
    // lets it close when closing after a search is set.
    int result = 1;
    QList<_HISTORY_SEARCH_PARAMS> calls;
    QList<int> found;
};

OleDateTime At(int y, int mo, int d, int h, int mi, int s) { return OleDateTime(y, mo, d, h, mi, s); }

class PrevCashCounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        _DB_INIT_INFO dii;
        dii.nm = QStringLiteral("Vontaro - Pelkora");
        dii.id = QStringLiteral("PLKRA");
        dii.ver = QStringLiteral("1.2.3");
        ASSERT_TRUE(m_db.Create(m_dir.filePath(QStringLiteral("h.db")), dii));
        _CURRENCY_FOTMAT_RAW format;
        QList<_DENOM_ITEM> list;
        ASSERT_EQ(GetBuiltInCurrencyData(1, &format, &list, 3), 1u);
        m_currency.SetCountry(1, FALSE, format, list);
        m_profile = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        // The dialog stays open after a search unless a test asks otherwise.
        m_opts.PrevCashCntCloseWhenDone = 0;
    }
    // Clears the modal-loop hook so a hook set during one test cannot reach the next.
    void TearDown() override { CDialog::SetModalLoopHook({}); }

    // The sources point into fixture members, so a dialog must not outlive the fixture; countedBy
    // takes the list of users as it is when this is called.
    PREV_COUNTS_SOURCES Sources()
    {
        PREV_COUNTS_SOURCES s;
        s.db = &m_db;
        s.profile = m_profile.get();
        s.opts = &m_opts;
        s.currency = &m_currency;
        s.countedBy = m_users;
        s.presenter = &m_presenter;
        return s;
    }

    // Stands in for the dialog's loop: shows it, runs the steps, and ends it
    // with Cancel when they left it open (m_leftOpen).
    int Run(const std::function<void(Dlg&)>& steps)
    {
        Dlg dlg(Sources());
        return RunWithModalLoopStandIn(dlg, steps, IDCANCEL, &m_leftOpen);
    }

    template <typename T = QWidget>
    static T* Ctl(Dlg& dlg, int id)
    {
        // Controls are found by object name, which is their numeric id written as text.
        return dlg.findChild<T*>(QString::number(id));
    }
    // A choice in a combo as the user makes it.
    static void Choose(Dlg& dlg, int id, int data)
    {
        auto* combo = Ctl<QComboBox>(dlg, id);
        ASSERT_NE(combo, nullptr);
        const int index = combo->findData(data);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt emits only for user choices, and the
        // dialog reacts to activated, so it is emitted here by hand.
        emit combo->activated(index);
    }
    static void SetDates(Dlg& dlg, const QDate& from, const QDate& to)
    {
        Ctl<QDateEdit>(dlg, Dlg::IDC_FROM)->setDate(from);
        Ctl<QDateEdit>(dlg, Dlg::IDC_TO)->setDate(to);
    }
    static void ClickOk(Dlg& dlg) { Ctl<QPushButton>(dlg, IDOK)->click(); }
    static bool HasFocus(Dlg& dlg, int id)
    {
        const QWidget* w = Ctl(dlg, id);
        const QWidget* f = dlg.focusWidget();
        // Focus also counts when it is inside the control, for example in the line edit inside a
        // date edit or an editable combo.
        return w && f && (f == w || w->isAncestorOf(f));
    }
    // The "-" default tells a missing key apart from a stored empty string.
    QString Stored(const char* name) const { return m_profile->GetString(QString::fromLatin1(name), QStringLiteral("-")); }
    // 0xDEAD as default tells a missing value apart from a stored 0.
    DWORD StoredNumber(const char* name) const { return m_profile->GetDword(QString::fromLatin1(name), 0xDEAD); }

    QTemporaryDir m_dir;
    CHistoryDb m_db;
    CCountryCurrency m_currency;
    std::unique_ptr<SettingsStore> m_profile;
    _APP_SETTINGS m_opts;
    QStringList m_users;
    FakePresenter m_presenter;
    bool m_leftOpen = false;
};

// With a Sunday "now" and first day 0 (Monday), this week runs from the Monday six days earlier to
// the Sunday itself at 23:59:59, and last week is the seven days before that. With first day 6,
// the week starts on that Sunday and ends on the Saturday after it. This month ends on the 29th in
// a leap-year February, and last month from January wraps back to December of the year before.
TEST(PrevCashCountRanges, CalendarRangesAroundAFixedNow)
{
    const OleDateTime sunday = At(2024, 3, 10, 14, 30, 0);
    const struct {
        int range;
        OleDateTime now;
        int firstDay;  // 0 Monday .. 6 Sunday
        OleDateTime from;
        OleDateTime to;
    } rows[] = {
        {Dlg::RangeToday, sunday, 0, At(2024, 3, 10, 0, 0, 0), At(2024, 3, 10, 23, 59, 59)},
        {Dlg::RangeYesterday, sunday, 0, At(2024, 3, 9, 0, 0, 0), At(2024, 3, 9, 23, 59, 59)},
        {Dlg::RangeThisWeek, sunday, 0, At(2024, 3, 4, 0, 0, 0), At(2024, 3, 10, 23, 59, 59)},
        {Dlg::RangeLastWeek, sunday, 0, At(2024, 2, 26, 0, 0, 0), At(2024, 3, 3, 23, 59, 59)},
        {Dlg::RangeThisWeek, sunday, 6, At(2024, 3, 10, 0, 0, 0), At(2024, 3, 16, 23, 59, 59)},
        {Dlg::RangeThisMonth, At(2024, 2, 15, 9, 0, 0), 0, At(2024, 2, 1, 0, 0, 0), At(2024, 2, 29, 23, 59, 59)},
        {Dlg::RangeLastMonth, At(2024, 1, 20, 9, 0, 0), 0, At(2023, 12, 1, 0, 0, 0), At(2023, 12, 31, 23, 59, 59)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.range);
        OleDateTime from;
        OleDateTime to;
        ASSERT_TRUE(Dlg::ComputeDateRange(row.range, row.now, row.firstDay, from, to));
        EXPECT_EQ(from.FormatC(), row.from.FormatC());
        EXPECT_EQ(to.FormatC(), row.to.FormatC());
    }
    EventLogCapture log;
    OleDateTime from;
    OleDateTime to;
    // The last-N range has no calendar bounds, so the function refuses it and logs one line.
    EXPECT_FALSE(Dlg::ComputeDateRange(Dlg::RangeLast50, sunday, 0, from, to));
    EXPECT_EQ(log.CountContaining(QStringLiteral("[690] c=3")), 1);
}

TEST_F(PrevCashCounts, TheWeekStartsOnTheUsersFirstDay)
{
    // The clock is fixed on a Sunday so "this week" is the same on every run; the locale decides
    // the first day, Monday under de_DE and Sunday under en_US, so the German week starts six days
    // earlier.
    const Clock::ScopedFixedTime now(QDateTime(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC));
    const struct {
        const char* locale;
        QDate from;
    } rows[] = {{"de_DE.UTF-8", QDate(2024, 3, 4)}, {"en_US.UTF-8", QDate(2024, 3, 10)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        const ScopedUserLocale locale(QString::fromLatin1(row.locale));
        m_presenter.calls.clear();
        Run([](Dlg& dlg) {
            Choose(dlg, Dlg::IDC_RANGE, Dlg::RangeThisWeek);
            ClickOk(dlg);
        });
        ASSERT_EQ(m_presenter.calls.size(), 1);
        const _HISTORY_SEARCH_PARAMS& s = m_presenter.calls[0];
        EXPECT_EQ(s.srchTp, 0);
        EXPECT_EQ(s.dtFrom.FormatC(), At(row.from.year(), row.from.month(), row.from.day(), 0, 0, 0).FormatC());
        const QDate last = row.from.addDays(6);
        EXPECT_EQ(s.dtTo.FormatC(), At(last.year(), last.month(), last.day(), 23, 59, 59).FormatC());
    }
}

// Each invalid entry stops OK with an error box, keeps the dialog open and puts focus on the
// control at fault. No row reaches the presenter, and nothing is stored, because the checks run
// before the choices are saved.
TEST_F(PrevCashCounts, EachFaultStopsOkWithItsMessageAtItsControl)
{
    const auto custom = [](Dlg& dlg) {
        Choose(dlg, Dlg::IDC_RANGE, Dlg::RangeCustom);
        SetDates(dlg, QDate(2024, 3, 1), QDate(2024, 3, 31));
    };
    const struct {
        const char* name;
        std::function<void(Dlg&)> setUp;
        int message;
        int focus;
    } rows[] = {
        {"no From date", [&](Dlg& d) { custom(d); ClearPickerDate(Ctl<QDateEdit>(d, Dlg::IDC_FROM)); },
         IDS_ERR_NO_FROM_DATE, Dlg::IDC_FROM},
        {"no To date", [&](Dlg& d) { custom(d); ClearPickerDate(Ctl<QDateEdit>(d, Dlg::IDC_TO)); },
         IDS_ERR_NO_TO_DATE, Dlg::IDC_TO},
        {"a total that is no amount", [](Dlg& d) { Ctl<QLineEdit>(d, Dlg::IDC_AMT_TOTAL_COUNTED)->setText("abc"); },
         IDS_ERR_FILTER_TOTAL_COUNTED, Dlg::IDC_AMT_TOTAL_COUNTED},
        {"a difference that is no amount", [](Dlg& d) { Ctl<QLineEdit>(d, Dlg::IDC_AMT_DIFFERENCE)->setText("1.2.3"); },
         IDS_ERR_FILTER_DIFFERENCE, Dlg::IDC_AMT_DIFFERENCE},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MessageBoxScript boxes;
        bool focused = false;
        Run([&](Dlg& dlg) {
            // The amount fields are hidden while the dialog is collapsed, so it is expanded first.
            Ctl<QPushButton>(dlg, Dlg::IDC_MORE_OPTIONS)->click();
            row.setUp(dlg);
            ClickOk(dlg);
            focused = HasFocus(dlg, row.focus);
        });
        EXPECT_TRUE(m_leftOpen);
        EXPECT_TRUE(focused);
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text, gStrings.GetString(row.message));
        EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_OK | MB_ICONERROR));
    }
    EXPECT_TRUE(m_presenter.calls.isEmpty());
    EXPECT_FALSE(m_profile->Exists(QStringLiteral("PrvCshLstSelDateRange"))) << "nothing is stored before the checks pass";
}

// A From date after the To date asks Yes/No/Cancel with No as the default. No or Cancel focuses
// From and does not search. Yes searches with the dates as entered, not swapped: From starts the
// later day at 00:00:00, and To ends the earlier day at 23:59:59.
TEST_F(PrevCashCounts, AFromDateAfterTheToDateAsksAndOnlyYesGoesOn)
{
    for (const int answer : {IDNO, IDCANCEL, IDYES}) {
        SCOPED_TRACE(answer);
        MessageBoxScript boxes;
        boxes.Answer(answer);
        m_presenter.calls.clear();
        bool fromFocused = false;
        Run([&](Dlg& dlg) {
            Choose(dlg, Dlg::IDC_RANGE, Dlg::RangeCustom);
            SetDates(dlg, QDate(2024, 3, 5), QDate(2024, 3, 2));
            ClickOk(dlg);
            fromFocused = HasFocus(dlg, Dlg::IDC_FROM);
        });
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text, gStrings.GetString(IDS_ASK_TO_BEFORE_FROM));
        EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
        if (answer != IDYES) {
            EXPECT_TRUE(fromFocused);
            EXPECT_TRUE(m_presenter.calls.isEmpty());
            continue;
        }
        ASSERT_EQ(m_presenter.calls.size(), 1);
        EXPECT_EQ(m_presenter.calls[0].srchTp, 0);
        EXPECT_EQ(m_presenter.calls[0].dtFrom.FormatC(), At(2024, 3, 5, 0, 0, 0).FormatC());
        EXPECT_EQ(m_presenter.calls[0].dtTo.FormatC(), At(2024, 3, 2, 23, 59, 59).FormatC());
    }
}

// Traced: last 25 gives search type 1 with lastN 25, and the counted-by text is trimmed of spaces.
// " 1,250.5 " is read with its group separator as 1250.5. An all-blank total turns its filter off
// (-1) despite comparison 2, and the untouched petty cash stays -1. Latest-first off gives
// ascending order. The default presentation uses option set {3, 0}, and the empty database yields
// 0 counts.
TEST_F(PrevCashCounts, OkFillsTheSearchFromTheControls)
{
    m_users = QStringList{QStringLiteral("Ann"), QStringLiteral("Front Desk")};
    Run([](Dlg& dlg) {
        Ctl<QPushButton>(dlg, Dlg::IDC_MORE_OPTIONS)->click();
        Choose(dlg, Dlg::IDC_RANGE, Dlg::RangeLast25);
        Ctl<QComboBox>(dlg, Dlg::IDC_COUNTED_BY)->setEditText(QStringLiteral("  night'shift "));
        Choose(dlg, Dlg::IDC_CMP_CASH_DRAWER, 5);
        Ctl<QLineEdit>(dlg, Dlg::IDC_AMT_CASH_DRAWER)->setText(QStringLiteral(" 1,250.5 "));
        // An empty amount turns its filter off whatever the comparison.
        Choose(dlg, Dlg::IDC_CMP_TOTAL_COUNTED, 2);
        Ctl<QLineEdit>(dlg, Dlg::IDC_AMT_TOTAL_COUNTED)->setText(QStringLiteral("   "));
        Choose(dlg, Dlg::IDC_CMP_DIFFERENCE, 1);
        Ctl<QLineEdit>(dlg, Dlg::IDC_AMT_DIFFERENCE)->setText(QStringLiteral("-0.01"));
        Ctl<QCheckBox>(dlg, Dlg::IDC_LATEST_FIRST)->setChecked(false);
        ClickOk(dlg);
    });
    ASSERT_EQ(m_presenter.calls.size(), 1);
    const _HISTORY_SEARCH_PARAMS& s = m_presenter.calls[0];
    EXPECT_EQ(s.srchTp, 1);
    EXPECT_EQ(s.lastN, 25);
    EXPECT_EQ(s.cntdBy, QStringLiteral("night'shift"));
    EXPECT_EQ(s.srchAmt.cmp, 5);
    EXPECT_DOUBLE_EQ(s.srchAmt.amt, 1250.5);
    EXPECT_EQ(s.srchTotCntd.cmp, -1);
    EXPECT_EQ(s.srchPttyCsh.cmp, -1);
    EXPECT_EQ(s.srchDiff.cmp, 1);
    EXPECT_DOUBLE_EQ(s.srchDiff.amt, -0.01);
    EXPECT_EQ(s.asc, 1);
    EXPECT_EQ(s.prstAs, Dlg::PresentPrintable);
    EXPECT_EQ(s.scs.sci, 3);
    EXPECT_EQ(s.scs.flgs, 0u);
    EXPECT_EQ(m_presenter.found[0], 0);
}

// Printable and CSV keep separate option sets, and both CSV modes share one set. Switching away
// and back restores what was changed. Only Save CSV enables open-for-viewing. The flags trace the
// boxes: clearing coins takes 129 to 1, and clearing symbols takes 0 to 0x100.
TEST_F(PrevCashCounts, EachPresentationShowsItsOwnOptionsAndTheCsvModesShareOne)
{
    Run([](Dlg& dlg) {
        Ctl<QPushButton>(dlg, Dlg::IDC_MORE_OPTIONS)->click();
        auto* names = Ctl<QCheckBox>(dlg, Dlg::IDC_DENOM_NAMES);
        auto* coins = Ctl<QCheckBox>(dlg, Dlg::IDC_COIN_BANKNOTE);
        auto* symbols = Ctl<QCheckBox>(dlg, Dlg::IDC_CURRENCY_SYMBOLS);
        auto* include = Ctl<QComboBox>(dlg, Dlg::IDC_INCLUDE);
        auto* open = Ctl<QCheckBox>(dlg, Dlg::IDC_OPEN_FOR_VIEWING);
        // Printable {3, 0}: names, no coin distinction, symbols.
        EXPECT_TRUE(names->isChecked());
        EXPECT_FALSE(coins->isChecked());
        EXPECT_TRUE(symbols->isChecked());
        EXPECT_FALSE(open->isEnabled());
        symbols->click();
        Choose(dlg, Dlg::IDC_INCLUDE, 1);

        // CSV {3, 129}: amounts, coins apart from banknotes, symbols.
        Choose(dlg, Dlg::IDC_PRESENT_AS, Dlg::PresentOpenCsv);
        EXPECT_FALSE(names->isChecked());
        EXPECT_TRUE(coins->isChecked());
        EXPECT_TRUE(symbols->isChecked());
        EXPECT_EQ(include->currentData().toInt(), 3);
        EXPECT_FALSE(open->isEnabled());
        coins->click();

        Choose(dlg, Dlg::IDC_PRESENT_AS, Dlg::PresentSaveCsv);
        EXPECT_TRUE(open->isEnabled());
        EXPECT_FALSE(coins->isChecked()) << "the two CSV modes share one set";
        EXPECT_EQ(dlg.OptionSet(1).flgs, 0x1u);

        Choose(dlg, Dlg::IDC_PRESENT_AS, Dlg::PresentPrintable);
        EXPECT_FALSE(symbols->isChecked());
        EXPECT_EQ(include->currentData().toInt(), 1);
        EXPECT_EQ(dlg.OptionSet(0).sci, 1);
        EXPECT_EQ(dlg.OptionSet(0).flgs, 0x100u);
        ClickOk(dlg);
    });
    // Packed as set id times 2^32 plus flags: 1 × 4294967296 + 256 = 4294967552.
    EXPECT_EQ(Stored("PrvCshLstSelSCSPrnt"), QStringLiteral("4294967552"));  // {1, 0x100}
    // 3 × 4294967296 + 1 = 12884901889.
    EXPECT_EQ(Stored("PrvCshLstSelSCSCsv"), QStringLiteral("12884901889"));  // {3, 1}
}

TEST(PrevCashCountOptionSets, StoredAsOneNumberAndReadBack)
{
    // 3 × 4294967296 = 12884901888; adding flags 129 gives 12884902017.
    EXPECT_EQ(Dlg::FormatOptionSet({3, 129}), QStringLiteral("12884902017"));
    EXPECT_EQ(Dlg::FormatOptionSet({3, 0}), QStringLiteral("12884901888"));
    _HISTORY_SCS set{0, 0};
    ASSERT_TRUE(Dlg::ParseOptionSet(QStringLiteral(" 12884902017 "), set));
    EXPECT_EQ(set.sci, 3);
    EXPECT_EQ(set.flgs, 129u);
    // Parsing trims spaces but refuses blanks, letters, a bare minus and values too large, and it
    // leaves the set as it was when it fails.
    for (const char* bad : {"", "  ", "abc", "-", "99999999999999999999999"}) {
        _HISTORY_SCS kept{2, 7};
        EXPECT_FALSE(Dlg::ParseOptionSet(QString::fromLatin1(bad), kept)) << bad;
        EXPECT_EQ(kept.sci, 2);
        EXPECT_EQ(kept.flgs, 7u);
    }
}

// Cancelling the save dialog leaves the dialog open, runs no search and stores no range. The
// proposed name uses the US short date with the full year, with each slash turned into an
// underscore.
TEST_F(PrevCashCounts, SaveAsCsvProposesTheRangeAsNameAndCancelStoresNothing)
{
    const ScopedUserLocale us(QStringLiteral("en_US.UTF-8"));
    FileDialogScript files;
    files.Answer(FileDialogAnswer::Cancelled);
    const auto choose = [](Dlg& dlg) {
        Choose(dlg, Dlg::IDC_RANGE, Dlg::RangeCustom);
        SetDates(dlg, QDate(2024, 3, 1), QDate(2024, 3, 31));
        Choose(dlg, Dlg::IDC_PRESENT_AS, Dlg::PresentSaveCsv);
        ClickOk(dlg);
    };
    Run(choose);
    EXPECT_TRUE(m_leftOpen);
    ASSERT_EQ(files.Requests().size(), 1);
    const FileDialogRequest& r = files.Requests()[0];
    EXPECT_EQ(r.kind, FileDialogRequest::Kind::Save);
    // The locale's short date with the year in full; the slashes are made safe for a file name.
    EXPECT_EQ(r.fileName, QStringLiteral("Previous Cash Counts - [3_1_2024 - 3_31_2024].csv"));
    EXPECT_EQ(r.title, QStringLiteral("Specify CSV File Name To Export To"));
    EXPECT_EQ(r.defaultSuffix, QStringLiteral("csv"));
    EXPECT_EQ(r.nameFilters, (QStringList{"CSV Files (*.csv)", "All Files (*)"}));
    EXPECT_TRUE(m_presenter.calls.isEmpty());
    EXPECT_FALSE(m_profile->Exists(QStringLiteral("PrvCshLstSelDateRange")));

    const QString path = m_dir.filePath(QStringLiteral("march.csv"));
    files.Answer(FileDialogAnswer::Chosen, {path});
    // With a file chosen, the search carries that path and the CSV option set's default flags,
    // 129.
    Run(choose);
    ASSERT_EQ(m_presenter.calls.size(), 1);
    EXPECT_EQ(m_presenter.calls[0].prstAs, Dlg::PresentSaveCsv);
    EXPECT_EQ(m_presenter.calls[0].file, path);
    EXPECT_EQ(m_presenter.calls[0].scs.flgs, 129u);
}

// The stored 0 for open-for-viewing does not matter here: opening as CSV always opens the file,
// which is written to the private temporary folder, and the stored choice is left as it was.
TEST_F(PrevCashCounts, OpenAsCsvAlwaysWritesOneFileInThePrivateFolderAndOpensIt)
{
    m_profile->WriteDword(QStringLiteral("PrvCshLstOpen4View"), 0);
    Run([](Dlg& dlg) {
        Choose(dlg, Dlg::IDC_PRESENT_AS, Dlg::PresentOpenCsv);
        ClickOk(dlg);
    });
    ASSERT_EQ(m_presenter.calls.size(), 1);
    EXPECT_EQ(m_presenter.calls[0].file,
              PrivateTempFolder::Path() + QStringLiteral("/Previous Cash Counts - Pelkora - Vontaro.csv"));
    EXPECT_EQ(m_presenter.calls[0].open4View, 1);
    EXPECT_EQ(StoredNumber("PrvCshLstOpen4View"), 0u) << "the check box as the user left it";
}

// Every choice made before OK is stored and comes back on the next opening. The names box was
// clicked from the CSV default (off) to on, and the coins box keeps its CSV default (on).
TEST_F(PrevCashCounts, TheNextOpeningRestoresEveryChoice)
{
    FileDialogScript files;
    files.Answer(FileDialogAnswer::Chosen, {m_dir.filePath(QStringLiteral("x.csv"))});
    Run([](Dlg& dlg) {
        Ctl<QPushButton>(dlg, Dlg::IDC_MORE_OPTIONS)->click();
        Choose(dlg, Dlg::IDC_RANGE, Dlg::RangeCustom);
        SetDates(dlg, QDate(2023, 12, 24), QDate(2024, 1, 7));
        Choose(dlg, Dlg::IDC_PRESENT_AS, Dlg::PresentSaveCsv);
        Choose(dlg, Dlg::IDC_INCLUDE, 2);
        Ctl<QCheckBox>(dlg, Dlg::IDC_DENOM_NAMES)->click();
        Ctl<QCheckBox>(dlg, Dlg::IDC_OPEN_FOR_VIEWING)->setChecked(true);
        Ctl<QCheckBox>(dlg, Dlg::IDC_LATEST_FIRST)->setChecked(false);
        ClickOk(dlg);
    });
    ASSERT_EQ(m_presenter.calls.size(), 1);
    EXPECT_EQ(Stored("PrvCshLstSelRangeFrom"), QStringLiteral("12/24/2023"));
    EXPECT_EQ(Stored("PrvCshLstSelRangeTo"), QStringLiteral("1/7/2024"));

    Run([](Dlg& dlg) {
        Ctl<QPushButton>(dlg, Dlg::IDC_MORE_OPTIONS)->click();
        EXPECT_EQ(Ctl<QComboBox>(dlg, Dlg::IDC_RANGE)->currentData().toInt(), Dlg::RangeCustom);
        EXPECT_TRUE(Ctl(dlg, Dlg::IDC_FROM)->isEnabled());
        EXPECT_EQ(Ctl<QDateEdit>(dlg, Dlg::IDC_FROM)->date(), QDate(2023, 12, 24));
        EXPECT_EQ(Ctl<QDateEdit>(dlg, Dlg::IDC_TO)->date(), QDate(2024, 1, 7));
        EXPECT_EQ(Ctl<QComboBox>(dlg, Dlg::IDC_PRESENT_AS)->currentData().toInt(), Dlg::PresentSaveCsv);
        EXPECT_EQ(Ctl<QComboBox>(dlg, Dlg::IDC_INCLUDE)->currentData().toInt(), 2);
        EXPECT_TRUE(Ctl<QCheckBox>(dlg, Dlg::IDC_DENOM_NAMES)->isChecked());
        EXPECT_TRUE(Ctl<QCheckBox>(dlg, Dlg::IDC_COIN_BANKNOTE)->isChecked());
        EXPECT_TRUE(Ctl<QCheckBox>(dlg, Dlg::IDC_OPEN_FOR_VIEWING)->isChecked());
        EXPECT_TRUE(Ctl(dlg, Dlg::IDC_OPEN_FOR_VIEWING)->isEnabled());
        EXPECT_FALSE(Ctl<QCheckBox>(dlg, Dlg::IDC_LATEST_FIRST)->isChecked());
    });
}

// The dialog starts collapsed: every listed control is hidden, and the gap from the More button's
// bottom to the presentation combo's top is kCollapsedGap. The click expands it for good, hides
// the button and makes the dialog taller, and calling the handler again changes nothing.
TEST_F(PrevCashCounts, CollapsedUntilMoreOptionsWhichExpandsForGood)
{
    Run([](Dlg& dlg) {
        const int ids[] = {Dlg::IDC_LBL_COUNTED_BY, Dlg::IDC_COUNTED_BY,  Dlg::IDC_LBL_CASH_DRAWER,
                           Dlg::IDC_CMP_CASH_DRAWER, Dlg::IDC_AMT_CASH_DRAWER, Dlg::IDC_LBL_TOTAL_COUNTED,
                           Dlg::IDC_CMP_TOTAL_COUNTED, Dlg::IDC_AMT_TOTAL_COUNTED, Dlg::IDC_LBL_PETTY_CASH,
                           Dlg::IDC_CMP_PETTY_CASH, Dlg::IDC_AMT_PETTY_CASH,  Dlg::IDC_LBL_DIFFERENCE,
                           Dlg::IDC_CMP_DIFFERENCE, Dlg::IDC_AMT_DIFFERENCE,  Dlg::IDC_LBL_INCLUDE,
                           Dlg::IDC_INCLUDE,         Dlg::IDC_DENOM_NAMES,    Dlg::IDC_CURRENCY_SYMBOLS,
                           Dlg::IDC_COIN_BANKNOTE};
        auto* more = Ctl<QPushButton>(dlg, Dlg::IDC_MORE_OPTIONS);
        auto* present = Ctl(dlg, Dlg::IDC_PRESENT_AS);
        EXPECT_TRUE(dlg.IsCollapsed());
        for (int id : ids)
            EXPECT_FALSE(Ctl(dlg, id)->isVisible()) << id;
        ASSERT_TRUE(more->isVisible());
        const int buttonBottom = more->mapTo(&dlg, QPoint(0, more->height())).y();
        EXPECT_EQ(present->mapTo(&dlg, QPoint(0, 0)).y() - buttonBottom, Dlg::kCollapsedGap);
        const int collapsedHeight = dlg.height();

        more->click();
        EXPECT_FALSE(dlg.IsCollapsed());
        for (int id : ids)
            EXPECT_TRUE(Ctl(dlg, id)->isVisible()) << id;
        EXPECT_FALSE(more->isVisible());
        EXPECT_GT(dlg.height(), collapsedHeight);
        dlg.OnBnClickedMoreOptions();
        EXPECT_FALSE(dlg.IsCollapsed()) << "the hidden button does nothing";
    });

    // With the default set, the dialog opens already expanded and the button is never shown.
    m_opts.PrevCashCntMoreOptionsDef = 1;
    Run([](Dlg& dlg) {
        EXPECT_FALSE(dlg.IsCollapsed());
        EXPECT_FALSE(Ctl(dlg, Dlg::IDC_MORE_OPTIONS)->isVisible());
        EXPECT_TRUE(Ctl(dlg, Dlg::IDC_INCLUDE)->isVisible());
    });
}

// With no users, the person combo is editable and holds one empty item. Amount fields get
// accessible names prefixed "Value for: ". With two users it holds just those two, shows no name
// at first, and an empty name searches every person's counts.
TEST_F(PrevCashCounts, PersonsAndAccessibleNames)
{
    Run([](Dlg& dlg) {
        auto* person = Ctl<QComboBox>(dlg, Dlg::IDC_COUNTED_BY);
        ASSERT_EQ(person->count(), 1);
        EXPECT_EQ(person->itemText(0), QString());
        EXPECT_TRUE(person->isEditable());
        EXPECT_EQ(Ctl(dlg, Dlg::IDC_AMT_CASH_DRAWER)->accessibleName(), QStringLiteral("Value for: Cash drawer amount"));
        EXPECT_EQ(Ctl(dlg, Dlg::IDC_AMT_TOTAL_COUNTED)->accessibleName(), QStringLiteral("Value for: Total counted"));
        EXPECT_EQ(Ctl(dlg, Dlg::IDC_AMT_PETTY_CASH)->accessibleName(), QStringLiteral("Value for: Petty cash"));
        EXPECT_EQ(Ctl(dlg, Dlg::IDC_AMT_DIFFERENCE)->accessibleName(), QStringLiteral("Value for: Difference"));
    });
    m_users = QStringList{QStringLiteral("Ann"), QStringLiteral("Bo")};
    Run([](Dlg& dlg) {
        auto* person = Ctl<QComboBox>(dlg, Dlg::IDC_COUNTED_BY);
        ASSERT_EQ(person->count(), 2);
        EXPECT_EQ(person->itemText(1), QStringLiteral("Bo"));
        EXPECT_EQ(person->currentText(), QString()) << "nobody chosen yet";
        ClickOk(dlg);
    });
    ASSERT_EQ(m_presenter.calls.size(), 1);
    EXPECT_EQ(m_presenter.calls[0].cntdBy, QString()) << "every person's counts";
}

// A presenter result of -1 logs one line and keeps the dialog open even with close-when-done set;
// 0 also keeps it open, and only 1 closes with IDOK. With the database closed the presenter is
// never called: one line is logged and an error box shows the support address.
TEST_F(PrevCashCounts, AFailedSearchOrPresentationKeepsTheDialogOpen)
{
    EventLogCapture log;
    m_opts.PrevCashCntCloseWhenDone = 1;
    m_presenter.result = -1;
    Run([](Dlg& dlg) { ClickOk(dlg); });
    EXPECT_TRUE(m_leftOpen);
    EXPECT_EQ(log.CountContaining(QStringLiteral("[561] rz=-1, cnt=0, SRCH={")), 1);

    m_presenter.result = 0;
    Run([](Dlg& dlg) { ClickOk(dlg); });
    EXPECT_TRUE(m_leftOpen);

    m_presenter.result = 1;
    EXPECT_EQ(Run([](Dlg& dlg) { ClickOk(dlg); }), IDOK);
    EXPECT_FALSE(m_leftOpen);

    MessageBoxScript boxes;
    m_presenter.calls.clear();
    m_db.CloseIfOpen();
    Run([](Dlg& dlg) { ClickOk(dlg); });
    EXPECT_TRUE(m_leftOpen);
    EXPECT_TRUE(m_presenter.calls.isEmpty());
    EXPECT_EQ(log.CountContaining(QStringLiteral("[183] SRCH={")), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              FormatString(gStrings.GetString(IDS_ERR_GENERATE_REPORT_VIEW), QString::fromUtf16(kSupportEmail)));
}

TEST_F(PrevCashCounts, OpenForViewingFollowsTheSpreadsheetProgramWhenNotStored)
{
    // Desktop files are written into XDG_DATA_HOME/applications so the decision can read their
    // Categories.
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(apps));
    const auto write = [&apps](const char* name, const QByteArray& categories) {
        QFile f(apps + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nName=X\nExec=x %f\nCategories=" + categories + "\n");
    };
    write("pelkora-test-sheet.desktop", "Office;Spreadsheet;");
    write("pelkora-test-editor.desktop", "Utility;TextEditor;");

    // A stored -1 means no stored choice, so the decision follows the default program for
    // text/csv: a Spreadsheet entry gives TRUE, a text editor or no program gives FALSE. A stored
    // 0 or 1 wins whatever the program is.
    const struct {
        DWORD stored;
        const char* program;  // what xdg-mime answers for text/csv
        BOOL open;
    } rows[] = {
        {DWORD(-1), "pelkora-test-sheet.desktop", TRUE},
        {DWORD(-1), "pelkora-test-editor.desktop", FALSE},
        {DWORD(-1), "", FALSE},
        {0, "pelkora-test-sheet.desktop", FALSE},
        {1, "pelkora-test-editor.desktop", TRUE},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program);
        ProcessLauncherScript launcher;
        // The scripted launcher answers the xdg-mime query with exit code 0 and the desktop file's
        // name followed by a newline.
        launcher.AnswerProgram(QStringLiteral("xdg-mime"), ProcessResult::Exit(0, QByteArray(row.program) + "\n"));
        EXPECT_EQ(Dlg::DecideOpenForViewing(row.stored), row.open) << row.stored;
    }
}

} // namespace
