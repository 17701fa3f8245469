/*
 * Drives the main window's cash-count sheet through simulated typing and checks what it shows. The
 * checks cover line amounts, totals, the petty-cash total and the difference with their colours,
 * input limits of the count fields, clearing, counts written back, rare rows, layout at several
 * countries and font sizes, and the accessible values of the amount fields. CountSheet builds on
 * MainWndFixture: Reopen replaces the window for another country, Type enters text by key clicks
 * so the field's own input handling runs, and Expected turns a Colour into the colour a field's
 * text must have. ShowsWhole measures through the caret whether an edit displays a text without
 * scrolling. CountSheetExtremes puts the LimitCountDigits setting back after each test.
 */
#include "MainWndFixture.h"

#include "app/MessageBoxSeam.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/LogCapture.h"
#include "foundation/StringIds.h"
#include "storage/CountryCurrencyDb.h"

#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

// Normal stands for the window's own active text colour, not a fixed one.
enum class Colour { Normal, Green, Red };

// A row name as the sheet labels it, and the text typed into that row's count field.
struct Typed {
    const char16_t* denomination;
    const char* text;
};

// Country code and amount of one petty-cash item.
struct Petty {
    DWORD code;
    double amount;
};

class CountSheet : public MainWndFixture {
protected:
    // Makes another country current and opens a new window for it.
    void Reopen(DWORD code)
    {
        // The old window is destroyed before the new country's data is loaded into the shared
        // currency. DoModal must return IDOK for the new window to be used.
        m_dlg.reset();
        ASSERT_TRUE(LoadCountryData(m_app.Db(), m_app.Profile(), m_app.Currency(), code));
        m_dlg = std::make_unique<CPelkoraDlg>(m_app, &m_rescale);
        ASSERT_EQ(m_dlg->DoModal(), IDOK);
    }

    void Type(QLineEdit* edit, const char* text)
    {
        ASSERT_NE(edit, nullptr);
        // Key clicks pass through the field's input handling as a user's typing does, so digit
        // limits and filtering apply, unlike setText.
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }

    QColor Expected(Colour c) const
    {
        switch (c) {
        case Colour::Green: return QColor(0, 0x80, 0);
        case Colour::Red: return QColor(0xFF, 0, 0);
        default: return m_dlg->palette().color(QPalette::Active, QPalette::WindowText);
        }
    }

    // Reads the colour the field paints its text in, which the sheet sets through the field's
    // palette.
    static QColor TextColour(const QLineEdit* edit) { return edit->palette().color(QPalette::Text); }
};

// The leftmost pixel of the caret.
int CaretX(QLineEdit* edit) { return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(); }

// TRUE when the edit shows the whole text without scrolling it: the caret
// put before the text after the edit painted it at its end sits where it
// sits in the empty edit.
bool ShowsWhole(QLineEdit* edit, const QString& text)
{
    const Qt::Alignment alignment = edit->alignment();
    const int maxLength = edit->maxLength();
    // Left alignment and a large max length make caret positions comparable and keep setText from
    // cutting the text.
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edit->setMaxLength(32767);
    edit->setText(QString());
    edit->grab();
    const int home = CaretX(edit);
    edit->setText(text);
    edit->end(false);
    edit->grab();
    // No repaint comes between home() and the query, so the scroll the end position caused is
    // still in place; a text that scrolled leaves the caret left of where it sits in the empty
    // edit.
    edit->home(false);
    const bool whole = CaretX(edit) == home;
    // The edit is left empty, with its alignment and length limit restored.
    edit->setText(QString());
    edit->setMaxLength(maxLength);
    edit->setAlignment(alignment);
    return whole;
}

