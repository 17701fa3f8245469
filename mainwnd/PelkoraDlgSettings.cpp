// The main window's settings sheet and what the window takes over from it
// after OK: the petty-cash columns, the denominations and currency formats,
// the digit limit of the count fields and the rare rows' tab stops.
#include "mainwnd/PelkoraDlg.h"

#include "app/PelkoraApp.h"
#include "app/WaitCursor.h"
#include "dialogs/SettingsAdvanced.h"
#include "dialogs/SettingsDenoms.h"
#include "dialogs/SettingsGeneral.h"
#include "dialogs/SettingsPettyCash.h"
#include "dialogs/SettingsSheet.h"
#include "foundation/EventLog.h"
#include "foundation/StringIds.h"
#include "mainwnd/AddDenom.h"
#include "storage/AppSettings.h"
#include "storage/CountryCurrencyDb.h"

#include <QTreeWidget>

namespace {

// The Denominations page's "Add": the new-denomination dialog.
int RunAddDenomination(DWORD code, const _CURRENCY_FOTMAT_RAW& format, const QList<_DENOM_ITEM_WITH_ID>& existing,
                       int column, QWidget* parent, _DENOM_ITEM& result)
{
    CAddDenom dlg(code, format, existing, column, parent);
    const int r = dlg.DoModal();
    if (r == IDOK)
        result = dlg.Result();
    return r;
}

} // namespace

int CPelkoraDlg::ShowPreferences(int startPage)
{
    if (!SavePettyColumnLayout())
        gEventLog.LogId(645);
    int result = 0;
    try {
        APP_SETTINGS_BLOCK& settings = m_app.Settings();
        const EditedSettings target{&settings.opts, &settings.PettyCashCols, &m_app.Profile(), &m_app.Db(),
                                    &m_app.Currency()};
        // The pages go before the sheet that shows them.
        CSettingsSheet sheet(IDS_PREFERENCES, this);
        CSettingsGeneral general(target);
        CSettingsPettyCash pettyCash(target);
        CSettingsDenoms denoms(target);
        denoms.SetAddDenominationHandler(&RunAddDenomination);
        // The page's currency report is the whole description of the form.
        denoms.SetFeedbackHandler([this](const QString& report) { OpenFeedbackPage(FeedbackInfo, report, FALSE, FALSE); });
        CSettingsAdvanced advanced(target);
        sheet.AddPage(&general);
        sheet.AddPage(&pettyCash);
        sheet.AddPage(&denoms);
        sheet.AddPage(&advanced);
        const OpenSettingsSheetScope open(&sheet);
        if (startPage != 0 && !ActivateSettingsPage(startPage))
            gEventLog.LogId(651);

        result = sheet.DoModal();
        if (result == IDOK) {
            const CWaitCursor wait;
            if (pettyCash.Changed() && !ResetPettyColumns(FALSE))
                gEventLog.LogId(653);
            if (general.DigitLimitChanged() || denoms.SavedChanges()) {
                // Counts longer than the new limit cannot stay in the fields.
                if (general.DigitLimitDecreased())
                    ClearCount();
                if (!ReloadPettyCashFormats())
                    gEventLog.Log(323, u"lmt=%d", int(settings.opts.LimitCountDigits));
                if (!ApplyCountry(m_app.Currency().GetCountryCode(), TRUE))
                    gEventLog.Log(832, u"ctryCd=0x%x", m_app.Currency().GetCountryCode());
            }
            ApplyRareTabStops();
        } else if (result == -1 || result == IDABORT) {
            gEventLog.Log(652, u"r=%d", result);
        }
    } catch (...) {
        gEventLog.LogId(199);
    }
    return result;
}

BOOL CPelkoraDlg::ReloadPettyCashFormats()
{
    const int digitLimit = int(m_app.Settings().opts.LimitCountDigits);
    return ResolvePettyCashFormats(m_pettyCash.items, m_app.Db(), digitLimit, TRUE, &GetCountryCurrencyFormat);
}
