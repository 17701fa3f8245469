/*
 * Tests the built-in country table: which codes it holds, how its denomination lists are ordered
 * and named, and which formats and lists the euro countries share. It also covers what
 * GetBuiltInCurrencyData fills for known, unknown and user codes. Further tests cover how locale
 * names map to country codes, and the order of the locale environment variables. The last tests
 * cover GetCountryLocale's fallbacks, the C library locale names, and the CCrtLocale wrapper.
 * Several cases depend on which locales the system has installed, and they check for those before
 * asserting.
 */
#include "foundation/CountryTable.h"
#include "foundation/CrtLocale.h"
#include "foundation/LastError.h"
#include "foundation/LocaleIds.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/UserLocale.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// Probes whether the C library can load a locale; the saver keeps the caller's last error
// unchanged by the probe.
bool GlibcHasLocale(const char* name)
{
    CLastErrorSaver saved;
    CCrtLocale l;
    return l.Create(QString::fromLatin1(name));
}

TEST(CountryTable, HoldsExactlyTheListedCodes)
{
    const std::vector<DWORD> expected = {
        1,   2,   7,   20,  27,  30,  31,  32,  33,  34,  36,  39,  40,  41,  43,  44,  45,  46,  47,  48,
        49,  51,  52,  54,  55,  56,  57,  58,  60,  61,  62,  63,  64,  65,  66,  81,  82,  84,  86,  90,
        91,  92,  94,  98,  212, 213, 216, 233, 234, 244, 248, 249, 251, 254, 255, 260, 264, 297, 351, 352,
        353, 354, 355, 356, 357, 358, 359, 370, 371, 372, 375, 377, 378, 380, 381, 385, 386, 420, 421, 501,
        506, 507, 509, 593, 852, 855, 880, 886, 960, 965, 966, 968, 971, 972, 973, 974, 977, 0x10001, 0x20001,
        0x30001};
    std::vector<DWORD> codes;
    std::set<QString> territories;
    for (const BuiltInCountry& c : BuiltInCountries()) {
        codes.push_back(c.code);
        // No two entries may name the same territory, and each needs a nonzero id, a C library
        // name and a POSIX name with an underscore.
        EXPECT_TRUE(territories.insert(QString::fromLatin1(c.territory)).second) << c.territory;
        EXPECT_NE(c.lcid, 0u) << c.code;
        EXPECT_STRNE(c.crtName, "") << c.code;
        EXPECT_TRUE(QString::fromLatin1(c.posixName).contains(QLatin1Char('_'))) << c.code;
    }
    // The table's order is not compared, only its contents.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, expected);
}

// Coins come first, each kind in ascending face value; every list fills its
// name span exactly, except India's, whose span has two spare strings.
TEST(CountryTable, DenominationListsAreOrderedAndNamed)
{
    const std::vector<std::pair<int, int>> nameRanges = {{145, 1110}, {1112, 1126}, {1237, 1248},
                                                         {1252, 1262}, {1265, 1284}, {1287, 1301}};
    std::map<int, const BuiltInDenomination*> owner;  // name index -> the list row that uses it
    for (const BuiltInCountry& c : BuiltInCountries()) {
        SCOPED_TRACE(c.code);
        ASSERT_FALSE(c.denoms.empty());
        // The span is inclusive: names 145 to 157 make 13.
        const int span = c.lastName - c.firstName + 1;
        if (c.code == 91) {
            EXPECT_EQ(c.denoms.size(), 13u);
            EXPECT_EQ(span, 15);
        } else {
            EXPECT_EQ(int(c.denoms.size()), span);
        }
        // The whole span must lie inside one of the ranges the name file holds.
        const bool inRange = std::any_of(nameRanges.begin(), nameRanges.end(), [&](auto r) {
            return c.firstName >= r.first && c.lastName <= r.second;
        });
        EXPECT_TRUE(inRange) << c.firstName << "-" << c.lastName;

        bool seenBanknote = false;
        double lastCoin = 0, lastNote = 0;
        for (size_t i = 0; i < c.denoms.size(); ++i) {
            const BuiltInDenomination& d = c.denoms[i];
            // Only flags 1, 3, 4 and 6 occur: coin, rare coin, banknote and rare banknote, going
            // by the flag checks further down.
            EXPECT_TRUE(d.flgs == 1 || d.flgs == 3 || d.flgs == 4 || d.flgs == 6) << d.amt;
            EXPECT_GT(d.amt, 0.0);
            const bool coin = d.flgs & _DENOM_ITEM::FlagCoin;
            if (coin) {
                EXPECT_FALSE(seenBanknote) << "coin after a banknote: " << d.amt;
                EXPECT_GE(d.amt, lastCoin);
                // South Africa lists two 5 rand coins, so it needs only a non-decreasing order of
                // coin values.
                if (c.code != 27) {
                    EXPECT_GT(d.amt, lastCoin);
                }
                lastCoin = d.amt;
            } else {
                seenBanknote = true;
                EXPECT_GT(d.amt, lastNote);
                lastNote = d.amt;
            }
            // Two countries may share a name only when they share the row itself.
            const auto [it, inserted] = owner.emplace(c.firstName + int(i), &d);
            // Countries sharing one list, as the euro countries do, point at the same row and
            // pass.
            if (!inserted) {
                EXPECT_EQ(it->second, &d) << "name " << c.firstName + i << " used by two different lists";
            }
        }
    }
}

