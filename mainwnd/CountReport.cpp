/*
 * Builds the HTML page of a cash count and saves it. BuildCountReportHtml writes the head and
 * style sheet, the title, the date and who counted, and one row per denomination, summing the
 * counted total as it goes. It then places the petty-cash table and the totals table side by side
 * and ends with a "produced by" link. One PettyFormatters cache is shared by both tables, so each
 * petty-cash country's format is built once per page. WriteCountReportHtml stamps the current
 * time, saves the page through SavePrivateReportPage, logs a failure and hands back the path on
 * success.
 */
#include "mainwnd/CountReport.h"

#include "app/ReportOpening.h"
#include "foundation/CountryCurrency.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/LocaleDateTimeFormatter.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "foundation/TextFile.h"
#include "foundation/TextUtils.h"
#include "mainwnd/PettyCashDate.h"
#include "storage/AppSettings.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {

constexpr DWORD kOmitZeroFraction = CAmountFormatter::FA_OMIT_ZERO_FRACTION;
constexpr DWORD kRoundToDigits = CAmountFormatter::FA_ROUND_TO_DIGITS;

// The mark of a page saved from the local machine, so that a browser opens
// it with the rights of a local page.
constexpr char16_t kHead[] =
    u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
    u"<!-- saved from url=(0016)http://localhost -->\r\n"
    u"<html><head><meta http-equiv=\"Content-Language\" content=\"en-us\">"
    u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title>";

// The style sheet stands in the page as it is, not inside a comment: the
// report window takes a commented sheet for a comment, and the difference
// would lose its colour there. The last rule keeps the print button off paper.
constexpr char16_t kStyle[] =
    u"\nA{COLOR:#0099CC;TEXT-DECORATION:none}a:link{COLOR:#0099CC;TEXT-DECORATION:none}"
    u"a:active{COLOR:#0099CC;TEXT-DECORATION:none}a:visited{COLOR:#0099CC;TEXT-DECORATION:none}"
    u"a:hover{COLOR:#0099CC;TEXT-DECORATION:underline}body{color:#000000;font-family:Trebuchet,Tahoma;font-size:1.0em}"
    u"table{font-family:Trebuchet,Tahoma;font-size:0.8em}table.pettycash{font-family:Trebuchet,Tahoma;font-size:0.9em}"
    u"table.totals{font-family:Trebuchet,Tahoma;font-size:1.1em}.over{color:#090;}.under{color:#F00;}\n"
    u".pos_fixed{ text-align: center; margin: 0; }\n@media print {\n.pos_fixed{display: none; margin: 0; }\n}";

// The formatter of each petty-cash currency, built once for the page from
// the first line of that country.
class PettyFormatters {
public:
    // Null when the line's format is refused.
    const CAmountFormatter* For(const _PETTY_CASH_COUNT_ITEM_4_PRINT& line)
    {
        // Keyed by country code. The first line seen for a country sets its format, and later
        // lines of that country reuse it even if their own format differs.
        auto it = m_formatters.find(line.ctryCd);
        if (it == m_formatters.end()) {
            Entry entry;
            // A refused format is cached too, so that country yields null for the whole page
            // without trying again.
            entry.usable = entry.formatter.SetFormat(line.CFR) != FALSE;
            it = m_formatters.insert(line.ctryCd, entry);
        }
        return it->usable ? &it->formatter : nullptr;
    }

private:
    struct Entry {
        CAmountFormatter formatter;
        bool usable = false;
    };
    QHash<DWORD, Entry> m_formatters;
};

// What the petty-cash list shows in a column for the line.
struct PettyCells {
    PettyFormatters& formatters;
    // The user's date locale and pattern are read once for all the rows of the table.
    const QLocale dateLocale = UserDateLocale();
    const QString datePattern = UserDatePattern(dateLocale);

    QString Text(int columnId, const _PETTY_CASH_COUNT_ITEM_4_PRINT& line) const
    {
        switch (columnId) {
        case _COL_ID_WIDTH::ColItem: return line.nm;
        case _COL_ID_WIDTH::ColDate: return FormatPettyCashDate(line.dtAdd, dateLocale, datePattern);
        case _COL_ID_WIDTH::ColAmt: {
            // Without its currency's format the amount is still shown, as a plain number.
            const CAmountFormatter* f = formatters.For(line);
            // Without the formatter, the fallback uses the C locale with two decimals: 12.5 shows
            // as "12.50".
            return f ? f->FormatAmount(line.amt, kOmitZeroFraction) : QLocale::c().toString(line.amt, 'f', 2);
        }
        case _COL_ID_WIDTH::ColUser: return line.usrNm;
        default: return QString();
        }
    }
};

