#pragma once
// Values bound to the "?" placeholders of one SQL statement, by position:
// the first value added goes to parameter 1, the next to 2, and so on.
//
// Every value that comes from the user or from a file (names, paths,
// amounts, dates) reaches SQL this way, never as part of the SQL text: the
// text keeps its shape whatever the value holds, and a REAL keeps its full
// precision where "%f" would round it to six decimals.
#include "foundation/OleDateTime.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <variant>
#include <vector>

class SqlParams {
public:
    using Value = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

    SqlParams() = default;

    // An empty text binds as '' (never as NULL).
    SqlParams& Text(QStringView value);
    SqlParams& Int(std::int64_t value);
    SqlParams& Double(double value);
    SqlParams& Null();
    // An empty array binds as a zero-length blob (never as NULL).
    SqlParams& Blob(const QByteArray& value);
    // A UTC date as whole seconds since 1970-01-01 (the stored form of dates);
    // NULL when the date is not valid.
    SqlParams& Date(const OleDateTime& utc);

    int Count() const noexcept { return static_cast<int>(m_values.size()); }
    const Value& At(int index) const { return m_values[static_cast<size_t>(index)]; }

private:
    std::vector<Value> m_values;
};
