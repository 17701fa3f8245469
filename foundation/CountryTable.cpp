/*
 * Holds the built-in currency data of every country the program knows: per country code, a shared
 * format, a denomination list, the first string index of its denomination names and its locale
 * names. It turns that data into the records the rest of the program uses. Every lookup scans the
 * table in order and takes the first row that matches, whether by code, by territory or by locale
 * id. GetCountryLocale resolves a code to a locale id and a C runtime locale with UTF-8 text,
 * falling back to the user's own locale when the country's cannot be created.
 * GetBuiltInCurrencyData builds a format record and a denomination list for a code, preferring the
 * user's regional settings for code 0.
 */
#include "foundation/CountryTable.h"

#include "foundation/CrtLocale.h"
#include "foundation/EventLog.h"
#include "foundation/LastError.h"
#include "foundation/LocaleIds.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/RegionalFormat.h"
#include "foundation/UserLocale.h"

#include <QLocale>

#include <utility>

namespace {

// Coin, rare coin, banknote, rare banknote.
constexpr DWORD CC = _DENOM_ITEM::FlagCoin;
// Coins carry no right-column bit and banknotes do. The currency report prints each denomination
// as left or right column and as coin or banknote from these bits, and the rare bit adds only a
// mark there.
constexpr DWORD RC = _DENOM_ITEM::FlagCoin | _DENOM_ITEM::FlagRare;
constexpr DWORD BN = _DENOM_ITEM::FlagRightColumn;
constexpr DWORD RB = _DENOM_ITEM::FlagRightColumn | _DENOM_ITEM::FlagRare;

// Formats. The euro countries share six of them.
constexpr BuiltInFormat kFmtEuroA = {u"€", u",", u".", 2, 3, 8, 0.01};  // 30, 34, 49, 351, 357, 386
// Country rows point to their format, so a format used by several rows, like the euro ones, is one
// object, and changing it changes every country that points to it.
constexpr BuiltInFormat kFmtEuroB = {u"€", u",", u".", 2, 1, 12, 0.01};  // 31, 32
constexpr BuiltInFormat kFmtEuroC = {u"€", u",", u"\u00A0", 2, 3, 8, 0.01};  // 33, 352, 358, 371, 377, 421
constexpr BuiltInFormat kFmtEuroD = {u"€", u",", u".", 2, 1, 9, 0.01};  // 39, 43, 378
constexpr BuiltInFormat kFmtEuroE = {u"€", u".", u",", 2, 0, 1, 0.01};  // 353, 356
constexpr BuiltInFormat kFmtEuroF = {u"€", u".", u"\u00A0", 2, 1, 12, 0.01};  // 372
constexpr BuiltInFormat kFmt1 = {u"$", u".", u",", 2, 0, 0, 0.01};
constexpr BuiltInFormat kFmt0x10001 = {u"J$", u".", u",", 2, 0, 1, 0.01};
constexpr BuiltInFormat kFmt0x20001 = {u"$", u".", u",", 2, 0, 1, 0.01};
constexpr BuiltInFormat kFmt0x30001 = {u"RD$", u".", u",", 0, 0, 0, 1};
constexpr BuiltInFormat kFmt2 = {u"$", u".", u",", 2, 0, 1, 0.01};
constexpr BuiltInFormat kFmt7 = {u"р.", u",", u"\u00A0", 2, 2, 5, 0.01};
constexpr BuiltInFormat kFmt20 = {u"E£", u".", u",", 2, 3, 10, 0.05};
constexpr BuiltInFormat kFmt27 = {u"R", u".", u",", 2, 1, 1, 0.05};
constexpr BuiltInFormat kFmt36 = {u"Ft", u",", u"\u00A0", 0, 3, 8, 5};
constexpr BuiltInFormat kFmt40 = {u"lei", u",", u".", 2, 3, 8, 0.01};
constexpr BuiltInFormat kFmt41 = {u"Fr.", u".", u"'", 2, 1, 2, 0.05};
constexpr BuiltInFormat kFmt44 = {u"£", u".", u",", 2, 0, 1, 0.01};
constexpr BuiltInFormat kFmt45 = {u"kr.", u",", u".", 2, 1, 12, 0.5};
constexpr BuiltInFormat kFmt46 = {u"kr", u",", u".", 0, 3, 8, 1};
constexpr BuiltInFormat kFmt47 = {u"kr", u",", u"\u00A0", 2, 1, 12, 0.5};
constexpr BuiltInFormat kFmt48 = {u"zł", u",", u"\u00A0", 2, 3, 8, 0.01};
constexpr BuiltInFormat kFmt51 = {u"S/.", u".", u",", 2, 1, 12, 0.01};
constexpr BuiltInFormat kFmt52 = {u"$", u".", u",", 2, 0, 1, 0.05};
constexpr BuiltInFormat kFmt54 = {u"$", u",", u".", 2, 1, 9, 0.05};
constexpr BuiltInFormat kFmt55 = {u"R$", u",", u".", 2, 1, 9, 0.01};
constexpr BuiltInFormat kFmt56 = {u"$", u",", u".", 0, 1, 9, 1};
constexpr BuiltInFormat kFmt57 = {u"$", u",", u".", 0, 1, 9, 10};
constexpr BuiltInFormat kFmt58 = {u"Bs.F.", u",", u".", 0, 1, 2, 1};
constexpr BuiltInFormat kFmt60 = {u"RM", u".", u",", 2, 0, 0, 0.01};
constexpr BuiltInFormat kFmt61 = {u"$", u".", u",", 2, 0, 1, 0.05};
constexpr BuiltInFormat kFmt62 = {u"Rp", u",", u".", 0, 0, 0, 50};
constexpr BuiltInFormat kFmt63 = {u"₱", u",", u".", 2, 3, 8, 0.01};
constexpr BuiltInFormat kFmt64 = {u"$", u".", u",", 2, 0, 1, 0.1};
constexpr BuiltInFormat kFmt65 = {u"$", u".", u",", 2, 0, 0, 0.01};
constexpr BuiltInFormat kFmt66 = {u"฿", u".", u",", 2, 0, 1, 0.01};
constexpr BuiltInFormat kFmt81 = {u"¥", u".", u",", 0, 0, 1, 1};
constexpr BuiltInFormat kFmt82 = {u"₩", u".", u",", 0, 0, 1, 10};
constexpr BuiltInFormat kFmt84 = {u"₫", u",", u".", 0, 3, 8, 100};
constexpr BuiltInFormat kFmt86 = {u"¥", u".", u",", 2, 0, 2, 0.01};
constexpr BuiltInFormat kFmt90 = {u"TL", u",", u".", 2, 3, 8, 0.01};
constexpr BuiltInFormat kFmt91 = {u"₨", u".", u",", 2, 1, 12, 0.5};
constexpr BuiltInFormat kFmt92 = {u"Rs", u".", u",", 0, 1, 9, 1};
constexpr BuiltInFormat kFmt94 = {u"Rs", u".", u",", 2, 0, 1, 0.25};
constexpr BuiltInFormat kFmt98 = {u"ريال", u"/", u",", 0, 3, 8, 50};
constexpr BuiltInFormat kFmt212 = {u"د.م.\u200F", u".", u",", 2, 3, 8, 0.1};
constexpr BuiltInFormat kFmt213 = {u"د.ج.\u200F", u".", u",", 2, 3, 8, 0.25};
constexpr BuiltInFormat kFmt216 = {u"د.ت", u".", u",", 3, 3, 8, 0.005};
constexpr BuiltInFormat kFmt233 = {u"GH₵", u".", u",", 2, 1, 9, 0.01};
constexpr BuiltInFormat kFmt234 = {u"₦", u".", u",", 2, 0, 1, 0.5};
constexpr BuiltInFormat kFmt244 = {u"Kz", u",", u"\u00A0", 2, 3, 8, 0.1};
constexpr BuiltInFormat kFmt248 = {u"SR", u".", u",", 2, 0, 1, 0.01};
constexpr BuiltInFormat kFmt249 = {u"ج.س.", u".", u",", 2, 3, 8, 0.01};
constexpr BuiltInFormat kFmt251 = {u"Br", u".", u",", 2, 1, 9, 0.01};
constexpr BuiltInFormat kFmt254 = {u"Ksh", u".", u",", 1, 0, 1, 0.5};
constexpr BuiltInFormat kFmt255 = {u"TSh", u".", u",", 0, 0, 1, 50};
constexpr BuiltInFormat kFmt260 = {u"K", u".", u",", 2, 0, 1, 0.05};
constexpr BuiltInFormat kFmt264 = {u"N$", u".", u",", 2, 0, 1, 0.05};
constexpr BuiltInFormat kFmt297 = {u"Afl.", u",", u".", 2, 1, 12, 0.05};
constexpr BuiltInFormat kFmt354 = {u"kr.", u",", u".", 0, 3, 8, 1};
constexpr BuiltInFormat kFmt355 = {u"Lekë", u",", u"\u00A0", 0, 3, 8, 1};
constexpr BuiltInFormat kFmt359 = {u"лв.", u",", u"\u00A0", 2, 3, 8, 0.01};
constexpr BuiltInFormat kFmt370 = {u"Lt", u",", u".", 2, 3, 8, 0.01};
constexpr BuiltInFormat kFmt375 = {u"Br", u",", u"\u00A0", 2, 3, 8, 0.01};
constexpr BuiltInFormat kFmt380 = {u"₴", u",", u"\u00A0", 2, 2, 5, 0.01};
constexpr BuiltInFormat kFmt381 = {u"Din.", u",", u".", 0, 3, 8, 1};
constexpr BuiltInFormat kFmt385 = {u"kn", u",", u".", 2, 3, 8, 0.01};
constexpr BuiltInFormat kFmt420 = {u"Kč", u",", u"\u00A0", 0, 3, 8, 1};
constexpr BuiltInFormat kFmt501 = {u"$", u".", u",", 2, 0, 1, 0.01};
constexpr BuiltInFormat kFmt506 = {u"₡", u",", u".", 0, 0, 0, 5};
constexpr BuiltInFormat kFmt507 = {u"B/.", u".", u",", 2, 0, 1, 0.01};
constexpr BuiltInFormat kFmt509 = {u"G", u",", u"\u00A0", 2, 3, 8, 0.05};
constexpr BuiltInFormat kFmt593 = {u"$", u",", u".", 2, 0, 2, 0.01};
constexpr BuiltInFormat kFmt852 = {u"HK$", u".", u",", 2, 0, 0, 0.1};
constexpr BuiltInFormat kFmt855 = {u"KHR", u".", u",", 0, 2, 5, 50};
constexpr BuiltInFormat kFmt880 = {u"Tk", u".", u",", 2, 2, 5, 0.5};
constexpr BuiltInFormat kFmt886 = {u"NT$", u".", u",", 0, 0, 1, 1};
constexpr BuiltInFormat kFmt960 = {u"Rf", u".", u",", 2, 3, 10, 0.01};
constexpr BuiltInFormat kFmt965 = {u"KD", u".", u",", 3, 3, 8, 0.001};
constexpr BuiltInFormat kFmt966 = {u"SR", u".", u",", 2, 3, 8, 0.05};
constexpr BuiltInFormat kFmt968 = {u"OMR", u".", u",", 3, 3, 8, 0.005};
constexpr BuiltInFormat kFmt971 = {u"AED", u".", u",", 2, 3, 8, 0.01};
constexpr BuiltInFormat kFmt972 = {u"₪", u".", u",", 2, 1, 2, 0.1};
constexpr BuiltInFormat kFmt973 = {u"BHD", u".", u",", 3, 3, 8, 0.005};
constexpr BuiltInFormat kFmt974 = {u"QR", u".", u",", 2, 3, 8, 0.01};
constexpr BuiltInFormat kFmt977 = {u"Rs.", u".", u",", 2, 1, 9, 0.01};

// Denominations in display order.
constexpr BuiltInDenomination kDen1[] = {{0.01, CC}, {0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, RC}, {1, RC}, {1, BN}, {2, RB}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}};
// Lists are in display order, and GetBuiltInCurrencyData reads one name string per entry in this
// order, so adding or removing an entry shifts the names of every later entry in every country
// that uses the list.
constexpr BuiltInDenomination kDen0x10001[] = {{0.01, RC}, {0.1, RC}, {0.25, CC}, {1, CC}, {5, CC}, {10, CC}, {20, CC}, {50, BN}, {100, BN}, {500, BN}, {1000, BN}, {5000, RB}};
constexpr BuiltInDenomination kDen0x30001[] = {{1, CC}, {5, CC}, {10, CC}, {25, CC}, {50, BN}, {100, BN}, {200, BN}, {500, BN}, {1000, BN}, {2000, BN}};
constexpr BuiltInDenomination kDen2[] = {{0.01, CC}, {0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, RC}, {1, CC}, {2, CC}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}};
// A value may appear twice, once as a coin and once as a banknote (5 and 10 here);
// FindDenomination compares the coin bit, so each can be found on its own.
constexpr BuiltInDenomination kDen7[] = {{0.01, RC}, {0.05, RC}, {0.1, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {10, CC}, {5, RB}, {10, RB}, {50, BN}, {100, BN}, {500, BN}, {1000, BN}, {5000, BN}};
constexpr BuiltInDenomination kDen20[] = {{0.05, CC}, {0.1, CC}, {0.2, CC}, {0.25, CC}, {0.5, CC}, {1, CC}, {0.05, BN}, {0.1, BN}, {0.25, BN}, {0.5, BN}, {1, BN}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}};
constexpr BuiltInDenomination kDen27[] = {{0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {5, CC}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}};
// Shared by every euro country, and all those rows also start their names at the same string
// index, so every euro country shows the same denomination names.
constexpr BuiltInDenomination kDenEuro[] = {{0.01, CC}, {0.02, CC}, {0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}, {500, BN}};
constexpr BuiltInDenomination kDen36[] = {{5, CC}, {10, CC}, {20, CC}, {50, CC}, {100, CC}, {200, CC}, {500, BN}, {1000, BN}, {2000, BN}, {5000, BN}, {10000, BN}, {20000, BN}};
constexpr BuiltInDenomination kDen40[] = {{0.01, RC}, {0.05, CC}, {0.1, CC}, {0.5, CC}, {1, BN}, {5, BN}, {10, BN}, {50, BN}, {100, BN}, {200, RB}, {500, RB}};
constexpr BuiltInDenomination kDen41[] = {{0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}, {1000, BN}};
constexpr BuiltInDenomination kDen44[] = {{0.01, CC}, {0.02, CC}, {0.05, CC}, {0.1, CC}, {0.2, CC}, {0.25, RC}, {0.5, CC}, {1, CC}, {2, CC}, {5, RC}, {1, RB}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, RB}};
constexpr BuiltInDenomination kDen45[] = {{0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {10, CC}, {20, CC}, {50, BN}, {100, BN}, {200, BN}, {500, BN}, {1000, BN}};
constexpr BuiltInDenomination kDen46[] = {{1, CC}, {2, CC}, {5, CC}, {10, CC}, {20, BN}, {50, BN}, {100, BN}, {500, BN}, {1000, BN}};
constexpr BuiltInDenomination kDen48[] = {{0.01, CC}, {0.02, CC}, {0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}};
constexpr BuiltInDenomination kDen51[] = {{0.01, RC}, {0.05, RC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, RB}};
constexpr BuiltInDenomination kDen52[] = {{0.05, RC}, {0.1, RC}, {0.2, RC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {10, CC}, {20, RC}, {50, RC}, {100, RC}, {20, BN}, {50, BN}, {100, BN}, {200, BN}, {500, BN}, {1000, BN}};
constexpr BuiltInDenomination kDen54[] = {{0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {2, BN}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}, {500, BN}, {1000, BN}};
constexpr BuiltInDenomination kDen55[] = {{0.01, RC}, {0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, CC}, {1, CC}, {1, RB}, {2, BN}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}};
constexpr BuiltInDenomination kDen56[] = {{1, CC}, {5, CC}, {10, CC}, {50, CC}, {100, CC}, {500, CC}, {1000, BN}, {2000, BN}, {5000, BN}, {10000, BN}, {20000, BN}};
constexpr BuiltInDenomination kDen57[] = {{20, RC}, {50, CC}, {100, CC}, {200, CC}, {500, CC}, {1000, CC}, {1000, BN}, {2000, BN}, {5000, BN}, {10000, BN}, {20000, BN}, {50000, BN}, {100000, BN}};
constexpr BuiltInDenomination kDen58[] = {{1, CC}, {10, CC}, {50, CC}, {100, CC}, {2, RB}, {5, RB}, {10, RB}, {20, RB}, {50, RB}, {100, RB}, {500, BN}, {1000, BN}, {2000, BN}, {5000, BN}, {10000, BN}, {20000, BN}, {100000, BN}};
constexpr BuiltInDenomination kDen60[] = {{0.01, CC}, {0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {1, BN}, {2, BN}, {5, BN}, {10, BN}, {50, BN}, {100, BN}};
constexpr BuiltInDenomination kDen61[] = {{0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}};
constexpr BuiltInDenomination kDen62[] = {{50, RC}, {100, CC}, {200, CC}, {500, CC}, {1000, RC}, {1000, BN}, {2000, BN}, {5000, BN}, {10000, BN}, {20000, BN}, {50000, BN}, {100000, BN}};
constexpr BuiltInDenomination kDen63[] = {{0.01, RC}, {0.05, RC}, {0.1, RC}, {0.25, RC}, {1, CC}, {5, CC}, {10, CC}, {20, BN}, {50, BN}, {100, BN}, {200, RB}, {500, BN}, {1000, BN}};
constexpr BuiltInDenomination kDen64[] = {{0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}};
constexpr BuiltInDenomination kDen65[] = {{0.01, RC}, {0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, BN}, {5, BN}, {10, BN}, {20, RB}, {50, BN}, {100, BN}, {1000, BN}, {10000, RB}};
constexpr BuiltInDenomination kDen66[] = {{0.01, RC}, {0.05, RC}, {0.1, RC}, {0.25, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {10, CC}, {20, BN}, {50, BN}, {100, BN}, {500, BN}, {1000, BN}};
constexpr BuiltInDenomination kDen81[] = {{1, CC}, {5, CC}, {10, CC}, {50, CC}, {100, CC}, {500, CC}, {1000, BN}, {2000, BN}, {5000, BN}, {10000, BN}};
constexpr BuiltInDenomination kDen82[] = {{10, CC}, {50, CC}, {100, CC}, {500, CC}, {1000, BN}, {5000, BN}, {10000, BN}, {50000, BN}};
constexpr BuiltInDenomination kDen84[] = {{200, CC}, {500, CC}, {1000, CC}, {2000, CC}, {5000, CC}, {100, RB}, {200, RB}, {500, RB}, {1000, RB}, {2000, RB}, {5000, RB}, {10000, BN}, {20000, BN}, {50000, BN}, {100000, BN}, {200000, BN}, {500000, BN}};
constexpr BuiltInDenomination kDen86[] = {{0.01, RC}, {0.02, RC}, {0.05, RC}, {0.1, CC}, {0.5, CC}, {1, CC}, {0.1, RB}, {0.2, RB}, {0.5, RB}, {1, BN}, {2, RB}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}};
constexpr BuiltInDenomination kDen90[] = {{0.01, RC}, {0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, CC}, {1, CC}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, RB}, {200, RB}};
constexpr BuiltInDenomination kDen91[] = {{0.5, RC}, {1, CC}, {2, CC}, {5, CC}, {10, CC}, {5, RB}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}, {500, BN}, {2000, BN}};
constexpr BuiltInDenomination kDen92[] = {{1, CC}, {2, CC}, {5, CC}, {10, RC}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {500, BN}, {1000, BN}, {5000, RB}};
constexpr BuiltInDenomination kDen94[] = {{0.25, RC}, {0.5, RC}, {1, CC}, {2, CC}, {5, CC}, {10, CC}, {10, RB}, {20, BN}, {50, BN}, {100, BN}, {200, RB}, {500, BN}, {1000, BN}, {2000, RB}, {5000, BN}};
constexpr BuiltInDenomination kDen98[] = {{50, RC}, {100, RC}, {250, RC}, {500, CC}, {1000, CC}, {2000, CC}, {5000, CC}, {100, RB}, {200, RB}, {500, RB}, {1000, RB}, {2000, BN}, {5000, BN}, {10000, BN}, {20000, BN}, {50000, BN}, {100000, BN}};
constexpr BuiltInDenomination kDen212[] = {{0.1, RC}, {0.2, RC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {10, CC}, {20, BN}, {50, BN}, {100, BN}, {200, BN}};
constexpr BuiltInDenomination kDen213[] = {{0.25, RC}, {0.5, RC}, {1, RC}, {2, RC}, {5, CC}, {10, RC}, {20, CC}, {50, CC}, {100, RC}, {100, RB}, {200, BN}, {500, BN}, {1000, BN}, {2000, RB}};
constexpr BuiltInDenomination kDen216[] = {{0.005, RC}, {0.01, CC}, {0.02, CC}, {0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {5, BN}, {10, BN}, {20, BN}, {50, BN}};
constexpr BuiltInDenomination kDen233[] = {{0.01, RC}, {0.05, RC}, {0.1, RC}, {0.2, RC}, {0.5, RC}, {1, CC}, {2, CC}, {1, BN}, {2, BN}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}};
constexpr BuiltInDenomination kDen234[] = {{0.5, CC}, {1, CC}, {2, CC}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}, {500, BN}, {1000, BN}};
constexpr BuiltInDenomination kDen244[] = {{0.1, RC}, {0.5, RC}, {1, CC}, {2, CC}, {5, CC}, {10, CC}, {20, CC}, {50, CC}, {100, CC}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}, {500, BN}, {1000, BN}, {2000, BN}, {5000, BN}};
constexpr BuiltInDenomination kDen248[] = {{0.01, CC}, {0.05, CC}, {0.1, CC}, {0.25, CC}, {1, CC}, {5, CC}, {10, CC}, {25, BN}, {50, BN}, {100, BN}, {500, BN}};
constexpr BuiltInDenomination kDen249[] = {{0.01, CC}, {0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, BN}, {5, BN}, {10, BN}, {20, BN}, {50, BN}};
constexpr BuiltInDenomination kDen251[] = {{0.01, CC}, {0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, CC}, {1, CC}, {1, BN}, {5, BN}, {10, BN}, {50, BN}, {100, BN}};
constexpr BuiltInDenomination kDen254[] = {{0.5, RC}, {1, CC}, {5, CC}, {10, CC}, {20, CC}, {40, CC}, {5, RB}, {10, RB}, {20, RB}, {50, BN}, {100, BN}, {200, BN}, {500, BN}, {1000, BN}};
constexpr BuiltInDenomination kDen255[] = {{50, CC}, {100, CC}, {200, CC}, {500, CC}, {500, BN}, {1000, BN}, {2000, BN}, {5000, BN}, {10000, BN}};
constexpr BuiltInDenomination kDen260[] = {{0.05, CC}, {0.1, CC}, {0.5, CC}, {1, CC}, {2, BN}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}};
constexpr BuiltInDenomination kDen264[] = {{0.05, CC}, {0.1, CC}, {0.5, CC}, {1, CC}, {5, CC}, {10, CC}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}};
constexpr BuiltInDenomination kDen297[] = {{0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, CC}, {1, CC}, {5, CC}, {10, BN}, {25, BN}, {50, BN}, {100, BN}, {500, BN}};
constexpr BuiltInDenomination kDen354[] = {{1, CC}, {5, CC}, {10, CC}, {50, CC}, {100, CC}, {500, BN}, {1000, BN}, {2000, RB}, {5000, BN}};
constexpr BuiltInDenomination kDen355[] = {{1, RC}, {5, CC}, {10, CC}, {20, CC}, {50, CC}, {100, CC}, {200, BN}, {500, BN}, {1000, BN}, {2000, BN}, {5000, BN}};
constexpr BuiltInDenomination kDen359[] = {{0.01, CC}, {0.02, CC}, {0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {1, RB}, {2, BN}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, RB}};
constexpr BuiltInDenomination kDen370[] = {{0.01, CC}, {0.02, CC}, {0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}, {500, BN}};
constexpr BuiltInDenomination kDen375[] = {{0.01, CC}, {0.02, CC}, {0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, RB}, {500, RB}};
constexpr BuiltInDenomination kDen380[] = {{0.01, CC}, {0.02, CC}, {0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, CC}, {1, CC}, {1, BN}, {2, BN}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}, {500, BN}};
constexpr BuiltInDenomination kDen381[] = {{1, CC}, {2, CC}, {5, CC}, {10, CC}, {20, CC}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}, {500, BN}, {1000, BN}, {5000, RB}};
constexpr BuiltInDenomination kDen385[] = {{0.01, RC}, {0.02, RC}, {0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {25, RC}, {5, RB}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}, {500, BN}, {1000, RB}};
constexpr BuiltInDenomination kDen420[] = {{1, CC}, {2, CC}, {5, CC}, {10, CC}, {20, CC}, {50, CC}, {100, BN}, {200, BN}, {500, BN}, {1000, BN}, {2000, BN}, {5000, BN}};
constexpr BuiltInDenomination kDen501[] = {{0.01, CC}, {0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, CC}, {1, CC}, {2, BN}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}};
constexpr BuiltInDenomination kDen506[] = {{5, CC}, {10, CC}, {25, CC}, {50, CC}, {100, CC}, {500, CC}, {1000, BN}, {2000, BN}, {5000, BN}, {10000, BN}, {20000, BN}, {50000, BN}};
constexpr BuiltInDenomination kDen507[] = {{0.01, CC}, {0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, CC}, {1, CC}, {1, BN}, {2, RB}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}};
constexpr BuiltInDenomination kDen509[] = {{0.05, CC}, {0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {5, CC}, {1, RB}, {2, RB}, {5, RB}, {10, BN}, {20, RB}, {25, BN}, {50, RB}, {100, BN}, {250, BN}, {500, BN}, {1000, BN}};
constexpr BuiltInDenomination kDen852[] = {{0.1, CC}, {0.2, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {10, CC}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {500, BN}, {1000, BN}};
constexpr BuiltInDenomination kDen855[] = {{50, CC}, {100, CC}, {200, CC}, {500, CC}, {50, BN}, {100, BN}, {500, BN}, {1000, BN}, {2000, BN}, {5000, BN}, {10000, BN}, {20000, BN}, {50000, BN}, {100000, RB}};
constexpr BuiltInDenomination kDen880[] = {{0.5, RC}, {1, RC}, {2, RC}, {5, CC}, {2, RB}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {500, BN}, {1000, BN}};
constexpr BuiltInDenomination kDen886[] = {{1, CC}, {5, CC}, {10, CC}, {20, RC}, {50, CC}, {100, BN}, {200, RB}, {500, BN}, {1000, BN}, {2000, RB}};
constexpr BuiltInDenomination kDen960[] = {{0.01, CC}, {0.02, RC}, {0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, CC}, {1, CC}, {2, CC}, {2, RB}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {500, BN}};
constexpr BuiltInDenomination kDen965[] = {{0.001, CC}, {0.005, CC}, {0.01, CC}, {0.02, CC}, {0.05, CC}, {0.1, CC}, {0.25, BN}, {0.5, BN}, {1, BN}, {5, BN}, {10, BN}, {20, BN}};
constexpr BuiltInDenomination kDen966[] = {{0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, CC}, {1, CC}, {1, BN}, {5, BN}, {10, BN}, {50, BN}, {100, BN}, {500, BN}};
constexpr BuiltInDenomination kDen968[] = {{0.005, CC}, {0.01, CC}, {0.025, CC}, {0.05, CC}, {0.1, BN}, {0.2, RB}, {0.5, BN}, {1, BN}, {5, BN}, {10, BN}, {20, BN}, {50, BN}};
constexpr BuiltInDenomination kDen971[] = {{0.01, RC}, {0.05, RC}, {0.1, RC}, {0.25, CC}, {0.5, CC}, {1, CC}, {5, BN}, {10, BN}, {20, BN}, {50, BN}, {100, BN}, {200, BN}, {500, RB}, {1000, RB}};
constexpr BuiltInDenomination kDen972[] = {{0.1, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, CC}, {10, CC}, {20, BN}, {50, BN}, {100, BN}, {200, BN}};
constexpr BuiltInDenomination kDen973[] = {{0.005, CC}, {0.01, CC}, {0.025, CC}, {0.05, CC}, {0.1, CC}, {0.5, CC}, {0.5, BN}, {1, BN}, {5, BN}, {10, BN}, {20, BN}};
constexpr BuiltInDenomination kDen974[] = {{0.01, CC}, {0.05, CC}, {0.1, CC}, {0.25, CC}, {0.5, CC}, {1, BN}, {5, BN}, {10, BN}, {50, BN}, {100, BN}, {500, BN}};
constexpr BuiltInDenomination kDen977[] = {{0.01, RC}, {0.05, RC}, {0.1, RC}, {0.25, CC}, {0.5, CC}, {1, CC}, {2, CC}, {5, RC}, {10, RC}, {1, RB}, {2, RB}, {5, BN}, {10, BN}, {20, BN}, {25, RB}, {50, BN}, {100, BN}, {250, RB}, {500, BN}, {1000, BN}};

// Lookups by code, by territory and by locale id each scan these rows in this order and take the
// first match. Several rows share a locale id (39 and 378 among them), so a search by id lands on
// the earliest of them. Codes 0x10001 to 0x30001 are variants of code 1: their low 16 bits give 1,
// which is all the CCountryCurrency constructor keeps of the user's code.
constexpr BuiltInCountry kCountries[] = {
    {1, &kFmt1, kDen1, 145, 157, 0x409, "English_United States", "en_US", "US"},
    {0x10001, &kFmt0x10001, kDen0x10001, 675, 686, 0x2009, "English_Jamaica", "en_JM", "JM"},
    {0x20001, &kFmt0x20001, kDen1, 832, 844, 0x500A, "Spanish_Puerto Rico", "es_PR", "PR"},
    {0x30001, &kFmt0x30001, kDen0x30001, 529, 538, 0x1C0A, "Spanish_Dominican Republic", "es_DO", "DO"},
    {2, &kFmt2, kDen2, 223, 234, 0x1009, "English_Canada", "en_CA", "CA"},
    {7, &kFmt7, kDen7, 867, 881, 0x419, "Russian_Russia", "ru_RU", "RU"},
    {20, &kFmt20, kDen20, 539, 555, 0xC01, "Arabic_Egypt", "ar_EG", "EG"},
    {27, &kFmt27, kDen27, 1098, 1110, 0x1C09, "English_South Africa", "en_ZA", "ZA"},
    {30, &kFmtEuroA, kDenEuro, 158, 172, 0x408, "Greek_Greece", "el_GR", "GR"},
    {31, &kFmtEuroB, kDenEuro, 158, 172, 0x413, "Dutch_Netherlands", "nl_NL", "NL"},
    {32, &kFmtEuroB, kDenEuro, 158, 172, 0x813, "Dutch_Belgium", "nl_BE", "BE"},
    {33, &kFmtEuroC, kDenEuro, 158, 172, 0x40C, "French_France", "fr_FR", "FR"},
    {34, &kFmtEuroA, kDenEuro, 158, 172, 0x40A, "Spanish_Spain", "es_ES", "ES"},
    {36, &kFmt36, kDen36, 600, 611, 0x40E, "Hungarian_Hungary", "hu_HU", "HU"},
    {39, &kFmtEuroD, kDenEuro, 158, 172, 0x410, "Italian_Italy", "it_IT", "IT"},
    {40, &kFmt40, kDen40, 856, 866, 0x418, "Romanian_Romania", "ro_RO", "RO"},
    {41, &kFmt41, kDen41, 210, 222, 0x100C, "French_Switzerland", "fr_CH", "CH"},
    {43, &kFmtEuroD, kDenEuro, 158, 172, 0xC07, "German_Austria", "de_AT", "AT"},
    {44, &kFmt44, kDen44, 173, 188, 0x809, "English_United Kingdom", "en_GB", "GB"},
    {45, &kFmt45, kDen45, 518, 528, 0x406, "Danish_Denmark", "da_DK", "DK"},
    {46, &kFmt46, kDen46, 248, 256, 0x41D, "Swedish_Sweden", "sv_SE", "SE"},
    {47, &kFmt47, kDen45, 783, 793, 0x414, "norwegian-bokmal_Norway", "nb_NO", "NO"},
    {48, &kFmt48, kDen48, 818, 831, 0x415, "Polish_Poland", "pl_PL", "PL"},
    {49, &kFmtEuroA, kDenEuro, 158, 172, 0x407, "German_Germany", "de_DE", "DE"},
    {51, &kFmt51, kDen51, 424, 436, 0x280A, "Spanish_Peru", "es_PE", "PE"},
    {52, &kFmt52, kDen52, 407, 423, 0x80A, "Spanish_Mexico", "es_MX", "MX"},
    {54, &kFmt54, kDen54, 257, 272, 0x2C0A, "Spanish_Argentina", "es_AR", "AR"},
    {55, &kFmt55, kDen55, 338, 350, 0x416, "Portuguese_Brazil", "pt_BR", "BR"},
    {56, &kFmt56, kDen56, 351, 361, 0x340A, "Spanish_Chile", "es_CL", "CL"},
    {57, &kFmt57, kDen57, 376, 388, 0x240A, "Spanish_Colombia", "es_CO", "CO"},
    {58, &kFmt58, kDen58, 1054, 1070, 0x200A, "Spanish_Venezuela", "es_VE", "VE"},
    {60, &kFmt60, kDen60, 728, 739, 0x43E, "Malay_Malaysia", "ms_MY", "MY"},
    {61, &kFmt61, kDen61, 199, 209, 0xC09, "English_Australia", "en_AU", "AU"},
    {62, &kFmt62, kDen62, 636, 647, 0x421, "Indonesian_Indonesia", "id_ID", "ID"},
    {63, &kFmt63, kDen63, 437, 449, 0x464, "Filipino_Philippines", "fil_PH", "PH"},
    {64, &kFmt64, kDen64, 762, 771, 0x1409, "English_New Zealand", "en_NZ", "NZ"},
    {65, &kFmt65, kDen65, 917, 930, 0x1004, "Chinese-simplified_Singapore", "zh_SG", "SG"},
    {66, &kFmt66, kDen66, 984, 997, 0x41E, "Thai_Thailand", "th_TH", "TH"},
    {81, &kFmt81, kDen81, 189, 198, 0x411, "Japanese_Japan", "ja_JP", "JP"},
    {82, &kFmt82, kDen82, 931, 938, 0x412, "Korean_Korea", "ko_KR", "KR"},
    {84, &kFmt84, kDen84, 1071, 1087, 0x42A, "Vietnamese_Vietnam", "vi_VN", "VN"},
    {86, &kFmt86, kDen86, 584, 599, 0x804, "chinese-simplified_pr-china", "zh_CN", "CN"},
    {90, &kFmt90, kDen90, 1012, 1023, 0x41F, "Turkish_Turkey", "tr_TR", "TR"},
    {91, &kFmt91, kDen91, 621, 635, 0x439, "Hindi_India", "hi_IN", "IN"},
    {92, &kFmt92, kDen92, 794, 804, 0x420, "Urdu_Pakistan", "ur_PK", "PK"},
    {94, &kFmt94, kDen94, 950, 964, 0x45B, "Sinhala_Sri Lanka", "si_LK", "LK"},
    {98, &kFmt98, kDen98, 648, 664, 0x429, "Persian_Iran", "fa_IR", "IR"},
    {212, &kFmt212, kDen212, 740, 750, 0x1801, "Arabic_Morocco", "ar_MA", "MA"},
    {213, &kFmt213, kDen213, 480, 493, 0x1401, "Arabic_Algeria", "ar_DZ", "DZ"},
    {216, &kFmt216, kDen216, 998, 1011, 0x1C01, "Arabic_Tunisia", "ar_TN", "TN"},
    {233, &kFmt233, kDen233, 1287, 1301, 0xC00, "English_Ghana", "en_GH", "GH"},
    {234, &kFmt234, kDen234, 772, 782, 0xC00, "English_Nigeria", "en_NG", "NG"},
    {244, &kFmt244, kDen244, 450, 468, 0xC00, "Portuguese_Angola", "pt_AO", "AO"},
    {248, &kFmt248, kDen248, 893, 903, 0xC00, "English_Seychelles", "en_SC", "SC"},
    {249, &kFmt249, kDen249, 939, 949, 0xC00, "Arabic_Sudan", "ar_SD", "SD"},
    {251, &kFmt251, kDen251, 556, 566, 0x45E, "Amharic_Ethiopia", "am_ET", "ET"},
    {254, &kFmt254, kDen254, 687, 700, 0x441, "Swahili_Kenya", "sw_KE", "KE"},
    {255, &kFmt255, kDen255, 975, 983, 0xC00, "English_Tanzania", "en_TZ", "TZ"},
    {260, &kFmt260, kDen260, 1088, 1097, 0xC00, "English_Zambia", "en_ZM", "ZM"},
    {264, &kFmt264, kDen264, 751, 761, 0xC00, "English_Namibia", "en_NA", "NA"},
    {297, &kFmt297, kDen297, 273, 283, 0xC00, "Dutch_Aruba", "nl_AW", "AW"},
    {351, &kFmtEuroA, kDenEuro, 158, 172, 0x816, "Portuguese_Portugal", "pt_PT", "PT"},
    {352, &kFmtEuroC, kDenEuro, 158, 172, 0x140C, "French_Luxembourg", "fr_LU", "LU"},
    {353, &kFmtEuroE, kDenEuro, 158, 172, 0x1809, "English_Ireland", "en_IE", "IE"},
    {354, &kFmt354, kDen354, 612, 620, 0x40F, "Icelandic_Iceland", "is_IS", "IS"},
    {355, &kFmt355, kDen355, 469, 479, 0x41C, "Albanian_Albania", "sq_AL", "AL"},
    {356, &kFmtEuroE, kDenEuro, 158, 172, 0x43A, "Maltese_Malta", "mt_MT", "MT"},
    {357, &kFmtEuroA, kDenEuro, 158, 172, 0x8, "Greek_Greece", "el_GR", "CY"},
    {358, &kFmtEuroC, kDenEuro, 158, 172, 0x40B, "Finnish_Finland", "fi_FI", "FI"},
    {359, &kFmt359, kDen359, 323, 337, 0x402, "Bulgarian_Bulgaria", "bg_BG", "BG"},
    {370, &kFmt370, kDen370, 713, 727, 0x427, "Lithuanian_Lithuania", "lt_LT", "LT"},
    {371, &kFmtEuroC, kDenEuro, 158, 172, 0x426, "Latvian_Latvia", "lv_LV", "LV"},
    {372, &kFmtEuroF, kDenEuro, 158, 172, 0x425, "Estonian_Estonia", "et_EE", "EE"},
    {375, &kFmt375, kDen375, 296, 310, 0x423, "Belarusian_Belarus", "be_BY", "BY"},
    {377, &kFmtEuroC, kDenEuro, 158, 172, 0x180C, "French_Principality of Monaco", "fr_MC", "MC"},
    {378, &kFmtEuroD, kDenEuro, 158, 172, 0x410, "Italian_Italy", "it_IT", "SM"},
    {380, &kFmt380, kDen380, 1038, 1053, 0x422, "Ukrainian_Ukraine", "uk_UA", "UA"},
    {381, &kFmt381, kDen381, 904, 916, 0xC1A, "Serbian (Cyrillic)_Serbia", "sr_RS", "RS"},
    {385, &kFmt385, kDen385, 389, 406, 0x41A, "Croatian_Croatia", "hr_HR", "HR"},
    {386, &kFmtEuroA, kDenEuro, 158, 172, 0x424, "Slovenian_Slovenia", "sl_SI", "SI"},
    {420, &kFmt420, kDen420, 494, 505, 0x405, "Czech_Czech Republic", "cs_CZ", "CZ"},
    {421, &kFmtEuroC, kDenEuro, 158, 172, 0x41B, "Slovak_Slovakia", "sk_SK", "SK"},
    {501, &kFmt501, kDen501, 311, 322, 0x2809, "English_Belize", "en_BZ", "BZ"},
    {506, &kFmt506, kDen506, 506, 517, 0x140A, "Spanish_Costa Rica", "es_CR", "CR"},
    {507, &kFmt507, kDen507, 805, 817, 0x180A, "Spanish_Panama", "es_PA", "PA"},
    {509, &kFmt509, kDen509, 567, 583, 0x3C0C, "French_Haiti", "fr_HT", "HT"},
    {593, &kFmt593, kDen1, 145, 157, 0x300A, "Spanish_Ecuador", "es_EC", "EC"},
    {852, &kFmt852, kDen852, 235, 247, 0xC04, "chinese-traditional_hong-kong", "zh_HK", "HK"},
    {855, &kFmt855, kDen855, 362, 375, 0x453, "Khmer_Cambodia", "km_KH", "KH"},
    {880, &kFmt880, kDen880, 284, 295, 0x845, "Bangla_Bangladesh", "bn_BD", "BD"},
    {886, &kFmt886, kDen886, 965, 974, 0x404, "Chinese-traditional_Taiwan", "zh_TW", "TW"},
    {960, &kFmt960, kDen960, 1112, 1126, 0x465, "Divehi_Maldives", "dv_MV", "MV"},
    {965, &kFmt965, kDen965, 701, 712, 0x3401, "Arabic_Kuwait", "ar_KW", "KW"},
    {966, &kFmt966, kDen966, 882, 892, 0x401, "Arabic_Saudi Arabia", "ar_SA", "SA"},
    {968, &kFmt968, kDen968, 1237, 1248, 0x2001, "Arabic_Oman", "ar_OM", "OM"},
    {971, &kFmt971, kDen971, 1024, 1037, 0x3801, "Arabic_UAE", "ar_AE", "AE"},
    {972, &kFmt972, kDen972, 665, 674, 0x40D, "Hebrew_Israel", "he_IL", "IL"},
    {973, &kFmt973, kDen973, 1252, 1262, 0x3C01, "Arabic_Bahrain", "ar_BH", "BH"},
    {974, &kFmt974, kDen974, 845, 855, 0x4001, "Arabic_Qatar", "ar_QA", "QA"},
    {977, &kFmt977, kDen977, 1265, 1284, 0x461, "Nepali_Nepal", "ne_NP", "NP"},
};

// Every locale this program creates uses UTF-8, whatever codeset the user's
// locale name carries: texts read from it are then always UTF-8.
QString WithCodeset(const QString& name)
{
    // Inserts the codeset before any "@modifier": "sr_RS@latin" becomes "sr_RS.UTF-8@latin", and
    // "de_DE" becomes "de_DE.UTF-8". GetCountryLocale calls it only for names without a '.', so no
    // second codeset is added.
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    if (at < 0)
        return name + QStringLiteral(".UTF-8");
    return name.left(at) + QStringLiteral(".UTF-8") + name.mid(at);
}

bool IsDefaultLocaleId(LCID lcid)
{
    // These are the pseudo ids that mean the user's own locale; for them GetLocaleCrtName reads
    // the user's locale name rather than searching the table.
    return lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_CUSTOM_DEFAULT;
}

} // namespace

// Returns the whole table in its declared order, for callers that list every country.
std::span<const BuiltInCountry> BuiltInCountries() { return kCountries; }

const BuiltInCountry* FindBuiltInCountry(DWORD code)
{
    // A linear scan. No row has code 0, so 0 gives nullptr, and the callers here that mean the
    // user's country resolve 0 before they look up a row.
    for (const BuiltInCountry& c : kCountries) {
        if (c.code == code)
            return &c;
    }
    return nullptr;
}

DWORD GetCountryCodeForLocale(const QString& localeName)
{
    // Only the territory picks the country, or the language's main territory when no territory is
    // given.
    const PosixLocaleName p = PosixLocaleName::Parse(localeName);
    // A name that Parse reports as the C locale gives code 1, the same result as an unknown
    // territory.
    if (p.IsC())
        return 1;
    QString territory = p.territory;
    if (territory.isEmpty()) {
        // A bare language ("de") stands for its main territory.
        const QLocale q(p.language);
        // For a code it does not know, QLocale gives some other language. Checking that the
        // language's code round-trips keeps the territory from coming from that other language.
        // Example: "de" maps to Germany, then to "DE", and so to 49.
        if (QLocale::languageToCode(q.language()) == p.language)
            territory = QLocale::territoryToCode(q.territory());
    }
    // The comparison with each row's territory is exact and case-sensitive, and the first row that
    // has it wins.
    for (const BuiltInCountry& c : kCountries) {
        if (territory == QLatin1String(c.territory))
            return c.code;
    }
    // A territory with no match, or no territory at all, gives 1, so the result always has a row
    // in the table.
    return 1;
}

// GetCountryCodeForLocale always answers with a code from the table, so this does too.
DWORD GetUserCountryCode() { return GetCountryCodeForLocale(UserLocale::Name()); }

QString GetLocaleCrtName(LCID lcid, BOOL withCodePage)
{
    QString name;
    QString modifier;
    // For the user's own ids the name is rebuilt from the parsed user locale name: language and
    // territory, with any modifier kept aside to append last.
    if (IsDefaultLocaleId(lcid)) {
        const PosixLocaleName p = PosixLocaleName::Parse(UserLocale::Name());
        name = p.LanguageTerritory();
        modifier = p.modifier;
    } else {
        for (const BuiltInCountry& c : kCountries) {
            // The first row with this id wins, so an id shared by several rows gives the earliest
            // row's name; names from the table never get a modifier.
            if (c.lcid == lcid) {
                name = QString::fromLatin1(c.posixName);
                break;
            }
        }
        // An id with no row gives an empty name, without a codeset, whatever withCodePage says.
        if (name.isEmpty())
            return QString();
    }
    // The codeset goes before the modifier: a parsed name whose language and territory give
    // "sr_RS" and whose modifier is "latin" becomes "sr_RS.UTF-8@latin".
    if (withCodePage)
        name += QStringLiteral(".UTF-8");
    if (!modifier.isEmpty())
        name += QLatin1Char('@') + modifier;
    return name;
}

LCID GetCountryLocale(DWORD code, QString* name, CCrtLocale* crtLocale, DWORD* flags)
{
    DWORD fl = 0;
    LCID lcid = 0;
    QString nm;
    // Code 0 takes the user's locale id and the user's locale name without a codeset. A table code
    // takes the row's id and name. Any other code is logged and leaves the id at 0 and the name
    // empty.
    if (code == 0) {
        lcid = LOCALE_USER_DEFAULT;
        nm = GetLocaleCrtName(lcid, FALSE);
    } else if (const BuiltInCountry* c = FindBuiltInCountry(code)) {
        lcid = c->lcid;
        nm = QString::fromLatin1(c->posixName);
    } else {
        gEventLog.Log(526, "ctryCd=0x%x", code);
    }

    CCrtLocale loc;
    // With no name there is nothing to create, so this error is set. If the caller asked for
    // crtLocale, the branch below also finds the empty name and overwrites this error with its
    // own.
    if (nm.isEmpty()) {
        SetLastError(ERROR_REVISION_MISMATCH);
    } else {
        // A name that already carries a codeset is tried as it stands.
        if (!nm.contains(QLatin1Char('.')))
            nm = WithCodeset(nm);
        // When the country's own locale cannot be created, the fallback flag is set and the name
        // that the country's id maps to is tried with UTF-8. For a table code that may be an
        // earlier row's name when ids are shared. If that fails too, the name becomes the user's
        // own with UTF-8, and no locale is created for it here.
        if (!loc.Create(nm)) {
            fl |= kCountryLocaleFallback;
            nm = GetLocaleCrtName(lcid, TRUE);
            if (!loc.Create(nm))
                nm.clear();
            // Example: a row whose own name and whose id's name both fail ends here with the
            // user's locale name, so *name reports the user's locale while the returned id is
            // still the country's.
            if (nm.isEmpty())
                nm = GetLocaleCrtName(LOCALE_USER_DEFAULT, TRUE);
        }
    }

    if (name)
        *name = nm;
    // A locale from a fallback name is created only when the caller wants the locale; a caller
    // that passes nullptr learns of the fallback only through the flag.
    if (crtLocale) {
        if (!loc.IsValid()) {
            // An empty name (an unknown code, or no user locale name) sets the error. Otherwise
            // the final name is created now, and *crtLocale can still come back invalid if that
            // attempt fails too.
            if (nm.isEmpty())
                SetLastError(ERROR_LOCAL_USER_SESSION_KEY);
            else
                loc.Create(nm);
        }
        *crtLocale = std::move(loc);
    }
    // Checked on whatever id resulted, including 0 for an unknown code.
    if (LocaleIdHasNoLanguage(lcid))
        fl |= kCountryLocaleNoLanguage;
    if (flags)
        *flags = fl;
    // Every row's id is nonzero, so 0 is returned exactly when the code is neither 0 nor in the
    // table.
    return lcid;
}

DWORD GetBuiltInCurrencyData(DWORD code, _CURRENCY_FOTMAT_RAW* format, QList<_DENOM_ITEM>* list, int digitLimit)
{
    bool usersOwn = false;
    // Code 0 is resolved to the user's country, which always has a row, so the not-found branch
    // below only ever meets nonzero codes the table lacks.
    if (code == 0) {
        code = GetUserCountryCode();
        usersOwn = true;
    }
    const BuiltInCountry* c = FindBuiltInCountry(code);
    if (!c) {
        // Both log entries are written, and the function returns 0 with format and list untouched.
        gEventLog.Log(242, "ctryCode=0x%x", code);
        gEventLog.Log(243, "nCountryCode=0x%x, p=0x%p, cnt=%d", code, static_cast<const void*>(list),
                      list ? int(list->size()) : 0);
        return 0;
    }

    if (format) {
        // For the user's own country the regional settings are tried first; the table format is
        // used only when they cannot be read or when the code was given explicitly.
        if (!usersOwn || !ReadUserRegionalFormat(UserLocale::Name(), digitLimit, *format)) {
            QString symbol = QString::fromUtf16(c->format->curSym);
            DWORD localeFlags = 0;
            // Only the id and flags are wanted. No locale object is kept, but the country's locale
            // is still tried by name so the fallback flag can be set.
            const LCID lcid = GetCountryLocale(code, nullptr, nullptr, &localeFlags);
            // The locale's own currency symbol replaces the table's only when the country's own
            // locale could be created and its id has a language; a row whose locale fell back
            // keeps the table's symbol.
            if (lcid != 0 && !(localeFlags & (kCountryLocaleNoLanguage | kCountryLocaleFallback))) {
                // The symbol is looked up by the row's name, without a codeset.
                const QString own = LocaleCurrencySymbol(QString::fromLatin1(c->posixName));
                if (!own.isEmpty())
                    symbol = own;
            }
            // On this branch ctryCd gets the resolved code, so a format asked for with code 0
            // records the user's actual country rather than 0.
            _CURRENCY_FOTMAT_RAW f(digitLimit);
            f.ctryCd = code;
            f.curSym = symbol;
            f.posCurFmt = c->format->posCurFmt;
            f.negCurFmt = c->format->negCurFmt;
            f.decCurSym = QString::fromUtf16(c->format->decCurSym);
            f.curGrpSym = QString::fromUtf16(c->format->curGrpSym);
            f.numFracDig = c->format->numFracDig;
            f.rndAmt = c->format->rndAmt;
            // Flags start cleared on this branch; the user's regional format keeps whatever
            // ReadUserRegionalFormat set.
            f.flgs = 0;
            *format = f;
        }
    }

    if (list) {
        // The list is replaced, not appended to, and its entries keep the table's order.
        list->clear();
        list->reserve(qsizetype(c->denoms.size()));
        // Names are consecutive from the row's first index, one per denomination: code 1 has 13
        // entries and reads strings 145 to 157, and 158 is where the euro rows start.
        int nameIndex = c->firstName;
        for (const BuiltInDenomination& d : c->denoms) {
            _DENOM_ITEM item;
            // Each item gets the resolved code, not 0, as the format does.
            item.ctryCd = code;
            item.nm = gStrings.GetString(nameIndex++);
            item.amt = d.amt;
            item.flgs = d.flgs;
            list->append(item);
        }
    }
    // The resolved code: the user's country for 0, otherwise the code given.
    return code;
}
