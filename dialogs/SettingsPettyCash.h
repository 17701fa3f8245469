#pragma once
// The Petty Cash page of the settings sheet: which columns the petty-cash
// list of the main window shows, and in which order. "Current" holds the
// shown columns in display order, "Removed" the others. The page edits the
// application's column layout; it writes nothing to the settings file.
//
// OK keeps the layout (with its widths) when the same columns stand in the
// same order; any other choice replaces it with automatic widths and sets
// the changed flag, after which the main window rebuilds its columns.
#include "app/AccNameHelper.h"
#include "dialogs/SettingsPage.h"

class QListWidget;

class CSettingsPettyCash : public CSettingsPage {
    Q_OBJECT

public:
    enum : int { kTemplateId = 108 };
    enum : int {
        IDC_RESET_TO_DEFAULTS = 1018,
        IDC_CURRENT = 1062,
        IDC_MOVE_LEFT = 1063,
        IDC_MOVE_RIGHT = 1064,
        IDC_UP = 1065,
        IDC_DOWN = 1066,
        IDC_NOTE = 1067,
        IDC_REMOVED = 1068,
    };

    explicit CSettingsPettyCash(const EditedSettings& target, QWidget* parent = nullptr);
    ~CSettingsPettyCash() override;

    // After OK: the layout was replaced.
    BOOL Changed() const { return m_changed; }

    BOOL OnApply() override;
    void OnOK() override;

    void OnBnClickedMoveLeft();
    void OnBnClickedMoveRight();
    void OnBnClickedUp();
    void OnBnClickedDown();
    void OnBnClickedResetToDefaults();

    // The buttons' states and the note for the selected column of the list
    // that has the focus.
    void Refresh();

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Refills both lists from a layout: "Current" in the layout's order,
    // "Removed" the other columns; the first row of each selected, the focus
    // on "Current".
    void FillLists(const QList<_COL_ID_WIDTH>& layout);
    // Selection changes arrive in bursts: one refresh after them.
    void ScheduleRefresh();
    // Moves the selected row of "Current" by delta places and focuses the
    // button, or "Current" once the button is disabled; a row that cannot
    // move logs the event and beeps.
    void MoveCurrentRow(int delta, int buttonId, int failureEvent);

    QList<_COL_ID_WIDTH> m_snapshot;  // the layout when the page opened
    QListWidget* m_current = nullptr;
    QListWidget* m_removed = nullptr;
    BOOL m_changed = FALSE;
    CAccNameHelper m_accNames;
    bool m_refreshPending = false;
};