TEST_F(CountSheet, TotalsDifferenceAndTheirColours)
{
    // Each case gives typed counts, petty items, drawer text, the texts and colours of three
    // fields, and the summary state. For example, four 20s and one 10 make 90.00; with 10.00 of US
    // petty cash, a 100.00 drawer balances. Adding a 5.00 German item makes the petty total a red
    // "-" and leaves it out, so the sheet is 10.00 short. With no fraction digits, 100.5 against
    // 100 yen rounds to 1 short, 99.5 to -1 over and 100.4 to 0.
    const struct Case {
        const char* what;
        DWORD code;
        std::vector<Typed> counts;
        std::vector<Petty> petty;
        const char* drawer;
        const char* total;
        const char* pettyText;
        Colour pettyColour;
        const char* difference;
        Colour differenceColour;
        int state;
    } cases[] = {
        {"balanced with petty cash", 1, {{u"20 Dollar Bills", "4"}, {u"10 Dollar Bills", "1"}}, {{1, 10.0}}, "100.00",
         "90.00", "10.00", Colour::Normal, "0.00", Colour::Normal, COUNT_SUMMARY::Balanced},
        {"short by 5", 1, {{u"5 Dollar Bills", "19"}}, {}, "100", "95.00", "0.00", Colour::Normal, "5.00", Colour::Red,
         COUNT_SUMMARY::Short},
        {"over by 5, negative pattern", 1, {{u"5 Dollar Bills", "21"}}, {}, "100", "105.00", "0.00", Colour::Normal,
         "(5.00)", Colour::Green, COUNT_SUMMARY::Over},
        // 0.02 - 0.03 is -0.0099999... in doubles: truncated it would be balanced.
        {"over by one cent", 1, {{u"Pennies", "3"}}, {}, "0.02", "0.03", "0.00", Colour::Normal, "(0.01)",
         Colour::Green, COUNT_SUMMARY::Over},
        {"drawer amount not a number", 1, {{u"Dimes", "2"}}, {}, "12abc", "0.20", "0.00", Colour::Normal, "-",
         Colour::Red, COUNT_SUMMARY::Balanced},
        {"drawer amount inf", 1, {{u"Dimes", "2"}}, {}, "inf", "0.20", "0.00", Colour::Normal, "-", Colour::Red,
         COUNT_SUMMARY::Balanced},
        {"drawer amount nan", 1, {{u"Dimes", "2"}}, {}, "nan", "0.20", "0.00", Colour::Normal, "-", Colour::Red,
         COUNT_SUMMARY::Balanced},
        {"drawer amount 1e300", 1, {{u"Dimes", "2"}}, {}, "1e300", "0.20", "0.00", Colour::Normal, "-", Colour::Red,
         COUNT_SUMMARY::Balanced},
        {"petty cash in another currency is left out", 1, {{u"20 Dollar Bills", "4"}, {u"10 Dollar Bills", "1"}},
         {{1, 10.0}, {49, 5.0}}, "100.00", "90.00", "-", Colour::Red, "10.00", Colour::Red, COUNT_SUMMARY::Short},
        {"no fraction digits, half a unit short", 81, {{u"1 Yen Coins", "100"}}, {}, "100.5", "100", "0",
         Colour::Normal, "1", Colour::Red, COUNT_SUMMARY::Short},
        {"no fraction digits, half a unit over", 81, {{u"1 Yen Coins", "100"}}, {}, "99.5", "100", "0", Colour::Normal,
         "-1", Colour::Green, COUNT_SUMMARY::Over},
        {"no fraction digits, below half a unit", 81, {{u"1 Yen Coins", "100"}}, {}, "100.4", "100", "0",
         Colour::Normal, "0", Colour::Normal, COUNT_SUMMARY::Balanced},
    };

    Open(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is reopened only when the case's country differs, so consecutive US cases
        // share one window.
        if (m_app.Currency().GetCurrentCode() != c.code)
            Reopen(c.code);
        // Petty items, numbered 1, 2, ..., are set before the accelerator clear, which empties the
        // counts without asking.
        m_dlg->PettyCash().items.clear();
        for (size_t i = 0; i < c.petty.size(); ++i)
            m_dlg->PettyCash().items.append(PettyItem(DWORD(i + 1), c.petty[i].code, c.petty[i].amount));
        m_dlg->OnAccelClearCashCount();
        for (const Typed& t : c.counts)
            Type(CountOf(QString::fromUtf16(t.denomination)), t.text);
        // The drawer is typed last, so the fields reflect every count of the case.
        Type(Field(IDC_CASH_DRAWER_AMT), c.drawer);

        EXPECT_EQ(Field(IDC_TOTAL_COUNTED)->text(), QString::fromUtf8(c.total));
        EXPECT_EQ(Field(IDC_PETTY_CASH_TOTAL)->text(), QString::fromUtf8(c.pettyText));
        EXPECT_EQ(TextColour(Field(IDC_PETTY_CASH_TOTAL)), Expected(c.pettyColour));
        EXPECT_EQ(Field(IDC_DIFFERENCE)->text(), QString::fromUtf8(c.difference));
        EXPECT_EQ(TextColour(Field(IDC_DIFFERENCE)), Expected(c.differenceColour));

        COUNT_SUMMARY s;
        // The summary is read back after the typing: an unreadable drawer amount leaves the state
        // Balanced, yet diff and drwAmt must stay finite.
        m_dlg->RecalcTotals(FALSE, &s);
        EXPECT_EQ(s.state, c.state);
        // drwAmtValid is 1 exactly where the difference field shows a number.
        EXPECT_EQ(s.drwAmtValid, QString::fromUtf8(c.difference) != u"-" ? 1 : 0);
        EXPECT_TRUE(std::isfinite(s.diff) && std::isfinite(s.drwAmt));
        // mixedCurrencies is 1 exactly where the petty total shows "-".
        EXPECT_EQ(s.mixedCurrencies, QString::fromUtf8(c.pettyText) == u"-" ? 1 : 0);
    }
}

