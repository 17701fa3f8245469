#pragma once
// The built-in currency data: the format and the coin and banknote list of
// 100 country codes, compiled into the program so that a count can start on a
// fresh database. Country codes are telephone-style (1 United States, 7
// Russia, 44 United Kingdom ...); 0x10001, 0x20001 and 0x30001 stand for
// Jamaica, Puerto Rico and the Dominican Republic, which share code 1; code 0
// means the user's own country.
#include "foundation/CurrencyFormat.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>

#include <span>

class CCrtLocale;

// One format of the table; several countries may point to the same record.
struct BuiltInFormat {
    const char16_t* curSym;
    const char16_t* decCurSym;
    const char16_t* curGrpSym;
    int numFracDig;
    int posCurFmt;
    int negCurFmt;
    double rndAmt;
};

// One denomination of a list: face value in major units and the _DENOM_ITEM
// flags, which here are only 1 (coin), 3 (rare coin), 4 (banknote) and 6
// (rare banknote).
struct BuiltInDenomination {
    double amt;
    DWORD flgs;
};

struct BuiltInCountry {
    DWORD code;
    const BuiltInFormat* format;
    std::span<const BuiltInDenomination> denoms;  // display order
    // The names of the list are the strings firstName, firstName + 1, ...;
    // lastName ends the span of strings reserved for the country.
    int firstName;
    int lastName;
    LCID lcid;              // Windows locale id, kept for the log
    const char* crtName;    // Windows C runtime locale name ("English_United States"), kept for the log
    const char* posixName;  // the same locale as POSIX names it ("en_US")
    const char* territory;  // ISO 3166 code of the country, how the user's locale is matched
};

// The table in its order; FindBuiltInCountry: the row of a code, null when unknown.
std::span<const BuiltInCountry> BuiltInCountries();
const BuiltInCountry* FindBuiltInCountry(DWORD code);

// Fills whichever of format and list is given with the built-in data of the
// code and returns the code used: code 0 takes the user's country, and then
// the format comes from the user's regional settings when they can be read.
// An unknown code is logged (events 242, 243) and answered 0 with both
// outputs untouched. Names are the strings of the current UI language.
DWORD GetBuiltInCurrencyData(DWORD code, _CURRENCY_FOTMAT_RAW* format, QList<_DENOM_ITEM>* list, int digitLimit);

// The code of the user's country: the territory of the user's locale
// (UserLocale::Name()) through the table; 1 when the locale has no territory
// the table knows.
DWORD GetUserCountryCode();
DWORD GetCountryCodeForLocale(const QString& localeName);

// Flags of GetCountryLocale.
enum : DWORD {
    kCountryLocaleNoLanguage = 1,  // the locale id names no specific language
    kCountryLocaleFallback = 2,    // the country's own locale could not be created; another name was used
};

// The locale id of a country (LOCALE_USER_DEFAULT for code 0, 0 for an
// unknown code, logged as event 526) and, when asked, the POSIX name of its C
// runtime locale, the locale itself and the flags above. A country whose own
// locale glibc lacks gets the locale of the user instead (flag 2). A failed
// creation leaves crtLocale empty with the reason in the last error.
LCID GetCountryLocale(DWORD code, QString* name, CCrtLocale* crtLocale, DWORD* flags);

// The POSIX locale name of a locale id ("en_US", with the codeset when asked:
// "en_US.UTF-8"); the default ids give the user's locale. "" for an id the
// table does not know.
QString GetLocaleCrtName(LCID lcid, BOOL withCodePage);
