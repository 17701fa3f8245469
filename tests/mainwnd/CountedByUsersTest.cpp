/*
 * Tests the dialog's counted-by user list: adding names with the + button or AddCountedByUser,
 * removing them, and refilling the combo. Checks cover rows in table t4, the combo's items, beeps
 * and message boxes. Each case seeds t4 with AddUser before Open, so the dialog loads those users.
 * RefuseInserts switches failing inserts into a table on and off. MessageBoxScript records the
 * beeps and boxes raised while it exists and gives scripted answers.
 */
#include "PettyCashFixture.h"

#include "app/MessageBoxSeam.h"
#include "app/WaitCursor.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class CountedByUsers : public PettyCashFixture {
protected:
    // Asserts that the button exists and is enabled before clicking. An ASSERT in a void helper
    // returns only from the helper, so the calling test carries on after such a failure.
    void Click(int id)
    {
        auto* button = Ctl<QPushButton>(id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }
    void ClickWithName(int id, const QString& name)
    {
        // The text is set directly, without keystrokes, so the combo's completion cannot change it
        // before the click.
        CountedBy()->setEditText(name);
        Click(id);
    }
    QStringList ComboItems() const
    {
        QStringList items;
        for (int i = 0; i < CountedBy()->count(); ++i)
            items << CountedBy()->itemText(i);
        return items;
    }
};

TEST_F(CountedByUsers, PlusStoresTheTypedName)
{
    struct Case {
        const char* name;
        const char* typed;
        bool refuseInserts;
        QStringList stored;  // t4 by row id afterwards; Ann first
        int beeps;
    };
    // " aNN " is trimmed and matches Ann regardless of case, so Ann's row is renamed rather than a
    // second row added. " Bob " is trimmed and stored after Ann.
    const Case cases[] = {
        {"empty", "", false, {"Ann"}, 0},
        {"blank", "   ", false, {"Ann"}, 0},
        {"the stored spelling", "Ann", false, {"Ann"}, 0},
        {"other letter case renames", " aNN ", false, {"aNN"}, 0},
        {"a new name", " Bob ", false, {"Ann", "Bob"}, 0},
        {"an insert that fails", "Bob", true, {"Ann"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with only Ann in t4, so the expected lists start from her.
        Exec(QStringLiteral("DELETE FROM t4"));
        const int ann = AddUser(QStringLiteral("Ann"));
        Open(kUS);
        // After the opening: a trigger of its own is not the program's schema,
        // and the opening check would refuse the file.
        if (c.refuseInserts)
            RefuseInserts("t4", true);
        MessageBoxScript boxes;
        ClickWithName(IDC_ADD_USER, QString::fromUtf8(c.typed));

        EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t4 ORDER BY f0")), c.stored);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT f0 FROM t4 ORDER BY f0")), ann) << "the first user keeps its id";
        // A failed insert beeps once and shows no box.
        EXPECT_EQ(boxes.Beeps().size(), c.beeps);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        // The combo is compared only when inserts succeed, and inserts are allowed again before
        // the next case.
        if (!c.refuseInserts) {
            EXPECT_EQ(ComboItems(), c.stored);
        } else {
            RefuseInserts("t4", false);
        }
    }

    // The results: nothing to do, the row id, an error.
    Exec(QStringLiteral("DELETE FROM t4"));
    Open(kUS);
    EXPECT_EQ(m_dlg->AddCountedByUser(QStringLiteral("  "), TRUE), 0);
    const int dee = m_dlg->AddCountedByUser(QStringLiteral("Dee"), TRUE);
    EXPECT_EQ(dee, Scalar(QStringLiteral("SELECT f0 FROM t4 WHERE f1='Dee'")));
    EXPECT_GT(dee, 0);
    // Adding "Dee" a second time returns 0 like the blank name, since nothing new is stored.
    EXPECT_EQ(m_dlg->AddCountedByUser(QStringLiteral("Dee"), TRUE), 0);
    RefuseInserts("t4", true);
    EXPECT_EQ(m_dlg->AddCountedByUser(QStringLiteral("Eve"), TRUE), -1);
    RefuseInserts("t4", false);
}