TEST_F(CountSheet, LineAmountsAndCountsWithLeadingZeros)
{
    Open(1);
    Type(CountOf(QStringLiteral("Pennies")), "007");
    Type(CountOf(QStringLiteral("100 Dollar Bills")), "12");
    EXPECT_EQ(ResultOf(QStringLiteral("Pennies"))->text(), QStringLiteral("= $0.07"));
    EXPECT_EQ(ResultOf(QStringLiteral("100 Dollar Bills"))->text(), QStringLiteral("= $1,200"));
    EXPECT_EQ(ResultOf(QStringLiteral("Nickels"))->text(), QStringLiteral("= $0"));
    // 7 pennies and 12 hundreds make 1,200.07; the total field shows no symbol, while the line
    // labels do.
    EXPECT_EQ(Field(IDC_TOTAL_COUNTED)->text(), QStringLiteral("1,200.07"));

    QList<_COUNT_ITEM> items;
    // A non-empty sheet fills items with one entry per currency row, in row order, and rows left
    // untyped count 0.
    EXPECT_FALSE(m_dlg->IsCountSheetEmpty(&items));
    ASSERT_EQ(items.size(), m_app.Currency().Rows().size());
    EXPECT_EQ(items[RowIndex(QStringLiteral("Pennies"))].cnt, 7);
    EXPECT_EQ(items[RowIndex(QStringLiteral("Nickels"))].cnt, 0);
    EXPECT_EQ(items[RowIndex(QStringLiteral("Pennies"))].ctryCd, DWORD(1));

    QLineEdit plain;
    // Reading stops at no letter: "12a" gives 12, "-3" gives 3, and an empty or digitless text
    // gives 0.
    for (const auto& [text, pieces] : {std::pair{"", 0}, {"007", 7}, {"12a", 12}, {"abc", 0}, {"-3", 3}}) {
        plain.setText(QString::fromUtf8(text));
        EXPECT_EQ(ReadCountEdit(&plain), pieces) << text;
    }
}

TEST_F(CountSheet, RareRowsFollowTheSettings)
{
    const QString halfDollars = QStringLiteral("Half-dollars");
    Open(1);
    // The Half-dollars row index, kept to look up that row's controls by id after the rebuild.
    const int rare = int(RowIndex(halfDollars));
    ASSERT_NE(CountOf(halfDollars), nullptr);
    EXPECT_EQ(CountOf(halfDollars)->focusPolicy() & Qt::TabFocus, 0) << "SkipRareDenoms is on by default";
    m_app.Settings().opts.SkipRareDenoms = 0;
    // ApplyRareTabStops re-reads SkipRareDenoms and gives the rare field its tab stop back.
    m_dlg->ApplyRareTabStops();
    EXPECT_NE(CountOf(halfDollars)->focusPolicy() & Qt::TabFocus, 0);

    // Rebuilt without rare rows: their widgets are gone and they count nothing.
    Type(CountOf(halfDollars), "4");
    Type(CountOf(QStringLiteral("Dimes")), "3");
    m_app.Settings().opts.IncludeRareDenoms = 0;
    // Rebuilding with IncludeRareDenoms off removes the rare rows and the 4 typed into
    // Half-dollars with them.
    ASSERT_TRUE(m_dlg->CreateDenominationRows());
    for (const int base : {IDC_ROW_COUNT_BASE, IDC_ROW_NAME_BASE, IDC_ROW_VALUE_BASE, IDC_ROW_RESULT_BASE})
        EXPECT_EQ(Ctl(base + rare), nullptr) << base;
    QList<_COUNT_ITEM> items;
    m_dlg->CollectCountItems(items);
    // Ten rows remain, none of them flagged rare.
    EXPECT_EQ(items.size(), 10);
    for (const _COUNT_ITEM& item : items)
        EXPECT_EQ(item.flgs & _DENOM_ITEM::FlagRare, 0u);
    Type(CountOf(QStringLiteral("Dimes")), "3");
    // The total after the rebuild is 3 dimes, 0.30; the 4 half-dollars no longer count.
    EXPECT_EQ(Field(IDC_TOTAL_COUNTED)->text(), QStringLiteral("0.30"));

    // The first field to get the focus skips rare rows while they are skipped.
    m_app.Settings().opts.IncludeRareDenoms = 1;
    m_app.Settings().opts.SkipRareDenoms = 1;
    // With rare rows included but skipped, the first focus lands on 25 Paisa Coins; once skipping
    // is off, FocusFirstCountEdit moves it to 1 Paisa Coins.
    Reopen(977);
    EXPECT_EQ(m_dlg->focusWidget(), CountOf(QStringLiteral("25 Paisa Coins")));
    m_app.Settings().opts.SkipRareDenoms = 0;
    EXPECT_TRUE(m_dlg->FocusFirstCountEdit());
    EXPECT_EQ(m_dlg->focusWidget(), CountOf(QStringLiteral("1 Paisa Coins")));
}

