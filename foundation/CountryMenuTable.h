#pragma once
// The commands of the currency-by-country menu and the countries they stand
// for: 36864 is the user's own country (code 0), 36865 to 36964 are the 100
// countries of the built-in table in the order of CountryDisplayNames().
#include "foundation/WinTypes.h"

#include <QString>


inline constexpr int kCountryMenuFirstId = 36864;  // "&Default": the user's own country
inline constexpr int kCountryMenuLastId = 36964;

// The country code of a menu command; -1 for an id outside the range.
int GetCountryCodeForId(int id);
// The menu command of a country code (0 gives 36864); 0 when none.
int GetMenuIdForCountry(DWORD code);
// The name of a country command in the UI language; "" with found FALSE for
// an id that has none (36864 included).
QString GetCountryNameForMenuId(int id, BOOL* found);
