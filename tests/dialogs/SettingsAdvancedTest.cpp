/*
 * Tests the Advanced page of the settings sheet through the shared fixture. Each test sets the
 * page's controls inside Run, clicks OK, then checks the dialog result, the message boxes raised,
 * and the values in both m_opts and the stored profile. AdvancedPage::Apply wraps that pattern: it
 * queues box answers in order and cancels the sheet when OK is refused, so a refusal still ends
 * the run. Table-driven tests reset the profile and options for each row. The last test checks the
 * up-down edit's stepping on its own, without the sheet.
 */
#include "SettingsFixture.h"

#include "foundation/LogCapture.h"

#include <QCheckBox>

namespace {

using A = CSettingsAdvanced;

// Adds Apply on top of SettingsFixture for tests that only need to set controls before a single
// OK.
class AdvancedPage : public SettingsFixture {
protected:
    // Runs the sheet on the Advanced page; act changes it before OK, a
    // refused OK is cancelled. The boxes shown, in order.
    QList<MessageBoxRequest> Apply(const std::function<void(CSettingsAdvanced&)>& act, int* result = nullptr,
                                   QList<int> answers = {})
    {
        // Answers are queued before the sheet opens, one for each expected box, in the order the
        // boxes come up.
        MessageBoxScript boxes;
        for (const int a : answers)
            boxes.Answer(a);
        const int r = Run(
            [&](Sheet& s) {
                act(s.advanced);
                // Validation can refuse OK and leave the sheet open; cancelling it then ends Run
                // with IDCANCEL, which refused cases expect as their result.
                s.ClickOk();
                if (s.IsOpen())
                    s.ClickCancel();
            },
            A::kTemplateId);
        // result is optional; callers that only check stored values pass nothing.
        if (result)
            *result = r;
        return boxes.Boxes();
    }
};

TEST_F(AdvancedPage, EntryCountIsCheckedOnlyWhileLimited)
{
    // Each row sets the limit box and the entry count. Refused rows expect the too-small message,
    // the count field focused and nothing stored. Accepted rows expect the value in both m_opts
    // and the profile. With the limit off, even "abc" is accepted and 0 is stored, so the count is
    // validated only while limited.
    const struct {
        bool limited;
        const char* text;
        bool refused;
        std::uint64_t stored;
    } cases[] = {
        {true, "99", true, 0}, {true, "100", false, 100}, {true, "-5", true, 0},
        {true, "", true, 0},   {false, "abc", false, 0},  {false, "99", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limited << " \"" << c.text << "\"");
        // Resetting for each row keeps a value stored by an accepted row from satisfying a later
        // row's check.
        FreshProfile();
        m_opts = _APP_SETTINGS();
        MessageBoxScript script;
        bool focused = false;
        const int result = Run(
            [&](Sheet& s) {
                s.advanced.Control<QCheckBox>(A::IDC_EXPORT_LIMIT)->setChecked(c.limited);
                SetText(s.advanced, A::IDC_EXPORT_ENTRIES, QString::fromUtf8(c.text));
                s.ClickOk();
                // Focus is read right after OK, before the cancel below closes a refused sheet.
                focused = s.HasFocus(s.advanced.Control(A::IDC_EXPORT_ENTRIES));
                if (s.IsOpen())
                    s.ClickCancel();
            },
            A::kTemplateId);
        const QList<MessageBoxRequest> boxes = script.Boxes();
        if (c.refused) {
            EXPECT_EQ(result, IDCANCEL);
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].text, QStringLiteral("The number of event log entries to export cannot be less than 100"));
            EXPECT_TRUE(focused);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(m_opts.ExprtEvtLgEntries, c.stored);
            // Stored reads the profile's DWORD, so the 64-bit expectation is narrowed before
            // comparing.
            EXPECT_EQ(Stored("ExprtEvtLgEntries"), DWORD(c.stored));
        }
    }
}