// One currency's expected decimal separator, fractional digits and rounding step.
struct FormatCase {
    DWORD code;
    const char16_t* decimal;
    int digits;
    double step;
};

TEST(CountryTable, FormatsOfTheUnusualCurrencies)
{
    // These formats show three digits with steps finer than a hundredth, no fractional digits with
    // steps of 5 and 50, and a slash as decimal separator.
    const FormatCase cases[] = {
        {216, u".", 3, 0.005},
        {965, u".", 3, 0.001},
        {36, u",", 0, 5.0},
        {98, u"/", 0, 50.0},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.code);
        _CURRENCY_FOTMAT_RAW f;
        ASSERT_EQ(GetBuiltInCurrencyData(c.code, &f, nullptr, 3), c.code);
        EXPECT_EQ(f.ctryCd, c.code);
        EXPECT_EQ(f.decCurSym, QString::fromUtf16(c.decimal));
        EXPECT_EQ(f.numFracDig, c.digits);
        EXPECT_DOUBLE_EQ(f.rndAmt, c.step);
    }
}

TEST(CountryTable, EuroCountriesShareSixFormatsAndOneList)
{
    const std::vector<std::vector<DWORD>> groups = {
        {30, 34, 49, 351, 357, 386}, {31, 32}, {33, 352, 358, 371, 377, 421}, {39, 43, 378}, {353, 356}, {372}};
    const BuiltInCountry* first = FindBuiltInCountry(30);
    ASSERT_NE(first, nullptr);
    std::set<const BuiltInFormat*> formats;
    for (const auto& group : groups) {
        const BuiltInFormat* shared = FindBuiltInCountry(group.front())->format;
        // Each group's format must be a distinct object, yet every member of a group points at its
        // group's format.
        EXPECT_TRUE(formats.insert(shared).second) << "groups must not share a format";
        for (DWORD code : group) {
            SCOPED_TRACE(code);
            const BuiltInCountry* c = FindBuiltInCountry(code);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->format, shared);
            EXPECT_EQ(QString::fromUtf16(c->format->curSym), QStringLiteral("€"));
            // All euro countries share one denomination array and the 15 names from 158 to 172.
            EXPECT_EQ(c->denoms.data(), first->denoms.data());
            EXPECT_EQ(c->firstName, 158);
            EXPECT_EQ(c->lastName, 172);
        }
    }
    EXPECT_EQ(first->denoms.size(), 15u);
}

TEST(CountryTable, SouthAfricaListsTwoFiveRandCoins)
{
    QList<_DENOM_ITEM> list;
    ASSERT_EQ(GetBuiltInCurrencyData(27, nullptr, &list, 3), 27u);
    std::vector<int> fives;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].amt == 5.0)
            fives.push_back(i);
    }
    ASSERT_EQ(fives.size(), 2u);
    EXPECT_EQ(list[fives[0]].flgs, DWORD(_DENOM_ITEM::FlagCoin));
    EXPECT_EQ(list[fives[1]].flgs, DWORD(_DENOM_ITEM::FlagCoin));
    // A lookup by value alone stops at the first of the two.
    const auto found = std::find_if(list.begin(), list.end(), [](const _DENOM_ITEM& d) {
        return d.Matches(5.0, 100.0, nullptr, _DENOM_ITEM::FlagCoin, 3);
    });
    EXPECT_EQ(found - list.begin(), fives[0]);
}

