#include "app/Dialog.h"
#include "app/DialogResults.h"
#include "app/MessageBoxSeam.h"
#include "app/UpDownButtons.h"
#include "common/DrawnText.h"
#include "common/ModalLoopStandIn.h"
#include "dialogs/SettingsDenomsEditFormat.h"
#include "foundation/CountryTable.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/LogCapture.h"
#include "foundation/StringIds.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace {

using E = CSettingsDenomsEditFormat;

// Holds the input record m_format and the record m_result taken after each Run.
class EditFormat : public ::testing::Test {
protected:
    // Every test starts from the built-in record for country code 1, and OkChecksInOrder expects
    // that code to survive in ctryCd.
    void SetUp() override { GetBuiltInCurrencyData(1, &m_format, nullptr, 3); }
    // Resetting the hook to empty after each test keeps one test's hook out of the next.
    void TearDown() override { CDialog::SetModalLoopHook({}); }

    // Runs the editor on m_format; act works in it. A dialog still open
    // afterwards is cancelled.
    int Run(const std::function<void(E&)>& act)
    {
        E dlg(m_format, nullptr, m_format, 3);
        const int result = RunWithModalLoopStandIn(dlg, act);
        // The working format is read after the loop returns, whether OK or Cancel ended it, so
        // m_result is only meaningful for accepted runs.
        m_result = dlg.GetWorkingFormat();
        return result;
    }

    // findChild matches each control's objectName, which is its id as a string; the id must name
    // an existing control of that type.
    static QLineEdit* Edit(E& dlg, int id) { return dlg.findChild<QLineEdit*>(QString::number(id)); }
    static QComboBox* Combo(E& dlg, int id) { return dlg.findChild<QComboBox*>(QString::number(id)); }
    static void SetText(E& dlg, int id, const QString& text) { Edit(dlg, id)->setText(text); }
    static void SelectData(E& dlg, int id, int data)
    {
        QComboBox* combo = Combo(dlg, id);
        // Items are matched by their data as uint, not by index; findData returns -1 when no item
        // matches, and index -1 clears the selection.
        combo->setCurrentIndex(combo->findData(uint(data)));
    }
    static void Step(E& dlg, int id, int steps) { dlg.findChild<CUpDownButtons*>(QString::number(id))->StepBy(steps); }
    static void ClickOk(E& dlg) { dlg.findChild<QPushButton*>(QString::number(IDOK))->click(); }
    static int FocusedId(E& dlg)
    {
        const QWidget* f = dlg.focusWidget();
        // Returns 0 when nothing has focus, and also when the focused widget's name is not a
        // number, since toInt then gives 0.
        return f ? f->objectName().toInt() : 0;
    }

    _CURRENCY_FOTMAT_RAW m_format;
    _CURRENCY_FOTMAT_RAW m_result;
};

