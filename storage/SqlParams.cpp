/*
 * Each builder appends one variant value and returns the object, so chained calls follow
 * placeholder order; a valid Date becomes whole seconds, and an invalid one becomes NULL.
 */
#include "storage/SqlParams.h"

#include "storage/HistoryDb.h"

SqlParams& SqlParams::Text(QStringView value)
{
    m_values.emplace_back(value.toString());
    return *this;
}

SqlParams& SqlParams::Int(std::int64_t value)
{
    m_values.emplace_back(value);
    return *this;
}

SqlParams& SqlParams::Double(double value)
{
    m_values.emplace_back(value);
    return *this;
}

SqlParams& SqlParams::Null()
{
    m_values.emplace_back(std::monostate());
    return *this;
}

SqlParams& SqlParams::Blob(const QByteArray& value)
{
    m_values.emplace_back(value);
    return *this;
}

SqlParams& SqlParams::Date(const OleDateTime& utc)
{
    if (utc.IsValid())
        return Int(CHistoryDb::DateToSeconds(utc));
    return Null();
}
