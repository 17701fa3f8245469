// Amounts in currencies whose symbol is written in Arabic script, as the
// main window shows them: read off the window's own painting, every text
// reads left to right like the rest of the window, "x" and "=" stand where
// they stand for any currency, and the symbol keeps its side of the number.
#include "PettyCashFixture.h"

#include "common/DrawnText.h"
#include "common/InterfaceLanguage.h"
#include "app/MessageBoxSeam.h"
#include "storage/CountryCurrencySave.h"

#include <QTest>

#include <optional>

namespace {

// The countries whose locale writes the currency symbol in Arabic script.
constexpr DWORD kArabicScriptSymbols[] = {20, 966, 971, 965, 974, 973, 968, 213, 212, 216, 249, 98};

}  // namespace

class WindowTextDirection : public PettyCashFixture {
protected:
    SymbolSide PatternSide()
    {
        return m_app.Currency().GetCurrencyFormat().posCurFmt <= 1 ? SymbolSide::Before : SymbolSide::After;
    }
    // Stores the country's format with the symbol on the other side of the number.
    void MoveSymbolToTheOtherSide(DWORD code)
    {
        _CURRENCY_FOTMAT_RAW f = m_app.Currency().GetCurrencyFormat();
        ASSERT_EQ(f.ctryCd, code);
        f.posCurFmt = f.posCurFmt <= 1 ? 3 : 1;
        CurrencyDataChanges changes;
        changes.formatSaves.append(f);
        ASSERT_TRUE(SaveCurrencyDataChanges(m_app.Db(), changes));
    }

    void CheckCountRows()
    {
        const QList<_DENOM_GUI_ITEM>& rows = m_app.Currency().Rows();
        int shownRows = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            auto* value = Ctl<QLabel>(IDC_ROW_VALUE_BASE + int(i));
            auto* result = Ctl<QLabel>(IDC_ROW_RESULT_BASE + int(i));
            if (!value || !value->isVisible())
                continue;
            ++shownRows;
            const QString valueShown = VisualText(value).trimmed();
            const QString resultShown = VisualText(result).trimmed();
            SCOPED_TRACE(testing::Message() << "row " << i << ": \"" << valueShown.toStdString() << "\" \""
                                            << resultShown.toStdString() << "\"");
            EXPECT_TRUE(valueShown.endsWith(QStringLiteral(" x"))) << "the x stands next to the count field";
            EXPECT_TRUE(resultShown.startsWith(QStringLiteral("= "))) << "the = stands next to the count field";
            EXPECT_EQ(Name(SideOfSymbol(valueShown)), Name(PatternSide()));
            EXPECT_EQ(Name(SideOfSymbol(resultShown)), Name(PatternSide()));
            // Each text stands against the count field.
            double right = 0.0, left = result->width();
            for (const DrawnRun& r : DrawnRuns(value))
                right = std::max(right, r.box.right());
            for (const DrawnRun& r : DrawnRuns(result))
                left = std::min(left, r.box.left());
            EXPECT_GE(right, value->width() - 2.0);
            EXPECT_LE(left, 2.0);
        }
        EXPECT_GT(shownRows, 0);
    }

    // The symbols of the totals stand right next to their fields.
    void CheckTotalsSymbols()
    {
        const bool before = PatternSide() == SymbolSide::Before;
        const std::pair<int, int> fields[] = {
            {IDC_CASH_DRAWER_AMT, before ? IDC_SYM_BEFORE_CASH_DRAWER : IDC_SYM_AFTER_CASH_DRAWER},
            {IDC_TOTAL_COUNTED, before ? IDC_SYM_BEFORE_TOTAL_COUNTED : IDC_SYM_AFTER_TOTAL_COUNTED},
            {IDC_PETTY_CASH_TOTAL, before ? IDC_SYM_BEFORE_PETTY_CASH : IDC_SYM_AFTER_PETTY_CASH},
            {IDC_DIFFERENCE, before ? IDC_SYM_BEFORE_DIFFERENCE : IDC_SYM_AFTER_DIFFERENCE},
        };
        for (const auto& [field, symbol] : fields) {
            auto* label = Ctl<QLabel>(symbol);
            ASSERT_TRUE(label && label->isVisible());
            double left = label->width(), right = 0.0;
            for (const DrawnRun& r : DrawnRuns(label)) {
                left = std::min(left, r.box.left());
                right = std::max(right, r.box.right());
            }
            ASSERT_LT(left, right) << "the symbol is drawn";
            const QLineEdit* edit = Field(field);
            const double gap = before ? edit->x() - (label->x() + right) : label->x() + left - edit->geometry().right();
            EXPECT_LE(gap, 8.0) << "label " << symbol << " at " << label->x() << "+" << label->width() << ", ink "
                                << left << ".." << right << ", field " << edit->x() << "+" << edit->width();
        }
    }

    // A petty-cash amount in the list and the note on the selected items.
    void CheckPettyCash()
    {
        ASSERT_EQ(List()->topLevelItemCount(), 3);
        const QRect cell = List()->visualItemRect(List()->topLevelItem(0))
                               .intersected(QRect(List()->header()->sectionViewportPosition(Column(_COL_ID_WIDTH::ColAmt)), 0,
                                                  List()->header()->sectionSize(Column(_COL_ID_WIDTH::ColAmt)),
                                                  List()->viewport()->height()));
        const QStringList cellLines = VisualLines(DrawnRuns(List()->viewport()), cell);
        ASSERT_EQ(cellLines.size(), 1) << cellLines.join(u'|').toStdString();
        EXPECT_EQ(Name(SideOfSymbol(cellLines.first())), Name(PatternSide())) << cellLines.first().toStdString();

        // The editor starts from the cell's text, which reads back as the
        // amount it shows: no beep, nothing changed.
        {
            MessageBoxScript boxes;
            ASSERT_TRUE(m_dlg->BeginPettyCellEdit(0, Column(_COL_ID_WIDTH::ColAmt)));
            QTest::keyClick(Editor()->EditBox(), Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_FALSE(Editor()->IsActive());
            EXPECT_TRUE(boxes.Beeps().isEmpty()) << "the amount was not read";
            EXPECT_EQ(Scalar(QStringLiteral("SELECT CAST(ROUND(f2 * 100) AS INTEGER) FROM t5 WHERE f0=%1")
                                 .arg(CPettyCashList::RowId(List()->topLevelItem(0)))),
                      5000);
        }

        Select({0, 1, 2});
        const QString note = VisualLines(DrawnRuns(Ctl<QLabel>(IDC_PETTY_SELECTION_NOTE))).join(u' ');
        EXPECT_EQ(Name(SideOfSymbol(note)), Name(PatternSide())) << note.toStdString();
    }
};

