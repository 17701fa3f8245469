// Searching the count history (declared in storage/CountHistory.h).
#include "storage/CountHistory.h"

#include "foundation/EventLog.h"
#include "foundation/LocaleDateTimeFormatter.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "foundation/TextUtils.h"
#include "storage/CountryCurrencyDb.h"
#include "storage/DbTransaction.h"
#include "storage/HistoryDb.h"
#include "storage/SqlStatement.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr int kCompareCodes = 6;

// Stored UTC dates to local time, in the zone that was local when the search
// began: asking the system for its zone for every line would cost more than
// reading the line.
class UtcToLocal {
public:
    UtcToLocal() : m_zone(OleDateTime::LocalZone()) {}

    OleDateTime operator()(const OleDateTime& utc) const
    {
        const QDateTime instant = utc.IsValid() ? utc.ToUtc() : QDateTime();
        if (!instant.isValid())
            return OleDateTime::Invalid();
        const QDateTime wall = instant.toTimeZone(m_zone);
        return OleDateTime::FromUtc(QDateTime(wall.date(), wall.time(), Qt::UTC));
    }

private:
    QTimeZone m_zone;
};

// One line query (t7 or t8 by count id), prepared once for a whole search
// and run again for every count.
class LineQuery {
public:
    LineQuery(CHistoryDb& db, const char16_t* table) : m_db(db)
    {
        const QString sql = CHistoryDb::FormatSql(u"SELECT * FROM `%s` WHERE `%s`=? ORDER BY `%s`", table, u"f1", u"f0");
        const int rc = db.Handle() ? m_stmt.Prepare(db.Handle(), sql) : SQLITE_MISUSE;
        if (rc != SQLITE_OK) {
            db.NoteFailure(rc);
            m_prepareError = db.ErrorDescription();
        }
    }

    bool IsReady() const { return m_stmt.IsOpen(); }
    const QString& PrepareError() const { return m_prepareError; }

    // Rewinds and binds the count id; the first Next gives the first line.
    bool Start(int countId)
    {
        m_stmt.Reset();
        return m_stmt.Bind(SqlParams().Int(countId)) == SQLITE_OK;
    }
    // SQLITE_ROW, SQLITE_DONE or the error of the step.
    int Next()
    {
        const int rc = m_stmt.Step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            m_db.NoteFailure(rc);
        return rc;
    }

    bool Int(int col, int& out) const
    {
        out = HasColumn(col) ? sqlite3_column_int(m_stmt.Handle(), col) : 0;
        return HasColumn(col);
    }
    bool Double(int col, double& out) const
    {
        out = HasColumn(col) ? sqlite3_column_double(m_stmt.Handle(), col) : 0.0;
        return HasColumn(col);
    }
    // A NULL text is a failed read, as the database object reads it.
    bool Text(int col, QString& out) const
    {
        out.clear();
        return HasColumn(col) && m_stmt.ColumnText(col, out);
    }
    // Stored UTC seconds; NULL is an invalid date.
    bool Date(int col, OleDateTime& out) const
    {
        out = OleDateTime::Invalid();
        if (!HasColumn(col))
            return false;
        switch (sqlite3_column_type(m_stmt.Handle(), col)) {
        case SQLITE_NULL: return true;
        case SQLITE_INTEGER:
            out = CHistoryDb::SecondsToDate(sqlite3_column_int64(m_stmt.Handle(), col));
            return true;
        default: return false;
        }
    }

    QString ErrorDescription() const { return m_db.ErrorDescription(); }

private:
    bool HasColumn(int col) const { return col < sqlite3_column_count(m_stmt.Handle()); }

    CHistoryDb& m_db;
    SqlStatement m_stmt;
    QString m_prepareError;
};

