/*
 * Tests of the main window's petty-cash panel, driven through a fixture. Each test seeds rows in
 * t5, and people in t4, before it opens the window with Open or OpenAt. It then acts as a user
 * would, through buttons, keys, commands, the cell editor and the context menu, and checks list
 * cells, stored rows, totals, message boxes and saved settings. Two helpers at the top turn label
 * text into the form a reader sees and rebuild the lines a word-wrapped QLabel paints, so the
 * selection-note tests can compare the painted layout with the sum they expect.
 */
#include "PettyCashFixture.h"
#include "WindowLayoutChecks.h"

#include "common/DrawnText.h"

#include "app/MessageBoxSeam.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// Column ids are distinct bits. UseColumns takes them in the order the columns should appear, and
// Column() turns one into its index in the list's header.
enum : int { ColItem = 1, ColDate = 2, ColAmt = 4, ColUser = 8 };
// Row id that an added item keeps while its insert into t5 has failed.
constexpr DWORD kUnsaved = DWORD(-2);

// A text as a person reads it: without the invisible marks that set the
// direction of its parts, every blank, the no-break ones too, an ordinary space.
QString AsRead(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        // QChar::isSpace is true for no-break spaces as well, so a sum formatted with them
        // compares equal to one written with plain spaces.
        if (!DrawnTextDetail::IsDirectionMark(c))
            out += c.isSpace() ? QChar(u' ') : c;
    }
    return out;
}

// One line of a label's text as painted, so a test can see where the text wraps.
struct PaintedLine {
    QString text;  // as the label holds it, blanks at its end included
    QRectF rect;  // in the label's text rectangle
};

// The lines in which a word-wrapped label of plain text paints its text.
// QLabel hands it to QStyle::drawItemText, that is QPainter::drawText over the
// label's text rectangle (its contents less its margin and indent), which lays
// it out in a QTextLayout with the label's font and the default text option
// (wrapping at word boundaries), every line as wide as that rectangle, one
// under the other with the font's leading between them.
QList<PaintedLine> PaintedLines(const QLabel* label, QRect* textRect = nullptr)
{
    const QFontMetricsF fm(label->font());
    const int margin = label->margin();
    // The margin is taken off all four sides of the contents rectangle.
    QRect r = label->contentsRect().marginsRemoved(QMargins(margin, margin, margin, margin));
    int indent = label->indent();
    // A negative indent on a framed label becomes half the advance of 'x' less the margin;
    // otherwise a negative indent is left alone and never narrows the rectangle.
    if (indent < 0 && label->frameWidth() > 0)
        indent = QFontMetrics(label->font()).horizontalAdvance(u'x') / 2 - margin;
    // visualAlignment resolves leading and trailing alignment for the layout direction, so a
    // right-to-left label is tested the same way.
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    // Only a horizontally aligned label gives up its indent in width.
    if (indent > 0 && (align & (Qt::AlignLeft | Qt::AlignRight)))
        r.setWidth(r.width() - indent);
    if (textRect)
        *textRect = r;

    const QString text = label->text();
    QTextLayout layout(text, label->font());
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QList<PaintedLine> lines;
    // Starting at minus the leading lets the first += put line one at y 0. For example, with
    // leading 1 and line height 15, the lines sit at 0, 16 and 32.
    qreal y = -fm.leading();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A rectangle narrower than nothing is laid out at width 0 rather than a negative width.
        line.setLineWidth(std::max<qreal>(0, r.width()));
        y += fm.leading();
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The line's text is cut from the label text by its start and length, so blanks kept at a
        // line's end stay in it.
        lines.append({text.mid(line.textStart(), line.textLength()),
                      QRectF(line.position(), QSizeF(line.naturalTextWidth(), line.height()))});
    }
    layout.endLayout();
    return lines;
}

// Fixture for these tests, with helpers for the add button, the stored amounts and the selection
// note.
class PettyCashPanel : public PettyCashFixture {
protected:
    // Adds an item with "&+"; the editor is open on it afterwards.
    void ClickAdd()
    {
        auto* add = Ctl<QPushButton>(IDC_ADD_PETTY_CASH);
        // A failed ASSERT here ends only this helper; the calling test goes on.
        ASSERT_TRUE(add && add->isEnabled());
        add->click();
    }
    // The stored amount of the item in the row.
    double StoredAmount(int row)
    {
        const DWORD id = CPettyCashList::RowId(List()->topLevelItem(row));
        // Rounding to whole cents in SQL makes the value exact to two places. For example, 3.46
        // reads back as 346 cents, then 3.46, so EXPECT_DOUBLE_EQ compares like with like.
        std::int64_t cents = Scalar(QStringLiteral("SELECT CAST(ROUND(f2 * 100) AS INTEGER) FROM t5 WHERE f0=%1").arg(id));
        return double(cents) / 100.0;
    }
    QString Note() const { return Ctl<QLabel>(IDC_PETTY_SELECTION_NOTE)->text(); }
};