// Every country whose symbol is written in Arabic script, with the symbol
// after the number as its locale writes it and before it as a user may set it.
TEST_F(WindowTextDirection, AmountsReadLeftToRightWhateverTheSymbolsScript)
{
    UseColumns({_COL_ID_WIDTH::ColItem, _COL_ID_WIDTH::ColAmt});
    for (const bool russian : {false, true}) {
        std::optional<ScopedRussianInterface> language;
        if (russian)
            language.emplace();
        for (const DWORD code : kArabicScriptSymbols) {
            for (const bool moved : {false, true}) {
                SCOPED_TRACE(testing::Message() << "country " << code << (russian ? " Russian" : " English")
                                                << (moved ? ", the symbol on the other side" : ""));
                Exec(QStringLiteral("DELETE FROM t3"));
                Exec(QStringLiteral("DELETE FROM t5"));
                for (int i = 0; i < 3; ++i)
                    AddItem(QStringLiteral("Item %1").arg(i), 50.0, code);
                Open(code);
                const QString symbol = m_app.Currency().GetCurrencyFormat().curSym;
                ASSERT_TRUE(HoldsRightToLeftLetter(symbol))
                    << "the locale gives the symbol \"" << symbol.toStdString() << "\" (are its locales installed?)";
                if (moved) {
                    MoveSymbolToTheOtherSide(code);
                    Open(code);
                }
                // A count, so that a result shows more than 0.
                QTest::keyClicks(CountOf(m_app.Currency().Rows().first().nm), QStringLiteral("12"));

                CheckCountRows();
                CheckTotalsSymbols();
                CheckPettyCash();
            }
        }
    }
}
