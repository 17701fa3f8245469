#pragma once
// Rows of the users and petty-cash tables read column by column, and updated
// without writing back what could not be read: a column that fails to read
// costs nothing of the others, and its stored value stays unless the user
// changes it.
#include "foundation/WinTypes.h"
#include "storage/SqlParams.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

class CHistoryDb;

// The columns of one row that failed to read, with their error texts.
class ColumnReads {
public:
    struct Failure {
        int column;
        QString error;
    };
    // Where the next read puts its error text.
    QString* Error()
    {
        m_error.clear();
        return &m_error;
    }
    // The result of reading column (0..31).
    void Note(int column, BOOL read);
    bool Failed() const noexcept { return m_mask != 0; }
    // Bit n for column n.
    std::uint32_t Mask() const noexcept { return m_mask; }
    const QList<Failure>& Failures() const noexcept { return m_failures; }

private:
    QString m_error;
    std::uint32_t m_mask = 0;
    QList<Failure> m_failures;
};

// "UPDATE `table` SET ... WHERE `f0`=?" over the columns that are written.
class ColumnUpdate {
public:
    // unread: the columns of the row (bit n for fn) that could not be read.
    explicit ColumnUpdate(std::uint32_t unread) noexcept : m_unread(unread) {}
    // Whether fn is written: always, unless it could not be read and did not
    // change. When it is, the caller adds its value to Values() next.
    bool Takes(int column, bool changed);
    SqlParams& Values() noexcept { return m_values; }
    // Updates the row; TRUE without a statement when no column is written.
    BOOL Run(CHistoryDb& db, QStringView table, std::int64_t id);
    // The row's columns that were written have a known value from now on.
    void Forget(QHash<DWORD, std::uint32_t>& unread, DWORD id) const;

private:
    std::uint32_t m_unread;
    std::uint32_t m_written = 0;
    QStringList m_set;
    SqlParams m_values;
};