// Values typed into the editor and the answers to its boxes; either a refusal
// (the message and the control focused, the dialog open) or the record taken.
TEST_F(EditFormat, OkChecksInOrder)
{
    // The adjust question is formatted with 2, the digit count that a smallest denomination of
    // 0.05 leads to in the Yes row.
    const QString adjust = FormatString(gStrings.GetString(IDS_ASK_ADJUST_FRACTION_DIGITS), 2);
    // The rows follow the order of the checks. First comes the decimal symbol. Next comes the
    // smallest denomination: zero and text are refused, and six decimals are refused while five
    // pass. Then comes the digit-count question, then clashes between symbols, and last the
    // missing-currency question. "both empty" draws the clash error and not the question, so the
    // clash check runs first. With one digit and 0.05, Yes raises the count to 2, No keeps 1, and
    // Cancel leaves the dialog open on the digits list.
    struct Case {
        const char* name;
        const char16_t* currency;
        const char16_t* decimal;
        const char16_t* grouping;
        int digits;  // item data to select, -1 to keep
        const char16_t* smallest;
        std::initializer_list<int> answers;
        int message;  // the last box's string, -1 for none
        int focus;    // kept open: the control focused (-1 any); 0 when accepted
        // Refused rows leave these at zero and never compare them.
        int digitsTaken = 0;
        double smallestTaken = 0.0;
    } cases[] = {
        {"empty decimal symbol", u"$", u"", u",", -1, u"0.01", {}, IDS_ERR_NO_DECIMAL_SYMBOL, E::IDC_DECIMAL_SYMBOL},
        {"zero", u"$", u".", u",", -1, u"0", {}, IDS_ERR_SMALLEST_DENOMINATION, E::IDC_SMALLEST_DENOM},
        {"not a number", u"$", u".", u",", -1, u"abc", {}, IDS_ERR_SMALLEST_DENOMINATION, E::IDC_SMALLEST_DENOM},
        {"six decimals", u"$", u".", u",", 5, u"0.000001", {}, IDS_ERR_SMALLEST_DENOMINATION_TOO_LOW,
         E::IDC_SMALLEST_DENOM},
        {"five decimals", u"$", u".", u",", 5, u"0.00001", {}, -1, 0, 5, 0.00001},
        {"0.05 under one digit, Yes", u"$", u".", u",", 1, u"0.05", {IDYES}, -1, 0, 2, 0.05},
        {"0.05 under one digit, No", u"$", u".", u",", 1, u"0.05", {IDNO}, -1, 0, 1, 0.05},
        {"0.05 under one digit, Cancel", u"$", u".", u",", 1, u"0.05", {IDCANCEL}, -1, E::IDC_FRACTIONAL_DIGITS},
        {"decimal is currency symbol", u".", u".", u",", -1, u"0.01", {}, IDS_ERR_DECIMAL_IS_CURRENCY_SYMBOL,
         E::IDC_DECIMAL_SYMBOL},
        {"currency is grouping symbol", u",", u".", u",", -1, u"0.01", {}, IDS_ERR_CURRENCY_IS_GROUPING_SYMBOL,
         E::IDC_CURRENCY_SYMBOL},
        {"both empty", u"", u".", u"", -1, u"0.01", {}, IDS_ERR_CURRENCY_IS_GROUPING_SYMBOL, E::IDC_CURRENCY_SYMBOL},
        {"decimal is grouping symbol", u"$", u",", u",", -1, u"0.01", {}, IDS_ERR_DECIMAL_IS_GROUPING_SYMBOL,
         E::IDC_DECIMAL_SYMBOL},
        {"no currency symbol, Yes", u"", u".", u",", -1, u"0.01", {IDYES}, -1, 0, 2, 0.01},
        {"no currency symbol, No", u"", u".", u",", -1, u"0.01", {IDNO}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxScript boxes;
        for (const int a : c.answers)
            boxes.Answer(a);
        bool open = false;
        int focus = 0;
        const int result = Run([&](E& dlg) {
            SetText(dlg, E::IDC_CURRENCY_SYMBOL, QString::fromUtf16(c.currency));
            SetText(dlg, E::IDC_DECIMAL_SYMBOL, QString::fromUtf16(c.decimal));
            SetText(dlg, E::IDC_GROUPING_SYMBOL, QString::fromUtf16(c.grouping));
            if (c.digits >= 0)
                SelectData(dlg, E::IDC_FRACTIONAL_DIGITS, c.digits);
            SetText(dlg, E::IDC_SMALLEST_DENOM, QString::fromUtf16(c.smallest));
            ClickOk(dlg);
            // Visibility and focus are read inside the loop, before Run cancels a dialog left
            // open.
            open = dlg.isVisible();
            focus = FocusedId(dlg);
            // In the Yes row the list itself must switch to 2, not only the taken record.
            if (c.digitsTaken == 2 && c.digits == 1) {
                EXPECT_EQ(Combo(dlg, E::IDC_FRACTIONAL_DIGITS)->currentText(), QStringLiteral("2"));
            }
        });
        // Only the last box is compared, and errors must be OK-only boxes with an error icon.
        if (c.message >= 0) {
            ASSERT_FALSE(boxes.Boxes().isEmpty());
            EXPECT_EQ(boxes.Boxes().last().text, gStrings.GetString(c.message));
            EXPECT_EQ(boxes.Boxes().last().type, UINT(MB_OK | MB_ICONERROR));
        }
        // A nonzero focus means the dialog stayed open and Run then cancelled it; -1 skips the
        // focus check.
        if (c.focus != 0) {
            EXPECT_TRUE(open);
            EXPECT_EQ(result, IDCANCEL);
            if (c.focus > 0) {
                EXPECT_EQ(focus, c.focus);
            }
            continue;
        }
        EXPECT_EQ(result, IDOK);
        // Accepted rows carry the digits and amount taken, the typed currency symbol (empty in the
        // Yes row) and the unchanged country code from SetUp.
        EXPECT_EQ(m_result.numFracDig, c.digitsTaken);
        EXPECT_EQ(m_result.rndAmt, c.smallestTaken);
        EXPECT_EQ(m_result.curSym, QString::fromUtf16(c.currency));
        EXPECT_EQ(m_result.ctryCd, 1u);
        // Both 0.05 rows that were accepted (Yes and No) must have shown exactly one box, the
        // adjust question.
        if (c.smallestTaken == 0.05) {
            ASSERT_EQ(boxes.Boxes().size(), 1);
            EXPECT_EQ(boxes.Boxes()[0].text, adjust);
            EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONWARNING));
        }
    }
}

