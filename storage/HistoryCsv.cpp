/*
 * Builds the text of a history CSV export from a list of counts and saves it. BuildRows formats
 * each count in presentation order and gathers the distinct denomination columns in a map keyed by
 * country, minor-unit amount and coin/rare kind. BuildHistoryCsv numbers those columns in map
 * order and writes an optional sep= line, one or two header rows and one or more lines per count;
 * CsvLine quotes each cell and follows it with the delimiter. WriteHistoryCsv saves the text in
 * the encoding the format flags pick. FormatReportFileError fills a message's placeholders for a
 * failed file.
 */
#include "storage/HistoryCsv.h"

#include "foundation/CountryCurrency.h"
#include "foundation/CsvText.h"
#include "foundation/ErrorText.h"
#include "foundation/EventLog.h"
#include "foundation/LastError.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "foundation/TextFile.h"
#include "storage/CountHistory.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

// Option bits of CsvFmtFlgs above the low byte, which CsvFileEncoding reads.
enum : DWORD {
    kCsvLineBreakInHeaders = 0x10000,
    kCsvLocaleListSeparator = 0x20000,
    kCsvSepHint = 0x40000,
};

// The leading cells of each line: the running number, six count values and a blank separator. The
// title row has a blank, six titles and a blank.
constexpr int kCountColumns = 8;
// Item name, date added, amount and user.
constexpr int kPettyCashColumns = 4;

// ctryCd and coin give the upper header row its words; index is the column's position, set only
// after all rows are built.
struct CsvColumn {
    DWORD ctryCd = 0;
    QString hdr;
    int coin = 0;
    int index = 0;
};

// Coin and rare bits belong to the key, so a coin and a banknote of the same country and value, or
// a rare variant, each get a column of their own.
_CSV_COLUMN_KEY KeyOf(const _CSV_DENOM_CELL& cell)
{
    _CSV_COLUMN_KEY key;
    key.Set(cell.ctryCd, cell.amtUnits,
            std::uint8_t((cell.coin ? _CSV_COLUMN_KEY::KindCoin : 0) | (cell.rare ? _CSV_COLUMN_KEY::KindRare : 0)));
    return key;
}

using CsvColumns = std::map<_CSV_COLUMN_KEY, CsvColumn>;

// The rows of the counts in presentation order, the countries met, and the
// denomination columns, each titled by the first cell that opens it (a
// cell's own header text is made only then).
QList<_CSV_COUNT_ROW> BuildRows(const HistoryReportContext& ctx, const QList<_COUNT_ITEMS_4_PRINT>& counts,
                               const _HISTORY_SEARCH_PARAMS& srch, QSet<DWORD>& countries, CsvColumns& columns)
{
    // Bit 0 of sci asks for denomination columns, bit 1 for petty cash columns.
    const bool withDenoms = srch.scs.sci & 1;
    const bool withPetty = srch.scs.sci & 2;
    const DWORD flags = HistoryAmountFlags(srch.scs);
    HistoryFormatters formatters(ctx);

    QList<_CSV_COUNT_ROW> rows;
    rows.reserve(counts.size());
    for (const qsizetype at : HistoryPresentationOrder(counts.size(), srch.asc)) {
        const _COUNT_ITEMS_4_PRINT& c = counts[at];
        const CAmountFormatter& f = formatters.ForCountry(c.ctryCd);
        countries.insert(c.ctryCd);
        const COUNT_TOTALS t = ComputeCountTotals(c);

        _CSV_COUNT_ROW row;
        row.dt = formatters.DateText(c.dtWhen);
        row.usrNm = c.usrNm;
        row.drwAmt = f.FormatAmount(c.drwAmt, flags);
        row.totCntd = f.FormatAmount(t.totCntd, flags);
        row.pttyCshTot = t.mixed ? QStringLiteral("-") : f.FormatAmount(t.pttyCsh, flags);
        row.diff = f.FormatAmount(t.diff, flags);
        if (withDenoms) {
            row.denomCells.reserve(c.cntCur.size());
            for (const _CURRENCY_COUNT_ITEM_4_PRINT& line : c.cntCur) {
                _CSV_DENOM_CELL cell;
                cell.ctryCd = c.ctryCd;
                cell.cnt = line.cnt;
                cell.amtUnits = f.ToMinorUnits(line.amt);
                cell.coin = (line.flgs & _DENOM_ITEM::FlagCoin) ? 1 : 0;
                cell.rare = (line.flgs & _DENOM_ITEM::FlagRare) ? 1 : 0;
                // try_emplace inserts only a new key, so the title is built once, from the first
                // line that opens the column.
                const auto [it, added] = columns.try_emplace(KeyOf(cell));
                if (added) {
                    it->second.ctryCd = cell.ctryCd;
                    it->second.coin = cell.coin;
                    it->second.hdr = HistoryDenominationLabel(srch.scs, f, line, flags);
                }
                row.denomCells.append(std::move(cell));
            }
        }
        if (withPetty) {
            row.pttyCshCells.reserve(c.cntPttyCsh.size());
            for (const _PETTY_CASH_COUNT_ITEM_4_PRINT& item : c.cntPttyCsh) {
                row.pttyCshCells.append(_CSV_PETTY_CASH_CELL{item.nm, formatters.DateText(item.dtAdd),
                                                             HistoryPettyCashAmount(ctx.currency, item, flags),
                                                             item.usrNm});
            }
        }
        rows.append(std::move(row));
    }
    return rows;
}