TEST(CountryTable, FormatAndListOfAKnownCode)
{
    _CURRENCY_FOTMAT_RAW f;
    // A stale flags value and a stale list item show that both outputs are overwritten: flags
    // reset to 0 and the list replaced.
    f.flgs = 9;
    QList<_DENOM_ITEM> list = {_DENOM_ITEM{}};
    ASSERT_EQ(GetBuiltInCurrencyData(1, &f, &list, 5), 1u);
    EXPECT_EQ(f.ctryCd, 1u);
    EXPECT_EQ(f.curSym, QStringLiteral("$"));
    EXPECT_EQ(f.posCurFmt, 0);
    EXPECT_EQ(f.negCurFmt, 0);
    EXPECT_EQ(f.decCurSym, QStringLiteral("."));
    EXPECT_EQ(f.curGrpSym, QStringLiteral(","));
    EXPECT_EQ(f.numFracDig, 2);
    EXPECT_DOUBLE_EQ(f.rndAmt, 0.01);
    // The digit limit comes from the call's argument, not the table.
    EXPECT_EQ(f.lmtCntDig, 5);
    EXPECT_EQ(f.flgs, 0u);

    const BuiltInCountry* us = FindBuiltInCountry(1);
    ASSERT_EQ(list.size(), qsizetype(us->denoms.size()));
    for (int i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].ctryCd, 1u);
        EXPECT_EQ(list[i].amt, us->denoms[i].amt);
        EXPECT_EQ(list[i].flgs, us->denoms[i].flgs);
        // Names come from the loaded strings, starting at index 145.
        EXPECT_EQ(list[i].nm, gStrings.GetString(145 + i));
    }
    EXPECT_EQ(list[4].flgs, 3u);  // the half-dollar is a rare coin
    EXPECT_EQ(list[7].flgs, 6u);  // the 2 dollar bill a rare banknote

    // Only the outputs asked for are filled.
    EXPECT_EQ(GetBuiltInCurrencyData(7, nullptr, nullptr, 3), 7u);
}

TEST(CountryTable, UnknownCodeIsLoggedAndLeavesTheOutputsAlone)
{
    _CURRENCY_FOTMAT_RAW f;
    f.curSym = QStringLiteral("kept");
    QList<_DENOM_ITEM> list(2);
    LogCapture log;
    // An unknown code returns 0, leaves both outputs untouched and writes two log lines; the
    // second has a pointer in 8 to 16 hex digits and the list's size.
    EXPECT_EQ(GetBuiltInCurrencyData(999, &f, &list, 3), 0u);
    EXPECT_EQ(f.curSym, QStringLiteral("kept"));
    EXPECT_EQ(list.size(), 2);
    const QStringList texts = log.Texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("[242] ctryCode=0x3e7"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[243\\] nCountryCode=0x3e7, p=0x[0-9A-F]{8,16}, cnt=2$"))
                    .match(texts[1])
                    .hasMatch())
        << texts[1].toStdString();
}

struct LocaleCountryCase {
    const char* locale;
    DWORD code;
};

TEST(CountryTable, UserCountryFromTheLocaleTerritory)
{
    const LocaleCountryCase cases[] = {
        {"en_US.UTF-8", 1},        {"ru_RU.UTF-8", 7},         {"de_AT.UTF-8", 43},      {"en_CA", 2},
        {"en_JM.UTF-8", 0x10001},  {"es_PR.UTF-8", 0x20001},   {"es_DO", 0x30001},       {"sr_RS@latin", 381},
        {"de", 49},                {"kk_KZ.UTF-8", 1},         {"C", 1},                 {"POSIX", 1},
        {"", 1},
    };
    for (const LocaleCountryCase& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(GetCountryCodeForLocale(QString::fromLatin1(c.locale)), c.code);
        // Setting the user locale to the same name must give the same code through
        // GetUserCountryCode.
        ScopedUserLocale user(QString::fromLatin1(c.locale));
        EXPECT_EQ(GetUserCountryCode(), c.code);
    }
}

TEST(UserLocale, EnvironmentInTheCLibrarysOrder)
{
    struct Case {
        const char* lcAll;
        const char* lcMonetary;
        const char* lang;
        const char* expected;
    };
    // LC_ALL wins over LC_MONETARY, which wins over LANG; empty values are skipped, and when all
    // are empty the name is C.
    const Case cases[] = {
        {"de_DE.UTF-8", "en_US.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8"},
        {"", "en_GB.UTF-8", "ru_RU.UTF-8", "en_GB.UTF-8"},
        {"", "", "ru_RU.UTF-8", "ru_RU.UTF-8"},
        {"", "", "", "C"},
    };
    const char* names[] = {"LC_ALL", "LC_MONETARY", "LANG"};
    // The three variables are saved and restored so later tests see the original environment;
    // wasSet tells an unset variable from an empty one.
    QByteArray saved[3];
    bool wasSet[3];
    for (int i = 0; i < 3; ++i) {
        wasSet[i] = qEnvironmentVariableIsSet(names[i]);
        saved[i] = qgetenv(names[i]);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const char* values[] = {c.lcAll, c.lcMonetary, c.lang};
        for (int i = 0; i < 3; ++i)
            qputenv(names[i], values[i]);
        EXPECT_EQ(UserLocale::NameFromEnvironment(), QString::fromLatin1(c.expected));
    }
    for (int i = 0; i < 3; ++i) {
        if (wasSet[i])
            qputenv(names[i], saved[i]);
        else
            qunsetenv(names[i]);
    }
}

