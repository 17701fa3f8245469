/*
 * Tests the two-way map between menu command ids and country codes, the lookup of country names by
 * command id, and the sorted country lists in English and Russian.
 */
#include "foundation/CountryMenuTable.h"
#include "foundation/CountryNames.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(CountryMenuTable, CommandsAndCodesMapBothWays)
{
    const struct {
        int id;
        int code;
    } rows[] = {
        {36864, 0}, {36865, 1}, {36866, 49}, {36886, 81}, {36927, 0x10001}, {36929, 0x30001}, {36964, 233},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(GetCountryCodeForId(r.id), r.code);
        EXPECT_EQ(GetMenuIdForCountry(DWORD(r.code)), r.id);
    }
    // Ids just outside the table's range give -1, and an unknown code gives menu id 0.
    EXPECT_EQ(GetCountryCodeForId(36965), -1);
    EXPECT_EQ(GetCountryCodeForId(36863), -1);
    EXPECT_EQ(GetMenuIdForCountry(999), 0);

    BOOL found = FALSE;
    EXPECT_EQ(GetCountryNameForMenuId(36886, &found), QStringLiteral("Japan"));
    EXPECT_TRUE(found);
    // Id 36864 maps to code 0, which has no name, so found comes back FALSE with an empty string.
    EXPECT_EQ(GetCountryNameForMenuId(36864, &found), QString());
    EXPECT_FALSE(found);
}

QStringList Names(const QList<_NAME_AND_CODE>& list)
{
    QStringList names;
    for (const _NAME_AND_CODE& item : list)
        names << item.name;
    return names;
}

TEST(CountryMenuTable, SortedListIsAlphabeticalInEitherLanguageWithItsCommands)
{
    // The argument 1 yields English names and 7 Russian; both lists hold 100 countries.
    const QList<_NAME_AND_CODE>& english = GetSortedCountryList(1);
    ASSERT_EQ(english.size(), 100);
    const QStringList en = Names(english);
    EXPECT_EQ(en.mid(0, 4), (QStringList{"Albania", "Algeria", "Angola", "Argentina"}));
    EXPECT_EQ(en.mid(96), (QStringList{"United States", "Venezuela", "Vietnam", "Zambia"}));
    // Punctuation sorts ahead of letters, so U.A.E. comes before Ukraine.
    EXPECT_LT(en.indexOf(QStringLiteral("U.A.E.")), en.indexOf(QStringLiteral("Ukraine")));
    // Each entry's code leads through its menu id back to the same name.
    for (const _NAME_AND_CODE& item : english) {
        BOOL found = FALSE;
        EXPECT_EQ(GetCountryNameForMenuId(GetMenuIdForCountry(item.code), &found), item.name);
    }

    const QStringList ru = Names(GetSortedCountryList(7));
    ASSERT_EQ(ru.size(), 100);
    EXPECT_EQ(ru.mid(0, 4), (QStringList{u"Австралия"_qs, u"Австрия"_qs, u"Албания"_qs, u"Алжир"_qs}));
    EXPECT_EQ(ru.mid(98), (QStringList{u"Ямайка"_qs, u"Япония"_qs}));
}

} // namespace