TEST_F(EditFormat, WarningsAreAskedTogether)
{
    // One Yes answers both digit warnings, which are gathered into a single Yes/No/Cancel box with
    // the second button as default. A currency symbol of " 1 " with spaces still draws the digit
    // warning.
    MessageBoxScript boxes;
    boxes.Answer(IDYES);
    const int result = Run([](E& dlg) {
        SetText(dlg, E::IDC_CURRENCY_SYMBOL, QStringLiteral(" 1 "));
        SetText(dlg, E::IDC_GROUPING_SYMBOL, QStringLiteral("2"));
        ClickOk(dlg);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("The following warning(s) were generated:\n\n"
                             "- The currency symbol was set as digit(s) that may lead to confusion.\n"
                             "- The grouping symbol for thousands was set as digit(s) that may lead to confusion.\n"
                             "\nDo you want to continue?"));
    EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2));
    // After Yes, the digit grouping symbol is kept in the taken record.
    EXPECT_EQ(m_result.curGrpSym, QStringLiteral("2"));
}

TEST_F(EditFormat, SamplesAndExamplesFollowEveryChange)
{
    Run([](E& dlg) {
        QComboBox* positive = Combo(dlg, E::IDC_POSITIVE_FORMAT);
        QComboBox* negative = Combo(dlg, E::IDC_NEGATIVE_FORMAT);
        // The samples in the lists use the amount 1,001.00, while the example fields use
        // 1,234,567.12.
        ASSERT_EQ(positive->count(), 4);
        ASSERT_EQ(negative->count(), 16);
        EXPECT_EQ(positive->itemText(3), QStringLiteral("1,001.00  $"));
        EXPECT_EQ(Edit(dlg, E::IDC_EXAMPLE2)->text(), QStringLiteral("($1,234,567.12)"));

        // Changing the currency symbol refills the pattern lists with it. The selection is kept by
        // item data, so pattern 9 stays selected and example 2 follows it.
        SelectData(dlg, E::IDC_NEGATIVE_FORMAT, 9);
        SetText(dlg, E::IDC_CURRENCY_SYMBOL, QStringLiteral("EUR"));
        EXPECT_EQ(negative->currentData().toInt(), 9) << "a refill keeps the selection";
        EXPECT_EQ(negative->itemText(9), QStringLiteral("-EUR  1,001.00"));
        EXPECT_EQ(Edit(dlg, E::IDC_EXAMPLE2)->text(), QStringLiteral("-EUR 1,234,567.12"));

        // An empty decimal symbol shows as a blank.
        SetText(dlg, E::IDC_DECIMAL_SYMBOL, QString());
        EXPECT_EQ(positive->itemText(0), QStringLiteral("EUR1,001 00"));
        EXPECT_EQ(Edit(dlg, E::IDC_EXAMPLE1)->text(), QStringLiteral("EUR1,234,567 12"));
        // The smallest-denomination field is reformatted as well, so it also shows the blank in
        // place of the decimal symbol.
        EXPECT_EQ(Edit(dlg, E::IDC_SMALLEST_DENOM)->text(), QStringLiteral("0 01"));

        // With 0 digits the example drops its fraction, and the list shows 0 as "-".
        SelectData(dlg, E::IDC_FRACTIONAL_DIGITS, 0);
        EXPECT_EQ(Edit(dlg, E::IDC_EXAMPLE1)->text(), QStringLiteral("EUR1,234,567"));
        EXPECT_EQ(Combo(dlg, E::IDC_FRACTIONAL_DIGITS)->itemText(0), QStringLiteral("-"));
    });
}

