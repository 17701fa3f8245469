/*
 * Tests the settings property sheet as a whole and its General page. The fixture's Run shows the
 * sheet modally and hands each test a Sheet holding the general, pettyCash and advanced pages.
 * After the run, the tests read the fixture's m_opts record, the m_profile store and the change
 * flags to see what OK wrote. The sheet checks every page that has been shown before any of them
 * writes, and a page never shown neither validates nor writes. MessageBoxScript collects message
 * boxes and beeps, and LogCapture collects log lines, so their texts can be compared.
 */
#include "SettingsFixture.h"

#include "common/InterfaceLanguage.h"
#include "foundation/LogCapture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>

namespace {

using G = CSettingsGeneral;
using A = CSettingsAdvanced;

class SettingsSheet : public SettingsFixture {};

TEST_F(SettingsSheet, ARefusalOnAnyPageWritesNoPage)
{
    // A copy of the record, to show after the run that the refusal changed none of it.
    const _APP_SETTINGS before = m_opts;
    MessageBoxScript boxes;
    const int result = Run([&](Sheet& s) {
        // "2" lies within the General range, so that page alone would be accepted.
        SetText(s.general, G::IDC_LIMIT_COUNT_DIGITS, QStringLiteral("2"));
        s.Show(s.advanced);
        SetText(s.advanced, A::IDC_PBKDF2_ITERATIONS, QStringLiteral("500"));
        s.Show(s.general);
        // General passes its checks, yet the refusal on Advanced still keeps General from being
        // written.
        s.ClickOk();
        EXPECT_TRUE(s.IsOpen());
        EXPECT_EQ(s.sheet.GetActivePage(), &s.advanced);
        EXPECT_TRUE(s.HasFocus(s.advanced.Control(A::IDC_PBKDF2_ITERATIONS)));
        s.ClickCancel();
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Number of PBKDF2 iterations for exporting database cannot be less than 10000"));
    EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_OK | MB_ICONERROR));
    // Neither the record nor the profile received the valid General value.
    EXPECT_TRUE(m_opts == before);
    EXPECT_FALSE(m_profile->Exists(QStringLiteral("LimitCountDigits")));
    EXPECT_FALSE(m_generalChanged);
}

TEST_F(SettingsSheet, OkWritesEveryShownPage)
{
    const int result = Run([&](Sheet& s) {
        s.general.Control<QCheckBox>(G::IDC_CLOSE_APP_AFTER_DONE)->setChecked(false);
        s.Show(s.pettyCash);
        // Moving left brings back column 8, which the default layout keeps in the removed list, as
        // the fourth current column.
        s.pettyCash.Control<QPushButton>(CSettingsPettyCash::IDC_MOVE_LEFT)->click();
        s.Show(s.advanced);
        SetText(s.advanced, A::IDC_PBKDF2_ITERATIONS, QStringLiteral("20000"));
        s.ClickOk();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_opts.CloseAppAfterDoneBtn, 0u);
    EXPECT_EQ(Stored("CloseAppAfterDoneBtn"), 0u);
    EXPECT_EQ(m_opts.Pbkdf2IterExpDb, 20000u);
    EXPECT_EQ(Stored("Pbkdf2IterExpDb"), 20000u);
    ASSERT_EQ(m_columns.size(), 4);
    EXPECT_EQ(m_columns.last().id, 8);
    EXPECT_TRUE(m_pettyChanged);
}

TEST_F(SettingsSheet, OnlyShownPagesTakePart)
{
    m_opts.Pbkdf2IterExpDb = 5;  // a value the Advanced page would refuse
    const QList<_COL_ID_WIDTH> columns = m_columns;
    // Only General is shown when the sheet opens, so Advanced never checks the value 5 and writes
    // nothing, and the petty cash layout stays as it was.
    EXPECT_EQ(Run([](Sheet& s) { s.ClickOk(); }), IDOK);
    EXPECT_EQ(Stored("CloseAppAfterDoneBtn"), 1u);
    EXPECT_FALSE(m_profile->Exists(QStringLiteral("Pbkdf2IterExpDb")));
    EXPECT_FALSE(m_profile->Exists(QStringLiteral("CsvFmtFlgs")));
    EXPECT_EQ(m_opts.Pbkdf2IterExpDb, 5u);
    EXPECT_FALSE(m_pettyChanged);
    EXPECT_EQ(m_columns.size(), columns.size());

    // Opened at a later page, the first page is never shown either.
    FreshProfile();
    EXPECT_EQ(Run(
                  [](Sheet& s) {
                      EXPECT_EQ(s.sheet.GetActivePage(), &s.pettyCash);
                      EXPECT_FALSE(s.general.IsInitialised());
                      s.ClickOk();
                  },
                  CSettingsPettyCash::kTemplateId),
              IDOK);
    EXPECT_FALSE(m_profile->Exists(QStringLiteral("CloseAppAfterDoneBtn")));
}

TEST_F(SettingsSheet, ActivatingAPageNeedsAnOpenSheet)
{
    LogCapture log;
    // Outside a running sheet, activation fails and logs an entry.
    EXPECT_FALSE(ActivateSettingsPage(CSettingsGeneral::kTemplateId));
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("[654]")));
    Run([](Sheet& s) {
        // An id that matches no page is refused.
        EXPECT_FALSE(ActivateSettingsPage(137));
        // Activating a page that has not been shown builds its controls on the spot.
        EXPECT_TRUE(ActivateSettingsPage(CSettingsAdvanced::kTemplateId));
        EXPECT_EQ(s.sheet.GetActivePage(), &s.advanced);
        EXPECT_TRUE(s.advanced.IsInitialised());
        s.ClickCancel();
    });
}

