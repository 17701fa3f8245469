#include "foundation/CountryMenuTable.h"

#include "foundation/CountryNames.h"
#include "foundation/LocalizedStrings.h"

#include <algorithm>

namespace {

int CountryCount() { return int(CountryDisplayNames().size()); }

} // namespace

int GetCountryCodeForId(int id)
{
    if (id == kCountryMenuFirstId)
        return 0;
    const int index = id - kCountryMenuFirstId - 1;
    if (index < 0 || index >= CountryCount())
        return -1;
    return int(CountryDisplayNames()[size_t(index)].code);
}

int GetMenuIdForCountry(DWORD code)
{
    if (code == 0)
        return kCountryMenuFirstId;
    const std::span<const CountryDisplayName> names = CountryDisplayNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].code == code)
            return kCountryMenuFirstId + 1 + int(i);
    }
    return 0;
}

QString GetCountryNameForMenuId(int id, BOOL* found)
{
    const int code = GetCountryCodeForId(id);
    const QString name = code > 0 ? GetCountryDisplayName(DWORD(code)) : QString();
    if (found)
        *found = name.isEmpty() ? FALSE : TRUE;
    return name;
}

QList<COUNTRY_MENU_ITEM> BuildSortedCountryList(int uiCountryCode)
{
    QList<COUNTRY_MENU_ITEM> list;
    const std::span<const CountryDisplayName> names = CountryDisplayNames();
    list.reserve(qsizetype(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        list.append({QString::fromUtf16(uiCountryCode == 7 ? names[i].russian : names[i].english),
                     kCountryMenuFirstId + 1 + int(i)});
    }
    // Case folding by the Unicode tables, not by any locale's collation.
    std::stable_sort(list.begin(), list.end(), [](const COUNTRY_MENU_ITEM& a, const COUNTRY_MENU_ITEM& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return list;
}

std::span<const COUNTRY_MENU_ITEM> GetSortedCountryList(int* count)
{
    static QList<COUNTRY_MENU_ITEM> list;
    static int language = -1;
    const int ui = gStrings.GetUiCountryCode() == 7 ? 7 : 1;
    if (language != ui) {
        list = BuildSortedCountryList(ui);
        language = ui;
    }
    if (count)
        *count = int(list.size());
    return std::span<const COUNTRY_MENU_ITEM>(list.constData(), size_t(list.size()));
}