TEST_F(PettyCashPanel, AddingEditsTheNewItemAndTabPassesOverTheDate)
{
    // Date comes first so that Item, not Date, is the first column the editor opens on.
    UseColumns({ColDate, ColItem, ColAmt, ColUser});
    Open(kUS);
    ClickAdd();
    ASSERT_EQ(List()->topLevelItemCount(), 1);
    const DWORD id = CPettyCashList::RowId(List()->topLevelItem(0));
    // The new row's id is the highest in t5, so adding inserts the row at once rather than when
    // editing ends.
    EXPECT_EQ(static_cast<long long>(id), Scalar(QStringLiteral("SELECT MAX(f0) FROM t5"))) << "stored at once";
    ASSERT_TRUE(Editor()->IsActive());
    EXPECT_EQ(Editor()->ColumnId(), ColItem) << "the first column that is edited";
    // The date shown is the one the dialog itself formats for the item.
    EXPECT_EQ(Cell(0, ColDate), m_dlg->FormatPettyCell(ColDate, *m_dlg->PettyCash().FindPettyCashById(id), 0));
    EXPECT_FALSE(Cell(0, ColDate).isEmpty());

    struct Step {
        const char* typed;
        int key;
        int nextColumn;  // 0: no edit afterwards
    };
    // Steps run in order on the one editor. Tab from Item goes to Amt past Date, from the last
    // column wraps to Item, Backtab wraps back to User, and Return ends the edit.
    const Step steps[] = {
        {"Stamps", Qt::Key_Tab, ColAmt},  // over the date
        {"4.5", Qt::Key_Tab, ColUser},
        {nullptr, Qt::Key_Tab, ColItem},  // from the last column back to the first editable one
        {nullptr, Qt::Key_Backtab, ColUser},
        {nullptr, Qt::Key_Return, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed ? s.typed : "no text");
        // A step with no text only presses its key.
        TypeInEditor(s.typed ? QString::fromUtf8(s.typed) : QString(), s.key);
        // The editor stays open exactly when the step names a next column.
        EXPECT_EQ(Editor()->IsActive(), s.nextColumn != 0);
        if (s.nextColumn) {
            EXPECT_EQ(Editor()->ColumnId(), s.nextColumn);
        }
    }
    EXPECT_EQ(Cell(0, ColItem), QStringLiteral("Stamps"));
    EXPECT_EQ(Cell(0, ColAmt), QStringLiteral("$4.50"));
    // Only one row exists in t5, so the edit changed the added row and added no other.
    EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t5")), QStringList{"Stamps"});
    EXPECT_EQ(m_dlg->focusWidget(), List()) << "Enter gives the list the focus back";

    // A column too narrow for the editor is passed over as well.
    List()->header()->setMinimumSectionSize(1);
    List()->header()->resizeSection(Column(ColAmt), 4);
    // The second argument is a column index, not an id, hence Column().
    ASSERT_TRUE(m_dlg->BeginPettyCellEdit(0, Column(ColItem)));
    TypeInEditor(QString(), Qt::Key_Tab);
    EXPECT_EQ(Editor()->ColumnId(), ColUser);
    // Escape closes the editor so nothing is left open when the test ends.
    TypeInEditor(QString(), Qt::Key_Escape);
}