// A page with a note that wraps beside a button, as the General page's
// database note does when the sheet is narrower than the note's line.
class NotePage : public CSettingsPage {
public:
    explicit NotePage(const EditedSettings& target) : CSettingsPage(1, QStringLiteral("Notes"), target) {}

protected:
    void BuildControls() override
    {
        auto* page = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        // Top alignment keeps the button level with the note's first line as the note grows
        // taller.
        row->addWidget(MakeButton(2, QStringLiteral("&Act")), 0, Qt::AlignTop);
        QLabel* note = MakeLabel(QStringLiteral("A note long enough to need several lines at any width the sheet "
                                                "takes on a small screen, so that the sheet must grow to show it "
                                                "whole; the lines it needs depend on the width it gets."),
                                 nullptr, 3);
        // Word wrap makes the label's height depend on the width it gets, and the sheet's height
        // must follow it.
        note->setWordWrap(true);
        // Stretch factor 1 hands the note all the spare width in the row.
        row->addWidget(note, 1);
        page->addLayout(row);
    }
};

// The sheet is as high as its pages need at its width, however narrow: a
// wrapped note keeps all its lines.
TEST_F(SettingsSheet, WrappedTextsKeepAllTheirLines)
{
    CSettingsSheet sheet(IDS_PREFERENCES, nullptr);
    NotePage notes(Target());
    sheet.AddPage(&notes);
    // The hook replaces the modal loop: it shows the dialog, checks it, and its return value ends
    // DoModal.
    CDialog::SetModalLoopHook([&](CDialog& dlg) {
        dlg.show();
        QCoreApplication::processEvents();
        const auto expectWhole = [&](const char* when) {
            // ClippedTexts lists the texts in the sheet that are cut off; the list must stay
            // empty.
            const QStringList clipped = ClippedTexts(&sheet);
            EXPECT_TRUE(clipped.isEmpty()) << when << ":\n" << clipped.join(QLatin1Char('\n')).toStdString();
        };
        expectWhole("as opened");
        // Three widths: the narrowest, where the note wraps into the most lines, and two wider
        // ones.
        for (const int width : {sheet.minimumWidth(), sheet.minimumWidth() + 150, 2 * sheet.minimumWidth()}) {
            sheet.resize(width, sheet.height());
            QCoreApplication::processEvents();
            expectWhole(QByteArray::number(width).constData());
        }
        return IDCANCEL;
    });
    sheet.DoModal();
}

class GeneralPage : public SettingsFixture {};