TEST_F(AdvancedPage, IterationsAboveTwoMillionAskAndNonDigitsAreRefused)
{
    const QString tooFew = QStringLiteral("Number of PBKDF2 iterations for exporting database cannot be less than 10000");
    // Each row has one of three outcomes. Text below 10000, negative, empty, with trailing
    // non-digits, or past the 32-bit range (4294967296) is refused with the too-few message.
    // Values above 2000000 raise a slow-down question, and only Yes stores them. Anything else is
    // accepted silently. 2000000 itself passes without asking, so the question starts strictly
    // above it.
    const struct {
        const char* text;
        int answer;       // to the slow-down question; 0: none expected
        bool refused;     // with the too-few message
        DWORD stored;     // 0: nothing stored
    } cases[] = {
        {"10000", 0, false, 10000},   {"2000000", 0, false, 2000000}, {"2000001", IDYES, false, 2000001},
        {"2000001", IDNO, false, 0},  {"2000001", IDCANCEL, false, 0}, {"9999", 0, true, 0},
        {"-1", 0, true, 0},           {"", 0, true, 0},               {"20000abc", 0, true, 0},
        {"4294967296", 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" " << c.answer);
        FreshProfile();
        m_opts = _APP_SETTINGS();
        int result = 0;
        const QList<MessageBoxRequest> boxes = Apply(
            [&](CSettingsAdvanced& page) { SetText(page, A::IDC_PBKDF2_ITERATIONS, QString::fromUtf8(c.text)); },
            &result, {c.answer});
        // No and Cancel both give IDCANCEL and leave the profile at 0xDEADBEEF and m_opts at
        // 100000, so either answer stops the whole OK rather than just skipping this value.
        EXPECT_EQ(result, c.stored ? IDOK : IDCANCEL);
        EXPECT_EQ(Stored("Pbkdf2IterExpDb"), c.stored ? c.stored : 0xDEADBEEF);
        EXPECT_EQ(m_opts.Pbkdf2IterExpDb, c.stored ? c.stored : 100000u);
        if (c.refused) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].text, tooFew);
        } else if (c.answer) {
            ASSERT_EQ(boxes.size(), 1);
            // The question offers Yes, No and Cancel with a warning icon; only its opening words
            // are checked.
            EXPECT_EQ(boxes[0].type, UINT(MB_YESNOCANCEL | MB_ICONWARNING));
            EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Setting a larger number of PBKDF2 iterations")));
        } else {
            EXPECT_TRUE(boxes.isEmpty());
        }
    }
}

TEST_F(AdvancedPage, AnEmptyCustomDelimiterIsRepairedOnce)
{
    MessageBoxScript boxes;
    const int result = Run(
        [&](Sheet& s) {
            // Choosing Custom enables the custom field. Clearing it and pressing OK keeps the
            // sheet open, puts a tab in the field and focuses it, so the second OK goes through
            // with the tab.
            Select(s.advanced, A::IDC_CSV_DELIMITER, A::DelimCustom);
            auto* custom = s.advanced.Control<QLineEdit>(A::IDC_CSV_CUSTOM_DELIMITER);
            EXPECT_TRUE(custom->isEnabled());
            custom->clear();
            s.ClickOk();
            EXPECT_TRUE(s.IsOpen());
            EXPECT_EQ(custom->text(), QStringLiteral("\t"));
            EXPECT_TRUE(s.HasFocus(custom));
            s.ClickOk();
        },
        A::kTemplateId);
    EXPECT_EQ(result, IDOK);
    // Only one box appears across both OKs, because the second OK sees the repaired tab and
    // passes.
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("CSV file cell delimiter was set incorrectly and was automatically correctly."));
    EXPECT_EQ(m_profile->GetString(QStringLiteral("CsvCellDelim"), QString()), QStringLiteral("\t"));
    EXPECT_EQ(A::DelimiterRow(m_opts.CsvFmtFlgs, m_opts.CsvCellDelim), DWORD(A::DelimTab));
}

