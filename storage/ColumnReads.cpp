/*
 * ColumnReads collects the columns that failed to read as a bit mask and a list. ColumnUpdate
 * builds one UPDATE over the columns Takes accepts, Run executes it, and Forget clears those
 * columns from the row's unread bits.
 */
#include "storage/ColumnReads.h"

#include "storage/HistoryDb.h"

void ColumnReads::Note(int column, BOOL read)
{
    if (read)
        return;
    m_mask |= std::uint32_t(1) << column;
    m_failures.append(Failure{column, m_error});
}

bool ColumnUpdate::Takes(int column, bool changed)
{
    const std::uint32_t bit = std::uint32_t(1) << column;
    if ((m_unread & bit) && !changed)
        return false;
    m_written |= bit;
    m_set << CHistoryDb::FormatSql(u"`f%d`=?", column);
    return true;
}

BOOL ColumnUpdate::Run(CHistoryDb& db, QStringView table, std::int64_t id)
{
    if (m_set.isEmpty())
        return TRUE;
    // Copied so the row id is bound last, matching the final placeholder of WHERE `f0`=?.
    SqlParams values = m_values;
    values.Int(id);
    return db.Exec(CHistoryDb::FormatSql(u"UPDATE `%s` SET %s WHERE `f0`=?", table, m_set.join(u", ")), values);
}

void ColumnUpdate::Forget(QHash<DWORD, std::uint32_t>& unread, DWORD id) const
{
    const auto it = unread.find(id);
    if (it == unread.end())
        return;
    *it &= ~m_written;
    if (*it == 0)
        unread.erase(it);
}