// Decides whether a column has anything to show for the line. An amount counts only when it is not
// exactly 0.0, and a name only when it is not blank after trimming.
bool HasValue(int columnId, const _PETTY_CASH_COUNT_ITEM_4_PRINT& line)
{
    switch (columnId) {
    case _COL_ID_WIDTH::ColItem: return !line.nm.trimmed().isEmpty();
    case _COL_ID_WIDTH::ColDate: return line.dtAdd.IsValid();
    case _COL_ID_WIDTH::ColAmt: return line.amt != 0.0;
    case _COL_ID_WIDTH::ColUser: return !line.usrNm.isEmpty();
    default: return false;
    }
}


void AppendDenominations(QString& page, const CCountryCurrency& currency, const _COUNT_ITEMS_4_PRINT& count,
                         double& totalCounted)
{
    const CAmountFormatter& f = currency.GetFormatter();
    const qsizetype n = count.cntCur.size();
    for (qsizetype i = 0; i < n; ++i) {
        const _CURRENCY_COUNT_ITEM_4_PRINT& line = count.cntCur[i];
        // A line without its own name takes the currency's name for its face value and flags.
        const QString name = line.nm.isEmpty() ? currency.GetDenominationName(line.amt, line.flgs) : line.nm;
        // A count of 0 or below shows "-" in both the count and the amount cells and adds nothing
        // to the total.
        const bool counted = line.cnt >= 1;
        // Count times face value: 3 × 0.25 = 0.75.
        const double amount = double(line.cnt) * line.amt;
        if (counted)
            totalCounted += amount;
        page += FormatString(u"<tr><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td></td></tr>", MakeHtmlSafe(name),
                             counted ? FormatString(u"%d", line.cnt) : QStringLiteral("-"),
                             MakeHtmlSafe(f.FormatAmount(line.amt, kOmitZeroFraction)),
                             counted ? MakeHtmlSafe(f.FormatAmount(amount, kOmitZeroFraction)) : QStringLiteral("-"));
        // One thin row between the coins and the banknotes that follow them.
        const bool coin = (line.flgs & _DENOM_ITEM::FlagCoin) != 0;
        // Placed only where a coin line is followed by a line without the coin flag, never after
        // the last line.
        if (coin && i + 1 < n && !(count.cntCur[i + 1].flgs & _DENOM_ITEM::FlagCoin))
            page += QStringLiteral("<tr><td height='4'></td><td></td><td></td><td></td><td></td></tr>");
    }
    // A spacer row ends the denomination block.
    page += QStringLiteral("<tr><td colspan='5' height='10'></td></tr>");
}

// The petty-cash table; empty when no line or no column is left to show.
QString PettyCashTable(const APP_SETTINGS_BLOCK& settings, const CCountryCurrency& currency,
                       const _COUNT_ITEMS_4_PRINT& count, PettyFormatters& formatters)
{
    QList<const _PETTY_CASH_COUNT_ITEM_4_PRINT*> lines;
    for (const _PETTY_CASH_COUNT_ITEM_4_PRINT& line : count.cntPttyCsh) {
        const CAmountFormatter* f = formatters.For(line);
        // The line's own formatter is used, or the page currency's when that format was refused.
        // An amount such as 0.001 under two digits rounds to 0 minor units and counts as empty.
        const bool zero = (f ? f : &currency.GetFormatter())->ToMinorUnits(line.amt) == 0;
        if (line.nm.trimmed().isEmpty() && zero && line.usrNm.isEmpty())
            continue;
        lines.append(&line);
    }

    QList<int> columns;
    for (qsizetype c = 0; c < settings.PettyCashCols.size(); ++c) {
        const int id = settings.PettyCashCols[c].id;
        // Column ids from the settings that are not known are logged under 513 and skipped.
        if (!_COL_ID_WIDTH::IsKnownId(id)) {
            gEventLog.Log(513, u"c=%d, colId=%d", int(c), id);
            continue;
        }
        // A column is kept only when at least one kept line has a value for it.
        if (std::any_of(lines.cbegin(), lines.cend(), [id](const auto* line) { return HasValue(id, *line); }))
            columns.append(id);
    }
    if (columns.isEmpty() || lines.isEmpty())
        return QString();

    const qsizetype shown = columns.size();
    // The heading row spans every shown column. "%%" prints a literal percent sign.
    QString table = FormatString(u"<table border='0' cellpadding='0' cellspacing='%d' width='75%%' class='pettycash'>"
                                 u"<tr><td colspan='%d'><hr><br><b>%s</b></td></tr>",
                                 shown, shown, gStrings.GetString(IDS_PETTY_CASH));
    table += QStringLiteral("<tr>");
    for (const int id : std::as_const(columns))
        table += FormatString(u"<td><u>%s</u></td>", MakeHtmlSafe(GetPettyCashColumnTitle(id, FALSE)));
    table += QStringLiteral("</tr>");

    const PettyCells cells{formatters};
    for (const _PETTY_CASH_COUNT_ITEM_4_PRINT* line : std::as_const(lines)) {
        table += QStringLiteral("<tr>");
        for (const int id : std::as_const(columns)) {
            // The user cell takes the name as stored, without the top alignment or nowrap used for
            // the other cells.
            if (id == _COL_ID_WIDTH::ColUser) {
                table += FormatString(u"<td>%s</td>", MakeHtmlSafe(line->usrNm));
                continue;
            }
            const bool nowrap = id == _COL_ID_WIDTH::ColDate || id == _COL_ID_WIDTH::ColAmt;
            table += FormatString(u"<td valign=top%s>%s</td>", nowrap ? u" nowrap" : u"",
                                  MakeHtmlSafe(cells.Text(id, *line)));
        }
        table += QStringLiteral("</tr>");
    }
    table += QStringLiteral("</table>");
    return table;
}