TEST_F(PettyCashPanel, TypedValuesReachTheItemTheDatabaseAndTheTotals)
{
    UseColumns({ColItem, ColDate, ColAmt, ColUser});
    AddItem(QStringLiteral("Stamps"), 5.0);
    // Every case checks the difference as 20.0 less the stored amount.
    Open(kUS, 20.0);
    ASSERT_EQ(List()->topLevelItemCount(), 1);
    struct Case {
        const char* name;
        int column;
        const char* typed;  // replaces the selected part of the cell
        int key;
        const char* cell;
        double stored;
        int beeps;
    };
    // Cases run in order on the same row, each starting from the one before. "7x" is refused with
    // one beep and $7.25 stays; the cleared amount stores 0; 3.456 rounds to 3.46; Escape after
    // typing 9 keeps 3.46; the name case leaves the amount as it was.
    const Case cases[] = {
        {"amount", ColAmt, "7.25", Qt::Key_Return, "$7.25", 7.25, 0},
        {"amount that is no number", ColAmt, "7x", Qt::Key_Return, "$7.25", 7.25, 1},
        {"cleared amount", ColAmt, "", Qt::Key_Return, "$0", 0.0, 0},
        {"amount rounded to the currency", ColAmt, "3.456", Qt::Key_Tab, "$3.46", 3.46, 0},
        {"Escape cancels", ColAmt, "9", Qt::Key_Escape, "$3.46", 3.46, 0},
        {"name", ColItem, " Taxi ", Qt::Key_Return, "Taxi", 3.46, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for each case, so the beeps counted are that case's own.
        MessageBoxScript boxes;
        ASSERT_TRUE(m_dlg->BeginPettyCellEdit(0, Column(c.column)));
        // Typed text replaces only the selected part of the cell, so clearing needs select-all and
        // Delete first.
        if (c.typed[0] == 0) {
            Press(EditorWidget(), Qt::Key_A, Qt::ControlModifier);
            Press(EditorWidget(), Qt::Key_Delete);
        }
        TypeInEditor(QString::fromUtf8(c.typed), c.key);
        // Tab moves the editor to the next column instead of closing it; the Escape closes that
        // edit so the next case can begin its own.
        if (c.key != Qt::Key_Tab) {
            EXPECT_FALSE(Editor()->IsActive());
        } else {
            TypeInEditor(QString(), Qt::Key_Escape);
        }
        EXPECT_TRUE(m_dlg->isVisible());
        EXPECT_EQ(Cell(0, c.column), QString::fromUtf8(c.cell));
        EXPECT_DOUBLE_EQ(StoredAmount(0), c.stored);
        EXPECT_DOUBLE_EQ(m_dlg->PettyCash().items.first().amt, c.stored);
        // The totals are shown with two decimals and no currency sign, as QString::number with 'f'
        // and 2 gives them.
        EXPECT_EQ(Field(IDC_PETTY_CASH_TOTAL)->text(), QString::number(c.stored, 'f', 2));
        EXPECT_EQ(Field(IDC_DIFFERENCE)->text(), QString::number(20.0 - c.stored, 'f', 2));
        EXPECT_EQ(boxes.Beeps().size(), c.beeps);
    }
    EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t5")), QStringList{"Taxi"});

    // Kept across runs.
    Open(kUS);
    ASSERT_EQ(List()->topLevelItemCount(), 1);
    EXPECT_EQ(Cell(0, ColItem), QStringLiteral("Taxi"));
    EXPECT_EQ(Cell(0, ColAmt), QStringLiteral("$3.46"));
}

TEST_F(PettyCashPanel, ANewNameTypedForTheUserAddsThePerson)
{
    UseColumns({ColItem, ColUser});
    const int ann = AddUser(QStringLiteral("Ann"));
    AddItem(QStringLiteral("Stamps"), 5.0);
    Open(kUS);
    ASSERT_TRUE(m_dlg->BeginPettyCellEdit(0, Column(ColUser)));
    ASSERT_EQ(Editor()->Type(), PettyCellEditor::TypeCombo);
    // Only Ann is offered at first.
    EXPECT_EQ(Editor()->ComboBox()->count(), 1);
    // Its own drop-down list taking the keys does not end the edit.
    Editor()->ComboBox()->showPopup();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Editor()->IsActive());
    Editor()->ComboBox()->hidePopup();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Editor()->IsActive());
    TypeInEditor(QStringLiteral("zoe"), Qt::Key_Return);

    const long long zoe = Scalar(QStringLiteral("SELECT f0 FROM t4 WHERE f1='zoe'"));
    // The new person gets a higher id in t4 than Ann.
    EXPECT_GT(zoe, ann);
    // f5 of the item row holds the person's id from t4.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT f5 FROM t5")), zoe);
    EXPECT_EQ(Cell(0, ColUser), QStringLiteral("zoe"));
    // findText gives index 1, so zoe follows Ann in the Counted-By list.
    EXPECT_EQ(CountedBy()->findText(QStringLiteral("zoe")), 1) << "the Counted-By list has the new person";

    // A known name in another letter case is that person; nobody new is added.
    ASSERT_TRUE(m_dlg->BeginPettyCellEdit(0, Column(ColUser)));
    TypeInEditor(QStringLiteral("ANN"), Qt::Key_Return);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT f5 FROM t5")), ann);
    // Still only Ann and zoe in t4.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(1) FROM t4")), 2);

    // Renamed with "+", the person's items show the new spelling.
    CountedBy()->setEditText(QStringLiteral("ANN"));
    Ctl<QPushButton>(IDC_ADD_USER)->click();
    EXPECT_EQ(Cell(0, ColUser), QStringLiteral("ANN"));
}

TEST_F(PettyCashPanel, AtTheLimitAddingIsRefused)
{
    // The recursive query inserts 1024 rows, numbered 1 to 1024, in one statement.
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1024) "
                        "INSERT INTO t5 (f1, f2, f3) SELECT 'Item ' || i, 1, 1 FROM n"));
    Open(kUS);
    ASSERT_EQ(List()->topLevelItemCount(), 1024);
    // At 1024 rows the add button is disabled.
    EXPECT_FALSE(Ctl(IDC_ADD_PETTY_CASH)->isEnabled());
    // The menu's command stays enabled and refuses as Ctrl+N does.
    ASSERT_TRUE(m_dlg->Command(ID_EDIT_ADD_PETTY_CASH_ITEM)->isEnabled());

    MessageBoxScript boxes;
    List()->setFocus();
    // Both Ctrl+N and the menu command are tried, and each is refused with its own stop beep,
    // hence the two MB_ICONHAND entries.
    Press(List(), Qt::Key_N, Qt::ControlModifier);
    m_dlg->Command(ID_EDIT_ADD_PETTY_CASH_ITEM)->trigger();
    EXPECT_EQ(List()->topLevelItemCount(), 1024);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(1) FROM t5")), 1024);
    EXPECT_EQ(boxes.Beeps(), (QList<UINT>{MB_ICONHAND, MB_ICONHAND}));
    EXPECT_FALSE(Editor()->IsActive());
}

