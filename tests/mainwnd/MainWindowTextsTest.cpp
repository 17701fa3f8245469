// The main window's texts in either language at every font size the start-up
// loop may build it in: each shows whole, and no control lies over another.
#include "PettyCashFixture.h"
#include "WindowLayoutChecks.h"

#include "common/InterfaceLanguage.h"

#include <QCoreApplication>

#include <optional>

namespace {

using MainWindowTexts = PettyCashFixture;

TEST_F(MainWindowTexts, ShowWholeAndApartAtEveryFontSizeInEitherLanguage)
{
    for (const bool russian : {false, true}) {
        std::optional<ScopedRussianInterface> language;
        if (russian)
            language.emplace();
        // The symbol before the amounts and after them; the petty-cash list
        // with its default columns and with all four.
        for (const DWORD code : {1u, 7u}) {
            for (const bool allColumns : {false, true}) {
                if (allColumns)
                    UseColumns({_COL_ID_WIDTH::ColItem, _COL_ID_WIDTH::ColDate, _COL_ID_WIDTH::ColAmt,
                                _COL_ID_WIDTH::ColUser});
                else
                    UseColumns({_COL_ID_WIDTH::ColItem, _COL_ID_WIDTH::ColDate, _COL_ID_WIDTH::ColAmt});
                for (int points = CPelkoraApp::kMainWindowPointSize; points >= CPelkoraApp::kMinMainWindowPointSize;
                     --points) {
                    SCOPED_TRACE(testing::Message() << (russian ? "Russian" : "English") << ", country " << code
                                                    << (allColumns ? ", four columns, " : ", ") << points << " points");
                    OpenAt(code, points);
                    QCoreApplication::processEvents();
                    EXPECT_EQ(ClippedTexts(m_dlg.get()), QStringList());
                    EXPECT_EQ(LayoutFaults(m_dlg.get()), QStringList());
                }
            }
        }
        // The petty-cash panel in its other state, expanded or collapsed.
        m_dlg->Command(ID_VIEW_EXPAND_PETTY_CASH_LIST)->trigger();
        EXPECT_EQ(LayoutFaults(m_dlg.get()), QStringList()) << (russian ? "Russian" : "English");
        m_dlg->Command(ID_VIEW_EXPAND_PETTY_CASH_LIST)->trigger();
        m_dlg.reset();
    }
}

} // namespace