TEST_F(CountSheet, CountFieldsTakeOnlyDigitsUpToTheLimit)
{
    const QString pennies = QStringLiteral("Pennies");
    for (const auto& [limit, typed, kept] :
         {std::tuple{3, "12345", "123"}, {3, "1a2", "12"}, {9, "1234567890", "123456789"}}) {
        SCOPED_TRACE(typed);
        m_app.Settings().opts.LimitCountDigits = DWORD(limit);
        // The first case opens the window; later ones reopen it, so each new limit is set before
        // the fields are built.
        if (!m_dlg) {
            Open(1);
        } else {
            Reopen(1);
        }
        Type(CountOf(pennies), typed);
        EXPECT_EQ(CountOf(pennies)->text(), QString::fromUtf8(kept));
    }

    // Pasting: the digits within the limit, and nothing of a text with other characters.
    QLineEdit* field = CountOf(pennies);
    // A paste with any non-digit is refused whole, a long run of digits is cut to the nine-digit
    // limit the last case left in place, and a short one passes as it is.
    for (const auto& [pasted, kept] : {std::pair{"12a", ""}, {"1234567890123", "123456789"}, {"42", "42"}}) {
        field->clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
        field->paste();
        EXPECT_EQ(field->text(), QString::fromUtf8(kept)) << pasted;
    }

    // The line amount of the largest count fits its label.
    Type(CountOf(QStringLiteral("100 Dollar Bills")), "999999999");
    QLabel* result = ResultOf(QStringLiteral("100 Dollar Bills"));
    // Nine nines of 100 Dollar Bills make 99,999,999,900, which the result label must be wide
    // enough to show; the pennies field must show nine digits without scrolling.
    EXPECT_EQ(result->text(), QStringLiteral("= $99,999,999,900"));
    EXPECT_GE(result->width(), QFontMetrics(result->font()).horizontalAdvance(result->text()));
    EXPECT_TRUE(ShowsWhole(CountOf(pennies), QStringLiteral("999999999")));
}