// Writes cells, each followed by the delimiter.
class CsvLine {
public:
    // Only references are held: the text and the delimiter must outlive the line, as the locals in
    // BuildHistoryCsv do.
    CsvLine(QString& text, const QString& delimiter) : m_text(text), m_delim(delimiter) {}

    void Cell(const QString& value)
    {
        // Since every cell is followed by the delimiter, a line made of Cell and Empty ends with a
        // delimiter before CR LF.
        m_text += CsvQuoteField(value, m_delim);
        m_text += m_delim;
    }
    void Empty(int cells = 1)
    {
        for (int i = 0; i < cells; ++i)
            m_text += m_delim;
    }
    void End() { m_text += QStringLiteral("\r\n"); }

private:
    QString& m_text;
    const QString& m_delim;
};

} // namespace

int CsvFileEncoding(DWORD csvFmtFlgs)
{
    // Only the low byte counts, e.g. 0x20001 gives UTF-8 and any low byte from 2 to 255 gives
    // UTF-16LE.
    switch (csvFmtFlgs & 0xFF) {
    case 0: return TextEncodingAnsi;
    case 1: return TextEncodingUtf8;
    default: return TextEncodingUtf16Le;
    }
}

namespace {
// The cell delimiter the settings choose (the locale's list separator with
// CsvFmtFlgs bit 0x20000, else CsvCellDelim), made usable.
QString HistoryCsvDelimiter(const HistoryReportContext& ctx)
{
    QString delimiter = (ctx.settings.CsvFmtFlgs & kCsvLocaleListSeparator) ? GetLocaleListSeparator(ctx.locale)
                                                                             : ctx.settings.CsvCellDelim;
    ValidateCsvDelimiter(delimiter, TRUE);
    return delimiter;
}
} // namespace