QString TotalsTable(const CCountryCurrency& currency, const _COUNT_ITEMS_4_PRINT& count, double totalCounted,
                    PettyFormatters& formatters)
{
    const CAmountFormatter& f = currency.GetFormatter();
    // Petty cash counts as the count sheet counts it: every item must be in
    // the current currency, else none counts, so the difference is the sheet's.
    double petty = 0.0;
    bool mixed = false;
    // The sum stops at the first line of another currency, which shows "-", or at the first
    // refused format, which leaves 0. Each amount is rounded by its own formatter before it is
    // added.
    for (const _PETTY_CASH_COUNT_ITEM_4_PRINT& line : count.cntPttyCsh) {
        if (line.ctryCd != currency.GetCurrentCode()) {
            mixed = true;
            petty = 0.0;
            break;
        }
        const CAmountFormatter* own = formatters.For(line);
        if (!own) {
            petty = 0.0;
            break;
        }
        petty += own->RoundAmount(line.amt);
    }

    QString table = QStringLiteral("<table border='0' cellpadding='0' cellspacing='4' width='100%' class='totals'>");
    table += FormatString(u"<tr><td><b>%s</b></td><td nowrap>%s</td></tr>", gStrings.GetString(IDS_CASH_DRAWER_AMT),
                          MakeHtmlSafe(f.FormatAmount(count.drwAmt, kRoundToDigits)));
    table += FormatString(u"<tr><td width='50%%'><b>%s</b></td><td width='50%%' nowrap>%s</td></tr>",
                          gStrings.GetString(IDS_TOTAL_COUNTED), MakeHtmlSafe(f.FormatAmount(totalCounted, kOmitZeroFraction)));
    table += FormatString(u"<tr><td><b>%s</b></td><td nowrap>%s</td></tr>", gStrings.GetString(IDS_PETTY_CASH),
                          mixed ? QStringLiteral("-") : MakeHtmlSafe(f.FormatAmount(petty, kOmitZeroFraction)));
    table += QStringLiteral("<tr><td height='4'></td><td></td></tr>");

    // For example, a drawer of 100 with 95.50 counted and 4.50 in petty cash gives 0. With 101
    // counted and no petty cash it gives −1, which is marked "over".
    const double diff = count.drwAmt - totalCounted - petty;
    QString value;
    QString cls;
    // A difference that rounds to 0 minor units is shown plain, with no class and no bold.
    if (f.ToMinorUnits(diff) == 0) {
        value = MakeHtmlSafe(f.FormatAmount(diff, kRoundToDigits));
    } else {
        value = FormatString(u"<b>%s</b>", MakeHtmlSafe(f.FormatAmount(diff, kRoundToDigits)));
        // Below 0: more money counted than the drawer should hold.
        cls = FormatString(u" class=\"%s\"", diff < 0.0 ? u"over" : u"under");
    }
    table += FormatString(u"<tr><td><b>%s</b></td><td nowrap><span%s>%s</span></td></tr>",
                          gStrings.GetString(IDS_DIFFERENCE), cls, value);
    table += QStringLiteral("</table>");
    return table;
}

} // namespace

