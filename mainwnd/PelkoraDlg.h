#pragma once
// The program's main window: the count sheet with its totals, the Counted-By
// block and the petty-cash panel. Built from its template (BuildControls)
// with the font the dialog runner gives it; the rows of the count sheet are
// created at run time for the current currency.
//
// The window works on the application object's current currency, settings
// and database; the application outlives every window built over it.
#include "app/Dialog.h"
#include "app/DialogRunner.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"
#include "mainwnd/CountSummary.h"
#include "storage/CountedByUserLists.h"
#include "storage/PettyCashLists.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class CPelkoraApp;
class QAction;
class QLabel;
class QLineEdit;

// How an anchored control follows the count sheet when the rows are built.
struct _CTRL_OFFSET {
    enum : int {
        RowArea = 0,        // at the row area's top-left, as wide as the content
        AmountLabel = 1,    // template x; Y + offset
        SymbolBefore = 2,   // before-symbol column; Y + offset
        AmountField = 3,    // amount column; Y + offset
        SymbolAfter = 4,    // after-symbol column; Y + offset
        CountedByBlock = 5, // kept together, right-aligned to the content; Y + offset
        PettyCashList = 6,  // template left, width and top; bottom keeps its distance from the window's bottom
        BottomKept = 7,     // template x; distance from the bottom kept
        SelectionNote = 8,  // between the petty-cash total and "&DONE"
    };

    int id = 0;
    int kind = 0;
    // Kinds 1-5: dy from the row area's bottom, dx from the template left
    // (kind 5: from the block's right edge). Kinds 0 and 6: dx, dy are the
    // template position. Kinds 6, 7: dy2 is the distance from the bottom.
    int dx = 0;
    int dy = 0;
    int cx = 0;
    int cy = 0;
    int dy2 = 0;
};

class CPelkoraDlg : public CDialog {
    Q_OBJECT

public:
    // rescale: the start-up loop's record of font-size attempts; may be null.
    CPelkoraDlg(CPelkoraApp& app, RescaleRecord* rescale, QWidget* parent = nullptr);
    ~CPelkoraDlg() override;

    // Recomputes the line amounts and the totals; with show writes every text
    // and colour, with out fills the record. Nothing happens while the totals
    // are disabled, unless out is given.
    void RecalcTotals(BOOL show, COUNT_SUMMARY* out);
    // A change of a control's text: TRUE (handled) when it is a row's count field.
    BOOL OnCountEditChange(QObject* sender);
    void OnEnChangeCashDrawerAmount();

    // Empties every count field, shows the stored cash drawer amount and
    // focuses the first count field.
    void ClearCount();
    // Clears after asking, unless the sheet is empty.
    void OnFileClearCashCount();
    void OnAccelClearCashCount();

    // TRUE when no created row counts a piece; the rows' items go to items when given.
    BOOL IsCountSheetEmpty(QList<_COUNT_ITEM>* items);
    // One item per created row, in row order (rare rows only while they are included).
    void CollectCountItems(QList<_COUNT_ITEM>& items);
    // Writes the counts of matching items (same country, face value and
    // flags) into the rows; rows without a match keep their text.
    void ApplyCountItems(const QList<_COUNT_ITEM>& items, BOOL recalc);
    // Focuses the first count field that is not skipped; FALSE when there is none.
    BOOL FocusFirstCountEdit();
    // Count fields of rare rows are tab stops unless SkipRareDenoms is on.
    void ApplyRareTabStops();

    // Records the template geometry of the anchored controls (once).
    BOOL RecordControlAnchors();
    // Creates the rows of the current currency and lays the window out.
    BOOL CreateDenominationRows();

    // The value a screen reader hears for the amount fields 1012, 1013, 1015
    // and 1014; FALSE leaves the field's own text.
    BOOL GetAmountFieldAccValue(int controlId, QString& text);
    // The same as a value-server callback; context is the window.
    static BOOL AmountFieldAccValue(QWidget* control, QString& text, void* context);

    BOOL TotalsEnabled() const { return m_totalsEnabled; }
    void SetTotalsEnabled(BOOL enabled) { m_totalsEnabled = enabled; }

    CPelkoraApp& App() { return m_app; }
    PettyCashLists& PettyCash() { return m_pettyCash; }
    CountedByUserLists& CountedByUsers() { return m_countedByUsers; }
    // The control with the id, or null.
    QWidget* Control(int id) const;
    QAction* Command(int id) const;

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;

private:
    void CreateCommands();
    // Applies the colours of the count sheet to its controls.
    void ApplyColours();
    // Places the anchored controls for the row area ending at rowBottom.
    struct SheetColumns;
    void ApplyAnchors(const SheetColumns& columns, int rowBottom, int clientHeight);
    void ResizeKeepingCentre(const QSize& clientSize);

    CPelkoraApp& m_app;
    RescaleRecord* m_rescale;
    BOOL m_initialised = FALSE;
    BOOL m_totalsEnabled = FALSE;

    QLineEdit* m_totalCounted = nullptr;   // 1013
    QLineEdit* m_cashDrawer = nullptr;     // 1012
    QLineEdit* m_difference = nullptr;     // 1014
    QLineEdit* m_pettyCashTotal = nullptr; // 1015

    // The text colours of the difference and of the petty-cash total; an
    // invalid colour is the palette's button text.
    QColor m_differenceColour;
    QColor m_pettyCashColour;

    QList<_CTRL_OFFSET> m_ctrlLayout;
    QSize m_templateClientSize;
    QRect m_templateRowArea;
    int m_templateGroupBottomGap = 0;  // petty-cash group below its list

    CountedByUserLists m_countedByUsers;
    PettyCashLists m_pettyCash;
};

// The extent of a text in the font of a dialog's control; FALSE when the
// dialog has no such control.
BOOL MeasureTextWidth(const QWidget* dialog, int controlId, const QString& text, QSize* out);

// The size a line edit needs to show a text of this extent, with its frame,
// its inner margins and room for the caret.
QSize LineEditSizeForText(const QLineEdit* edit, int textWidth, int textHeight);

// Sets an edit's text whole. A line edit cuts text beyond its length limit,
// also text set by the program; the limit is for typing, so it grows to
// what the program writes instead.
void SetEditTextUntruncated(QLineEdit* edit, const QString& text);
// Limits typing to the number of characters, keeping the text the edit holds.
void SetEditTextLimit(QLineEdit* edit, int limit);

// A count field's pieces: the leading decimal integer of its text, taken as
// its absolute value; 0 for an empty field or one without digits.
int ReadCountEdit(const QLineEdit* edit);
