/*
 * Checks the denomination name file against the built-in country table. Every index a country uses
 * must be named in both languages, no other index may appear, and no two names repeat within one
 * country. It then checks that country display names exist for every code and follow the UI
 * language, both one by one and in the sorted list. LoadDenominationNames parses the file; each
 * test reloads it.
 */
#include "foundation/CountryNames.h"
#include "foundation/CountryTable.h"
#include "foundation/LocalizedStrings.h"

#include "common/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <map>
#include <set>
#include <utility>

namespace {

// One line of the file: its English and Russian names.
struct NameRow {
    QString english;
    QString russian;
};

// A backslash before n, r or t becomes newline, carriage return or tab; before any other character
// only that character is kept, so a doubled backslash gives one; a lone trailing backslash stays.
QString Unescape(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) != QLatin1Char('\\') || i + 1 == s.size()) {
            out += s.at(i);
            continue;
        }
        const QChar c = s.at(++i);
        out += c == QLatin1Char('n') ? QChar(u'\n') : c == QLatin1Char('r') ? QChar(u'\r') : c == QLatin1Char('t') ? QChar(u'\t') : c;
    }
    return out;
}

// resources/denominations.tsv as the string generator reads it; a repeated
// index or a malformed line fails the test that loads it.
std::map<int, NameRow> LoadDenominationNames()
{
    std::map<int, NameRow> rows;
    // The file lies next to the source tree, found relative to the test source directory.
    QFile file(TestEnv::SourceDir() + QStringLiteral("/../resources/denominations.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << file.fileName().toStdString();
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        bool ok = false;
        // value(0) gives an empty string for a missing cell, so toInt fails rather than reading
        // out of range.
        const int index = cells.value(0).toInt(&ok);
        EXPECT_TRUE(ok && cells.size() == 3) << "line " << lineNo;
        if (!ok || cells.size() != 3)
            continue;
        // A repeated index fails here, and the first line with that index is the one kept.
        EXPECT_TRUE(rows.emplace(index, NameRow{Unescape(cells[1]), Unescape(cells[2])}).second) << "index " << index;
    }
    return rows;
}

TEST(DenominationNames, FileHoldsExactlyTheNameRows)
{
    const auto rows = LoadDenominationNames();
    std::set<int> expected;
    // The expected indices are six inclusive ranges; numbers between them, such as 1111, must be
    // absent.
    for (auto [first, last] : {std::pair{145, 1110}, {1112, 1126}, {1237, 1248}, {1252, 1262}, {1265, 1284}, {1287, 1301}}) {
        for (int i = first; i <= last; ++i)
            expected.insert(i);
    }
    std::set<int> got;
    for (const auto& [index, row] : rows)
        got.insert(index);
    EXPECT_EQ(got, expected);
}

TEST(DenominationNames, EveryUsedRowIsNamedInBothLanguages)
{
    const auto rows = LoadDenominationNames();
    for (const BuiltInCountry& c : BuiltInCountries()) {
        for (size_t i = 0; i < c.denoms.size(); ++i) {
            // A country's i-th denomination is named by index firstName + i.
            const int index = c.firstName + int(i);
            const auto it = rows.find(index);
            ASSERT_NE(it, rows.end()) << "code " << c.code << " index " << index;
            EXPECT_FALSE(it->second.english.trimmed().isEmpty()) << "code " << c.code << " index " << index;
            EXPECT_FALSE(it->second.russian.trimmed().isEmpty()) << "code " << c.code << " index " << index;
        }
    }
}

TEST(DenominationNames, TellTheRowsApart)
{
    const auto rows = LoadDenominationNames();
    const QStringList us = {QStringLiteral("Pennies"),        QStringLiteral("Nickels"),         QStringLiteral("Dimes"),
                            QStringLiteral("Quarters"),       QStringLiteral("Half-dollars"),    QStringLiteral("1 Dollar Coins"),
                            QStringLiteral("1 Dollar Bills"), QStringLiteral("2 Dollar Bills"),  QStringLiteral("5 Dollar Bills"),
                            QStringLiteral("10 Dollar Bills"), QStringLiteral("20 Dollar Bills"), QStringLiteral("50 Dollar Bills"),
                            QStringLiteral("100 Dollar Bills")};
    for (int i = 0; i < us.size(); ++i)
        EXPECT_EQ(rows.at(145 + i).english, us[i]);

    // South Africa's two 5 rand coins: the first in the list is the new one.
    const BuiltInCountry* za = FindBuiltInCountry(27);
    int firstFive = -1;
    // The loop stops at the first 5.0, and the index after it is the old coin.
    for (size_t i = 0; i < za->denoms.size() && firstFive < 0; ++i) {
        if (za->denoms[i].amt == 5.0)
            firstFive = za->firstName + int(i);
    }
    EXPECT_EQ(rows.at(firstFive).english, QStringLiteral("5 Rand Coins (New)"));
    EXPECT_EQ(rows.at(firstFive + 1).english, QStringLiteral("5 Rand Coins (Old)"));

    // Within one country no two rows read the same in either language.
    for (const BuiltInCountry& c : BuiltInCountries()) {
        std::set<QString> english, russian;
        for (size_t i = 0; i < c.denoms.size(); ++i) {
            const NameRow& r = rows.at(c.firstName + int(i));
            EXPECT_TRUE(english.insert(r.english).second) << "code " << c.code << ": " << r.english.toStdString();
            EXPECT_TRUE(russian.insert(r.russian).second) << "code " << c.code << ": " << r.russian.toStdString();
        }
    }
}

TEST(CountryNames, EveryCodeHasBothNames)
{
    std::set<DWORD> named;
    std::set<QString> english, russian;
    for (const CountryDisplayName& n : CountryDisplayNames()) {
        // Each code appears once, and no two countries share an English or a Russian name.
        EXPECT_TRUE(named.insert(n.code).second) << n.code;
        EXPECT_TRUE(english.insert(QString::fromUtf16(n.english)).second) << n.code;
        EXPECT_TRUE(russian.insert(QString::fromUtf16(n.russian)).second) << n.code;
    }
    std::set<DWORD> table;
    for (const BuiltInCountry& c : BuiltInCountries())
        table.insert(c.code);
    // The named codes and the table's codes must be the same set.
    EXPECT_EQ(named, table);
}

TEST(CountryNames, FollowTheUiLanguage)
{
    EXPECT_EQ(GetCountryDisplayName(0x10001, 1), QStringLiteral("Jamaica"));
    EXPECT_EQ(GetCountryDisplayName(0x30001, 7), QStringLiteral("Доминиканская Республика"));
    // Code 0 and unknown codes give an empty name in either language.
    EXPECT_EQ(GetCountryDisplayName(0, 1), QString());
    EXPECT_EQ(GetCountryDisplayName(999, 7), QString());

    // Without a language argument the name follows the loaded strings: Russian after
    // LoadLanguage(1049), English after 1033.
    EXPECT_EQ(GetCountryDisplayName(852), QStringLiteral("Hong Kong S.A.R., P.R.C."));
    gStrings.LoadLanguage(1049);
    EXPECT_EQ(GetCountryDisplayName(7), QStringLiteral("Россия"));
    gStrings.LoadLanguage(1033);
    EXPECT_EQ(GetCountryDisplayName(7), QStringLiteral("Russia"));
}

TEST(CountryNames, TheSortedListHasEveryCountryInNameOrderOfItsLanguage)
{
    // The check requires one entry per display name, each in the current language, every code
    // once, and names strictly ascending when case is ignored.
    const auto check = [](const char16_t* first, const char16_t* last) {
        const QList<_NAME_AND_CODE>& list = GetSortedCountryList();
        ASSERT_EQ(list.size(), qsizetype(CountryDisplayNames().size()));
        std::set<DWORD> codes;
        for (qsizetype i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].name, GetCountryDisplayName(list[i].code));
            EXPECT_TRUE(codes.insert(list[i].code).second);
            if (i > 0) {
                EXPECT_LT(list[i - 1].name.compare(list[i].name, Qt::CaseInsensitive), 0) << i;
            }
        }
        EXPECT_EQ(list.first().name, QString::fromUtf16(first));
        EXPECT_EQ(list.last().name, QString::fromUtf16(last));
    };
    check(u"Albania", u"Zambia");
    gStrings.LoadLanguage(1049);
    check(u"Австралия", u"Япония");
    gStrings.LoadLanguage(1033);
    // The list of each language is kept: English again after Russian.
    check(u"Albania", u"Zambia");
}

} // namespace