// A symbol written right to left reads in its own direction inside the
// samples and examples, which keep the order of their pattern: the number,
// the sign and the parentheses stay on the side the pattern puts them.
TEST_F(EditFormat, ASymbolWrittenRightToLeftKeepsItsPlaceInEverySample)
{
    const QString symbol = QStringLiteral("ج.م.");
    // The reversed copy is how the symbol's characters appear, read left to right, once drawn
    // right to left; VisualText is compared against this.
    QString reversed = symbol;
    std::reverse(reversed.begin(), reversed.end());
    // What a reader sees of a text in which the symbol reads right to left.
    const auto seen = [&](const QString& text) {
        QString t = text;
        // Direction marks are not visible when drawn, so the expected text drops them.
        t.removeIf(DrawnTextDetail::IsDirectionMark);
        return t.replace(symbol, reversed);
    };
    Run([&](E& dlg) {
        SetText(dlg, E::IDC_CURRENCY_SYMBOL, symbol);
        // Each pattern list is paired with the example it drives; selecting a pattern updates that
        // example, so both are checked at every index.
        for (const auto& [combo, example] : {std::pair(E::IDC_POSITIVE_FORMAT, E::IDC_EXAMPLE1),
                                             std::pair(E::IDC_NEGATIVE_FORMAT, E::IDC_EXAMPLE2)}) {
            QComboBox* patterns = Combo(dlg, combo);
            for (int i = 0; i < patterns->count(); ++i) {
                SCOPED_TRACE(testing::Message() << "pattern " << i << " of " << combo);
                patterns->setCurrentIndex(i);
                // Every pattern must contain the symbol; otherwise the placement checks below
                // would pass without testing anything.
                ASSERT_TRUE(patterns->itemText(i).contains(symbol));
                EXPECT_EQ(VisualText(patterns).trimmed().toStdString(), seen(patterns->itemText(i)).toStdString());
                EXPECT_EQ(VisualText(Edit(dlg, example)).trimmed().toStdString(),
                          seen(Edit(dlg, example)->text()).toStdString());
            }
        }
    });
}

TEST_F(EditFormat, UpDownsMoveTheirValuesWithinBounds)
{
    Run([](E& dlg) {
        // Each example spin step changes the amount by a hundredth. Two steps down take the
        // negative example from -1,234,567.12 to -1,234,567.14, so its shown magnitude grows.
        Step(dlg, E::IDC_EXAMPLE1_SPIN, 1);
        EXPECT_EQ(Edit(dlg, E::IDC_EXAMPLE1)->text(), QStringLiteral("$1,234,567.13"));
        Step(dlg, E::IDC_EXAMPLE2_SPIN, -1);
        Step(dlg, E::IDC_EXAMPLE2_SPIN, -1);
        EXPECT_EQ(Edit(dlg, E::IDC_EXAMPLE2)->text(), QStringLiteral("($1,234,567.14)"));

        // The smallest-denomination spin multiplies or divides by ten instead of adding: 0.05 up
        // gives 0.5 and down gives 0.005, and 5 down gives 0.5. It stops at 0.00001 and at
        // 1,000,000, and 0 down snaps to 0.00001. After each step, rndAmt follows and focus stays
        // on the field.
        const struct {
            const char16_t* typed;
            int steps;
            const char16_t* shown;
            double value;
        } cases[] = {
            {u"0.05", 1, u"0.5", 0.5},
            {u"0.05", -1, u"0.005", 0.005},
            {u"0.00001", -1, u"0.00001", 0.00001},
            {u"1000000", 1, u"1,000,000", 1000000.0},
            {u"5", -1, u"0.5", 0.5},
            {u"0", -1, u"0.00001", 0.00001},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
            SetText(dlg, E::IDC_SMALLEST_DENOM, QString::fromUtf16(c.typed));
            Step(dlg, E::IDC_SMALLEST_DENOM_SPIN, c.steps);
            EXPECT_EQ(Edit(dlg, E::IDC_SMALLEST_DENOM)->text(), QString::fromUtf16(c.shown));
            EXPECT_DOUBLE_EQ(dlg.GetWorkingFormat().rndAmt, c.value);
            EXPECT_EQ(FocusedId(dlg), E::IDC_SMALLEST_DENOM);
        }
    });
}