QString BuildHistoryCsv(const HistoryReportContext& ctx, const QList<_COUNT_ITEMS_4_PRINT>& counts,
                        const _HISTORY_SEARCH_PARAMS& srch)
{
    const bool withDenoms = srch.scs.sci & 1;
    const bool withPetty = srch.scs.sci & 2;
    const bool coinWords = HistoryShowsCoinWords(srch.scs);
    // Two header rows are used only when the settings allow them, coin/banknote words are shown
    // and denominations are included. brk separates a word from its country inside a cell.
    const bool multiRow = ctx.settings.CsvAllowMultirowHdr && coinWords && withDenoms;
    const QString brk = (ctx.settings.CsvFmtFlgs & kCsvLineBreakInHeaders) ? QStringLiteral("\n") : QStringLiteral(" ");
    const QString delim = HistoryCsvDelimiter(ctx);
    const QString& coinWord = gStrings.GetString(IDS_COIN);
    const QString& banknoteWord = gStrings.GetString(IDS_BANKNOTE);

    QSet<DWORD> countries;
    CsvColumns columns;
    const QList<_CSV_COUNT_ROW> rows = BuildRows(ctx, counts, srch, countries, columns);
    const bool several = countries.size() > 1;

    int nextIndex = 0;
    // The map's key order, not the order rows opened the columns, fixes the left-to-right order of
    // denomination columns.
    for (auto& [key, col] : columns) {
        col.index = nextIndex++;
        // A title T and country C become "T<brk>[C]". With two header rows the country goes into
        // the upper row instead.
        if (several && !multiRow) {
            const QString country = CCountryCurrency::GetCountryName(col.ctryCd);
            if (!country.isEmpty())
                col.hdr = FormatString(u"%s%s[%s]", col.hdr, brk, country);
        }
    }
    const int nColumns = nextIndex;
    const bool denomColumns = withDenoms && nColumns > 0;

    QString text;
    // A guess of about eight characters per cell, used only to avoid reallocations.
    text.reserve(qsizetype(rows.size()) * (kCountColumns + nColumns + 1 + kPettyCashColumns) * 8);
    CsvLine line(text, delim);

    if (ctx.settings.CsvFmtFlgs & kCsvSepHint)
        text += FormatString(u"sep=%s\r\n", delim);

    // The upper row leaves the eight leading cells blank and puts the coin or banknote word over
    // each denomination column. It ends with blanks over the separator and petty cash cells.
    if (multiRow && nColumns > 0) {
        line.Empty(kCountColumns);
        for (const auto& [key, col] : columns) {
            const QString& word = col.coin ? coinWord : banknoteWord;
            const QString country = several ? CCountryCurrency::GetCountryName(col.ctryCd) : QString();
            line.Cell(country.isEmpty() ? word : FormatString(u"%s%s[%s]", word, brk, country));
        }
        if (withPetty)
            line.Empty(1 + kPettyCashColumns);
        line.End();
    }

    static constexpr int kTitles[kCountColumns] = {-1, IDS_DATE, IDS_COUNTED_BY, IDS_CASH_DRAWER, IDS_TOTAL_COUNTED,
                                                   IDS_PETTY_CASH, IDS_DIFFERENCE, 0};
    // Ids -1 and 0 are not string ids; they yield the blank cells over the number and the
    // separator.
    for (const int id : kTitles)
        line.Cell(id > 0 ? gStrings.GetString(id) : QString());
    if (denomColumns) {
        // If multirow headers are allowed and coin words shown, multiRow holds too, since
        // denomColumns needs withDenoms. The words thus appear in exactly one of the two rows.
        const bool wordsInTitle = !ctx.settings.CsvAllowMultirowHdr && coinWords;
        for (const auto& [key, col] : columns) {
            line.Cell(wordsInTitle ? FormatString(u"%s%s%s", col.hdr, brk, col.coin ? coinWord : banknoteWord)
                                   : col.hdr);
        }
        // A blank cell between the denomination and petty cash columns.
        if (withPetty)
            line.Empty();
    }
    if (withPetty) {
        for (const int id : {IDS_CSV_PETTY_ITEM, IDS_CSV_ITEM_DATE, IDS_CSV_ITEM_AMT, IDS_CSV_ITEM_BY})
            line.Cell(gStrings.GetString(id));
    }
    line.End();

    // Per-row scratch reused for every row: each column's piece count and whether the row has one.
    std::vector<int> pieces(static_cast<size_t>(nColumns));
    std::vector<char> hasPieces(static_cast<size_t>(nColumns));
    int number = 0;
    for (const _CSV_COUNT_ROW& row : rows) {
        ++number;
        if (denomColumns) {
            std::fill(hasPieces.begin(), hasPieces.end(), 0);
            for (const _CSV_DENOM_CELL& cell : row.denomCells) {
                // BuildRows inserted every cell's key, so find always succeeds. Only the first
                // cell of a key in a row counts; a later one with the same key is ignored.
                const size_t at = size_t(columns.find(KeyOf(cell))->second.index);
                if (!hasPieces[at]) {
                    hasPieces[at] = 1;
                    pieces[at] = cell.cnt;
                }
            }
        }
        const qsizetype items = withPetty ? row.pttyCshCells.size() : 0;
        // A count with two or more petty cash items spans one line per item, e.g. three items give
        // three lines; with none or one it takes one line.
        const qsizetype lines = items >= 2 ? items : 1;
        for (qsizetype k = 0; k < lines; ++k) {
            if (k == 0) {
                // The number is quoted like every cell: a delimiter may hold digits.
                line.Cell(QString::number(number));
                for (const QString* value : {&row.dt, &row.usrNm, &row.drwAmt, &row.totCntd, &row.pttyCshTot, &row.diff})
                    line.Cell(*value);
                line.Empty();
            } else {
                // Continuation lines blank the count's columns so only the next item shows.
                line.Empty(kCountColumns);
            }
            if (denomColumns) {
                if (k == 0) {
                    for (int i = 0; i < nColumns; ++i) {
                        // A column with no cell in this row stays blank, while a recorded count of
                        // 0 prints "0".
                        if (hasPieces[size_t(i)])
                            line.Cell(QString::number(pieces[size_t(i)]));
                        else
                            line.Empty();
                    }
                } else {
                    line.Empty(nColumns);
                }
                if (withPetty)
                    line.Empty();
            }
            // Line k carries item k. A count without items writes none, so its line stops after
            // the separator.
            if (k < items) {
                const _CSV_PETTY_CASH_CELL& item = row.pttyCshCells[k];
                // The four item fields are joined by the delimiter directly, without the trailing
                // delimiter CsvLine would add.
                text += CsvQuoteField(item.nm, delim) + delim + CsvQuoteField(item.dtAdd, delim) + delim +
                        CsvQuoteField(item.amt, delim) + delim + CsvQuoteField(item.usrNm, delim);
            }
            line.End();
        }
    }
    return text;
}