QString BuildCountReportHtml(const CountReportContext& ctx, int mode, const _COUNT_ITEMS_4_PRINT& count,
                             const OleDateTime& printedAt)
{
    const QString title = gStrings.GetString(IDS_CASH_COUNTING_REPORT);
    // The print time is formatted with no flags and with locale 0.
    const QString date = MakeHtmlSafe(FormatDateTimeWithLocale(printedAt, 0, LCID(0)));
    // The report window opens the print dialog by itself; a browser is told by the page.
    const bool printOnLoad = ctx.settings.opts.PrintAutoPopupPrntDlg && mode != kOpenReportInReportWindow;

    QString page;
    // About 256 characters per line on top of the fixed part: 10 denominations and 2 petty-cash
    // lines reserve 4096 + 256 × 12 = 7168.
    page.reserve(4096 + 256 * (count.cntCur.size() + count.cntPttyCsh.size()));
    page += QString::fromUtf16(kHead);
    page += FormatString(u"%s - %s - %s</title><style type=text/css>", title, date, QString::fromUtf16(kEventSourceTitle));
    page += QString::fromUtf16(kStyle);
    page += FormatString(u"</style></head><body%s>%s<p align=\"center\"><b><font size='5'>%s</font></b></p> "
                         u"<p align=center>%s</p><table border='0' cellpadding='0' cellspacing='4' width=\"100%%\">",
                         printOnLoad ? u" onload=\"print();\"" : u"", u"", title, BuildPrintButtonHtml(mode));

    page += FormatString(u"<tr><td colspan=4>%s %s</td><td>%s %s</td></tr><tr><td colspan='5' height='10'></td></tr>",
                         gStrings.GetString(IDS_DATE), date, gStrings.GetString(IDS_COUNTED_BY), MakeHtmlSafe(count.usrNm));
    page += QStringLiteral("<tr><td width='20%'><b>") + gStrings.GetString(IDS_RPT_DENOMINATION) +
            QStringLiteral("</b></td><td width='20%'><b>") + gStrings.GetString(IDS_RPT_ITEM_COUNT) +
            QStringLiteral("</b></td><td width='20%'><b>") + gStrings.GetString(IDS_RPT_ITEM_VALUE) +
            QStringLiteral("</b></td><td width='20%'><b>") + gStrings.GetString(IDS_RPT_AMOUNT) +
            QStringLiteral("</b></td><td width='20%' nowrap>") + gStrings.GetString(IDS_RPT_INITIALS) +
            QStringLiteral(" ______________</td></tr>");

    double totalCounted = 0.0;
    AppendDenominations(page, ctx.currency, count, totalCounted);

    PettyFormatters formatters;
    // Either table may fill the shared cache first. Both walk cntPttyCsh in the same order, so a
    // country's first line sets its format either way.
    page += FormatString(u"<tr><td colspan='2' rowspan='3' align='left' valign='top'>%s</td><td colspan='2' rowspan='3' "
                         u"align='left' valign='top'>%s</td><td></td></tr><tr><td></td></tr><tr><td></td></tr>"
                         u"<tr><td colspan=\"5\" height=\"10\"></td></tr></table>",
                         PettyCashTable(ctx.settings, ctx.currency, count, formatters),
                         TotalsTable(ctx.currency, count, totalCounted, formatters));

    // The footer link is built from the web host, the product title and the program version.
    const QString link = FormatString(u"<a href=\"%s/software\" target=_blank>%s</a> v.%s", kWebHost, kEventSourceTitle,
                                      kProgramVersion);
    page += FormatString(u" <p align='right'><font size='1'>%s</font></p> </body></html>",
                         FormatString(gStrings.GetString(IDS_PRODUCED_BY), link));
    return page;
}

BOOL WriteCountReportHtml(const CountReportContext& ctx, int mode, const _COUNT_ITEMS_4_PRINT& count, QString* outPath)
{
    const QString page = BuildCountReportHtml(ctx, mode, count, OleDateTime::GetCurrentTime());
    QString path;
    // Each report window keeps its page until it closes.
    const BOOL ownFile = mode != kOpenReportInBrowser && mode != kOpenReportInAssociatedProgram;
    if (!SavePrivateReportPage(page, kCountReportBaseName, ownFile, path)) {
        CLastErrorSaver error;
        gEventLog.Log(514, u"file=\"%s\", CI={%s}", path, count.ToLogString());
        return FALSE;
    }
    // The path is optional and is written only when the save succeeded.
    if (outPath)
        *outPath = path;
    return TRUE;
}