// The t6 statement of a search with its values. FALSE for an unknown
// comparison code of the drawer-amount filter.
bool BuildCountQuery(const _HISTORY_SEARCH_PARAMS& srch, QString& sql, SqlParams& params)
{
    sql = CHistoryDb::FormatSql(u"SELECT * FROM `%s`", u"t6");
    const char16_t* joiner = u" WHERE";
    auto join = [&sql, &joiner] {
        sql += QStringView(joiner);
        joiner = u" AND";
    };
    if (srch.srchTp == 0 && srch.dtFrom.IsValid() && srch.dtTo.IsValid()) {
        // From the first second of dtFrom up to the last second of dtTo.
        join();
        CHistoryDb::AppendFormatSql(sql, u" `%s`>=? AND `%s`<?", u"f2", u"f2");
        params.Date(DbLocalToUtcTime(srch.dtFrom));
        const OleDateTime to = DbLocalToUtcTime(srch.dtTo);
        if (to.IsValid())
            params.Int(CHistoryDb::DateToSeconds(to) + 1);
        else
            params.Null();
    }
    if (!srch.cntdBy.isEmpty()) {
        join();
        CHistoryDb::AppendFormatSql(sql, u" `%s`=? COLLATE %s", u"f1", u"UTF8CI");
        params.Text(srch.cntdBy);
    }
    if (srch.srchAmt.cmp != -1) {
        const QString op = GetSqlCompareOperator(srch.srchAmt.cmp);
        if (op.isEmpty())
            return false;
        join();
        CHistoryDb::AppendFormatSql(sql, u" ROUND(`%s`,2)%sROUND(?,2)", u"f3", op);
        params.Double(srch.srchAmt.amt);
    }
    // Counts of one second come newest-stored first, the order the trim keeps them in.
    CHistoryDb::AppendFormatSql(sql, u" ORDER BY `%s` DESC, `%s` DESC", u"f2", u"f0");
    if (srch.srchTp == 1 && srch.lastN != 0) {
        sql += QStringLiteral(" LIMIT ?");
        params.Int(srch.lastN);
    }
    return true;
}

// Reads the matching counts without their lines. FALSE on any failure; out
// keeps the counts read before it.
bool ReadCounts(CHistoryDb& db, const _HISTORY_SEARCH_PARAMS& srch, const UtcToLocal& toLocal,
                QList<_COUNT_ITEMS_4_PRINT>& out)
{
    QString sql;
    SqlParams params;
    if (!BuildCountQuery(srch, sql, params)) {
        gEventLog.Log(306, u"srch={%s}, sql=\"%s\", desc=\"%s\"", srch.ToLogString(), sql,
                      FormatString(u"unknown comparison %d", srch.srchAmt.cmp));
        return false;
    }
    QString desc;
    int r = db.Query(sql, params, &desc);
    if (r == 2) {
        gEventLog.Log(306, u"srch={%s}, sql=\"%s\", desc=\"%s\"", srch.ToLogString(), sql, desc);
        db.FinalizeQuery();
        return false;
    }
    bool ok = true;
    for (; r == 1; r = db.NextRow()) {
        _COUNT_ITEMS_4_PRINT c;
        int id = 0, country = 0;
        OleDateTime utc;
        const bool read = db.GetColumnInt(0, id) && db.GetColumnText(1, c.usrNm) && db.GetColumnDate(2, utc) &&
                          db.GetColumnDouble(3, c.drwAmt) && db.GetColumnInt(4, country);
        c.id = DWORD(id);
        c.ctryCd = DWORD(country);
        if (!read) {
            gEventLog.Log(308, u"c=%d, srch={%s}, sql=\"%s\", CI4P={%s}", int(out.size()), srch.ToLogString(), sql,
                          c.ToLogString());
            ok = false;
            continue;
        }
        c.dtWhen = toLocal(utc);
        out.append(std::move(c));
    }
    if (r == 2) {
        gEventLog.Log(307, u"nRR=%d, srch={%s}, sql=\"%s\"", r, srch.ToLogString(), sql);
        ok = false;
    }
    db.FinalizeQuery();
    return ok;
}

// Event codes of one kind of line: the query failed, a line could not be
// read, stepping failed.
struct LineEvents {
    int query;
    int read;
    int step;
};

// Reads the lines of one count through read(query, line), which reads one
// row into a line. FALSE when a line could not be read or the query failed;
// the lines read are kept.
template <typename Line, typename ReadRow>
bool ReadLines(LineQuery& q, int countId, QList<Line>& lines, const QString& srchText, LineEvents events, ReadRow read)
{
    if (!q.Start(countId)) {
        gEventLog.Log(events.query, u"nCountID=%d, srch={%s}, desc=%s", countId, srchText, q.ErrorDescription());
        return false;
    }
    bool ok = true;
    int rc = SQLITE_ROW;
    while ((rc = q.Next()) == SQLITE_ROW) {
        Line line;
        const bool done = read(q, line);
        line.cntID = countId;
        if (!done) {
            gEventLog.Log(events.read, u"c=%d, nCountID=%d, srch={%s}, {%s}", int(lines.size()), countId, srchText,
                          line.ToLogString());
            ok = false;
            continue;
        }
        lines.append(std::move(line));
    }
    if (rc != SQLITE_DONE) {
        gEventLog.Log(events.step, u"nRR=%d, nCountID=%d, srch={%s}", rc, countId, srchText);
        ok = false;
    }
    return ok;
}