TEST_F(CountSheet, ClearingAsksOnlyForACountAndKeepsTheDrawerAmount)
{
    // Opens with a stored drawer amount of 250.
    Open(1, 250.0);
    QLineEdit* pennies = CountOf(QStringLiteral("Pennies"));
    QLineEdit* dimes = CountOf(QStringLiteral("Dimes"));
    EXPECT_EQ(Field(IDC_CASH_DRAWER_AMT)->text(), QStringLiteral("250.00"));
    EXPECT_EQ(m_dlg->focusWidget(), pennies);

    MessageBoxScript script;
    QAction* clear = m_dlg->Command(ID_FILE_CLEAR_CASH_COUNT);
    ASSERT_NE(clear, nullptr);
    Type(dimes, "5");
    Type(Field(IDC_CASH_DRAWER_AMT), "300");
    // Both No and Cancel keep the count: after two answered questions, the 5 dimes remain.
    script.Answer(IDNO);
    script.Answer(IDCANCEL);
    clear->trigger();
    clear->trigger();
    ASSERT_EQ(script.Boxes().size(), 2);
    EXPECT_EQ(script.Boxes()[0].text, gStrings.GetString(IDS_ASK_CLEAR_COUNT));
    EXPECT_EQ(script.Boxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(dimes->text(), QStringLiteral("5"));

    // Yes empties the counts and resets the drawer field to the stored 250.00, dropping the typed
    // 300, so with nothing counted the difference is 250.00; focus returns to Pennies.
    script.Answer(IDYES);
    clear->trigger();
    EXPECT_EQ(script.Boxes().size(), 3);
    EXPECT_TRUE(dimes->text().isEmpty());
    EXPECT_EQ(Field(IDC_CASH_DRAWER_AMT)->text(), QStringLiteral("250.00"));
    EXPECT_EQ(Field(IDC_DIFFERENCE)->text(), QStringLiteral("250.00"));
    EXPECT_EQ(m_dlg->focusWidget(), pennies);

    // An empty sheet is cleared without a question; the accelerator never asks.
    Type(Field(IDC_CASH_DRAWER_AMT), "300");
    clear->trigger();
    // No box is added for the empty sheet, yet the typed drawer amount is still reset.
    EXPECT_EQ(Field(IDC_CASH_DRAWER_AMT)->text(), QStringLiteral("250.00"));
    Type(dimes, "5");
    m_dlg->Command(ID_ACCEL_CLEAR_CASH_COUNT)->trigger();
    EXPECT_TRUE(dimes->text().isEmpty());
    // Still three boxes: the accelerator cleared the 5 dimes without asking.
    EXPECT_EQ(script.Boxes().size(), 3);
}

TEST_F(CountSheet, CountsWrittenBackAreNeverCut)
{
    // A stored drawer amount longer than the field takes is shown whole.
    Open(1, 12345678.9);
    EXPECT_EQ(Field(IDC_CASH_DRAWER_AMT)->text(), QStringLiteral("12,345,678.90"));

    Type(CountOf(QStringLiteral("Dimes")), "3");
    Type(CountOf(QStringLiteral("Quarters")), "8");
    QList<_COUNT_ITEM> items;
    m_dlg->CollectCountItems(items);
    // ClearCount leaves the stored drawer amount in the field.
    m_dlg->ClearCount();
    EXPECT_EQ(Field(IDC_CASH_DRAWER_AMT)->text(), QStringLiteral("12,345,678.90"));

    // Only matching rows change; a count of 0 empties its row; a count with
    // more digits than a field takes (from a snapshot made with a higher
    // limit) keeps every digit.
    Type(CountOf(QStringLiteral("Pennies")), "9");
    Type(CountOf(QStringLiteral("Nickels")), "4");
    items = {items[RowIndex(QStringLiteral("Dimes"))], items[RowIndex(QStringLiteral("Quarters"))],
             items[RowIndex(QStringLiteral("Nickels"))]};
    // Country 1, face value 100 and the right-column flag match the 100 Dollar Bills row; its
    // 12345 pieces exceed the field's digit limit.
    items.append(_COUNT_ITEM{1, 100.0, _DENOM_ITEM::FlagRightColumn, 12345});
    // With totals disabled, the first apply leaves the total at 0.29, from 9 pennies and 4
    // nickels; only the apply with TRUE recomputes it.
    m_dlg->SetTotalsEnabled(FALSE);
    m_dlg->ApplyCountItems(items, FALSE);
    m_dlg->SetTotalsEnabled(TRUE);
    EXPECT_EQ(Field(IDC_TOTAL_COUNTED)->text(), QStringLiteral("0.29")) << "not recomputed when not asked";
    m_dlg->ApplyCountItems(items, TRUE);
    EXPECT_EQ(CountOf(QStringLiteral("Dimes"))->text(), QStringLiteral("3"));
    EXPECT_EQ(CountOf(QStringLiteral("Quarters"))->text(), QStringLiteral("8"));
    // The Nickels entry was collected with a count of 0, so it empties the typed 4.
    EXPECT_TRUE(CountOf(QStringLiteral("Nickels"))->text().isEmpty());
    EXPECT_EQ(CountOf(QStringLiteral("Pennies"))->text(), QStringLiteral("9"));
    EXPECT_EQ(CountOf(QStringLiteral("100 Dollar Bills"))->text(), QStringLiteral("12345"));
    // 12345 × 100 + 3 × 0.10 + 8 × 0.25 + 9 × 0.01 = 1,234,502.39.
    EXPECT_EQ(Field(IDC_TOTAL_COUNTED)->text(), QStringLiteral("1,234,502.39"));
}

TEST_F(CountSheet, RowsAndAmountsAreLaidOutWithoutOverlapOrClipping)
{
    // The layout is checked for US and for country 84.
    for (const DWORD code : {1u, 84u}) {
        SCOPED_TRACE(code);
        if (!m_dlg) {
            Open(code);
        } else {
            Reopen(code);
        }
        const QList<_DENOM_GUI_ITEM>& rows = m_app.Currency().Rows();
        QList<QWidget*> placed;
        int countX[2] = {-1, -1};
        int nameRight[2] = {-1, -1};
        int left[2] = {INT_MAX, INT_MAX};
        int right[2] = {0, 0};
        int rowsBottom = 0;
        for (int i = 0; i < int(rows.size()); ++i) {
            SCOPED_TRACE(rows[i].nm.toStdString());
            auto* name = Ctl<QLabel>(IDC_ROW_NAME_BASE + i);
            auto* value = Ctl<QLabel>(IDC_ROW_VALUE_BASE + i);
            QLineEdit* count = Field(IDC_ROW_COUNT_BASE + i);
            auto* result = Ctl<QLabel>(IDC_ROW_RESULT_BASE + i);
            ASSERT_TRUE(name && value && count && result);
            // 999 in every count widens the result labels before their sizes are checked.
            Type(count, "999");
            // k picks the column, 1 for rows flagged for the right one; the first row of each
            // column sets the count x and the name's right edge that every later row must match.
            const int k = (rows[i].flgs & _DENOM_ITEM::FlagRightColumn) ? 1 : 0;
            for (const QWidget* w : {name, value, result})
                EXPECT_EQ(w->geometry().bottom(), count->geometry().bottom()) << "one bottom line per row";
            if (countX[k] < 0) {
                countX[k] = count->x();
                nameRight[k] = name->geometry().right();
            }
            EXPECT_EQ(count->x(), countX[k]);
            EXPECT_EQ(name->geometry().right(), nameRight[k]);
            for (const QLabel* l : {name, value, result})
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
            left[k] = std::min(left[k], name->x());
            right[k] = std::max(right[k], result->geometry().right());
            rowsBottom = std::max(rowsBottom, count->geometry().bottom());
            placed << name << value << count << result;
        }
        // At least 16 pixels between the rightmost result of the left column and the leftmost name
        // of the right column.
        EXPECT_GE(left[1], right[0] + 16) << "the second column starts right of the first";
        EXPECT_LT(rowsBottom, Field(IDC_CASH_DRAWER_AMT)->y()) << "the amount block lies below the rows";

        for (const int id : {IDC_LBL_CASH_DRAWER, IDC_LBL_TOTAL_COUNTED, IDC_LBL_PETTY_CASH, IDC_LBL_DIFFERENCE,
                             IDC_SYM_BEFORE_CASH_DRAWER, IDC_SYM_BEFORE_TOTAL_COUNTED, IDC_SYM_BEFORE_PETTY_CASH,
                             IDC_SYM_BEFORE_DIFFERENCE, IDC_SYM_AFTER_CASH_DRAWER, IDC_SYM_AFTER_TOTAL_COUNTED,
                             IDC_SYM_AFTER_PETTY_CASH, IDC_SYM_AFTER_DIFFERENCE, IDC_CASH_DRAWER_AMT, IDC_TOTAL_COUNTED,
                             IDC_PETTY_CASH_TOTAL, IDC_DIFFERENCE, IDC_LBL_COUNTED_BY,
                             IDC_COUNTED_BY, IDC_ADD_USER, IDC_REMOVE_USER, IDC_DONE, IDC_PETTY_CASH_GROUP,
                             IDC_LOGO_FRAME}) {
            QWidget* w = Ctl(id);
            ASSERT_NE(w, nullptr) << id;
            // Hidden controls are skipped, such as the symbol labels on the side the currency does
            // not use.
            if (!w->isVisible())
                continue;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << id;
            }
            placed << w;
        }
        // Every placed widget must lie inside the window, and no two may overlap, checked pair by
        // pair.
        for (qsizetype a = 0; a < placed.size(); ++a) {
            EXPECT_TRUE(m_dlg->rect().contains(placed[a]->geometry())) << placed[a]->objectName().toStdString();
            for (qsizetype b = a + 1; b < placed.size(); ++b)
                EXPECT_FALSE(placed[a]->geometry().intersects(placed[b]->geometry()))
                    << placed[a]->objectName().toStdString() << " and " << placed[b]->objectName().toStdString();
        }

        // The note on the selected petty-cash items stands under the list,
        // inside the petty-cash group.
        const QRect note = Ctl(IDC_PETTY_SELECTION_NOTE)->geometry();
        EXPECT_TRUE(Ctl(IDC_PETTY_CASH_GROUP)->geometry().contains(note));
        EXPECT_GT(note.top(), Ctl(IDC_PETTY_CASH_LIST)->geometry().bottom());

        // The symbol stands on the side the currency's positive pattern puts it.
        const _CURRENCY_FOTMAT_RAW& format = m_app.Currency().GetCurrencyFormat();
        const bool before = format.posCurFmt < 2;
        EXPECT_EQ(Ctl(IDC_SYM_BEFORE_DIFFERENCE)->isVisible(), before);
        EXPECT_EQ(Ctl(IDC_SYM_AFTER_DIFFERENCE)->isVisible(), !before);
        EXPECT_EQ(Ctl<QLabel>(before ? IDC_SYM_BEFORE_DIFFERENCE : IDC_SYM_AFTER_DIFFERENCE)->text(), format.curSym);

        // The fields show the widest amounts and counts whole.
        const CAmountFormatter& formatter = m_app.Currency().GetFormatter();
        // The difference field is checked with the negated maximum total, and the drawer field
        // with GetMaxTotalSample.
        EXPECT_TRUE(ShowsWhole(Field(IDC_DIFFERENCE), formatter.FormatAmount(-m_app.Currency().GetMaxTotal(), 1)));
        EXPECT_TRUE(ShowsWhole(Field(IDC_CASH_DRAWER_AMT), formatter.FormatAmount(m_app.Currency().GetMaxTotalSample(), 1)));
        EXPECT_TRUE(ShowsWhole(Field(IDC_ROW_COUNT_BASE), QStringLiteral("999")));
    }
}

