#pragma once
// The main window over a database that a test fills first with users and
// petty-cash items, and the ways a test reads back what the window stored.
#include "MainWndFixture.h"

#include "mainwnd/PettyCellEditor.h"
#include "storage/HistoryDb.h"
#include "storage/ProgramData.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStringList>
#include <QTest>

#include <cstdint>

class PettyCashFixture : public MainWndFixture {
protected:
    static constexpr DWORD kUS = 1;
    static constexpr DWORD kGermany = 49;

    // The database of the window, open before the window is.
    CHistoryDb& Db()
    {
        if (!m_app.Db().IsOpen()) {
            m_app.Settings().CntryCode = int(kUS);
            EXPECT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
        }
        return m_app.Db();
    }
    void Exec(const QString& sql) { ASSERT_TRUE(Db().Exec(sql)) << sql.toStdString(); }
    // One number read by a query; -1 when it gives none.
    long long Scalar(const QString& sql)
    {
        std::int64_t v = -1;
        if (Db().Query(sql) != 1 || !Db().GetColumnInt64(0, v))
            v = -1;
        Db().FinalizeQuery();
        return v;
    }
    // The first column of every row of a query, as text.
    QStringList Texts(const QString& sql)
    {
        QStringList out;
        for (int r = Db().Query(sql); r == 1; r = Db().NextRow()) {
            QString t;
            Db().GetColumnText(0, t);
            out << t;
        }
        Db().FinalizeQuery();
        return out;
    }
    // A stored user; its row id.
    int AddUser(const QString& name)
    {
        Exec(QStringLiteral("INSERT INTO t4 (f1, f2) VALUES ('%1', 0)").arg(name));
        return int(Scalar(QStringLiteral("SELECT MAX(f0) FROM t4")));
    }
    // A stored item; its row id. user 0: none.
    int AddItem(const QString& name, double amount, DWORD country = kUS, int user = 0)
    {
        Exec(QStringLiteral("INSERT INTO t5 (f1, f2, f3, f4, f5) VALUES ('%1', %2, %3, 977745600, %4)")
                 .arg(name)
                 .arg(amount)
                 .arg(country)
                 .arg(user ? QString::number(user) : QStringLiteral("NULL")));
        return int(Scalar(QStringLiteral("SELECT MAX(f0) FROM t5")));
    }
    // Refuses every new row of a table while it is in place.
    void RefuseInserts(const char* table, bool on)
    {
        if (on)
            Exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                     .arg(QLatin1String(table)));
        else
            Exec(QStringLiteral("DROP TRIGGER refuse_%1").arg(QLatin1String(table)));
    }
    // Item, date, amount and user columns, every width automatic.
    void UseColumns(std::initializer_list<int> ids)
    {
        m_app.Settings().PettyCashCols.clear();
        for (const int id : ids)
            m_app.Settings().PettyCashCols.append(_COL_ID_WIDTH{id, -1, -1});
    }

    CPettyCashList* List() const { return m_dlg->PettyList(); }
    PettyCellEditor* Editor() const { return m_dlg->CellEditor(); }
    QComboBox* CountedBy() const { return Ctl<QComboBox>(IDC_COUNTED_BY); }
    // The column of the list that shows the column id.
    int Column(int id) const
    {
        for (int c = 0; c < List()->columnCount(); ++c) {
            if (List()->headerItem()->data(c, Qt::UserRole).toInt() == id)
                return c;
        }
        return -1;
    }
    QString Cell(int row, int id) const
    {
        const QTreeWidgetItem* r = List()->topLevelItem(row);
        return r ? r->text(Column(id)) : QString();
    }
    // The widget of the editor in use, where the keys go.
    QWidget* EditorWidget() const
    {
        if (!Editor()->IsActive())
            return nullptr;
        if (Editor()->Type() == PettyCellEditor::TypeCombo)
            return Editor()->ComboBox()->lineEdit();
        return Editor()->EditBox();
    }
    // Types into the editor, replacing what it selected, and presses a key.
    void TypeInEditor(const QString& text, int key)
    {
        QWidget* w = EditorWidget();
        ASSERT_NE(w, nullptr);
        if (!text.isNull())
            QTest::keyClicks(w, text);
        QTest::keyClick(w, Qt::Key(key));
        QCoreApplication::processEvents();
    }
    // Selects the rows of the list, and nothing else.
    void Select(std::initializer_list<int> rows)
    {
        List()->clearSelection();
        for (const int r : rows)
            List()->topLevelItem(r)->setSelected(true);
        // The selection display follows on a 1 ms timer.
        QTest::qWait(2);
        QCoreApplication::processEvents();
    }
    void Press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(w, Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }
};