bool ReadDenominationLines(LineQuery& q, _COUNT_ITEMS_4_PRINT& c, const QString& srchText)
{
    return ReadLines(q, int(c.id), c.cntCur, srchText, {309, 311, 310},
                     [](const LineQuery& row, _CURRENCY_COUNT_ITEM_4_PRINT& line) {
                         int flags = 0;
                         const bool read = row.Int(0, line.id) && row.Double(2, line.amt) && row.Int(3, flags) &&
                                           row.Int(4, line.cnt) && row.Text(5, line.nm);
                         line.flgs = DWORD(flags);
                         return read;
                     });
}

bool ReadPettyCashLines(LineQuery& q, _COUNT_ITEMS_4_PRINT& c, const QString& srchText, const UtcToLocal& toLocal)
{
    return ReadLines(q, int(c.id), c.cntPttyCsh, srchText, {312, 313, 314},
                     [&toLocal](const LineQuery& row, _PETTY_CASH_COUNT_ITEM_4_PRINT& line) {
                         int country = 0;
                         OleDateTime added;
                         const bool read = row.Int(0, line.id) && row.Text(2, line.nm) && row.Double(3, line.amt) &&
                                           row.Int(4, country) && row.Date(5, added) && row.Text(6, line.usrNm);
                         line.ctryCd = DWORD(country);
                         line.dtAdd = toLocal(added);
                         return read;
                     });
}

// The currency formats of the petty-cash lines, each country looked up once
// per search (a failed look-up too: it is not tried again).
class PettyCashFormats {
public:
    PettyCashFormats(CHistoryDb& db, int limitCountDigits) : m_db(db), m_limit(limitCountDigits) {}

    void Resolve(_PETTY_CASH_COUNT_ITEM_4_PRINT& line)
    {
        auto it = m_formats.find(line.ctryCd);
        if (it == m_formats.end()) {
            Entry e;
            e.found = GetCountryCurrencyFormat(m_db, line.ctryCd, e.format, m_limit);
            it = m_formats.insert(line.ctryCd, e);
        }
        if (it->found) {
            line.CFR = it->format;
            line.cfrLd = 1;
        }
    }

private:
    struct Entry {
        bool found = false;
        _CURRENCY_FOTMAT_RAW format;
    };
    CHistoryDb& m_db;
    int m_limit;
    QHash<DWORD, Entry> m_formats;
};

double TotalCounted(const _COUNT_ITEMS_4_PRINT& count)
{
    double total = 0.0;
    for (const _CURRENCY_COUNT_ITEM_4_PRINT& line : count.cntCur)
        total += line.cnt * line.amt;
    return total;
}

} // namespace

QString GetSqlCompareOperator(int cmp)
{
    static const char16_t* const kOperators[kCompareCodes] = {u"=", u"<>", u"<", u"<=", u">", u">="};
    return cmp >= 0 && cmp < kCompareCodes ? QString::fromUtf16(kOperators[cmp]) : QString();
}

QString GetCompareOperatorText(int cmp, BOOL capitalize)
{
    static constexpr int kWords[kCompareCodes] = {IDS_CMP_EQUAL,   IDS_CMP_NOT_EQUAL, IDS_CMP_LESS,
                                                  IDS_CMP_LESS_OR_EQUAL, IDS_CMP_GREATER, IDS_CMP_GREATER_OR_EQUAL};
    if (cmp < 0 || cmp >= kCompareCodes)
        return QString();
    const QString& words = gStrings.GetString(kWords[cmp]);
    return capitalize ? CapitalizeFirstLetter(words) : words;
}

QString FormatSearchRangeText(const _HISTORY_SEARCH_PARAMS& srch, const QLocale& locale)
{
    if (srch.srchTp == 1) {
        if (srch.lastN == 0)
            return gStrings.GetString(IDS_ALL_COUNTS);
        QString text = gStrings.GetString(IDS_LAST_N_COUNTS);
        return text.replace(QStringLiteral("#N#"), FormatString(u"%d", srch.lastN));
    }
    return FormatString(u"[%s - %s]", FormatDateTimeWithLocale(srch.dtFrom, VAR_DATEVALUEONLY, locale),
                        FormatDateTimeWithLocale(srch.dtTo, VAR_DATEVALUEONLY, locale));
}