class CountSheetExtremes : public CountSheet {
protected:
    void TearDown() override
    {
        // The stored LimitCountDigits value is deleted and the setting set back to 3, so the
        // limits these tests write do not carry into later tests.
        m_app.Profile().DeleteValue(QStringLiteral("LimitCountDigits"));
        m_app.Settings().opts.LimitCountDigits = 3;
        CountSheet::TearDown();
    }

    // Every count at its limit, then each of the widest drawer amounts the
    // field takes: the amount fields show their texts whole.
    void ExpectTotalsFit(int digits)
    {
        // Each count is filled with `digits` nines, e.g. 999 or 999999999.
        const QString counts(digits, u'9');
        for (int i = 0; i < int(m_app.Currency().Rows().size()); ++i)
            Type(Field(IDC_ROW_COUNT_BASE + i), counts.toLatin1().constData());
        QLineEdit* drawer = Field(IDC_CASH_DRAWER_AMT);
        const int chars = drawer->maxLength();
        // The drawer is filled to its full max length twice: all nines, then a minus sign and one
        // nine fewer.
        for (const QString& amount : {QString(chars, u'9'), u'-' + QString(chars - 1, u'9')}) {
            Type(drawer, amount.toLatin1().constData());
            for (const int id : {IDC_CASH_DRAWER_AMT, IDC_TOTAL_COUNTED, IDC_PETTY_CASH_TOTAL, IDC_DIFFERENCE}) {
                const QLineEdit* field = Field(id);
                EXPECT_TRUE(ShowsWholeText(field))
                    << id << " \"" << field->text().toStdString() << "\" drawer " << amount.toStdString();
            }
        }
    }
};