TEST_F(AdvancedPage, DelimiterRowFollowsTheStoredDelimiter)
{
    // A custom comma is stored as the text and comes back as the Comma row.
    Apply([](CSettingsAdvanced& page) {
        Select(page, A::IDC_CSV_DELIMITER, A::DelimCustom);
        SetText(page, A::IDC_CSV_CUSTOM_DELIMITER, QStringLiteral(","));
    });
    EXPECT_EQ(m_profile->GetString(QStringLiteral("CsvCellDelim"), QString()), QStringLiteral(","));
    // Reopening shows how the stored text maps back to a row: a comma matches a built-in row, so
    // Comma is selected and the custom field stays disabled.
    Run(
        [](Sheet& s) {
            auto* delimiter = s.advanced.Control<QComboBox>(A::IDC_CSV_DELIMITER);
            EXPECT_EQ(delimiter->currentText(), QStringLiteral("Comma (,)"));
            EXPECT_FALSE(s.advanced.Control(A::IDC_CSV_CUSTOM_DELIMITER)->isEnabled());
            s.ClickCancel();
        },
        A::kTemplateId);

    // The user's list separator leaves the stored delimiter alone.
    FreshProfile();
    // Both copies are seeded so that each can be checked as unchanged after OK.
    m_profile->WriteString(QStringLiteral("CsvCellDelim"), QStringLiteral("|"));
    m_opts.CsvCellDelim = QStringLiteral("|");
    Apply([](CSettingsAdvanced& page) { Select(page, A::IDC_CSV_DELIMITER, A::DelimUserDefault); });
    EXPECT_EQ(m_profile->GetString(QStringLiteral("CsvCellDelim"), QString()), QStringLiteral("|"));
    EXPECT_EQ(m_opts.CsvCellDelim, QStringLiteral("|"));
    EXPECT_EQ(m_opts.CsvFmtFlgs, 0x30002u);

    // DelimiterRow is called directly. Flags of 0x20000 pick the user-default row even with a tab
    // stored. With flags 0, a single known character picks its row, and anything else, such as "|"
    // or the two-character ";;", falls to Custom.
    const struct {
        DWORD flags;
        const char* delimiter;
        DWORD row;
    } rows[] = {
        {0x20000, "\t", A::DelimUserDefault}, {0, "\t", A::DelimTab}, {0, ";", A::DelimSemicolon},
        {0, "|", A::DelimCustom},             {0, ";;", A::DelimCustom},
    };
    for (const auto& r : rows)
        EXPECT_EQ(A::DelimiterRow(r.flags, QString::fromLatin1(r.delimiter)), r.row) << r.delimiter;
}

TEST_F(AdvancedPage, UncheckedLimitStoresAllEntriesAndTheFlagsFollowTheControls)
{
    // One click turns the limit off, which disables the count field. The other controls are set so
    // that the stored type, flags and delimiter can be compared.
    Apply([](CSettingsAdvanced& page) {
        page.Control<QCheckBox>(A::IDC_EXPORT_LIMIT)->click();
        EXPECT_FALSE(page.Control(A::IDC_EXPORT_ENTRIES)->isEnabled());
        Select(page, A::IDC_EVENT_TYPES, 1);
        Select(page, A::IDC_CSV_ENCODING, 1);
        Select(page, A::IDC_CSV_DELIMITER, A::DelimSemicolon);
        page.Control<QCheckBox>(A::IDC_CSV_MULTILINE_CELLS)->setChecked(false);
        page.Control<QCheckBox>(A::IDC_CSV_DELIMITER_HINT)->setChecked(true);
    });
    // An unchecked limit stores 0 in both copies.
    EXPECT_EQ(m_opts.ExprtEvtLgEntries, 0u);
    EXPECT_EQ(Stored("ExprtEvtLgEntries"), 0u);
    EXPECT_EQ(Stored("ExprtEvtLgType"), 1u);
    EXPECT_EQ(Stored("CsvFmtFlgs"), 0x40001u);
    EXPECT_EQ(m_opts.CsvCellDelim, QStringLiteral(";"));
}

TEST_F(AdvancedPage, ArrowsStepWithinTheRange)
{
    // The edit is clamped to 100..999999, so a step past either end stays there. Empty or
    // below-range text steps up to the minimum ("" and "50" plus one both give 100). The
    // seven-digit 1234567, longer than the text limit of 6, steps down to 999999 rather than
    // 1234566.
    CUpDownEdit edit;
    edit.SetRange(100, 999999);
    edit.SetTextLimit(6);
    const struct {
        const char* text;
        int steps;
        const char* expected;
    } cases[] = {
        {"150", 1, "151"}, {"150", -1, "149"}, {"100", -1, "100"},   {"999999", 1, "999999"},
        {"", 1, "100"},    {"50", 1, "100"},   {"1234567", -1, "999999"},
    };
    for (const auto& c : cases) {
        edit.SetText(QString::fromLatin1(c.text));
        edit.stepBy(c.steps);
        EXPECT_EQ(edit.Text(), QString::fromLatin1(c.expected)) << c.text << " " << c.steps;
    }
}

} // namespace