TEST(CountryTable, OwnCountryTakesTheRegionalFormat)
{
    // Jamaica shares code 1 with the United States; its own code is chosen by
    // the territory, its coins come from the table, and its format from the
    // regional settings rather than the table's "J$".
    ScopedUserLocale user(QStringLiteral("en_JM.UTF-8"));
    _CURRENCY_FOTMAT_RAW f;
    QList<_DENOM_ITEM> list;
    // Code 0 asks for the user's own country: the return and the list carry 0x10001, while the
    // regional format carries code 1 and the digit limit passed in.
    ASSERT_EQ(GetBuiltInCurrencyData(0, &f, &list, 4), 0x10001u);
    EXPECT_EQ(list.size(), 12);
    EXPECT_EQ(list.front().ctryCd, 0x10001u);
    EXPECT_EQ(f.curSym, QStringLiteral("$"));
    EXPECT_EQ(f.ctryCd, 1u);
    EXPECT_EQ(f.lmtCntDig, 4);

    // The same country asked by its code takes the table's format.
    ASSERT_EQ(GetBuiltInCurrencyData(0x10001, &f, nullptr, 4), 0x10001u);
    EXPECT_EQ(f.ctryCd, 0x10001u);
    // By its own code the country takes the table's format, with negative pattern 1.
    EXPECT_EQ(f.negCurFmt, 1);
}

TEST(CountryTable, SymbolComesFromTheCountryLocaleWhenItLoads)
{
    _CURRENCY_FOTMAT_RAW f;
    // Russia's locale loads: its own symbol replaces the table's "р.".
    ASSERT_EQ(GetBuiltInCurrencyData(7, &f, nullptr, 3), 7u);
    EXPECT_EQ(f.curSym, QStringLiteral("₽"));
    // Japan's locale gives the full-width "￥"; the sign is the yen all the same.
    ASSERT_EQ(GetBuiltInCurrencyData(81, &f, nullptr, 3), 81u);
    EXPECT_EQ(f.curSym, QStringLiteral("¥"));
    // Ghana's locale id names no language: the table's symbol stays.
    ASSERT_EQ(GetBuiltInCurrencyData(233, &f, nullptr, 3), 233u);
    EXPECT_EQ(f.curSym, QStringLiteral("GH₵"));
    // A locale glibc lacks keeps the table's symbol too.
    if (GlibcHasLocale("en_JM.UTF-8"))
        GTEST_SKIP() << "this system has an en_JM locale";
    ASSERT_EQ(GetBuiltInCurrencyData(0x10001, &f, nullptr, 3), 0x10001u);
    EXPECT_EQ(f.curSym, QStringLiteral("J$"));
}

TEST(CountryLocale, KnownCodesAndTheUsersOwn)
{
    ScopedUserLocale user(QStringLiteral("de_DE.UTF-8"));
    QString name;
    CCrtLocale crt;
    // Flags start at 99 so the check shows they are overwritten.
    DWORD flags = 99;
    EXPECT_EQ(GetCountryLocale(1, &name, &crt, &flags), 0x409u);
    EXPECT_EQ(name, QStringLiteral("en_US.UTF-8"));
    EXPECT_TRUE(crt.IsValid());
    EXPECT_EQ(flags, 0u);

    // Code 0 returns LOCALE_USER_DEFAULT with the user's locale name and the no-language flag.
    EXPECT_EQ(GetCountryLocale(0, &name, &crt, &flags), LOCALE_USER_DEFAULT);
    EXPECT_EQ(name, QStringLiteral("de_DE.UTF-8"));
    EXPECT_TRUE(crt.IsValid());
    EXPECT_EQ(flags, DWORD(kCountryLocaleNoLanguage));

    // Cyprus keeps the Greek locale the table names.
    EXPECT_EQ(GetCountryLocale(357, &name, nullptr, &flags), 0x8u);
    EXPECT_EQ(name, QStringLiteral("el_GR.UTF-8"));
    EXPECT_EQ(flags, 0u);
}