std::int64_t AmountToHundredths(double amount)
{
    if (std::isnan(amount))
        return 0;
    const double h = std::round(amount * 100.0);
    // 2^63 is exact in a double; anything at or beyond it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (h >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (h < -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(h);
}

BOOL AmountPassesFilter(const _HISTORY_AMOUNT_FILTER& filter, double value)
{
    if (filter.cmp == -1)
        return TRUE;
    const std::int64_t v = AmountToHundredths(value);
    const std::int64_t a = AmountToHundredths(filter.amt);
    switch (filter.cmp) {
    case 0: return v == a;
    case 1: return v != a;
    case 2: return v < a;
    case 3: return v <= a;
    case 4: return v > a;
    case 5: return v >= a;
    default: return FALSE;
    }
}

COUNT_TOTALS ComputeCountTotals(const _COUNT_ITEMS_4_PRINT& count)
{
    COUNT_TOTALS t;
    t.totCntd = TotalCounted(count);
    for (const _PETTY_CASH_COUNT_ITEM_4_PRINT& line : count.cntPttyCsh) {
        if (line.ctryCd != count.ctryCd) {
            t.pttyCsh = 0.0;
            t.mixed = true;
            break;
        }
        t.pttyCsh += line.amt;
    }
    t.diff = count.drwAmt - t.totCntd - t.pttyCsh;
    return t;
}

BOOL QueryCountHistory(CHistoryDb& db, const _HISTORY_SEARCH_PARAMS& srch, QList<_COUNT_ITEMS_4_PRINT>& out,
                       int limitCountDigits)
{
    if (srch.srchTp != 0 && srch.srchTp != 1) {
        gEventLog.Log(305, u"t=%d", srch.srchTp);
        return FALSE;
    }
    out.clear();
    const QString srchText = srch.ToLogString();
    // One read transaction for the whole search: every statement sees the
    // same history, and the file is locked and checked once rather than once
    // per statement. It only reads, so it ends by rolling back.
    std::optional<DbTransaction> snapshot;
    if (!db.InTransaction())
        snapshot.emplace(db);
    // Rows that could not be read are skipped; the counts read go on.
    const UtcToLocal toLocal;
    bool ok = ReadCounts(db, srch, toLocal, out);
    LineQuery denomQuery(db, u"t7");
    LineQuery pettyQuery(db, u"t8");
    if (!out.isEmpty() && !denomQuery.IsReady()) {
        gEventLog.Log(309, u"nCountID=%d, srch={%s}, desc=%s", int(out.first().id), srchText, denomQuery.PrepareError());
        ok = false;
    }
    if (!out.isEmpty() && !pettyQuery.IsReady()) {
        gEventLog.Log(312, u"nCountID=%d, srch={%s}, desc=%s", int(out.first().id), srchText, pettyQuery.PrepareError());
        ok = false;
    }
    PettyCashFormats formats(db, limitCountDigits);

    // A count that fails a filter is only marked here and all of them are
    // dropped in one pass at the end: removing each at once would move the
    // rest of the list every time.
    std::vector<char> drop(size_t(out.size()), 0);
    for (qsizetype i = 0; i < out.size(); ++i) {
        _COUNT_ITEMS_4_PRINT& c = out[i];
        if (denomQuery.IsReady() && !ReadDenominationLines(denomQuery, c, srchText))
            ok = false;
        if (!AmountPassesFilter(srch.srchTotCntd, TotalCounted(c))) {
            drop[size_t(i)] = 1;
            continue;
        }
        if (pettyQuery.IsReady() && !ReadPettyCashLines(pettyQuery, c, srchText, toLocal))
            ok = false;
        for (_PETTY_CASH_COUNT_ITEM_4_PRINT& line : c.cntPttyCsh)
            formats.Resolve(line);
        const COUNT_TOTALS t = ComputeCountTotals(c);
        if (srch.srchPttyCsh.cmp != -1 && (t.mixed || !AmountPassesFilter(srch.srchPttyCsh, t.pttyCsh))) {
            drop[size_t(i)] = 1;
            continue;
        }
        if (!AmountPassesFilter(srch.srchDiff, t.diff))
            drop[size_t(i)] = 1;
    }
    qsizetype kept = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (drop[size_t(i)])
            continue;
        if (kept != i)
            out[kept] = std::move(out[i]);
        ++kept;
    }
    out.erase(out.begin() + kept, out.end());
    return ok;
}
