#pragma once
// The settings sheet with its three pages over a settings record, a column
// layout, a settings file and a database of the test's own. Run() stands in
// for the modal loop: it shows the sheet, lets the test act on it as the
// user would and returns the sheet's result.
#include "app/Dialog.h"
#include "app/DialogResults.h"
#include "app/MessageBoxSeam.h"
#include "app/UpDownEdit.h"
#include "dialogs/SettingsAdvanced.h"
#include "dialogs/SettingsGeneral.h"
#include "dialogs/SettingsPettyCash.h"
#include "dialogs/SettingsSheet.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "storage/AppSettings.h"
#include "storage/HistoryDb.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class SettingsFixture : public ::testing::Test {
protected:
    struct Sheet {
        CSettingsSheet& sheet;
        CSettingsGeneral& general;
        CSettingsPettyCash& pettyCash;
        CSettingsAdvanced& advanced;

        // Shows the page as a click on its tab does.
        void Show(CSettingsPage& page) { sheet.SetActivePage(&page); }
        void ClickOk() { Button(IDOK)->click(); }
        void ClickCancel() { Button(IDCANCEL)->click(); }
        QPushButton* Button(int id) { return sheet.findChild<QPushButton*>(QString::number(id)); }
        bool IsOpen() const { return sheet.isVisible(); }
        // TRUE when the widget or one inside it has the sheet's focus.
        bool HasFocus(const QWidget* w) const
        {
            const QWidget* f = sheet.focusWidget();
            return f && (f == w || w->isAncestorOf(f));
        }
    };

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_profile = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        SetDefaultPettyCashColumns(0, m_columns);
    }
    void TearDown() override { CDialog::SetModalLoopHook({}); }

    // A new, empty settings file.
    void FreshProfile()
    {
        m_profile = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings-%1.ini").arg(++m_files)));
    }

    EditedSettings Target() { return {&m_opts, &m_columns, m_profile.get(), &m_db}; }

    // startPage: the template id of the page shown first; 0 the first page.
    int Run(const std::function<void(Sheet&)>& steps, int startPage = 0)
    {
        CSettingsSheet sheet(IDS_PREFERENCES, nullptr);
        CSettingsGeneral general(Target());
        CSettingsPettyCash pettyCash(Target());
        CSettingsAdvanced advanced(Target());
        sheet.AddPage(&general);
        sheet.AddPage(&pettyCash);
        sheet.AddPage(&advanced);
        const OpenSettingsSheetScope open(&sheet);
        if (startPage != 0) {
            EXPECT_TRUE(ActivateSettingsPage(startPage));
        }
        Sheet s{sheet, general, pettyCash, advanced};
        CDialog::SetModalLoopHook([&](CDialog& dlg) {
            dlg.show();
            steps(s);
            return dlg.result();
        });
        const int result = sheet.DoModal();
        m_generalChanged = general.DigitLimitChanged();
        m_generalDecreased = general.DigitLimitDecreased();
        m_pettyChanged = pettyCash.Changed();
        return result;
    }

    static void SetText(CSettingsPage& page, int id, const QString& text)
    {
        if (auto* combo = page.Control<QComboBox>(id))
            combo->setEditText(text);
        else if (auto* spin = page.Control<CUpDownEdit>(id))
            spin->SetText(text);
        else if (auto* edit = page.Control<QLineEdit>(id))
            edit->setText(text);
        else
            ADD_FAILURE() << "no text control " << id;
    }
    static void Select(CSettingsPage& page, int id, int data)
    {
        auto* combo = page.Control<QComboBox>(id);
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findData(data));
    }
    static QString String(int index) { return gStrings.GetString(index); }

    DWORD Stored(const char* name) const
    {
        return m_profile->GetDword(QString::fromLatin1(name), 0xDEADBEEF);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_profile;
    int m_files = 0;
    _APP_SETTINGS m_opts;
    QList<_COL_ID_WIDTH> m_columns;
    CHistoryDb m_db;
    BOOL m_generalChanged = FALSE;
    BOOL m_generalDecreased = FALSE;
    BOOL m_pettyChanged = FALSE;
};