BOOL WriteHistoryCsv(const HistoryReportContext& ctx, const QList<_COUNT_ITEMS_4_PRINT>& counts,
                     const _HISTORY_SEARCH_PARAMS& srch)
{
    const QString text = BuildHistoryCsv(ctx, counts, srch);
    if (SaveTextToFile(srch.file, text, TRUE, CsvFileEncoding(ctx.settings.CsvFmtFlgs)))
        return TRUE;
    // The save replaces the file only with a complete one, so whatever lies
    // at the path now is the user's old file: it stays.
    gEventLog.Log(956, u"file=\"%s\", SCI={%s}", srch.file, srch.ToLogString());
    return FALSE;
}

QString FormatReportFileError(int stringIndex, const QString& path, DWORD error)
{
    CLastErrorSaver saved;
    const QString& pattern = gStrings.GetString(stringIndex);
    // The code is shown in hex without padding, e.g. 5 becomes "0x5".
    const std::pair<QString, QString> fields[] = {{QStringLiteral("#FILE#"), path},
                                                  {QStringLiteral("#ERRCODE#"), FormatString(u"0x%X", error)},
                                                  {QStringLiteral("#ERRMSG#"), GetUserErrorText(error)}};
    // One pass, so that a path holding a placeholder's name stays as it is.
    QString text;
    // At each position, the first placeholder starting there is replaced and the scan jumps past
    // its name. Pattern "Cannot save #FILE# (#ERRCODE#)" with path "a#ERRCODE#.csv" and error 5
    // gives "Cannot save a#ERRCODE#.csv (0x5)".
    for (qsizetype i = 0; i < pattern.size();) {
        const auto field = std::find_if(std::begin(fields), std::end(fields), [&](const auto& f) {
            return QStringView(pattern).mid(i).startsWith(f.first);
        });
        // Text outside a placeholder, a lone '#' included, is copied one character at a time.
        if (field == std::end(fields)) {
            text += pattern[i++];
            continue;
        }
        text += field->second;
        i += field->first.size();
    }
    return text;
}
