#pragma once
// The one case-insensitive comparison of names used throughout the program
// (the database collation "UTF8CI", name lookups, denomination matching).
#include <QString>
#include <QStringView>

// <0, 0, >0 like strcmp, ignoring case by Unicode case folding.
inline int CompareNoCase(QStringView a, QStringView b) noexcept
{
    return a.compare(b, Qt::CaseInsensitive);
}

inline bool EqualsNoCase(QStringView a, QStringView b) noexcept
{
    return CompareNoCase(a, b) == 0;
}
