/*
 * Tests the Petty Cash settings page. Its two lists hold the shown ("current") and hidden
 * ("removed") columns by id, and it writes the fixture's column layout and change flag only when
 * OK is accepted. Each test seeds m_columns through SetLayout and drives the page through
 * RunOnPage inside a modal run. It then checks the lists during the run, and m_columns and
 * m_pettyChanged afterwards. SelectRow pumps events so that button states, refreshed later in the
 * queue, are current before the next click.
 */
#include "SettingsFixture.h"

#include "foundation/LogCapture.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>

#include <initializer_list>
#include <utility>

namespace {

class PettyCashPage : public SettingsFixture {
protected:
    using P = CSettingsPettyCash;

    // Gives the ids of a column layout in order, so whole layouts compare as one list.
    static QList<int> Ids(const QList<_COL_ID_WIDTH>& columns)
    {
        QList<int> ids;
        for (const _COL_ID_WIDTH& c : columns)
            ids << c.id;
        return ids;
    }
    // Reads, top to bottom, the column id that each row of the given list carries in its
    // Qt::UserRole data.
    static QList<int> Rows(CSettingsPettyCash& page, int listId)
    {
        QList<int> ids;
        auto* list = page.Control<QListWidget>(listId);
        for (int i = 0; i < list->count(); ++i)
            ids << list->item(i)->data(Qt::UserRole).toInt();
        return ids;
    }
    static void Click(CSettingsPettyCash& page, int id) { page.Control<QPushButton>(id)->click(); }
    static void SelectRow(CSettingsPettyCash& page, int listId, int row)
    {
        page.Control<QListWidget>(listId)->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        // The buttons follow the selection once the queued refresh ran.
        QCoreApplication::processEvents();
    }
    // Opens the sheet at this page, runs act, then presses OK. When OK is refused the sheet stays
    // open and Cancel closes it, so the run always ends, with IDOK or IDCANCEL.
    int RunOnPage(const std::function<void(CSettingsPettyCash&)>& act)
    {
        return Run(
            [&](Sheet& s) {
                act(s.pettyCash);
                s.ClickOk();
                if (s.IsOpen())
                    s.ClickCancel();
            },
            P::kTemplateId);
    }
    // Replaces the fixture's stored layout with the given id and width pairs, in the given order,
    // each entry's third field set to -1.
    void SetLayout(std::initializer_list<std::pair<int, int>> columns)
    {
        m_columns.clear();
        for (const auto& [id, width] : columns)
            m_columns.append(_COL_ID_WIDTH{id, width, -1});
    }
};

TEST_F(PettyCashPage, AnEmptyCurrentListIsRefused)
{
    MessageBoxScript boxes;
    const int result = RunOnPage([](CSettingsPettyCash& page) {
        for (int i = 0; i < 3; ++i)
            Click(page, P::IDC_MOVE_RIGHT);
        EXPECT_TRUE(Rows(page, P::IDC_CURRENT).isEmpty());
        // The removed list already holds 8, and each column moved out is appended after it in the
        // order it left.
        EXPECT_EQ(Rows(page, P::IDC_REMOVED), (QList<int>{8, 1, 4, 2}));
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("The Petty Cash list must have at least one 'current' column..."));
    // The refusal leaves the stored layout at its starting ids.
    EXPECT_EQ(Ids(m_columns), (QList<int>{1, 2, 4}));
}

TEST_F(PettyCashPage, TheSameOrderKeepsTheWidthsAnyOtherResetsThem)
{
    SetLayout({{1, 50}, {2, 60}, {4, 70}});
    // The last column goes and comes back to the end: the same layout.
    RunOnPage([](CSettingsPettyCash& page) {
        SelectRow(page, P::IDC_CURRENT, 2);
        Click(page, P::IDC_MOVE_RIGHT);
        SelectRow(page, P::IDC_REMOVED, 1);
        Click(page, P::IDC_MOVE_LEFT);
        EXPECT_EQ(Rows(page, P::IDC_CURRENT), (QList<int>{1, 2, 4}));
    });
    // Getting back the same order counts as no change, so the width 70 survives.
    EXPECT_FALSE(m_pettyChanged);
    EXPECT_EQ(m_columns[2].width, 70);

    RunOnPage([](CSettingsPettyCash& page) {
        SelectRow(page, P::IDC_CURRENT, 1);
        Click(page, P::IDC_UP);
    });
    // Any new order marks a change and drops every stored width to -1.
    EXPECT_TRUE(m_pettyChanged);
    EXPECT_EQ(Ids(m_columns), (QList<int>{2, 1, 4}));
    for (const _COL_ID_WIDTH& c : m_columns)
        EXPECT_EQ(c.width, -1);
}

TEST_F(PettyCashPage, ResetToDefaultsDropsOnlyTheUserColumn)
{
    RunOnPage([](CSettingsPettyCash& page) { Click(page, P::IDC_RESET_TO_DEFAULTS); });
    // With the default layout, reset finds nothing to change.
    EXPECT_FALSE(m_pettyChanged);

    SetLayout({{1, 10}, {2, 20}, {8, 30}, {4, 40}});
    RunOnPage([](CSettingsPettyCash& page) {
        Click(page, P::IDC_RESET_TO_DEFAULTS);
        // Only 8 is dropped; 1, 2 and 4 stay current.
        EXPECT_EQ(Rows(page, P::IDC_REMOVED), QList<int>{8});
    });
    EXPECT_TRUE(m_pettyChanged);
    EXPECT_EQ(Ids(m_columns), (QList<int>{1, 2, 4}));
}

TEST_F(PettyCashPage, AColumnMovedBackIsAppendedAndTheButtonsFollowTheSelection)
{
    SetLayout({{1, -1}, {2, -1}, {8, -1}, {4, -1}});
    RunOnPage([](CSettingsPettyCash& page) {
        // All four columns are current, so nothing can move left. The first row starts selected,
        // so Up is off and Down is on.
        EXPECT_FALSE(page.Control(P::IDC_MOVE_LEFT)->isEnabled()) << "nothing to add";
        EXPECT_FALSE(page.Control(P::IDC_UP)->isEnabled());
        EXPECT_TRUE(page.Control(P::IDC_DOWN)->isEnabled());
        EXPECT_EQ(page.Control<QLabel>(P::IDC_NOTE)->text(),
                  QStringLiteral("'Item': Short descriptive name of a Petty Cash item."));

        SelectRow(page, P::IDC_CURRENT, 1);
        Click(page, P::IDC_MOVE_RIGHT);
        EXPECT_EQ(Rows(page, P::IDC_REMOVED), QList<int>{2});
        Click(page, P::IDC_MOVE_LEFT);
        // Column 2 comes back at the end, not at the place it left.
        EXPECT_EQ(Rows(page, P::IDC_CURRENT), (QList<int>{1, 8, 4, 2}));
        EXPECT_FALSE(page.Control(P::IDC_DOWN)->isEnabled()) << "the moved column is selected, last";

        // The buttons do nothing without a row to move.
        LogCapture log;
        MessageBoxScript beeps;
        // Called directly, with an empty removed list and with the last row selected, each handler
        // logs one entry and beeps instead of moving.
        page.OnBnClickedMoveLeft();
        page.OnBnClickedDown();
        EXPECT_EQ(log.Texts(), (QStringList{"[740]", "[742]"}));
        EXPECT_EQ(beeps.Beeps().size(), 2);
    });
    EXPECT_EQ(Ids(m_columns), (QList<int>{1, 8, 4, 2}));
}

} // namespace
