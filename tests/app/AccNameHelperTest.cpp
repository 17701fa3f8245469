/*
 * Tests the accessibility helpers against real Qt widgets. CAccNameHelper sets names on a dialog's
 * controls by id and takes them back. A list server names item-view rows through a callback, and a
 * value server answers a control's value through another. Each test reads the result back through
 * QAccessible interfaces, the path an assistive tool takes, then removes the server and checks
 * that the default names and values return.
 */
#include "app/AccNameHelper.h"

#include "QtPrinters.h"
#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QAccessibleInterface* Accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// Reading the Name through the interface rather than accessibleName() also covers a control whose
// name comes from its own text, as the "+" button's does once its set name is taken back.
QString NameOf(QObject* o) { return Accessible(o)->text(QAccessible::Name); }

// A dialog with an icon-like button (1045), an amount field (1012) and a list (1046).
class AccDialog : public QDialog {
public:
    // The object names are the decimal ids the helper is called with, so 1045, 1012 and 1046
    // resolve to these three widgets and 1099 to none.
    AccDialog()
    {
        auto* layout = new QVBoxLayout(this);
        add = new QPushButton(QStringLiteral("+"), this);
        add->setObjectName(QStringLiteral("1045"));
        // The leading minus matters to the value test, where AmountValue turns "-12.50" into
        // "negative 12.50".
        amount = new QLineEdit(QStringLiteral("-12.50"), this);
        amount->setObjectName(QStringLiteral("1012"));
        list = new QTreeWidget(this);
        list->setObjectName(QStringLiteral("1046"));
        // Two columns let the list test check that the second cell of a row carries the same name
        // as the first.
        list->setColumnCount(2);
        for (const char* item : {"Stamps", "Coffee", "Taxi"})
            list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf8(item), QStringLiteral("1.00")}));
        layout->addWidget(add);
        layout->addWidget(amount);
        layout->addWidget(list);
    }

    QPushButton* add;
    QLineEdit* amount;
    QTreeWidget* list;
};

// Setting a name records what the control had, and ClearAll puts that back: the button returns to
// the name derived from its text, the field to the "Amount" name it had before the helper touched
// it.
TEST(AccNameHelper, NamesControlsAndTakesTheNamesBack)
{
    AccDialog dlg;
    dlg.amount->setAccessibleName(QStringLiteral("Amount"));
    CAccNameHelper helper;
    ASSERT_TRUE(helper.SetAccessibleName(&dlg, 1045, QStringLiteral("Add petty cash item")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(helper.SetAccessibleName(&dlg, 1012, QStringLiteral("Cash drawer amount")));
    EXPECT_EQ(NameOf(dlg.add), QStringLiteral("Add petty cash item"));
    EXPECT_EQ(NameOf(dlg.amount), QStringLiteral("Cash drawer amount"));

    // Reset first so the not-found code can only have come from the failing call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(helper.SetAccessibleName(&dlg, 1099, QStringLiteral("No such control")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    EXPECT_TRUE(helper.ClearAll());
    EXPECT_EQ(NameOf(dlg.add), QStringLiteral("+")) << "the control's own name again";
    EXPECT_EQ(NameOf(dlg.amount), QStringLiteral("Amount")) << "the name it had before";
    // Nothing is left to take back; a control named since is not touched.
    dlg.add->setAccessibleName(QStringLiteral("kept"));
    // With nothing recorded, ClearAll still returns TRUE and leaves a name set later alone.
    EXPECT_TRUE(helper.ClearAll());
    EXPECT_EQ(NameOf(dlg.add), QStringLiteral("kept"));
}

// Names even rows "Item n: <text>"; odd rows keep their own name.
BOOL NameEvenRows(QWidget* list, int item, QString& text, void* context)
{
    // Counts every call, odd rows included, so the test can see that each item was asked about
    // when the server was made.
    ++*static_cast<int*>(context);
    // FALSE leaves text untouched and tells the server to keep the item's default name.
    if (item % 2)
        return FALSE;
    auto* tree = static_cast<QTreeWidget*>(list);
    // Column 0 is the name column; for item 2 of the dialog's list this gives "Item 2: Taxi".
    text = QStringLiteral("Item %1: %2").arg(item).arg(tree->topLevelItem(item)->text(0));
    return TRUE;
}

// The placeholder strings turn a missing table interface or cell into a readable mismatch instead
// of a null dereference.
QString CellName(QAbstractItemView* view, int row, int column)
{
    QAccessibleTableInterface* table = Accessible(view)->tableInterface();
    if (!table)
        return QStringLiteral("<no table>");
    QAccessibleInterface* cell = table->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>");
}

TEST(AccNameHelper, ListItemsAreNamedByTheCallback)
{
    AccDialog dlg;
    // A tree maps its cells through its laid-out rows.
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    int asked = 0;
    auto* server = CreateListViewAccNameServer(dlg.list, &NameEvenRows, &asked);
    ASSERT_NE(server, nullptr);
    // At least one call per initial row; more are allowed.
    EXPECT_GE(asked, 3);

    EXPECT_EQ(CellName(dlg.list, 0, 0), QStringLiteral("Item 0: Stamps"));
    EXPECT_EQ(CellName(dlg.list, 0, 1), QStringLiteral("Item 0: Stamps")) << "the whole row carries the item's name";
    EXPECT_EQ(CellName(dlg.list, 1, 0), QStringLiteral("Coffee")) << "FALSE keeps the default";
    EXPECT_EQ(CellName(dlg.list, 2, 0), QStringLiteral("Item 2: Taxi"));

    QString text;
    // The child index counts from 1, with 0 for the list itself, so index 3 is row 2.
    EXPECT_FALSE(server->GetPropValue(0, text)) << "the list itself";
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(server->GetPropValue(3, text));
    EXPECT_EQ(text, QStringLiteral("Item 2: Taxi"));

    // Items added and changed later are named too.
    dlg.list->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{QStringLiteral("Bus"), QStringLiteral("2.00")}));
    QCoreApplication::processEvents();
    EXPECT_EQ(CellName(dlg.list, 0, 0), QStringLiteral("Item 0: Bus"));
    EXPECT_EQ(CellName(dlg.list, 1, 0), QStringLiteral("Stamps")) << "row 1 is odd now";
    // The changed text shows on the next read with no event processing in between.
    dlg.list->topLevelItem(2)->setText(0, QStringLiteral("Tea"));
    EXPECT_EQ(CellName(dlg.list, 2, 0), QStringLiteral("Item 2: Tea"));

    // Removal clears the caller's pointer; removing again with the null pointer still succeeds.
    EXPECT_TRUE(RemoveListViewAccNameServer(server));
    EXPECT_EQ(server, nullptr);
    EXPECT_EQ(CellName(dlg.list, 0, 0), QStringLiteral("Bus")) << "the default names once the server is gone";
    EXPECT_TRUE(RemoveListViewAccNameServer(server));
}