TEST_F(GeneralPage, NumberFieldsAcceptDigitsInTheirRangesOnly)
{
    const QString maxStoredMsg =
        QStringLiteral("The value of the 'Maximum number of stored cash counts in history' must be between 1 and 999999");
    const QString digitsMsg = QStringLiteral("The value of the 'Limit cash count fields to' must be between 1 and 9");
    // Besides the range limits, a leading space (" 12"), grouped digits ("1,000" or "1.000") and
    // empty text are refused, not read as numbers.
    const struct {
        int field;
        const char* text;
        DWORD stored;  // 0: refused
    } cases[] = {
        {G::IDC_MAX_STORED_COUNTS, "0", 0},       {G::IDC_MAX_STORED_COUNTS, "", 0},
        {G::IDC_MAX_STORED_COUNTS, "999999", 999999}, {G::IDC_MAX_STORED_COUNTS, "1,000", 0},
        {G::IDC_MAX_STORED_COUNTS, "1.000", 0},   {G::IDC_MAX_STORED_COUNTS, " 12", 0},
        {G::IDC_LIMIT_COUNT_DIGITS, "9", 9},      {G::IDC_LIMIT_COUNT_DIGITS, "10", 0},
        {G::IDC_LIMIT_COUNT_DIGITS, "6", 6},      {G::IDC_LIMIT_COUNT_DIGITS, "1,000", 0},
        {G::IDC_LIMIT_COUNT_DIGITS, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " \"" << c.text << "\"");
        // Each case starts from a fresh profile and a default record, so one case's write cannot
        // satisfy the next case's checks.
        FreshProfile();
        m_opts = _APP_SETTINGS();
        MessageBoxScript boxes;
        bool focused = false;
        const int result = Run([&](Sheet& s) {
            SetText(s.general, c.field, QString::fromUtf8(c.text));
            s.ClickOk();
            focused = s.HasFocus(s.general.Control(c.field));
            if (s.IsOpen())
                s.ClickCancel();
        });
        const bool isMaxStored = c.field == G::IDC_MAX_STORED_COUNTS;
        if (c.stored == 0) {
            EXPECT_EQ(result, IDCANCEL);
            ASSERT_EQ(boxes.Boxes().size(), 1);
            EXPECT_EQ(boxes.Boxes()[0].text, isMaxStored ? maxStoredMsg : digitsMsg);
            // A refusal puts the focus back on the field it names.
            EXPECT_TRUE(focused);
            // Nothing is written on refusal, not even the other field's value.
            EXPECT_FALSE(m_profile->Exists(QStringLiteral("MaxStoredCashCnts")));
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(boxes.Boxes().isEmpty());
            EXPECT_EQ(Stored(isMaxStored ? "MaxStoredCashCnts" : "LimitCountDigits"), c.stored);
            EXPECT_EQ(isMaxStored ? m_opts.MaxStoredCashCnts : m_opts.LimitCountDigits, c.stored);
        }
    }
}

TEST_F(GeneralPage, TypingKeepsToDigitsAndTheListNeverGrows)
{
    Run([&](Sheet& s) {
        auto* maxStored = s.general.Control<QComboBox>(G::IDC_MAX_STORED_COUNTS);
        const int rows = maxStored->count();
        maxStored->lineEdit()->clear();
        // Commas are dropped as they are typed, and the field takes at most six digits, so the
        // last zero of 1000000 is lost and 100000 remains.
        QTest::keyClicks(maxStored->lineEdit(), QStringLiteral("1,000,000"));
        EXPECT_EQ(maxStored->currentText(), QStringLiteral("100000"));
        // Return accepts the text without adding it to the list as a new row.
        QTest::keyClick(maxStored->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(maxStored->count(), rows);
        if (s.IsOpen())
            s.ClickCancel();
    });
}

// The digit limit alone decides the flags, measured against its starting value 3. With 5000 stored
// counts and 3 digits nothing changed; 4 digits sets changed, and 2 digits sets changed and
// decreased.
TEST_F(GeneralPage, TheDigitLimitAloneSetsTheFlags)
{
    const struct {
        const char* maxStored;
        const char* digits;
        BOOL changed, decreased;
    } cases[] = {
        {"5000", "3", FALSE, FALSE},
        {"1000", "4", TRUE, FALSE},
        {"1000", "2", TRUE, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        // Resets the record each round so every case starts from the same digits.
        m_opts = _APP_SETTINGS();
        Run([&](Sheet& s) {
            SetText(s.general, G::IDC_MAX_STORED_COUNTS, QString::fromLatin1(c.maxStored));
            SetText(s.general, G::IDC_LIMIT_COUNT_DIGITS, QString::fromLatin1(c.digits));
            s.ClickOk();
        });
        EXPECT_EQ(m_generalChanged, c.changed);
        EXPECT_EQ(m_generalDecreased, c.decreased);
    }
}

TEST_F(GeneralPage, ListValuesOutsideTheRowsSaveAsTheFirstRow)
{
    m_opts.CountedByCheck = 7;
    m_opts.OpenRptsIn = 5;
    m_opts.MaxStoredCashCnts = 1234;
    Run([&](Sheet& s) {
        auto* maxStored = s.general.Control<QComboBox>(G::IDC_MAX_STORED_COUNTS);
        EXPECT_EQ(maxStored->currentText(), QStringLiteral("1234"));
        // Unlike the fixed choice lists, the count list takes in the current value, here as its
        // third row.
        EXPECT_EQ(maxStored->itemText(2), QStringLiteral("1234")) << "the current value joins the list in order";
        s.ClickOk();
    });
    // 7 and 5 match no row of their lists, so each saves as its first row's value, 0.
    EXPECT_EQ(Stored("CountedByCheck"), 0u);
    EXPECT_EQ(Stored("OpenRptsIn"), 0u);
    EXPECT_EQ(Stored("MaxStoredCashCnts"), 1234u);
}

TEST_F(GeneralPage, ResetShowsTheDefaultsAndWritesOnlyOnOk)
{
    m_opts.EnterAsTab = 0;
    m_opts.LimitCountDigits = 7;
    m_opts.OpenRptsIn = 0;
    Run([&](Sheet& s) {
        // Reset only fills the controls; nothing reaches the profile until OK.
        s.general.Control<QPushButton>(G::IDC_RESET_TO_DEFAULTS)->click();
        EXPECT_TRUE(s.general.Control<QCheckBox>(G::IDC_ENTER_AS_TAB)->isChecked());
        EXPECT_EQ(s.general.Control<QComboBox>(G::IDC_LIMIT_COUNT_DIGITS)->currentText(), QStringLiteral("3"));
        EXPECT_EQ(s.general.Control<QComboBox>(G::IDC_OPEN_REPORTS_IN)->currentData().toUInt(), 2u);
        EXPECT_FALSE(m_profile->Exists(QStringLiteral("EnterAsTab")));
        s.ClickOk();
    });
    // After OK the record equals a default-constructed one.
    EXPECT_TRUE(m_opts == _APP_SETTINGS());
    EXPECT_EQ(Stored("EnterAsTab"), 1u);
}

TEST_F(GeneralPage, AFailedWriteIsLoggedAndTheRecordKeepsTheValues)
{
    // A plain file named "file" makes the path file/settings.ini impossible to create, so the
    // write on OK fails.
    QFile blocker(m_dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_profile = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("file/settings.ini")));
    MessageBoxScript boxes;
    LogCapture log;
    Run([](Sheet& s) {
        s.general.Control<QCheckBox>(G::IDC_REMEMBER_CNTD_BY)->setChecked(true);
        s.ClickOk();
    });
    // The failure is logged and signalled by a beep, yet the record still takes the new value.
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("[736]")));
    EXPECT_EQ(boxes.Beeps(), QList<UINT>{MB_ICONHAND});
    EXPECT_EQ(m_opts.RememberCntdBy, 1u);
}