TEST(CountryLocale, FallsBackToTheUsersLocale)
{
    ScopedUserLocale user(QStringLiteral("en_US.UTF-8"));
    QString name;
    CCrtLocale crt;
    DWORD flags = 0;
    // Ghana's locale id is the custom default, which stands for the user's locale.
    EXPECT_EQ(GetCountryLocale(233, &name, &crt, &flags), LOCALE_CUSTOM_DEFAULT);
    // Only when the system lacks en_GH is the fallback to the user's locale predictable.
    if (!GlibcHasLocale("en_GH.UTF-8")) {
        EXPECT_EQ(name, QStringLiteral("en_US.UTF-8"));
        EXPECT_EQ(flags, DWORD(kCountryLocaleNoLanguage | kCountryLocaleFallback));
    }
    EXPECT_TRUE(crt.IsValid());
    // The C library locale is built from the same name that is returned.
    EXPECT_EQ(crt.Name(), name);

    if (!GlibcHasLocale("en_JM.UTF-8")) {
        EXPECT_EQ(GetCountryLocale(0x10001, &name, &crt, &flags), 0x2009u);
        EXPECT_EQ(name, QStringLiteral("en_US.UTF-8"));
        EXPECT_EQ(flags, DWORD(kCountryLocaleFallback));
        EXPECT_TRUE(crt.IsValid());
    }
}

TEST(CountryLocale, UnknownCodeGivesNoLocale)
{
    LogCapture log;
    QString name = QStringLiteral("x");
    CCrtLocale crt;
    ASSERT_TRUE(crt.Create(QStringLiteral("C.UTF-8")));
    DWORD flags = 0;
    // An unknown code returns 0, clears the name, empties the locale that was loaded and sets the
    // no-language flag.
    EXPECT_EQ(GetCountryLocale(999, &name, &crt, &flags), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_LOCAL_USER_SESSION_KEY));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_FALSE(crt.IsValid());
    EXPECT_EQ(flags, DWORD(kCountryLocaleNoLanguage));

    EXPECT_EQ(GetCountryLocale(999, nullptr, nullptr, nullptr), 0u);
    // With no outputs the error is ERROR_REVISION_MISMATCH, not the one set above; each call logs
    // one line.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_REVISION_MISMATCH));
    EXPECT_EQ(log.Texts(), QStringList({QStringLiteral("[526] ctryCd=0x3e7"), QStringLiteral("[526] ctryCd=0x3e7")}));
}

TEST(CountryLocale, CrtNames)
{
    ScopedUserLocale user(QStringLiteral("sr_RS.ISO-8859-5@latin"));
    // FALSE gives the name without a codeset; TRUE adds .UTF-8.
    EXPECT_EQ(GetLocaleCrtName(0x409, FALSE), QStringLiteral("en_US"));
    EXPECT_EQ(GetLocaleCrtName(0x409, TRUE), QStringLiteral("en_US.UTF-8"));
    EXPECT_EQ(GetLocaleCrtName(0x8, TRUE), QStringLiteral("el_GR.UTF-8"));
    // The user's own codeset is dropped, and with TRUE the .UTF-8 goes before the @latin modifier;
    // an unknown id gives an empty name.
    EXPECT_EQ(GetLocaleCrtName(LOCALE_USER_DEFAULT, FALSE), QStringLiteral("sr_RS@latin"));
    EXPECT_EQ(GetLocaleCrtName(LOCALE_USER_DEFAULT, TRUE), QStringLiteral("sr_RS.UTF-8@latin"));
    EXPECT_EQ(GetLocaleCrtName(0x1234, TRUE), QString());
    ScopedUserLocale none(QStringLiteral("C"));
    EXPECT_EQ(GetLocaleCrtName(LOCALE_USER_DEFAULT, TRUE), QStringLiteral("C.UTF-8"));
}

TEST(CrtLocale, CreatesFreesAndRefuses)
{
    CCrtLocale a;
    ASSERT_TRUE(a.Create(QStringLiteral("de_DE.UTF-8")));
    EXPECT_EQ(a.Name(), QStringLiteral("de_DE.UTF-8"));
    // Moving leaves the source without a locale.
    CCrtLocale b(std::move(a));
    EXPECT_FALSE(a.IsValid());
    EXPECT_TRUE(b.IsValid());
    // An empty name fails with ERROR_INVALID_PARAMETER, and the locale held before is gone as
    // well.
    EXPECT_FALSE(b.Create(QString()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(b.IsValid());
    EXPECT_FALSE(b.Create(QStringLiteral("xx_YY.UTF-8")));
    // A name the system cannot load fails with some nonzero error.
    EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
}

} // namespace