// An item whose save failed keeps the row id -2: no second one is added,
// and its row takes the stored id when a later save gets it in.
TEST_F(PettyCashPanel, AnUnsavedItemBlocksAddingUntilItIsStored)
{
    Open(kUS);
    // From here inserts into t5 fail, so the added item cannot be stored.
    RefuseInserts("t5", true);
    MessageBoxScript boxes;
    ClickAdd();
    ASSERT_EQ(List()->topLevelItemCount(), 1);
    EXPECT_EQ(CPettyCashList::RowId(List()->topLevelItem(0)), kUnsaved);
    // The failed save gives one beep.
    EXPECT_EQ(boxes.Beeps().size(), 1);
    TypeInEditor(QStringLiteral("Stamps"), Qt::Key_Return);
    // With an unsaved item in the list, the add accelerator adds no second row.
    m_dlg->Command(ID_ACCEL_ADD_PETTY_CASH_ITEM)->trigger();
    EXPECT_EQ(List()->topLevelItemCount(), 1);

    RefuseInserts("t5", false);
    // Once inserts are allowed again, saving stores the item and gives its row the new id.
    EXPECT_TRUE(m_dlg->SavePettyCashItems(TRUE));
    const long long stored = Scalar(QStringLiteral("SELECT f0 FROM t5 WHERE f1='Stamps'"));
    EXPECT_GT(stored, 0);
    EXPECT_EQ(static_cast<long long>(CPettyCashList::RowId(List()->topLevelItem(0))), stored);
    // With no unsaved item left, adding works again.
    ClickAdd();
    EXPECT_EQ(List()->topLevelItemCount(), 2);
}

TEST_F(PettyCashPanel, RemovingAsksWithTheItemsAndTheirTotal)
{
    UseColumns({ColItem, ColDate, ColAmt, ColUser});
    const int ann = AddUser(QStringLiteral("Ann"));
    AddItem(QStringLiteral("Stamps"), 5.0, kUS, ann);
    AddItem(QStringLiteral("Coffee"), 2.5);
    AddItem(QStringLiteral("Taxi"), 7.0, kGermany);
    // An item with no name and a zero amount, but with a user.
    AddItem(QString(), 0.0, kUS, ann);
    Open(kUS);
    ASSERT_EQ(List()->topLevelItemCount(), 4);
    // Every item is added with the same date, so row 0's date stands for all rows in the expected
    // texts.
    const QString date = Cell(0, ColDate);
    ASSERT_FALSE(date.isEmpty());

    struct Case {
        const char* name;
        std::initializer_list<int> rows;
        QString text;
        UINT defaultButton;
    };
    const QString one = gStrings.GetString(IDS_ASK_REMOVE_PETTY_ITEM);
    const QString several = gStrings.GetString(IDS_ASK_REMOVE_PETTY_ITEMS);
    const QString addedBy = gStrings.GetString(IDS_PETTY_ADDED_BY);
    const QString total = gStrings.GetString(IDS_TOTAL);
    // One item lists its name, date and amount on one line and the added-by line below, and leaves
    // out whatever it lacks. Several items give a count, plus a total only when all share one
    // currency; the Germany item makes two currencies. MB_DEFBUTTON2 makes No the default for one
    // item, and MB_DEFBUTTON1 makes Yes the default for several.
    const Case cases[] = {
        {"every part", {0}, one + "\n\nStamps, " + date + ", $5\n" + addedBy + " Ann", MB_DEFBUTTON2},
        {"no user", {1}, one + "\n\nCoffee, " + date + ", $2.50", MB_DEFBUTTON2},
        {"only a user", {3}, one + "\n\n" + date + "\n" + addedBy + " Ann", MB_DEFBUTTON2},
        {"one currency", {0, 1}, FormatString(several, 2) + "\n\n" + total + ": $7.50", MB_DEFBUTTON1},
        {"two currencies", {0, 1, 2}, FormatString(several, 3), MB_DEFBUTTON1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.rows);
        MessageBoxScript boxes;
        // Answering No: the call still returns true and every row stays.
        boxes.Answer(IDNO);
        EXPECT_TRUE(m_dlg->RemoveSelectedPettyCashItems());
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text, c.text);
        EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONWARNING) | c.defaultButton);
        EXPECT_EQ(List()->topLevelItemCount(), 4) << "No keeps them";
    }

    // Yes removes them from the list and the database, with Delete as with "&-".
    Select({0, 2});
    MessageBoxScript boxes;
    boxes.Answer(IDYES);
    List()->setFocus();
    Press(List(), Qt::Key_Delete);
    EXPECT_EQ(boxes.Boxes().size(), 1);
    // Coffee and the nameless item remain, in id order.
    EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t5 ORDER BY f0")), (QStringList{"Coffee", QString()}));
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    // 2.50 is Coffee's 2.50 plus the nameless item's 0; Taxi, in another currency, is gone.
    EXPECT_EQ(Field(IDC_PETTY_CASH_TOTAL)->text(), QStringLiteral("2.50")) << "the totals follow";
    // After removal the selection moves to the last remaining row.
    EXPECT_EQ(List()->selectedItems(), QList<QTreeWidgetItem*>{List()->topLevelItem(1)}) << "the last row";
}

