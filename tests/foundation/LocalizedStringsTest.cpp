/*
 * Tests CLocalizedStrings, a table of 1302 texts loaded per language id. Index 0 holds the country
 * code, and English fills in both for a whole untranslated language and for single missing
 * strings. The interface language is picked from a locale's uiLanguages list. Any out-of-range
 * index returns one shared empty string. A string missing in every table fails the load, leaves
 * the others usable and writes event 239 to the event store. BuiltInEnglish gives the startup
 * error text before anything is loaded. LoadFromTables takes Russian and English tables of kCount
 * pointers so that gaps can be built directly.
 */
#include "foundation/EventLog.h"
#include "foundation/EventStore.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include <climits>
#include <vector>

namespace {

TEST(LocalizedStrings, LoadsEachLanguageWithItsCountryCodeAndEnglishForTheRest)
{
    // zero is the expected text of IDS_UI_COUNTRY_CODE, and code is the number GetUiCountryCode
    // must return for it.
    struct Case {
        int langId;
        const char16_t* zero;
        int code;
        BOOL english;
        const char16_t* coin;
    };
    // Per this table, 1049 loads Russian texts, while 1031 and 0 fall back to the English table
    // and report IsEnglish.
    const Case cases[] = {
        {1049, u"7", 7, FALSE, u"Монета"},
        {1033, u"1", 1, TRUE, u"Coin"},
        {1031, u"1", 1, TRUE, u"Coin"}, // German has no translation
        {0, u"1", 1, TRUE, u"Coin"},
    };
    // One object for all rows: each load replaces what the one before left.
    CLocalizedStrings strings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.langId);
        EXPECT_TRUE(strings.LoadLanguage(c.langId));
        // Every successful load, including a fallback, yields all 1302 strings.
        EXPECT_EQ(strings.Count(), 1302);
        EXPECT_EQ(strings.GetString(IDS_UI_COUNTRY_CODE), QStringView(c.zero));
        EXPECT_EQ(strings.GetUiCountryCode(), c.code);
        EXPECT_EQ(strings.IsEnglish(), c.english);
        EXPECT_EQ(strings.GetString(IDS_COIN), QStringView(c.coin));
    }

    // Fixed ids are compared with exact English texts, placeholders and newlines included, so a
    // renumbered table is caught.
    strings.LoadLanguage(1033);
    EXPECT_EQ(strings.GetString(43), u"Date:");
    EXPECT_EQ(strings.GetString(1249), u"Report For Printing");
    EXPECT_EQ(strings.GetString(1111), u"ERROR: Failed to open main window. Contact developers at %s");
    EXPECT_EQ(strings.GetString(1251), u"Printing is still pending.\n\nDo you want to close this window and cancel it?");
    EXPECT_EQ(strings.GetString(IDS_FATAL_LOAD_STRINGS),
              u"FATAL ERROR: Failed to load localized information for your regional settings. Contact developers at %s");

    // Loading Russian after English must replace every text the English load left.
    strings.LoadLanguage(1049);
    EXPECT_EQ(strings.GetString(1249), u"Отчёт для печати");
    EXPECT_EQ(strings.GetString(43), u"Дата:");
}

TEST(LocalizedStrings, InterfaceLanguageOfTheLocale)
{
    struct Case {
        QStringList uiLanguages;
        int langId;
    };
    // Any Russian locale maps to 1049, whatever its country, and upper-case "RU" matches too. Only
    // the first list entry counts, a longer code such as "rue" does not match, and an empty list
    // gives 1033.
    const Case cases[] = {
        {QLocale(QStringLiteral("ru_RU")).uiLanguages(), 1049},
        {QLocale(QStringLiteral("ru_UA")).uiLanguages(), 1049},
        {QLocale(QStringLiteral("en_US")).uiLanguages(), 1033},
        {QLocale(QStringLiteral("de_DE")).uiLanguages(), 1033},
        {{QStringLiteral("RU")}, 1049},
        {{QStringLiteral("en-GB"), QStringLiteral("ru-RU")}, 1033}, // only the first counts
        {{QStringLiteral("rue-UA")}, 1033},                         // Rusyn is not Russian
        {{}, 1033},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uiLanguages.join(u',').toStdString());
        EXPECT_EQ(CLocalizedStrings::UiLanguageFor(c.uiLanguages), c.langId);
    }

    // The test programs run under en_US.
    CLocalizedStrings strings;
    // Load uses the process locale; with en_US it gives country code 1.
    EXPECT_TRUE(strings.Load());
    EXPECT_EQ(strings.GetUiCountryCode(), 1);
}

