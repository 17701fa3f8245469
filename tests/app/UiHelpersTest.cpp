/*
 * Exercises the dialog helpers that find controls by a numeric id held in the widget's object
 * name, together with list, edit, focus, screen and dropped-URL helpers. ComboHelpers builds one
 * combo box named 1102 inside a dialog and a four-row table with the data value 7 twice, so
 * filling and selecting can show which of two matching rows wins. The other tests build their own
 * widgets. Each test checks the returned index or flag and the state left on the widget, including
 * after calls that fail.
 */
#include "app/UiHelpers.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>

namespace {

class ComboHelpers : public ::testing::Test {
protected:
    ComboHelpers()
    {
        combo = new QComboBox(&dialog);
        // The helpers look the combo up by this id; 1103 names nothing and is used for the failure
        // cases.
        combo->setObjectName(QStringLiteral("1102"));
    }
    // Reads back the UserRole data of every item, where FillComboBox stores each row's value.
    QList<uint> Data() const
    {
        QList<uint> data;
        for (int i = 0; i < combo->count(); ++i)
            data.append(combo->itemData(i, Qt::UserRole).toUInt());
        return data;
    }
    // Data 7 appears at rows 0 and 2 so filling and selecting can be seen to pick different
    // matches; 0xFFFFFFFE checks a value above the signed range.
    const COMBO_ROW rows[4] = {{7, QStringLiteral("Coin")}, {3, QStringLiteral("Banknote")},
                               {7, QStringLiteral("Coin again")}, {0xFFFFFFFE, QStringLiteral("Big")}};
    QDialog dialog;
    QComboBox* combo;
};

TEST_F(ComboHelpers, FillSelectsTheLastMatchingRow)
{
    // A stale item shows that filling clears the box first: the count after filling is 4, not 5.
    combo->addItem(QStringLiteral("stale"));
    QSignalSpy changed(combo, &QComboBox::currentIndexChanged);
    ASSERT_TRUE(FillComboBox(&dialog, 1102, rows, 7, FALSE));
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Banknote"));
    EXPECT_EQ(Data(), (QList<uint>{7, 3, 7, 0xFFFFFFFE}));
    // Filling selects the last row holding 7, index 2, and does so without emitting
    // currentIndexChanged.
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ComboHelpers, FillWithoutAMatch)
{
    // With no match, TRUE falls back to the first row and FALSE leaves nothing selected.
    ASSERT_TRUE(FillComboBox(&dialog, 1102, rows, 99, TRUE));
    EXPECT_EQ(combo->currentIndex(), 0);
    ASSERT_TRUE(FillComboBox(&dialog, 1102, rows, 99, FALSE));
    EXPECT_EQ(combo->currentIndex(), -1);
    // An empty table still succeeds and leaves the box empty.
    ASSERT_TRUE(FillComboBox(&dialog, 1102, {}, 99, TRUE));
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(FillComboBox(&dialog, 1103, rows, 7, TRUE));
}

TEST_F(ComboHelpers, SelectByData)
{
    ASSERT_TRUE(FillComboBox(&dialog, 1102, rows, 3, FALSE));
    // Selecting by data picks the first match, index 0, unlike filling.
    EXPECT_TRUE(SelectComboItemByData(&dialog, 1102, 7));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(SelectComboItemByData(&dialog, 1102, 0xFFFFFFFE));
    EXPECT_EQ(combo->currentIndex(), 3);
    // A value not found returns false and keeps the current selection at index 3.
    EXPECT_FALSE(SelectComboItemByData(&dialog, 1102, 5));
    EXPECT_EQ(combo->currentIndex(), 3);
    // DWORD(-1) succeeds and clears the selection.
    EXPECT_TRUE(SelectComboItemByData(&dialog, 1102, DWORD(-1)));
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_FALSE(SelectComboItemByData(&dialog, 1103, 7));
}

TEST(ListHelpers, FindItemByState)
{
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    EXPECT_EQ(FindListItemByState(&list, LVIS_SELECTED | LVIS_FOCUSED), -1);

    QItemSelectionModel* selection = list.selectionModel();
    // Row 2 is made current without being selected, so it is focused only.
    selection->setCurrentIndex(list.model()->index(2, 0), QItemSelectionModel::NoUpdate);
    selection->select(list.model()->index(3, 0), QItemSelectionModel::Select);
    EXPECT_EQ(FindListItemByState(&list, LVIS_FOCUSED), 2);
    EXPECT_EQ(FindListItemByState(&list, LVIS_SELECTED), 3);
    selection->select(list.model()->index(1, 0), QItemSelectionModel::Select);
    // With both flags the lowest row having either one wins: selected row 1 comes ahead of focused
    // row 2.
    EXPECT_EQ(FindListItemByState(&list, LVIS_SELECTED | LVIS_FOCUSED), 1);
    EXPECT_EQ(FindListItemByState(&list, 0x4), -1);
    EXPECT_EQ(FindListItemByState(nullptr, LVIS_SELECTED), -1);
}

TEST(EditHelpers, TextAndCaretWithoutSelection)
{
    QLineEdit edit;
    struct Case {
        int position;
        int caret;
    };
    // Positions below 0 or past the end put the caret at the end of the new text, 5 for 12.50.
    for (const Case c : {Case{2, 2}, Case{0, 0}, Case{-1, 5}, Case{99, 5}}) {
        // Each case starts from the same fully selected text so that dropping the selection is
        // checked every time.
        edit.setText(QStringLiteral("old text"));
        edit.selectAll();
        SetEditTextAndCaret(&edit, QStringLiteral("12.50"), c.position);
        EXPECT_EQ(edit.text(), QStringLiteral("12.50"));
        EXPECT_EQ(edit.cursorPosition(), c.caret) << c.position;
        EXPECT_FALSE(edit.hasSelectedText()) << c.position;
    }
}

TEST(FocusHelpers, FirstEnabledControl)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* a = new QLineEdit(&dialog);
    auto* b = new QLineEdit(&dialog);
    auto* other = new QPushButton(&dialog);
    a->setObjectName(QStringLiteral("1001"));
    b->setObjectName(QStringLiteral("1002"));
    other->setObjectName(QStringLiteral("1"));
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(other);
    dialog.show();