TEST_F(GeneralPage, CompactionFailureIsShownAndTheDatabaseStaysOpen)
{
    const QString path = m_dir.filePath(QStringLiteral("history.db"));
    ASSERT_TRUE(m_db.OpenFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    ASSERT_TRUE(m_db.Exec(u"CREATE TABLE t(a INTEGER)"));
    ASSERT_TRUE(m_db.Exec(u"INSERT INTO t VALUES (1)"));

    // Another connection in the middle of a read holds a lock that VACUUM needs.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_stmt* reading = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT a FROM t", -1, &reading, nullptr), SQLITE_OK);
    // Stepping to the first row leaves the read open, keeping its lock until the statement is
    // finalized.
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);

    MessageBoxScript boxes;
    LogCapture log;
    Run([](Sheet& s) {
        s.general.Control<QPushButton>(G::IDC_COMPACT_DATABASE)->click();
        s.ClickCancel();
    });
    // Finalizing and closing release the lock before the second compaction.
    sqlite3_finalize(reading);
    sqlite3_close(other);

    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(
        QStringLiteral("ERROR: Failed to compact the database, contact developers at support@vontaro.example\n\n")));
    // The text runs past the fixed opening, so details follow it.
    EXPECT_GT(boxes.Boxes()[0].text.size(), 90);
    EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_OK | MB_ICONERROR));
    const QStringList logged = log.Texts();
    EXPECT_TRUE(std::any_of(logged.cbegin(), logged.cend(),
                            [](const QString& t) { return t.startsWith(QStringLiteral("[489] ")); }))
        << logged.join(u'\n').toStdString();
    // The failed compaction leaves the page's connection usable: the row written earlier still
    // reads back.
    EXPECT_TRUE(m_db.IsOpen());
    EXPECT_EQ(m_db.Query(u"SELECT a FROM t"), 1);
    m_db.FinalizeQuery();

    // Without the other reader it succeeds silently.
    MessageBoxScript quiet;
    Run([](Sheet& s) {
        s.general.Control<QPushButton>(G::IDC_COMPACT_DATABASE)->click();
        s.ClickCancel();
    });
    EXPECT_TRUE(quiet.Boxes().isEmpty());
}

} // namespace