TEST(LocalizedStrings, OutOfRangeAndUnloadedGiveTheEmptyText)
{
    CLocalizedStrings strings;
    EXPECT_TRUE(strings.GetString(0).isEmpty());
    EXPECT_EQ(strings.Count(), 0);
    EXPECT_EQ(strings.GetUiCountryCode(), 0);

    strings.LoadLanguage(1033);
    // Index 1302 is one past the last string, so this is the shared empty text.
    const QString& empty = strings.GetString(1302);
    EXPECT_TRUE(empty.isEmpty());
    // Every out-of-range index, including INT_MIN and INT_MAX, returns the very same object, so a
    // held reference stays valid.
    for (int index : {-1, 1302, INT_MIN, INT_MAX})
        EXPECT_EQ(&strings.GetString(index), &empty) << index;
    // 1301 is the last valid index and must return a real string.
    EXPECT_NE(&strings.GetString(1301), &empty);

    strings.Unload();
    // After Unload, even index 0 returns the shared empty text.
    EXPECT_EQ(&strings.GetString(0), &empty);
}

TEST(LocalizedStrings, MissingTranslationFallsBackToEnglishPerString)
{
    std::vector<const char16_t*> english(CLocalizedStrings::kCount, u"english");
    std::vector<const char16_t*> russian(CLocalizedStrings::kCount, u"русский");
    // Index 0 holds the country-code digits that GetUiCountryCode reads.
    english[0] = u"1";
    russian[0] = u"7";
    english[5] = u"five";
    // Both nullptr and an empty text count as missing, so indexes 5 and 6 take their English
    // texts.
    russian[5] = nullptr;
    english[6] = u"six";
    russian[6] = u"";

    CLocalizedStrings strings;
    EXPECT_TRUE(strings.LoadFromTables(russian, english));
    EXPECT_EQ(strings.GetString(5), u"five");
    EXPECT_EQ(strings.GetString(6), u"six");
    EXPECT_EQ(strings.GetString(4), u"русский");
    EXPECT_EQ(strings.GetString(7), u"русский");
    EXPECT_EQ(strings.GetUiCountryCode(), 7);
    EXPECT_FALSE(strings.IsEnglish());
}

TEST(LocalizedStrings, StringMissingInEveryLanguageFailsTheLoadButNotTheOthers)
{
    std::vector<const char16_t*> english(CLocalizedStrings::kCount, u"english");
    std::vector<const char16_t*> russian(CLocalizedStrings::kCount, u"русский");
    english[0] = u"1";
    russian[0] = u"7";
    english[9] = nullptr;
    russian[9] = nullptr;

    CLocalizedStrings strings;
    // A preset code shows that the failed load leaves the last error as it was instead of setting
    // its own.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(strings.LoadFromTables(russian, english));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Despite the failure, all 1302 entries exist; only index 9 is empty and its neighbours keep
    // their Russian text.
    EXPECT_EQ(strings.Count(), 1302);
    EXPECT_TRUE(strings.GetString(9).isEmpty());
    EXPECT_EQ(strings.GetString(10), u"русский");
    EXPECT_EQ(strings.GetUiCountryCode(), 7);

    // Event 239 with the index; the store's bytes are searched so that the
    // check does not depend on its record layout.
    QFile store(gEventLog.Store()->Path());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray bytes = store.readAll();
    const QString marker = QStringLiteral("[239] id=9");
    // The marker is searched both as UTF-8 and as UTF-16 bytes, since either encoding may be
    // stored.
    EXPECT_TRUE(bytes.contains(marker.toUtf8()) ||
                bytes.contains(QByteArray(reinterpret_cast<const char*>(marker.utf16()), marker.size() * 2)));
}

TEST(LocalizedStrings, FatalStartupMessageIsAvailableWithoutLoading)
{
    // BuiltInEnglish is static and needs no loaded object; kSupportEmail fills the %s placeholder
    // through FormatString.
    const QString text = FormatString(CLocalizedStrings::BuiltInEnglish(IDS_FATAL_LOAD_STRINGS), kSupportEmail);
    EXPECT_EQ(text, u"FATAL ERROR: Failed to load localized information for your regional settings. "
                    u"Contact developers at support@vontaro.example");
    // Indexes outside 0 to 1301 give empty text here too.
    EXPECT_TRUE(CLocalizedStrings::BuiltInEnglish(-1).isEmpty());
    EXPECT_TRUE(CLocalizedStrings::BuiltInEnglish(1302).isEmpty());
}

} // namespace