    other->setFocus();
    // The control with id 1001 takes the focus from the button.
    EXPECT_TRUE(FocusFirstEnabled(&dialog, 1001, 1002));
    EXPECT_EQ(dialog.focusWidget(), a);

    a->setEnabled(false);
    // With 1001 disabled, 1002 takes the focus instead.
    EXPECT_TRUE(FocusFirstEnabled(&dialog, 1001, 1002));
    EXPECT_EQ(dialog.focusWidget(), b);

    other->setFocus();
    EXPECT_FALSE(FocusFirstEnabled(&dialog, 1001, 1003));
    b->setEnabled(false);
    EXPECT_FALSE(FocusFirstEnabled(&dialog, 1001, 1002));
    EXPECT_FALSE(FocusFirstEnabled(&dialog, 1009, 1));
    // None of the failed calls moved the focus off the button.
    EXPECT_EQ(dialog.focusWidget(), other);
}

TEST(ScreenHelpers, VirtualScreenCoversThePrimaryScreen)
{
    QRect rect;
    ASSERT_TRUE(GetVirtualScreenRect(rect));
    EXPECT_FALSE(rect.isEmpty());
    EXPECT_TRUE(rect.contains(QGuiApplication::primaryScreen()->geometry()));
}

} // namespace

namespace {

TEST(DroppedUrls, OnlyThisComputersFilesHaveAPath)
{
    const struct {
        QString url;
        QString path;
    } cases[] = {
        {QStringLiteral("file:///tmp/x.plkracsv"), QStringLiteral("/tmp/x.plkracsv")},
        {QStringLiteral("file://localhost/tmp/x"), QStringLiteral("/tmp/x")},
        {QStringLiteral("file://") + QSysInfo::machineHostName() + QStringLiteral("/tmp/x"), QStringLiteral("/tmp/x")},
        {QStringLiteral("file://tmp/x"), QString()},
        {QStringLiteral("file://elsewhere.example/home/x"), QString()},
        {QStringLiteral("https://x.example/file.plkracsv"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalFilePath(QUrl(c.url)), c.path) << c.url.toStdString();
}

} // namespace