TEST_F(CountSheetExtremes, TotalsFitTheirFieldsAtEveryFontSize)
{
    // English, Russian and German formats: symbol before or after, minus or
    // parentheses, group separators of every width.
    for (const DWORD code : {1u, 7u, 49u}) {
        for (const int digits : {3, 9}) {
            m_app.Profile().WriteDword(QStringLiteral("LimitCountDigits"), DWORD(digits));
            m_app.Settings().opts.LimitCountDigits = DWORD(digits);
            // Each size from the main window's default point size down to its minimum is tried;
            // the first failure ends the test so it is not repeated at every later size.
            for (int points = CPelkoraApp::kMainWindowPointSize; points >= CPelkoraApp::kMinMainWindowPointSize;
                 --points) {
                SCOPED_TRACE(testing::Message() << "country " << code << ", " << digits << " digits, " << points << " pt");
                OpenAt(code, points);
                ExpectTotalsFit(digits);
                if (HasFatalFailure() || HasNonfatalFailure())
                    return;
            }
        }
    }
}

TEST_F(CountSheetExtremes, TotalsFitWithTheStoredDrawerAmountAndPettyCashAtHand)
{
    // A drawer amount stored longer than the field's own limit widens what
    // the field takes; petty cash that adds up to more than the largest
    // drawer amount widens the fields further.
    m_app.Settings().CntryCode = 1;
    // Country 1 is made current before the persistent data is loaded.
    ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
    // Rows are inserted straight into the database before the window opens, so the window finds
    // them at hand.
    ASSERT_TRUE(m_app.Db().Exec(u"INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`) VALUES ('Safe', 90000000000.0, 1, 0)"));
    ASSERT_TRUE(m_app.Db().Exec(u"INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`) VALUES ('Refund', -5.0, 1, 0)"));
    // A drawer amount with twelve digits before the point must appear whole, grouped and with two
    // fraction digits.
    m_app.PersistentData().drwAmt = 123456789012.0;
    OpenAt(1, CPelkoraApp::kMainWindowPointSize);
    EXPECT_EQ(Field(IDC_CASH_DRAWER_AMT)->text(), QStringLiteral("123,456,789,012.00"));
    ExpectTotalsFit(3);
}

