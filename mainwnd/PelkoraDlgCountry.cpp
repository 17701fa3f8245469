// The currency-by-country menu, switching the current country, and the rows
// of rare denominations.
#include "mainwnd/PelkoraDlg.h"

#include "app/MenuHelpers.h"
#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "foundation/CountryCurrency.h"
#include "foundation/CountryMenuTable.h"
#include "foundation/CountryNames.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocaleIds.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "mainwnd/MainWndIds.h"
#include "storage/CountSnapshots.h"
#include "storage/SettingsStore.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

// Profile value names under which ApplyCountry writes the country in use and
// OnViewHideRareDenominations writes the rare-denomination choice.
const QString kCntryCode = QStringLiteral("CntryCode");
const QString kIncludeRareDenoms = QStringLiteral("IncludeRareDenoms");

// Holds a window's painting while its controls are rebuilt, on every way out.
class PaintingHeld {
public:
    // The earlier painting state is kept so the destructor puts it back rather than forcing
    // painting on. A hold taken inside another hold leaves painting off until the outer one ends.
    explicit PaintingHeld(QWidget* w) : m_w(w), m_was(w->updatesEnabled()) { w->setUpdatesEnabled(false); }
    ~PaintingHeld() { m_w->setUpdatesEnabled(m_was); }
    PaintingHeld(const PaintingHeld&) = delete;
    PaintingHeld& operator=(const PaintingHeld&) = delete;

private:
    QWidget* m_w;
    bool m_was;
};

