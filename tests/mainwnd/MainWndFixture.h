#pragma once
// The real main window over a temporary database, run with a modal loop that
// only shows it, so that a test drives it as the user would.
#include "app/Dialog.h"
#include "app/DialogResults.h"
#include "app/DisplayMonitors.h"
#include "app/PelkoraApp.h"
#include "app/QtPrinters.h"
#include "foundation/CountryTable.h"
#include "mainwnd/MainWndIds.h"
#include "mainwnd/PelkoraDlg.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>

#include <memory>

// The room a line edit has for its text: its contents rectangle less its
// text margins and the two pixels it keeps free on either side. A text
// shows whole when its advance and the caret's pixel fit in it.
inline int TextRoom(const QLineEdit* edit)
{
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (edit->isReadOnly())
        opt.state |= QStyle::State_ReadOnly;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    return contents.marginsRemoved(edit->textMargins()).width() - 2 * 2;
}

inline bool ShowsWholeText(const QLineEdit* edit)
{
    return QFontMetrics(edit->font()).horizontalAdvance(edit->text()) + 1 <= TextRoom(edit);
}

class MainWndFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app.Settings().DatabaseFolderPath = m_dir.path();
        m_app.Settings().HistoryFolderPath = m_dir.path();
        CDialog::SetModalLoopHook([](CDialog& dlg) {
            dlg.show();
            return IDOK;
        });
        // A screen that takes the window at its first font size.
        SetMonitors({Monitor(QRect(0, 0, 3840, 2160), QRect(0, 0, 3840, 2120), true)});
        // No window starts with a count that another test's window left.
        m_app.Profile().DeleteValue(QStringLiteral("LastCount"));
        m_app.Profile().DeleteValue(QStringLiteral("LastCountOnCancel"));
    }
    void TearDown() override
    {
        m_dlg.reset();
        CDialog::SetModalLoopHook({});
        SetDisplayMonitorSource({});
    }

    static MONITOR_DBG_INFO Monitor(const QRect& monitor, const QRect& work, bool primary = false)
    {
        MONITOR_DBG_INFO m;
        m.err = 0;
        m.rcMonitor = monitor;
        m.rcWork = work;
        m.dwFlags = primary ? DWORD(MONITOR_DBG_INFO::MONITORINFOF_PRIMARY) : 0u;
        return m;
    }
    static void SetMonitors(const QList<MONITOR_DBG_INFO>& monitors)
    {
        SetDisplayMonitorSource([monitors] { return monitors; });
    }

    // Makes the country current and opens the window for it.
    void Open(DWORD code, double drawerAmount = 0.0)
    {
        // One main window at a time: the rows belong to the current currency.
        m_dlg.reset();
        m_app.Settings().CntryCode = int(code);
        ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
        m_app.PersistentData().drwAmt = drawerAmount;
        m_dlg = std::make_unique<CPelkoraDlg>(m_app, &m_rescale);
        ASSERT_EQ(m_dlg->DoModal(), IDOK);
        ASSERT_TRUE(m_dlg->isVisible());
    }

    // Opens the window for the country at the point size, whatever its screen.
    void OpenAt(DWORD code, int points)
    {
        m_dlg.reset();
        m_app.Settings().CntryCode = int(code);
        ASSERT_TRUE(m_app.LoadPersistentData(TRUE, FALSE));
        m_everySize.attempt = 8;
        m_dlg = std::make_unique<CPelkoraDlg>(m_app, &m_everySize);
        ASSERT_EQ(DoModalRescaled(nullptr, m_dlg.get(), 102, QString(), std::uint16_t(points), nullptr), IDOK);
    }

    template <typename T = QWidget>
    T* Ctl(int id) const
    {
        return m_dlg->findChild<T*>(QString::number(id), Qt::FindDirectChildrenOnly);
    }
    QLineEdit* Field(int id) const { return Ctl<QLineEdit>(id); }

    // The index of the current currency's denomination with the name; -1 when none.
    qsizetype RowIndex(const QString& name)
    {
        const QList<_DENOM_GUI_ITEM>& rows = m_app.Currency().Rows();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).nm == name)
                return i;
        }
        return -1;
    }
    QLineEdit* CountOf(const QString& name)
    {
        const qsizetype i = RowIndex(name);
        return i < 0 ? nullptr : Field(IDC_ROW_COUNT_BASE + int(i));
    }
    QLabel* ResultOf(const QString& name)
    {
        const qsizetype i = RowIndex(name);
        return i < 0 ? nullptr : Ctl<QLabel>(IDC_ROW_RESULT_BASE + int(i));
    }

    // A petty-cash item in the built-in currency of a country.
    static _PTTY_CASH_ITM PettyItem(DWORD id, DWORD code, double amount)
    {
        _PTTY_CASH_ITM item;
        item.id = id;
        item.itmNm = QStringLiteral("Item %1").arg(id);
        item.amt = amount;
        item.ctryCd = code;
        _CURRENCY_FOTMAT_RAW format;
        GetBuiltInCurrencyData(code, &format, nullptr, 3);
        item.SetCurrencyFormat(format, 0);
        return item;
    }

    QTemporaryDir m_dir;
    CPelkoraApp m_app;
    RescaleRecord m_rescale;
    // The rounds of OpenAt: past the last, so that the window opens whatever its size.
    RescaleRecord m_everySize;
    std::unique_ptr<CPelkoraDlg> m_dlg;
};