TEST_F(CountSheet, PettyItemWithoutAUsableFormatCountsNothing)
{
    Open(1, 50.0);
    _PTTY_CASH_ITM broken = PettyItem(1, 1, 20.0);
    // Twelve fraction digits and no built formatter make this item's format unusable.
    broken.CFR.numFracDig = 12;
    broken.formatterBuilt = 0;
    m_dlg->PettyCash().items = {PettyItem(2, 1, 5.0), broken};
    LogCapture log;
    m_dlg->RecalcTotals(TRUE, nullptr);
    // The petty total shows 0.00 and the difference equals the 50.00 drawer, although the other
    // item holds 5.00.
    EXPECT_EQ(Field(IDC_PETTY_CASH_TOTAL)->text(), QStringLiteral("0.00"));
    EXPECT_EQ(Field(IDC_DIFFERENCE)->text(), QStringLiteral("50.00"));
    // The broken item's format is logged exactly once; the message shows every captured line if
    // not.
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[938] CFR={") + broken.ToLogString() + u'}').size(), 1) << log.Texts().join(u'\n').toStdString();
}

TEST_F(CountSheet, AccessibleValuesOfTheAmountFields)
{
    Open(1);
    const QString na = gStrings.GetString(IDS_ACC_NOT_AVAILABLE);
    const struct {
        const char* drawer;
        bool mixed;
        QString drawerValue;  // empty: the field's own text
        QString pettyValue;
        QString differenceValue;
    } cases[] = {
        {"-5", false, QStringLiteral("negative $5"), QStringLiteral("$0"), QStringLiteral("$5 over")},
        {"7.50", false, QStringLiteral("$7.50"), QStringLiteral("$0"), QStringLiteral("$7.50 under")},
        {"0", false, QStringLiteral("$0"), QStringLiteral("$0"), QStringLiteral("$0")},
        {"x", true, QString(), na, na},
    };
    // A negative drawer reads as negative and makes the difference over, a positive one makes it
    // under, and zero has neither word. With a German item mixed in and an unreadable drawer, the
    // drawer call returns FALSE with the text empty, and petty total and difference read as not
    // available.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawer);
        m_dlg->PettyCash().items.clear();
        if (c.mixed)
            m_dlg->PettyCash().items.append(PettyItem(1, 49, 3.0));
        Type(Field(IDC_CASH_DRAWER_AMT), c.drawer);
        QString text;
        EXPECT_EQ(CPelkoraDlg::AmountFieldAccValue(Field(IDC_CASH_DRAWER_AMT), text, m_dlg.get()),
                  c.drawerValue.isEmpty() ? FALSE : TRUE);
        EXPECT_EQ(text, c.drawerValue);
        // Later calls reuse text without clearing it, so each must replace the text rather than
        // append to it.
        text.clear();
        EXPECT_TRUE(CPelkoraDlg::AmountFieldAccValue(Field(IDC_PETTY_CASH_TOTAL), text, m_dlg.get()));
        EXPECT_EQ(text, c.pettyValue);
        EXPECT_TRUE(CPelkoraDlg::AmountFieldAccValue(Field(IDC_DIFFERENCE), text, m_dlg.get()));
        EXPECT_EQ(text, c.differenceValue);
        // Total counted stays $0 in every case, since no count is typed.
        EXPECT_TRUE(CPelkoraDlg::AmountFieldAccValue(Field(IDC_TOTAL_COUNTED), text, m_dlg.get()));
        EXPECT_EQ(text, QStringLiteral("$0"));
    }
}

} // namespace