TEST_F(PettyCashPanel, AnEmptyItemGoesWithoutAsking)
{
    AddItem(QStringLiteral("Coffee"), 2.5);
    Open(kUS);
    ClickAdd();
    // Blanks only leave the name empty, and with amount 0 the item counts as empty.
    TypeInEditor(QStringLiteral("   "), Qt::Key_Return);
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    Select({1});
    MessageBoxScript boxes;
    Ctl<QPushButton>(IDC_REMOVE_PETTY_CASH)->click();
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_EQ(List()->topLevelItemCount(), 1);
    // The empty item is removed from t5 as well, not only from the list.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(1) FROM t5")), 1);
}

TEST_F(PettyCashPanel, TheSelectionNoteAndButtonsFollowTheSelection)
{
    AddItem(QStringLiteral("Stamps"), 5.0);
    AddItem(QStringLiteral("Coffee"), 2.5);
    AddItem(QStringLiteral("Taxi"), 7.0, kGermany);
    Open(kUS);
    const QString sum = gStrings.GetString(IDS_PETTY_SELECTED_SUM);
    struct Case {
        std::initializer_list<int> rows;
        QString note;
    };
    // No selection and a single item show no note. Stamps and Coffee sum to $7.50. Adding the
    // Germany item mixes currencies, and the sum shows as "-".
    const Case cases[] = {
        {{}, QString()},
        {{2}, QString()},
        {{0, 1}, QString(sum).replace("#A#", "$7.50")},
        {{0, 1, 2}, QString(sum).replace("#A#", "-")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        Select(c.rows);
        EXPECT_EQ(Note(), c.note);
        // The remove button and command are enabled exactly when a row is selected.
        EXPECT_EQ(Ctl(IDC_REMOVE_PETTY_CASH)->isEnabled(), c.rows.size() > 0);
        EXPECT_EQ(m_dlg->Command(ID_EDIT_REMOVE_PETTY_CASH_ITEMS)->isEnabled(), c.rows.size() > 0);
    }
}

// The note on three selected items shows its whole sum at every size the
// window is built in, in either language, collapsed or expanded, over no
// other control; a sum too wide for one line takes a second one.
TEST_F(PettyCashPanel, TheSelectionNoteShowsItsWholeTextAtEverySize)
{
    // 12345.67 gives a sum that must fit on one line (checked below); 2.5e9 gives one wide enough
    // that it may wrap.
    for (const double amount : {12345.67, 2.5e9}) {
        for (int i = 0; i < 3; ++i)
            AddItem(QStringLiteral("Item %1").arg(i), amount);
        for (const bool russian : {false, true}) {
            // The Russian interface lasts for one iteration only; the optional is destroyed at the
            // end of each pass.
            std::optional<ScopedRussianInterface> language;
            if (russian)
                language.emplace();
            for (int points = CPelkoraApp::kMinMainWindowPointSize; points <= 14; ++points) {
                SCOPED_TRACE(testing::Message() << amount << (russian ? " Russian " : " English ") << points << " pt");
                OpenAt(kUS, points);
                Select({0, 1, 2});
                // Both states are checked. The second trigger returns the window to its starting
                // state before the next size reopens it.
                for (int expanded = 0; expanded < 2; ++expanded) {
                    const auto* note = Ctl<QLabel>(IDC_PETTY_SELECTION_NOTE);
                    ASSERT_FALSE(note->text().isEmpty());
                    if (amount < 1e6) {
                        // As wide as the whole text in one line, so the smaller sum is never
                        // wrapped.
                        EXPECT_GE(note->width(), QFontMetrics(note->font()).horizontalAdvance(note->text()))
                            << note->text().toStdString();
                    }
                    // Tall enough for the text wrapped at the label's width.
                    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << note->text().toStdString();
                    EXPECT_TRUE(note->isVisible());
                    EXPECT_TRUE(m_dlg->rect().contains(note->geometry()));
                    EXPECT_EQ(LayoutFaults(m_dlg.get()), QStringList());
                    m_dlg->Command(ID_VIEW_EXPAND_PETTY_CASH_LIST)->trigger();
                }
            }
        }
        // Clearing t5 leaves exactly three items for the next amount.
        Exec(QStringLiteral("DELETE FROM t5"));
    }
}

// A sum whose formatted text holds blanks (groups of digits parted by a
// space, a symbol after a space) is never broken over two lines: where the
// note on three selected items wraps, its whole sum, number and symbol,
// stands on one line of the label as the label paints it, and the note shows
// its whole text, in either language, at every size.
TEST_F(PettyCashPanel, TheSelectionNoteNeverBreaksItsSum)
{
    // Albania and Bulgaria part the groups of digits with a space and write
    // the symbol after a space. Sums of different lengths, so that the note
    // wraps next to the symbol at some size in whatever font the machine has.
    struct Case {
        DWORD country;
        double amount;  // of each of the three items
        const char16_t* sum;  // as read, every blank a space
    };
    // Each sum is three times the amount. For example, 3 × 3.33333e12 = 9.99999e12, read as 9 999
    // 990 000 000.
    const Case cases[] = {
        {355, 2.5e9, u"7 500 000 000 Lekë"},
        {355, 3.33333e12, u"9 999 990 000 000 Lekë"},
        {359, 3.33333e11, u"999 999 000 000 лв."},
        {359, 3.33333e12, u"9 999 990 000 000 лв."},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            AddItem(QStringLiteral("Item %1").arg(i), c.amount, c.country);
        const QString sum = QString::fromUtf16(c.sum);
        for (const bool russian : {false, true}) {
            std::optional<ScopedRussianInterface> language;
            if (russian)
                language.emplace();
            // The expected note in reading form, for comparison with the label's text.
            const QString whole = AsRead(QString(gStrings.GetString(IDS_PETTY_SELECTED_SUM)).replace("#A#", sum));
            for (int points = CPelkoraApp::kMinMainWindowPointSize; points <= 14; ++points) {
                SCOPED_TRACE(testing::Message() << c.country << " " << sum.toStdString()
                                                << (russian ? " Russian " : " English ") << points << " pt");
                OpenAt(c.country, points);
                Select({0, 1, 2});
                for (int expanded = 0; expanded < 2; ++expanded) {
                    const auto* note = Ctl<QLabel>(IDC_PETTY_SELECTION_NOTE);
                    // PaintedLines models only word-wrapped plain text, so other labels would be
                    // measured wrongly.
                    ASSERT_TRUE(note->wordWrap());
                    ASSERT_FALSE(note->textFormat() == Qt::RichText ||
                                 (note->textFormat() == Qt::AutoText && Qt::mightBeRichText(note->text())));
                    EXPECT_EQ(AsRead(note->text()), whole) << "the whole note, nothing left out";

                    QRect textRect;
                    const QList<PaintedLine> lines = PaintedLines(note, &textRect);
                    ASSERT_FALSE(lines.isEmpty());
                    QStringList read;
                    for (const PaintedLine& line : lines)
                        read << AsRead(line.text);
                    const std::string shown = read.join(u'|').toStdString();
                    // The label measures its text as it paints it: as many lines.
                    const QRect measured = note->fontMetrics().boundingRect(
                        QRect(0, 0, textRect.width(), 2000), Qt::TextWordWrap | note->alignment(), note->text());
                    EXPECT_LT(std::abs(measured.height() - lines.last().rect.bottom()),
                              note->fontMetrics().lineSpacing() / 2.0)
                        << shown;

                    // Lines are compared in reading form, so a sum split across two lines is found
                    // in no line and the count is 0.
                    const auto holdsSum = [&](const QString& line) { return line.contains(sum); };
                    EXPECT_EQ(std::count_if(read.cbegin(), read.cend(), holdsSum), 1) << "the sum on one line: " << shown;
                    for (const PaintedLine& line : lines)
                        EXPECT_LE(line.rect.right(), textRect.width()) << "as wide as the label: " << shown;
                    // The last line ends inside the text rectangle's height.
                    EXPECT_LE(lines.last().rect.bottom(), textRect.height()) << "as high as the label: " << shown;
                    m_dlg->Command(ID_VIEW_EXPAND_PETTY_CASH_LIST)->trigger();
                }
            }
        }
        Exec(QStringLiteral("DELETE FROM t5"));
    }
}

TEST_F(PettyCashPanel, ARowsAccessibleNameJoinsItsCellsInWords)
{
    UseColumns({ColItem, ColDate, ColAmt, ColUser});
    const int ann = AddUser(QStringLiteral("Ann"));
    AddItem(QStringLiteral("Refund"), -5.0, kUS, ann);
    AddItem(QStringLiteral("Gift"), 0.0);
    Open(kUS);
    const QString date = Cell(0, ColDate);
    // A negative amount is read as the negative word followed by the amount without sign. Cells
    // join as sentences, with the date and added-by parts led by their words.
    const QString expected = "Refund. " + gStrings.GetString(IDS_PETTY_COL_DATE) + " " + date + ". Amount: " +
                             gStrings.GetString(IDS_ACC_NEGATIVE) + " $5. " + gStrings.GetString(IDS_ADDED_BY_WORDS) +
                             " Ann";
    EXPECT_EQ(List()->topLevelItem(0)->data(0, Qt::AccessibleTextRole).toString(), expected);
    // An item with no user leaves out the added-by part.
    EXPECT_EQ(List()->topLevelItem(1)->data(0, Qt::AccessibleTextRole).toString(),
              "Gift. " + gStrings.GetString(IDS_PETTY_COL_DATE) + " " + date + ". Amount: $0");
}

TEST_F(PettyCashPanel, TheColumnLayoutIsReadBackIntoTheSettings)
{
    UseColumns({ColItem, ColDate, ColAmt});
    // Index 1 is Date, the second column given to UseColumns.
    m_app.Settings().PettyCashCols[1].width = 37;
    Open(kUS);
    QHeaderView* header = List()->header();
    EXPECT_EQ(header->sectionSize(Column(ColDate)), 37);
    EXPECT_GT(header->sectionSize(Column(ColAmt)), 0);

    // The user drags Amt to the front, then widens Item.
    header->moveSection(header->visualIndex(Column(ColAmt)), 0);
    QCoreApplication::processEvents();
    header->resizeSection(Column(ColItem), 120);
    // Releasing the mouse on the header is what reads the new order and widths back into the
    // settings.
    QTest::mouseRelease(header->viewport(), Qt::LeftButton);
    const QList<_COL_ID_WIDTH>& cols = m_app.Settings().PettyCashCols;
    ASSERT_EQ(cols.size(), 3);
    EXPECT_EQ(cols[0].id, ColAmt);
    EXPECT_EQ(cols[1].id, ColItem);
    EXPECT_EQ(cols[1].width, 120);
    EXPECT_EQ(cols[2].id, ColDate);
    // Date keeps its width of 37, since only Item was resized.
    EXPECT_EQ(cols[2].width, 37);

    // The next window shows that layout; "&Reset to Defaults" keeps the
    // order and makes every width automatic again.
    Open(kUS);
    header = List()->header();
    EXPECT_EQ(header->logicalIndex(0), Column(ColAmt));
    EXPECT_EQ(header->sectionSize(Column(ColItem)), 120);
    // Resetting keeps the order but sets every width to -1, so the next layout sizes the columns
    // itself.
    m_dlg->Command(ID_PETTY_HEADER_RESET_COLUMNS)->trigger();
    for (const _COL_ID_WIDTH& c : m_app.Settings().PettyCashCols)
        EXPECT_EQ(c.width, -1) << c.id;
    EXPECT_EQ(header->logicalIndex(0), Column(ColAmt));
    EXPECT_NE(header->sectionSize(Column(ColDate)), 37);
}

TEST_F(PettyCashPanel, TheExpandedListTakesTheLogosPlace)
{
    // The test starts collapsed, whatever the settings held before.
    m_app.Settings().opts.ExpandPettyCashLst = 0;
    Open(kUS);
    QAction* expand = m_dlg->Command(ID_VIEW_EXPAND_PETTY_CASH_LIST);
    const QRect collapsed = List()->geometry();
    EXPECT_FALSE(m_dlg->IsPettyListExpanded());
    EXPECT_TRUE(Ctl(IDC_LOGO_FRAME)->isVisible());

    expand->trigger();
    EXPECT_TRUE(m_dlg->IsPettyListExpanded());
    EXPECT_TRUE(expand->isChecked());
    EXPECT_FALSE(Ctl(IDC_LOGO_FRAME)->isVisible());
    // Expanding keeps the list's bottom edge and moves its top up into the logo's space.
    EXPECT_EQ(List()->geometry().bottom(), collapsed.bottom());
    EXPECT_LT(List()->y(), collapsed.y());
    const int rowAreaTop = Ctl(IDC_ROW_AREA)->y() - m_dlg->MenuBar()->height();
    // The group's top sits three quarters of the way from the menu bar to the row area. For
    // example, with a menu bar 20 high and the row area at 420, it sits at 20 + 400 × 3 / 4 = 320.
    EXPECT_EQ(Ctl(IDC_PETTY_CASH_GROUP)->y(), m_dlg->MenuBar()->height() + rowAreaTop * 3 / 4);
    DWORD stored = 0;
    // Each state change is written to the profile at once.
    EXPECT_TRUE(m_app.Profile().ReadDword(QStringLiteral("ExpandPettyCashLst"), stored));
    EXPECT_EQ(stored, 1u);

    expand->trigger();
    EXPECT_EQ(List()->geometry(), collapsed);
    EXPECT_TRUE(Ctl(IDC_LOGO_FRAME)->isVisible());
    EXPECT_TRUE(m_app.Profile().ReadDword(QStringLiteral("ExpandPettyCashLst"), stored));
    EXPECT_EQ(stored, 0u);
}

TEST_F(PettyCashPanel, TheListsKeysBeginEditsAndCtrlAIsTheEditorsOwn)
{
    AddItem(QStringLiteral("Stamps"), 5.0);
    AddItem(QStringLiteral("Coffee"), 2.5);
    AddItem(QStringLiteral("Taxi"), 7.0);
    Open(kUS);
    List()->setFocus();
    List()->setCurrentItem(List()->topLevelItem(1));
    // Return in the list opens the editor on the current row's Item column.
    Press(List(), Qt::Key_Return);
    ASSERT_TRUE(Editor()->IsActive());
    EXPECT_EQ(Editor()->RowId(), CPettyCashList::RowId(List()->topLevelItem(1)));
    EXPECT_EQ(Editor()->ColumnId(), ColItem);

    List()->topLevelItem(0)->setSelected(true);
    Press(EditorWidget(), Qt::Key_End);
    // In the editor Ctrl+A selects its own text and leaves the list's two selected rows alone.
    Press(EditorWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Editor()->EditBox()->selectedText(), QStringLiteral("Coffee"));
    EXPECT_EQ(List()->selectedItems().size(), 2) << "the list's selection is left alone";

    // A click in the list ends the edit.
    QTest::keyClicks(EditorWidget(), QStringLiteral("Tea"));
    // A click on another row ends the edit and keeps the typed text.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->CellRect(0, 0).center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(Editor()->IsActive());
    EXPECT_EQ(Cell(1, ColItem), QStringLiteral("Tea"));
    // Saved when the list loses the focus.
    Field(IDC_CASH_DRAWER_AMT)->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t5 ORDER BY f0")), (QStringList{"Stamps", "Tea", "Taxi"}));

    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, List()->CellRect(0, Column(ColAmt)).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(Editor()->IsActive());
    EXPECT_EQ(Editor()->ColumnId(), ColAmt);
    // The editor opens before the first digit of "$5" and selects the digits only.
    EXPECT_EQ(Editor()->EditBox()->cursorPosition(), 1) << "before the first digit";
    EXPECT_EQ(Editor()->EditBox()->selectedText(), QStringLiteral("5"));
}

TEST_F(PettyCashPanel, TheItemMenuActsOnTheClickedCellOrTheFocusedRow)
{
    AddItem(QStringLiteral("Stamps"), 5.0);
    AddItem(QStringLiteral("Coffee"), 2.5);
    Open(kUS);
    // The menu is looked up anew at each call, so it finds whichever menu is alive after earlier
    // ones were closed and their deferred deletes flushed.
    const auto menu = [this] { return m_dlg->findChild<QMenu*>(QStringLiteral("133")); };
    const auto enabled = [this](int id) { return m_dlg->Command(id)->isEnabled(); };

    // A right click on a cell: the menu at the pointer, "&Edit..." edits that cell.
    const QPoint cell = List()->CellRect(1, Column(ColAmt)).center();
    // A synthetic mouse context-menu event at the centre of row 1's Amt cell.
    QContextMenuEvent click(QContextMenuEvent::Mouse, cell, List()->viewport()->mapToGlobal(cell));
    QCoreApplication::sendEvent(List()->viewport(), &click);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->defaultAction(), m_dlg->Command(ID_PETTY_MENU_EDIT));
    EXPECT_TRUE(enabled(ID_PETTY_MENU_EDIT));
    // The menu's remove is disabled because no row is selected yet.
    EXPECT_FALSE(enabled(ID_PETTY_MENU_REMOVE)) << "nothing selected";
    m_dlg->Command(ID_PETTY_MENU_EDIT)->trigger();
    ASSERT_TRUE(Editor()->IsActive());
    EXPECT_EQ(Editor()->RowId(), CPettyCashList::RowId(List()->topLevelItem(1)));
    EXPECT_EQ(Editor()->ColumnId(), ColAmt);
    TypeInEditor(QString(), Qt::Key_Escape);
    menu()->close();
    // Flushing deferred deletes removes the closed menu, so the next lookup does not find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Below the rows there is no cell to edit.
    const QPoint below(4, List()->viewport()->height() - 4);
    QContextMenuEvent empty(QContextMenuEvent::Mouse, below, List()->viewport()->mapToGlobal(below));
    QCoreApplication::sendEvent(List()->viewport(), &empty);
    EXPECT_FALSE(enabled(ID_PETTY_MENU_EDIT));
    menu()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Shift+F10: beside the focused row, for that row.
    List()->setFocus();
    List()->setCurrentItem(List()->topLevelItem(0));
    // The spy records the global point the list asks the menu to open at.
    QSignalSpy asked(List(), &CPettyCashList::itemMenuRequested);
    Press(List(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_NE(menu(), nullptr);
    ASSERT_EQ(asked.count(), 1);
    const QRect row = List()->visualItemRect(List()->topLevelItem(0));
    const QPoint at = List()->viewport()->mapFromGlobal(asked[0][0].toPoint());
    // From the keyboard the menu opens at the focused row's bottom edge, within its width.
    EXPECT_EQ(at.y(), row.bottom());
    EXPECT_TRUE(row.contains(at.x(), row.center().y()));
    EXPECT_TRUE(enabled(ID_PETTY_MENU_REMOVE));
    m_dlg->Command(ID_PETTY_MENU_EDIT)->trigger();
    ASSERT_TRUE(Editor()->IsActive());
    // With no cell clicked, Edit opens the row's first editable column, Item.
    EXPECT_EQ(Editor()->ColumnId(), ColItem);
    menu()->close();
}

} // namespace
