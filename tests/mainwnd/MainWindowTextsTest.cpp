// The main window's texts in either language at every font size the start-up
// loop may build it in: each shows whole, and no control lies over another.
#include "MainWndFixture.h"
#include "WindowLayoutChecks.h"

#include "common/InterfaceLanguage.h"

#include <QCoreApplication>

#include <optional>

namespace {

using MainWindowTexts = MainWndFixture;

TEST_F(MainWindowTexts, ShowWholeAndApartAtEveryFontSizeInEitherLanguage)
{
    for (const bool russian : {false, true}) {
        std::optional<ScopedRussianInterface> language;
        if (russian)
            language.emplace();
        // The symbol before the amounts and after them.
        for (const DWORD code : {1u, 7u}) {
            for (int points = CPelkoraApp::kMainWindowPointSize; points >= CPelkoraApp::kMinMainWindowPointSize;
                 --points) {
                SCOPED_TRACE(testing::Message() << (russian ? "Russian" : "English") << ", country " << code << ", "
                                                << points << " points");
                OpenAt(code, points);
                QCoreApplication::processEvents();
                EXPECT_EQ(ClippedTexts(m_dlg.get()), QStringList());
                EXPECT_EQ(LayoutFaults(m_dlg.get()), QStringList());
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