TEST_F(EditFormat, DefaultsTakeTheBuiltInFormatOfTheCountryOnly)
{
    Run([](E& dlg) {
        SetText(dlg, E::IDC_CURRENCY_SYMBOL, QStringLiteral("US$"));
        SelectData(dlg, E::IDC_NEGATIVE_FORMAT, 5);
        SetText(dlg, E::IDC_SMALLEST_DENOM, QStringLiteral("0.05"));
        // Defaults replaces the whole working record with the built-in one for the dialog's
        // country, not only the edited fields, and the controls redisplay it.
        dlg.findChild<QPushButton*>(QString::number(E::IDC_DEFAULTS))->click();
        _CURRENCY_FOTMAT_RAW builtIn;
        GetBuiltInCurrencyData(1, &builtIn, nullptr, 3);
        EXPECT_EQ(dlg.GetWorkingFormat(), builtIn);
        EXPECT_EQ(Edit(dlg, E::IDC_CURRENCY_SYMBOL)->text(), QStringLiteral("$"));
        EXPECT_EQ(Edit(dlg, E::IDC_SMALLEST_DENOM)->text(), QStringLiteral("0.01"));
        EXPECT_EQ(Combo(dlg, E::IDC_NEGATIVE_FORMAT)->currentData().toInt(), 0);
    });

    // With country code 999, Defaults keeps the current symbol, logs a line with the code in hex
    // (0x3e7) and beeps with MB_ICONHAND instead of showing a box.
    m_format.ctryCd = 999;
    m_format.curSym = QStringLiteral("X");
    MessageBoxScript boxes;
    LogCapture log;
    Run([](E& dlg) {
        dlg.findChild<QPushButton*>(QString::number(E::IDC_DEFAULTS))->click();
        EXPECT_EQ(dlg.GetWorkingFormat().curSym, QStringLiteral("X"));
    });
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("[735] c1=0x3e7, c2=0x0")));
    EXPECT_EQ(boxes.Beeps(), (QList<UINT>{MB_ICONHAND}));
}

TEST_F(EditFormat, ARecordWithMoreDigitsThanTheListKeepsThem)
{
    // Seven digits is more than the list holds. OK with a coarser smallest denomination still
    // keeps numFracDig at 7, so the record's count is not replaced by a list item.
    m_format.numFracDig = 7;
    m_format.rndAmt = 0.0000001;
    EXPECT_EQ(Run([](E& dlg) {
                  SetText(dlg, E::IDC_SMALLEST_DENOM, QStringLiteral("0.001"));
                  ClickOk(dlg);
              }),
              IDOK);
    EXPECT_EQ(m_result.numFracDig, 7);
    // These results fit the position of the first nonzero digit after the point (0.25 gives 1, 2.5
    // gives 0). That matches 0.05 leading to 2 digits in OkChecksInOrder.
    EXPECT_EQ(E::NumberOfDecimals(0.25), 1);
    EXPECT_EQ(E::NumberOfDecimals(2.5), 0);
}

} // namespace