// Typing another letter case renames the stored user however the focus
// leaves the combo for the button: the combo must not put the stored
// spelling back before the button reads the name.
TEST_F(CountedByUsers, ATypedLetterCaseSurvivesTheFocusLeavingTheCombo)
{
    enum How { ClickThroughWindow, TabThenSpace };
    struct Case {
        const char* name;
        const char* typed;
        int button;
        How how;
        QStringList stored;  // t4 by row id afterwards
    };
    const Case cases[] = {
        {"+ clicked", "BOB", IDC_ADD_USER, ClickThroughWindow, {"Ann", "BOB"}},
        {"Tab then Space on +", "bOB", IDC_ADD_USER, TabThenSpace, {"Ann", "bOB"}},
        {"DONE clicked", "ANN", IDC_DONE, ClickThroughWindow, {"ANN", "Bob"}},
        {"the stored spelling", "Bob", IDC_ADD_USER, ClickThroughWindow, {"Ann", "Bob"}},
        {"a prefix of a stored name", "bo", IDC_ADD_USER, TabThenSpace, {"Ann", "Bob", "bo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // t1's f2 holds the remembered counting user, as the removal test shows; it is cleared so
        // every case starts alike.
        Exec(QStringLiteral("UPDATE t1 SET f2=NULL"));
        Exec(QStringLiteral("DELETE FROM t4"));
        AddUser(QStringLiteral("Ann"));
        AddUser(QStringLiteral("Bob"));
        Open(kUS);
        // The window must be active for the focus and key clicks below to reach the line edit.
        m_dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.get()));
        QLineEdit* edit = CountedBy()->lineEdit();
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Each character is sent as a real key event so completion runs as it would for a user.
        // After "b" with Bob stored, the completer may select an appended "ob", which the Delete
        // drops.
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            QTest::keyClick(edit, ch.toLatin1());
            // What the completion adds is not typed.
            if (edit->hasSelectedText())
                QTest::keyClick(edit, Qt::Key_Delete);
        }
        ASSERT_EQ(CountedBy()->currentText(), QString::fromUtf8(c.typed));

        auto* button = Ctl<QPushButton>(c.button);
        MessageBoxScript boxes;
        if (c.how == ClickThroughWindow) {
            // The click goes to the dialog's window at the button's centre, in dialog coordinates,
            // so the press takes focus from the combo. button->click() would not move the focus.
            QTest::mouseClick(m_dlg->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              button->mapTo(m_dlg.get(), button->rect().center()));
        } else {
            // Tab must move the focus from the line edit straight to the button under test.
            QTest::keyClick(edit, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), button);
            QTest::keyClick(button, Qt::Key_Space);
        }
        // Delivers the focus change and any posted events before the table is read.
        QCoreApplication::processEvents();
        EXPECT_FALSE(edit->hasFocus()) << "the focus left the combo";
        EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t4 ORDER BY f0")), c.stored);
        EXPECT_TRUE(boxes.Beeps().isEmpty());
    }
}

// A name whose insert failed stays in the list, unstored: the next name must
// neither take its row nor share its id.
TEST_F(CountedByUsers, AUserLeftUnstoredIsStoredBeforeTheNextOne)
{
    Open(kUS);
    RefuseInserts("t4", true);
    EXPECT_EQ(m_dlg->AddCountedByUser(QStringLiteral("Cy"), TRUE), -1);
    // Still refused: the new name is not even listed.
    EXPECT_EQ(m_dlg->AddCountedByUser(QStringLiteral("Dee"), TRUE), -1);
    ASSERT_EQ(m_dlg->CountedByUsers().users.size(), 1);
    EXPECT_EQ(m_dlg->CountedByUsers().users.first().usrNm, QStringLiteral("Cy"));

    RefuseInserts("t4", false);
    // Once inserts work, adding Dee first stores the pending Cy. Cy therefore gets the lower row
    // id, and the in-memory ids match both rows.
    const int dee = m_dlg->AddCountedByUser(QStringLiteral("Dee"), TRUE);
    EXPECT_GT(dee, 0);
    EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t4 ORDER BY f0")), (QStringList{"Cy", "Dee"}));
    const QList<_CNTD_BY_USER>& users = m_dlg->CountedByUsers().users;
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(int(users[0].id), Scalar(QStringLiteral("SELECT f0 FROM t4 WHERE f1='Cy'")));
    EXPECT_EQ(int(users[1].id), dee);
}