// A name as a menu item's text: an ampersand of the name is no mnemonic.
QString MenuText(const QString& name)
{
    // Each ampersand is doubled, so "A&B" becomes "A&&B". The menu then shows "A&B" instead of
    // underlining B.
    QString text = name;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// Finds the country submenu by position: it is the submenu of the first item of the third
// top-level menu. Returns null when there is no menu bar, when there are fewer than three menus,
// when the third menu is empty, or when its first item has no submenu.
QMenu* CPelkoraDlg::CountryMenu() const
{
    if (!m_menuBar)
        return nullptr;
    const QList<QAction*> menus = m_menuBar->actions();
    QMenu* view = menus.size() > 2 ? menus[2]->menu() : nullptr;
    if (!view || view->actions().isEmpty())
        return nullptr;
    return view->actions().first()->menu();
}

// Builds the menu only once: once m_countryItems exists, a later call returns TRUE at once, even
// if the first call reported skipped entries. Returns FALSE when the menu or "&Default" is
// missing. It also returns FALSE when a letter popup or a country item could not be made; those
// are logged and skipped while the rest are still added.
BOOL CPelkoraDlg::BuildCountryMenu()
{
    QMenu* countries = CountryMenu();
    QAction* own = Command(ID_VIEW_COUNTRY_DEFAULT);
    if (!countries || !own)
        return FALSE;
    if (m_countryItems)
        return TRUE;

    // Every country item, whichever letter popup holds it, shares this group, so checking one
    // country unchecks the one checked before.
    m_countryItems = new QActionGroup(this);
    m_countryItems->setExclusive(true);
    // The letter of the checked country is checked too; none for "&Default".
    m_countryLetters = new QActionGroup(this);
    // ExclusiveOptional allows no letter to be checked at all, which is the state
    // UpdateCountryMenuCheck sets while "&Default" is the current item.
    m_countryLetters->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const auto addCountry = [this](QMenu* menu, QAction* item, int id) {
        item->setCheckable(true);
        m_countryItems->addAction(item);
        // The id is captured by value, so each item reports its own menu id to
        // OnViewCurrencyByCountry.
        connect(item, &QAction::triggered, this, [this, id] { OnViewCurrencyByCountry(id); });
        menu->addAction(item);
    };

    const QString ownName = GetCountryDisplayName(DWORD(m_app.UserCountryCode()));
    // With no display name for the user's country, "&Default" keeps only its plain text and is
    // disabled. It is still added to the group and stays the menu's first entry.
    if (ownName.isEmpty()) {
        own->setText(gStrings.GetString(IDS_MENU_DEFAULT_COUNTRY));
        own->setEnabled(false);
    } else {
        own->setText(FormatString(u"%s (%s)", gStrings.GetString(IDS_MENU_DEFAULT_COUNTRY), MenuText(ownName)));
    }
    addCountry(countries, own, ID_VIEW_COUNTRY_DEFAULT);
    countries->addSeparator();

    // One popup per first letter, in the order of the sorted names, reached
    // by its letter; the popup whose letter is the key of "&Default" has no
    // key of its own, so that the key chooses "&Default" (it is reached with
    // the arrow keys).
    const QKeySequence ownKey = QKeySequence::mnemonic(own->text());
    BOOL result = TRUE;
    QList<std::pair<QString, QMenu*>> groups;
    for (const _NAME_AND_CODE& country : GetSortedCountryList()) {
        // Names are grouped by their first character in upper case; an empty name goes under "-".
        const QString letter = country.name.isEmpty() ? QStringLiteral("-") : country.name.left(1).toUpper();
        // A linear, case-insensitive search over the popups made so far. Because the names are
        // sorted, popups appear in the order their letters first occur.
        auto group = std::find_if(groups.begin(), groups.end(), [&letter](const std::pair<QString, QMenu*>& g) {
            return QString::compare(g.first, letter, Qt::CaseInsensitive) == 0;
        });
        if (group == groups.end()) {
            const QString title = QLatin1Char('&') + MenuText(letter);
            // For example, if "&Default" has the mnemonic D, the D popup gets the title "D" with
            // no ampersand, so the D key still chooses "&Default".
            const bool takesOwnKey = !ownKey.isEmpty() && QKeySequence::mnemonic(title) == ownKey;
            QMenu* popup = countries->addMenu(takesOwnKey ? MenuText(letter) : title);
            // No group is recorded on failure, so the next country with the same letter tries to
            // make its popup again.
            if (!popup) {
                gEventLog.Log(941, u"l=\"%s\"", letter);
                result = FALSE;
                continue;
            }
            // The popup's own action is made checkable only so that the letter group can mark the
            // letter of the current country.
            popup->menuAction()->setCheckable(true);
            m_countryLetters->addAction(popup->menuAction());
            groups.append({letter, popup});
            // group was end(); it is pointed at the pair just appended.
            group = groups.end() - 1;
        }
        const int menuId = GetMenuIdForCountry(country.code);
        // No menu is given here; addCountry then puts the item into its letter popup.
        QAction* item = AddCommand(nullptr, menuId, MenuText(country.name));
        if (!item) {
            gEventLog.Log(942, u"mID=%d", menuId);
            result = FALSE;
            continue;
        }
        addCountry(group->second, item, menuId);
    }

    countries->addSeparator();
    // These two commands follow a separator after the letters; the hide-rare command already
    // exists and only gets its handler here.
    connect(AddCommand(countries, ID_VIEW_REQUEST_ADD_COUNTRY, gStrings.GetString(IDS_MENU_REQUEST_ADD_COUNTRY)),
            &QAction::triggered, this, [this] { OnViewRequestAddCountry(); });
    connect(AddCommand(countries, ID_VIEW_SEND_CURRENCY_CORRECTION, gStrings.GetString(IDS_MENU_SEND_CURRENCY_CORRECTION)),
            &QAction::triggered, this, [this] { OnViewSendCurrencyCorrection(); });
    connect(Command(ID_VIEW_HIDE_RARE_DENOMINATIONS), &QAction::triggered, this, [this] { OnViewHideRareDenominations(); });

    // The letter popups are new: their items take their states from the
    // update handlers too.
    ConnectPopupCommandUpdates(this, m_menuBar);
    return result;
}

// Checks the country's item and the letter popup that holds it, and puts the country's name into
// the title note, or an empty note for code 0. Returns FALSE when the code maps to menu id 0, when
// the item is missing or not checkable (the menu is not built yet), or when no popup contains it.
BOOL CPelkoraDlg::UpdateCountryMenuCheck(DWORD code)
{
    const int id = GetMenuIdForCountry(code);
    QAction* item = id != 0 ? Command(id) : nullptr;
    QMenu* countries = CountryMenu();
    if (!item || !countries || !item->isCheckable())
        return FALSE;
    QWidget* popup = FindMenuContainingId(countries, id);
    if (!popup) {
        gEventLog.Log(943, u"mID=%d", id);
        return FALSE;
    }
    // The groups uncheck the country and the letter checked before, in
    // whichever popup.
    item->setChecked(true);
    auto* letter = qobject_cast<QMenu*>(popup);
    // An item directly in the country menu, like "&Default", has no letter. The letter checked
    // before is then cleared by hand, since the optional group does not uncheck it by itself.
    if (letter && letter != countries)
        letter->menuAction()->setChecked(true);
    else if (QAction* checked = m_countryLetters->checkedAction())
        checked->setChecked(false);
    SetTitleNote(code == 0 ? QString() : GetCountryDisplayName(code));
    return TRUE;
}

// Enables the command only when the current currency has at least one row flagged rare. The item
// is checked while the setting is 0, so a check mark means the rare rows are hidden.
BOOL CPelkoraDlg::UpdateRareMenuItem()
{
    QAction* rare = Command(ID_VIEW_HIDE_RARE_DENOMINATIONS);
    if (!rare) {
        gEventLog.LogId(637);
        return FALSE;
    }
    const QList<_DENOM_GUI_ITEM>& rows = m_app.Currency().Rows();
    const bool anyRare = std::any_of(rows.begin(), rows.end(),
                                     [](const _DENOM_GUI_ITEM& r) { return (r.flgs & _DENOM_ITEM::FlagRare) != 0; });
    rare->setEnabled(anyRare);
    rare->setCheckable(true);
    rare->setChecked(m_app.Settings().opts.IncludeRareDenoms == 0);
    return TRUE;
}

// Both menu updates run even if the first fails, and any failure makes the result FALSE. A missing
// restore command returns FALSE at once.
BOOL CPelkoraDlg::ApplyMenuStates()
{
    BOOL result = TRUE;
    const CCountryCurrency& currency = m_app.Currency();
    if (!UpdateCountryMenuCheck(currency.GetCountryCode())) {
        gEventLog.Log(620, u"ctryCd=0x%x, bA=%d", currency.GetCountryCode(), currency.IsUserCountry());
        result = FALSE;
    }
    if (!UpdateRareMenuItem()) {
        gEventLog.LogId(630);
        result = FALSE;
    }
    QAction* restore = Command(ID_FILE_RESTORE_LAST_COUNT);
    if (!restore) {
        gEventLog.LogId(621);
        return FALSE;
    }
    restore->setEnabled(HasRestorableLastCount());
    return result;
}

// Loads the country's currency and rebuilds the denomination rows, keeping the cash-drawer amount.
// With reset it also keeps the counts already entered. The same code without reset returns TRUE
// and changes nothing. If loading or building fails, it falls back to country 0 and returns FALSE
// only when that fallback fails too.
BOOL CPelkoraDlg::ApplyCountry(DWORD code, BOOL reset)
{
    CCountryCurrency& currency = m_app.Currency();
    if (!reset && code == currency.GetCountryCode())
        return TRUE;

    // The petty-cash cell edit is ended and the column layout saved before the rows are rebuilt,
    // so neither is lost with the old controls.
    EndPettyCellEdit(FALSE, FALSE);
    if (!SavePettyColumnLayout())
        gEventLog.LogId(644);
    BOOL drawerRead = FALSE;
    // The drawer text is parsed with the old currency's format, before LoadCountry replaces it.
    // drawerRead decides whether the amount is written back at the end.
    const double drawer = m_cashDrawer ? ParseAmount(currency, m_cashDrawer->text(), &drawerRead, TRUE) : 0.0;
    QList<_COUNT_ITEM> counts;
    // Counts are collected only for a reset, to be put back on the new rows.
    if (reset)
        CollectCountItems(counts);

    BOOL result = TRUE;
    {
        const PaintingHeld held(this);
        // Totals stay off while rows are built and counts applied. They are switched on again
        // before the scope ends, even after a failure.
        m_totalsEnabled = FALSE;
        if (!m_app.LoadCountry(code)) {
            gEventLog.Log(319, u"ctryCd=0x%x, thLCID=0x%x, iniLocale=\"%s\", iniCtryCd=0x%x", code,
                          LOCALE_USER_DEFAULT, m_app.LocaleName(), m_app.UserCountryCode());
            if (!m_app.LoadCountry(0)) {
                gEventLog.Log(320, u"thLCID=0x%x, iniLocale=\"%s\", iniCtryCd=0x%x", LOCALE_USER_DEFAULT,
                              m_app.LocaleName(), m_app.UserCountryCode());
                result = FALSE;
            }
        }

        if (result) {
            // The event ids differ depending on whether the requested country or the fallback is
            // the one in use.
            int checkEvent = 616;
            int writeEvent = 618;
            if (!CreateDenominationRows()) {
                gEventLog.LogId(626);
                checkEvent = 617;
                writeEvent = 619;
                if (!m_app.LoadCountry(0)) {
                    gEventLog.LogId(321);
                    result = FALSE;
                } else if (!CreateDenominationRows()) {
                    gEventLog.LogId(322);
                    result = FALSE;
                }
            }
            if (result) {
                // The code is read back from the currency rather than taken from the request,
                // because a fallback may have replaced the requested country. This is the code
                // that is checked in the menu and saved.
                const DWORD current = currency.GetCountryCode();
                if (!UpdateCountryMenuCheck(current))
                    gEventLog.Log(checkEvent, u"ctryCd=0x%x", current);
                m_app.Settings().CntryCode = int(current);
                if (!m_app.Profile().WriteDword(kCntryCode, current))
                    gEventLog.Log(writeEvent, u"ctryCd=0x%x", current);
            }
        }

        if (result && reset) {
            // FALSE: no totals are computed per item; the single RecalcTotals below does it.
            ApplyCountItems(counts, FALSE);
        }
        m_totalsEnabled = TRUE;
        if (result) {
            RecalcTotals(TRUE, nullptr);
            if (!ResetPettyColumns(FALSE))
                gEventLog.Log(196, u"code=%d, reset=%d", code, reset);
            FocusFirstCountEdit();
        }
    }

    // The hold ends before update(), so the repaint it asks for is not blocked.
    if (result) {
        update();
        ApplyMenuStates();
        // The kept drawer amount is rewritten in the new currency's format, with no symbol and
        // rounded to the currency's digits.
        if (drawerRead)
            SetEditTextUntruncated(m_cashDrawer, currency.GetFormatter().FormatAmount(
                                                     drawer, CAmountFormatter::FA_NO_SYMBOL |
                                                                 CAmountFormatter::FA_ROUND_TO_DIGITS));
    } else {
        MessageBeep(MB_ICONHAND);
    }
    return result;
}

// On failure, shows an error naming the code and its menu id, then queues close(). The window
// therefore closes from the event loop, after the box and after this handler has returned.
BOOL CPelkoraDlg::SwitchCountry(DWORD code, BOOL reset)
{
    if (ApplyCountry(code, reset))
        return TRUE;
    gEventLog.Log(612, u"ctryCd=0x%x, bA=%d", code, reset);
    ShowMessageBox(this,
                   FormatString(gStrings.GetString(IDS_ERR_LOAD_COUNTRY_CONTROLS), int(code), GetMenuIdForCountry(code),
                                QString::fromUtf16(kSupportEmail)),
                   QString(), MB_OK | MB_ICONERROR);
    if (!QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection))
        gEventLog.LogId(613);
    return FALSE;
}

void CPelkoraDlg::OnViewCurrencyByCountry(int id)
{
    const int code = GetCountryCodeForId(id);
    // A negative code means the id maps to no country; nothing is switched and the event is
    // logged.
    if (code < 0) {
        gEventLog.Log(195, u"id=%d, code=%d", id, code);
        return;
    }
    if (!SwitchCountry(DWORD(code), FALSE))
        gEventLog.Log(834, u"ctryCd=0x%x", code);
}

void CPelkoraDlg::OnViewHideRareDenominations()
{
    DWORD& include = m_app.Settings().opts.IncludeRareDenoms;
    // The setting is flipped first, so the reset rebuild below uses the new choice while keeping
    // the counts. The new value is written to the profile even if the rebuild failed.
    include = include ? 0 : 1;
    if (!ApplyCountry(m_app.Currency().GetCountryCode(), TRUE))
        gEventLog.Log(833, u"ctryCd=0x%x", m_app.Currency().GetCountryCode());
    if (!m_app.Profile().WriteDword(kIncludeRareDenoms, include))
        gEventLog.Log(628, u"v=%d", int(include));
    // Brings the check mark and the enabled state in line with the flipped setting and the rebuilt
    // rows.
    UpdateRareMenuItem();
}
