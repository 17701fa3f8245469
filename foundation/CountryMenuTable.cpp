/*
 * Maps menu command ids to country codes by position in CountryDisplayNames(), with the first id
 * reserved for the user's own country.
 */
#include "foundation/CountryMenuTable.h"

#include "foundation/CountryNames.h"

namespace {

int CountryCount() { return int(CountryDisplayNames().size()); }

} // namespace

int GetCountryCodeForId(int id)
{
    if (id == kCountryMenuFirstId)
        return 0;
    // Example: 36866 gives index 1, the table's second entry, which is code 49.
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
    // A code with no entry in the table gives 0.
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