TEST_F(CountedByUsers, RemovingANameUsedByItemsAsksThenDetachesIt)
{
    // Column 8 holds each item's counted-by name, read through Cell below.
    UseColumns({1, 2, 8, 4});
    const int ann = AddUser(QStringLiteral("Ann"));
    const int bob = AddUser(QStringLiteral("Bob"));
    AddItem(QStringLiteral("Stamps"), 5.0, kUS, ann);
    AddItem(QStringLiteral("Coffee"), 2.5, kUS, ann);
    AddItem(QStringLiteral("Taxi"), 9.0, kUS, bob);
    // Ann is saved as the last counting user with RememberCntdBy set, so opening shows her and
    // t1's f2 holds her id.
    m_app.PersistentData().lstCntUstId = ann;
    ASSERT_TRUE(WriteProgramDataRow(Db(), m_app.PersistentData()));
    m_app.Settings().opts.RememberCntdBy = 1;
    Open(kUS);
    EXPECT_EQ(CountedBy()->currentText(), QStringLiteral("Ann")) << "the last counting user";
    ASSERT_EQ(List()->topLevelItemCount(), 3);

    const auto annsItems = [this, ann] { return Scalar(QStringLiteral("SELECT COUNT(1) FROM t5 WHERE f5=%1").arg(ann)); };
    {
        SCOPED_TRACE("No");
        MessageBoxScript boxes;
        boxes.Answer(IDNO);
        // The lowercase name matches Ann regardless of case, and the question names her stored
        // spelling. Answering No leaves items, t1 and the combo untouched.
        ClickWithName(IDC_REMOVE_USER, QStringLiteral("ann"));
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text, FormatString(gStrings.GetString(IDS_ASK_REMOVE_USED_NAME), QStringLiteral("Ann")));
        // MB_DEFBUTTON2 makes No the default answer.
        EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2));
        EXPECT_TRUE(boxes.Beeps().isEmpty());
        EXPECT_EQ(annsItems(), 2);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT f2 FROM t1")), ann);
        EXPECT_EQ(Cell(0, 8), QStringLiteral("Ann"));
        EXPECT_TRUE(ComboItems().contains(QStringLiteral("Ann")));
    }
    {
        SCOPED_TRACE("Yes");
        MessageBoxScript boxes;
        boxes.Answer(IDYES);
        // Yes clears the name from Ann's two items, on screen and in t5, and clears t1's f2. It
        // deletes her row and empties the combo's text, while Bob's item keeps his name.
        ClickWithName(IDC_REMOVE_USER, QStringLiteral("Ann"));
        EXPECT_EQ(boxes.Boxes().size(), 1);
        EXPECT_TRUE(boxes.Beeps().isEmpty());
        // The wait cursor shown during the removal has been popped again.
        EXPECT_EQ(CWaitCursor::Depth(), 0);
        EXPECT_EQ(Cell(0, 8), QString());
        EXPECT_EQ(Cell(1, 8), QString());
        EXPECT_EQ(Cell(2, 8), QStringLiteral("Bob"));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(1) FROM t5 WHERE f5 IS NULL")), 2);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(1) FROM t1 WHERE f2 IS NULL")), 1);
        EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t4")), QStringList{"Bob"});
        EXPECT_EQ(ComboItems(), QStringList{"Bob"});
        EXPECT_EQ(CountedBy()->currentText(), QString());
    }

    // The program data in memory no longer names Ann: its row can be written.
    EXPECT_EQ(m_app.PersistentData().lstCntUstId, 0);
    EXPECT_TRUE(WriteProgramDataRow(Db(), m_app.PersistentData()));
}

TEST_F(CountedByUsers, RemovingAnUnknownNameBeeps)
{
    AddUser(QStringLiteral("Ann"));
    Open(kUS);
    MessageBoxScript boxes;
    ClickWithName(IDC_REMOVE_USER, QStringLiteral("Zed"));
    // An unknown name beeps with MB_ICONHAND and removes nothing.
    EXPECT_EQ(boxes.Beeps(), QList<UINT>{MB_ICONHAND});
    ClickWithName(IDC_REMOVE_USER, QStringLiteral("  "));
    EXPECT_EQ(boxes.Beeps().size(), 1) << "an empty name is nothing to do";
    EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t4")), QStringList{"Ann"});
}

TEST_F(CountedByUsers, FillingTheComboKeepsItsTextQuietly)
{
    Open(kUS);
    EXPECT_EQ(ComboItems(), QStringList{QString()}) << "one empty entry without users";

    m_dlg->AddCountedByUser(QStringLiteral("Ann"), FALSE);
    m_dlg->AddCountedByUser(QStringLiteral("Bob"), FALSE);
    // Bob is looked up in lowercase, since FindCountedByUser matches regardless of case, to make
    // him the remembered user.
    m_app.PersistentData().lstCntUstId = int(m_dlg->FindCountedByUser(QStringLiteral("bob"))->id);
    CountedBy()->setEditText(QStringLiteral("Someone"));
    // The spies start after the text is set, so they count only what the two fills emit.
    QSignalSpy text(CountedBy(), &QComboBox::editTextChanged);
    QSignalSpy index(CountedBy(), &QComboBox::currentIndexChanged);

    // Filling with FALSE replaces the items but keeps the typed text. Filling with TRUE shows the
    // remembered user Bob. Neither fill emits a change signal.
    m_dlg->FillCountedByCombo(FALSE);
    EXPECT_EQ(ComboItems(), (QStringList{"Ann", "Bob"}));
    EXPECT_EQ(CountedBy()->currentText(), QStringLiteral("Someone"));
    // The TRUE fill picks Bob through lstCntUstId, set above from the looked-up id.
    m_dlg->FillCountedByCombo(TRUE);
    EXPECT_EQ(CountedBy()->currentText(), QStringLiteral("Bob"));
    EXPECT_EQ(text.count(), 0);
    EXPECT_EQ(index.count(), 0);
}

} // namespace
