/*
 * Holds one table of country names in English and Russian and serves it three ways: in table order
 * for the menu ids, by code for a single name, and as a list sorted by name and cached per
 * language. Every lookup picks the language with the same test: 7 is Russian and anything else is
 * English.
 */
#include "foundation/CountryNames.h"

#include "foundation/LocalizedStrings.h"
#include "foundation/TextCompare.h"

#include <algorithm>
#include <map>

namespace {

// The order of this table is the order of the menu commands, so inserting or moving an entry
// renumbers every later command; a second entry for a code already listed would never be found by
// a lookup by code.
constexpr CountryDisplayName kNames[] = {
    {1, u"United States", u"США"},
    {49, u"Germany", u"Германия"},
    {357, u"Cyprus", u"Кипр"},
    {30, u"Greece", u"Греция"},
    {351, u"Portugal", u"Португалия"},
    {386, u"Slovenia", u"Словения"},
    {34, u"Spain", u"Испания"},
    {358, u"Finland", u"Финляндия"},
    {33, u"France", u"Франция"},
    {352, u"Luxembourg", u"Люксембург"},
    {421, u"Slovakia", u"Словакия"},
    {377, u"Monaco", u"Монако"},
    {43, u"Austria", u"Австрия"},
    {39, u"Italy", u"Италия"},
    {378, u"San Marino", u"Сан-Марино"},
    {372, u"Estonia", u"Эстония"},
    {32, u"Belgium", u"Бельгия"},
    {31, u"Netherlands", u"Нидерланды"},
    {353, u"Ireland", u"Ирландия"},
    {356, u"Malta", u"Мальта"},
    {44, u"United Kingdom", u"Великобритания"},
    {81, u"Japan", u"Япония"},
    {61, u"Australia", u"Австралия"},
    {41, u"Switzerland", u"Швейцария"},
    {2, u"Canada", u"Канада"},
    {852, u"Hong Kong S.A.R., P.R.C.", u"Гонконг (САР КНР)"},
    {46, u"Sweden", u"Швеция"},
    {55, u"Brazil", u"Бразилия"},
    {56, u"Chile", u"Чили"},
    {52, u"Mexico", u"Мексика"},
    {51, u"Peru", u"Перу"},
    {420, u"Czech Republic", u"Чехия"},
    {45, u"Denmark", u"Дания"},
    {20, u"Egypt", u"Египет"},
    {86, u"China (People's Republic)", u"Китай (КНР)"},
    {36, u"Hungary", u"Венгрия"},
    {354, u"Iceland", u"Исландия"},
    {91, u"India", u"Индия"},
    {62, u"Indonesia", u"Индонезия"},
    {972, u"Israel", u"Израиль"},
    {254, u"Kenya", u"Кения"},
    {370, u"Lithuania", u"Литва"},
    {60, u"Malaysia", u"Малайзия"},
    {64, u"New Zealand", u"Новая Зеландия"},
    {47, u"Norway", u"Норвегия"},
    {48, u"Poland", u"Польша"},
    {974, u"Qatar", u"Катар"},
    {40, u"Romania", u"Румыния"},
    {7, u"Russia", u"Россия"},
    {966, u"Saudi Arabia", u"Саудовская Аравия"},
    {381, u"Serbia", u"Сербия"},
    {65, u"Singapore", u"Сингапур"},
    {82, u"South Korea", u"Южная Корея"},
    {886, u"Taiwan", u"Тайвань"},
    {66, u"Thailand", u"Таиланд"},
    {90, u"Turkey", u"Турция"},
    {971, u"U.A.E.", u"ОАЭ"},
    {380, u"Ukraine", u"Украина"},
    {84, u"Vietnam", u"Вьетнам"},
    {27, u"South Africa", u"ЮАР"},
    {506, u"Costa Rica", u"Коста-Рика"},
    {63, u"Philippines", u"Филиппины"},
    {0x10001, u"Jamaica", u"Ямайка"},
    {0x20001, u"Puerto Rico", u"Пуэрто-Рико"},
    {0x30001, u"Dominican Republic", u"Доминиканская Республика"},
    {264, u"Namibia", u"Намибия"},
    {255, u"Tanzania", u"Танзания"},
    {54, u"Argentina", u"Аргентина"},
    {297, u"Aruba", u"Аруба"},
    {880, u"Bangladesh", u"Бангладеш"},
    {375, u"Belarus", u"Беларусь"},
    {501, u"Belize", u"Белиз"},
    {359, u"Bulgaria", u"Болгария"},
    {855, u"Cambodia", u"Камбоджа"},
    {57, u"Colombia", u"Колумбия"},
    {385, u"Croatia", u"Хорватия"},
    {593, u"Ecuador", u"Эквадор"},
    {509, u"Haiti", u"Гаити"},
    {98, u"Iran", u"Иран"},
    {371, u"Latvia", u"Латвия"},
    {92, u"Pakistan", u"Пакистан"},
    {507, u"Panama", u"Панама"},
    {248, u"Seychelles", u"Сейшельские Острова"},
    {216, u"Tunisia", u"Тунис"},
    {58, u"Venezuela", u"Венесуэла"},
    {260, u"Zambia", u"Замбия"},
    {234, u"Nigeria", u"Нигерия"},
    {212, u"Morocco", u"Марокко"},
    {213, u"Algeria", u"Алжир"},
    {355, u"Albania", u"Албания"},
    {244, u"Angola", u"Ангола"},
    {94, u"Sri Lanka", u"Шри-Ланка"},
    {249, u"Sudan", u"Судан"},
    {251, u"Ethiopia", u"Эфиопия"},
    {965, u"Kuwait", u"Кувейт"},
    {968, u"Oman", u"Оман"},
    {973, u"Bahrain", u"Бахрейн"},
    {977, u"Nepal", u"Непал"},
    {960, u"Maldives", u"Мальдивы"},
    {233, u"Ghana", u"Гана"},
};

} // namespace

std::span<const CountryDisplayName> CountryDisplayNames() { return kNames; }

QString GetCountryDisplayName(DWORD code, int uiCountryCode)
{
    // A linear scan that compares codes whole, so a variant such as 0x10001 does not match 1.
    for (const CountryDisplayName& n : kNames) {
        if (n.code == code)
            return QString::fromUtf16(uiCountryCode == 7 ? n.russian : n.english);
    }
    return QString();
}

// Reads the language on each call, so a change of UI language takes effect at once.
QString GetCountryDisplayName(DWORD code) { return GetCountryDisplayName(code, gStrings.GetUiCountryCode()); }

const QList<_NAME_AND_CODE>& GetSortedCountryList() { return GetSortedCountryList(gStrings.GetUiCountryCode()); }

const QList<_NAME_AND_CODE>& GetSortedCountryList(int uiCountryCode)
{
    // std::map keeps its elements in place as others are added, so the references returned stay
    // valid for the whole run.
    static std::map<int, QList<_NAME_AND_CODE>> lists;
    // Folds every non-Russian code into 1, so at most two lists are ever built.
    const int language = uiCountryCode == 7 ? 7 : 1;
    QList<_NAME_AND_CODE>& list = lists[language];
    // An empty list means not yet built; the table is not empty, so a list once built never reads
    // as unbuilt.
    if (list.isEmpty()) {
        for (const CountryDisplayName& n : kNames)
            list.append(_NAME_AND_CODE{GetCountryDisplayName(n.code, language), n.code});
        std::stable_sort(list.begin(), list.end(), [](const _NAME_AND_CODE& a, const _NAME_AND_CODE& b) {
            return CompareNoCase(a.name, b.name) < 0;
        });
    }
    return list;
}
