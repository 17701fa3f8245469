#pragma once
// The commands of the currency-by-country menu and the countries they stand
// for: 36864 is the user's own country (code 0), 36865 to 36964 are the 100
// countries of the built-in table in the order of CountryDisplayNames().
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>

#include <span>

inline constexpr int kCountryMenuFirstId = 36864;  // "&Default": the user's own country
inline constexpr int kCountryMenuLastId = 36964;

// The country code of a menu command; -1 for an id outside the range.
int GetCountryCodeForId(int id);
// The menu command of a country code (0 gives 36864); 0 when none.
int GetMenuIdForCountry(DWORD code);
// The name of a country command in the UI language; "" with found FALSE for
// an id that has none (36864 included).
QString GetCountryNameForMenuId(int id, BOOL* found);

struct COUNTRY_MENU_ITEM {
    QString name;
    int menuId = 0;
};

// The 100 countries in the language of the UI country code (7 Russian,
// anything else English), sorted by name ignoring case. The comparison is
// the same whatever the user's locale: a menu never reorders with the
// regional settings.
QList<COUNTRY_MENU_ITEM> BuildSortedCountryList(int uiCountryCode);

// The sorted list of the UI language in use, built on first use and kept
// for the run (built again only when the UI language changes, which ends
// any span handed out before). count, when given, receives its length. UI
// thread only.
std::span<const COUNTRY_MENU_ITEM> GetSortedCountryList(int* count = nullptr);