TEST(AccNameHelper, ListServerOverAStandardModel)
{
    QStandardItemModel model(2, 1);
    model.setItem(0, new QStandardItem(QStringLiteral("a")));
    model.setItem(1, new QStandardItem(QStringLiteral("b")));
    QTableView view;
    view.setModel(&model);
    // It ignores the widget and context, so a null context is fine; rows are numbered from 1,
    // giving "Row 2" for row 1.
    auto name = [](QWidget*, int item, QString& text, void*) -> BOOL {
        text = QStringLiteral("Row %1").arg(item + 1);
        return TRUE;
    };
    auto* server = CreateListViewAccNameServer(&view, name, nullptr);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(CellName(&view, 1, 0), QStringLiteral("Row 2"));
    RemoveListViewAccNameServer(server);
    EXPECT_EQ(CellName(&view, 1, 0), QStringLiteral("b"));

    QPushButton notAList;
    // A widget that is not an item view gets no server, and the last error says why.
    EXPECT_EQ(CreateListViewAccNameServer(&notAList, name, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), kAccResultInvalidArg);
}

// "negative" and the amount for a negative field; FALSE for an empty one.
BOOL AmountValue(QWidget* control, QString& text, void*)
{
    const QString shown = static_cast<QLineEdit*>(control)->text();
    if (shown.isEmpty())
        return FALSE;
    // The minus sign is replaced by the word, so "-12.50" reads "negative 12.50"; any other text
    // is passed on as shown.
    text = shown.startsWith(u'-') ? QStringLiteral("negative ") + shown.mid(1) : shown;
    return TRUE;
}

TEST(AccNameHelper, ControlValuesAreAskedWhenNeeded)
{
    AccDialog dlg;
    dlg.amount->setAccessibleName(QStringLiteral("Cash drawer amount"));
    // An interface made before the server exists is replaced.
    EXPECT_EQ(Accessible(dlg.amount)->text(QAccessible::Value), QStringLiteral("-12.50"));

    // The interface queried just before would stay cached; the server must replace it for the next
    // lookup to report the callback's value.
    auto* server = CreateCtrlAccValueServer(dlg.amount, &AmountValue, nullptr);
    ASSERT_NE(server, nullptr);
    QAccessibleInterface* iface = Accessible(dlg.amount);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("negative 12.50"));
    dlg.amount->setText(QStringLiteral("40.00"));
    // The same interface object is read after the text changes, so the value is worked out at each
    // read and not stored.
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("40.00")) << "asked again each time";
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Cash drawer amount"));
    // The replacement keeps the edit's role, name and text interface: "40.00" has five characters
    // and its first two are "40".
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    ASSERT_NE(iface->textInterface(), nullptr) << "the edit box keeps its text";
    EXPECT_EQ(iface->textInterface()->text(0, 2), QStringLiteral("40"));
    EXPECT_EQ(iface->textInterface()->characterCount(), 5);

    QString text;
    // A line edit has no child 1, so there is no value to give.
    EXPECT_FALSE(server->GetPropValue(1, text)) << "only the control itself has a value";

    dlg.amount->clear();
    // With the field empty AmountValue returns FALSE, and the field's own empty text is reported.
    EXPECT_TRUE(iface->text(QAccessible::Value).isEmpty()) << "FALSE gives the field's own value";

    EXPECT_TRUE(RemoveCtrlAccValueServer(server));
    EXPECT_EQ(server, nullptr);
    dlg.amount->setText(QStringLiteral("-1.00"));
    // After removal a fresh lookup reports the raw text, minus sign and all.
    EXPECT_EQ(Accessible(dlg.amount)->text(QAccessible::Value), QStringLiteral("-1.00"));
    EXPECT_TRUE(RemoveCtrlAccValueServer(server));
}

} // namespace
