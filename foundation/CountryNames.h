#pragma once
// The display names of the countries of the built-in table, in English and
// Russian, keyed by country code: the texts of the currency-by-country menu.
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>

#include <span>

struct CountryDisplayName {
    DWORD code;
    const char16_t* english;
    const char16_t* russian;
};

// Every country of the built-in table once, in the order of the menu's
// command ids (36865 upwards).
std::span<const CountryDisplayName> CountryDisplayNames();

// The name of a code in the UI language (gStrings.GetUiCountryCode(): 7 Russian,
// anything else English); "" for a code without a name (code 0 included).
QString GetCountryDisplayName(DWORD code);
// The same in the language given by a UI country code.
QString GetCountryDisplayName(DWORD code, int uiCountryCode);

// Every country of CountryDisplayNames() as (name, country code) in the
// language of the UI country code (7 Russian, anything else English), sorted
// by name ignoring case. The order is the same whatever the user's locale, so
// a menu never reorders with the regional settings; countries whose names
// compare equal keep the order of CountryDisplayNames(). Built on first use
// for each language and kept for the run; UI thread only.
const QList<_NAME_AND_CODE>& GetSortedCountryList(int uiCountryCode);
// The same in the UI language in use.
const QList<_NAME_AND_CODE>& GetSortedCountryList();
