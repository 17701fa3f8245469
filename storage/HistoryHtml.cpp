/*
 * Builds the printable page of previous counts as one HTML string and saves it through
 * SavePrivateReportPage. BuildHistoryHtml writes the head and title, then AppendLegend.
 * AppendLegend ends by opening the 'mainitems' table, which every AppendCount row goes into and
 * which BuildHistoryHtml closes before the footer, so the calls must run in that order. One
 * HistoryFormatters object serves the whole page, so each foreign currency format is read from the
 * database once per page. WriteHistoryHtml adds the current time and the file handling.
 */
#include "storage/HistoryHtml.h"

#include "foundation/CountryCurrency.h"
#include "foundation/EventLog.h"
#include "foundation/LastError.h"
#include "foundation/LocaleDateTimeFormatter.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "foundation/TextFile.h"
#include "foundation/TextUtils.h"
#include "storage/CountHistory.h"

namespace {

// Base name of the single shared view file used when the report is not opened in the report
// window.
constexpr char16_t kViewBaseName[] = u"Vontaro_Cash_Count_History_View";

// The mark of a page saved from the local machine, so that a browser opens
// it with the rights of a local page.
constexpr char16_t kHead[] =
    u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
    u"<!-- saved from url=(0016)http://localhost -->\r\n"
    u"<html><head><meta http-equiv=\"Content-Language\" content=\"en-us\">"
    u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title>";

// The style sheet is not hidden in a comment and no table is opened around
// the legend and the counts: the report window would take the commented
// sheet for a comment and squeeze the page into the cell of that table.
constexpr char16_t kTitleAndBody[] =
    u"%s - %s - %s</title><style type=text/css>"
    u"a:link{color:#0099CC;text-decoration:none}"
    u"a:visited{color:#0099CC;text-decoration:none}"
    u"a:active{color:#0099CC;text-decoration:none}"
    u"a:hover{color:#0099CC;text-decoration:underline}"
    u"body{color:#000000;font-family:Trebuchet,Tahoma;font-size:1.0em}"
    u"table{font-size:0.8em}"
    u"table.mainitems{font-size:0.9em}"
    u"table.pettycash{font-size:0.9em}"
    u".over{color:#090}"
    u".under{color:#F00}"
    u"table.legend{font-family:Tahoma,Trebuchet;font-size:0.8em}"
    u".pos_fixed{text-align:center;margin:0}"
    u"@media print{.pos_fixed{display:none}}"
    u"</style></head><body%s>%s<p align=\"center\"><b><font size='5'>%s</font></b><br><font size='1'>%s</font></p> "
    u"<p align='center'>%s</p>";

// The legend shows only the search criteria that are set, then the match count.
void AppendLegend(QString& page, const HistoryReportContext& ctx, const _HISTORY_SEARCH_PARAMS& srch, qsizetype matches)
{
    // The legend table takes 20% of the page width, and the range text is escaped like every other
    // data text.
    page += FormatString(u"<table border='0' cellSpacing='4' cellPadding='0' width='20%%' class='legend'><tr><td "
                         u"colspan='3'><b><u>%s</u></b></td></tr><tr><td nowrap>%s</td><td>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                         u"</td><td nowrap>%s</td></tr>",
                         gStrings.GetString(IDS_SEARCH_CRITERIA), gStrings.GetString(IDS_RANGE),
                         MakeHtmlSafe(FormatSearchRangeText(srch, ctx.locale)));
    if (!srch.cntdBy.isEmpty()) {
        page += FormatString(u"<tr><td nowrap>%s</td><td></td><td nowrap>%s</td></tr>", gStrings.GetString(IDS_COUNTED_BY),
                             MakeHtmlSafe(srch.cntdBy));
    }
    // Filters whose cmp is -1 are not set and get no row. Their amounts use the current currency's
    // formatter, not any count's own.
    const struct {
        int label;
        const _HISTORY_AMOUNT_FILTER& filter;
    } filters[] = {{IDS_CASH_DRAWER_AMT, srch.srchAmt},
                   {IDS_TOTAL_COUNTED, srch.srchTotCntd},
                   {IDS_PETTY_CASH, srch.srchPttyCsh},
                   {IDS_DIFFERENCE, srch.srchDiff}};
    const CAmountFormatter& current = ctx.currency.GetFormatter();
    for (const auto& f : filters) {
        if (f.filter.cmp == -1)
            continue;
        page += FormatString(u"<tr><td nowrap>%s</td><td></td><td nowrap>%s %s</td></tr>", gStrings.GetString(f.label),
                             MakeHtmlSafe(GetCompareOperatorText(f.filter.cmp, TRUE)),
                             MakeHtmlSafe(current.FormatAmount(f.filter.amt)));
    }
    page += FormatString(u"<tr><td nowrap>%s</td><td></td><td nowrap>%d</td></tr>", gStrings.GetString(IDS_NUMBER_MATCHES),
                         matches);
    // An empty 30-pixel row spaces the legend from the counts. The table opened after it stays
    // open for AppendCount and is closed by BuildHistoryHtml.
    page += QStringLiteral("<tr><td height='30'></td><td colspan='2'></td></tr></table>"
                           "<table border='0' cellpadding='0' cellspacing='0' width='100%' class='mainitems'>");
}

// Item rows numbered from first + 1.
void AppendPettyCashColumn(QString& page, const HistoryReportContext& ctx, HistoryFormatters& formatters,
                           const _COUNT_ITEMS_4_PRINT& c, qsizetype first, qsizetype end, DWORD flags)
{
    // The widths add up to a full row: the 10% label cell, two 42% item columns and the 6% gap
    // between them make 100%.
    page += FormatString(u"<td width='%d%%' valign='top'><table border='0' cellpadding='0' cellspacing='2' "
                         u"class='pettycash'>",
                         42);
    for (qsizetype i = first; i < end; ++i) {
        const _PETTY_CASH_COUNT_ITEM_4_PRINT& item = c.cntPttyCsh[i];
        // The 'by user' text is built only when the item has a user name; otherwise the cell stays
        // empty.
        const QString by =
            item.usrNm.isEmpty() ? QString() : FormatString(gStrings.GetString(IDS_BY_USER), MakeHtmlSafe(item.usrNm));
        page += FormatString(u"<tr><td valign='top'>%d.</td><td valign='top'>%s</td><td width='10'></td><td "
                             u"valign='top'>%s</td><td width='10'></td><td valign='top'>%s</td><td width='10'></td><td "
                             u"valign='top' nowrap>%s</td></tr>",
                             i + 1, MakeHtmlSafe(item.nm), by, MakeHtmlSafe(formatters.DateText(item.dtAdd)),
                             MakeHtmlSafe(HistoryPettyCashAmount(ctx.currency, item, flags)));
    }
    page += QStringLiteral("</table></td>");
}

void AppendCount(QString& page, const HistoryReportContext& ctx, HistoryFormatters& formatters,
                 const _HISTORY_SEARCH_PARAMS& srch, const _COUNT_ITEMS_4_PRINT& c, int number)
{
    // A count's amounts use the formatter of its own country. ForCountry falls back to the current
    // currency when that country's format cannot be read.
    const CAmountFormatter& f = formatters.ForCountry(c.ctryCd);
    const DWORD flags = HistoryAmountFlags(srch.scs);
    const COUNT_TOTALS t = ComputeCountTotals(c);
    QString diff = MakeHtmlSafe(f.FormatAmount(t.diff, flags));
    QString diffClass;
    // Whether the difference counts as zero is decided by the formatter's AmountsEqual, not by
    // exact comparison, so only a non-zero difference is bolded and coloured.
    if (!f.AmountsEqual(t.diff, 0.0)) {
        diff = FormatString(u"<b>%s</b>", diff);
        // A negative difference: more counted than the drawer should hold.
        diffClass = FormatString(u" class=\"%s\"", t.diff < 0 ? u"over" : u"under");
    }
    page += QStringLiteral("<tr><td><table border='0' cellpadding='0' cellspacing='4' width='100%' class='mainitems'>");
    page += FormatString(
        u"<tr><td width='2%%' valign='top'>%d.</td><td width='20%%' valign='top'>%s %s</td><td width='18%%' "
        u"valign='top'>%s %s</td><td width='15%%' valign='top'>%s %s</td><td width='15%%' valign='top'>%s %s</td><td "
        u"width='15%%' valign='top'>%s %s</td><td width='15%%' valign='top'>%s <span%s>%s</span></td></tr>",
        number, gStrings.GetString(IDS_DATE), MakeHtmlSafe(formatters.DateText(c.dtWhen)),
        gStrings.GetString(IDS_COUNTED_BY), MakeHtmlSafe(c.usrNm), gStrings.GetString(IDS_CASH_DRAWER),
        MakeHtmlSafe(f.FormatAmount(c.drwAmt, flags)), gStrings.GetString(IDS_TOTAL_COUNTED),
        MakeHtmlSafe(f.FormatAmount(t.totCntd, flags)), gStrings.GetString(IDS_PETTY_CASH),
        t.mixed ? QStringLiteral("-") : MakeHtmlSafe(f.FormatAmount(t.pttyCsh, flags)), gStrings.GetString(IDS_DIFFERENCE),
        diffClass, diff);

    // Bit 1 of sci turns on the denomination line and bit 2 the petty-cash block; each is checked
    // on its own.
    if (srch.scs.sci & 1) {
        const bool coinWords = HistoryShowsCoinWords(srch.scs);
        page += QStringLiteral("<tr><td></td><td colspan='6'><table border='0' cellpadding='0' cellspacing='4' "
                               "width='100%' class='mainitems'><tr>");
        for (const _CURRENCY_COUNT_ITEM_4_PRINT& line : c.cntCur) {
            QString label = HistoryDenominationLabel(srch.scs, f, line, flags);
            if (coinWords) {
                label += FormatString(u" [%s]", gStrings.GetString((line.flgs & _DENOM_ITEM::FlagCoin) ? IDS_COIN
                                                                                                      : IDS_BANKNOTE));
            }
            // A count below 1 is greyed and a non-zero count is bold. For example, 0 is grey only,
            // 3 is bold only, and -1 is both grey and bold.
            const bool grey = line.cnt < 1;
            const bool bold = line.cnt != 0;
            page += FormatString(u"<td style='padding: 0 0.6em;'>%s%s x %s%d%s%s</td>",
                                 grey ? u"<font color='#808080'>" : u"", MakeHtmlSafe(label), bold ? u"<strong>" : u"",
                                 line.cnt, bold ? u"</strong>" : u"", grey ? u"</font>" : u"");
        }
        page += QStringLiteral("</tr></table></td></tr>");
    }

    if ((srch.scs.sci & 2) && !c.cntPttyCsh.isEmpty()) {
        page += FormatString(u"<tr><td></td><td colspan='6'><table border='0' cellpadding='0' cellspacing='4' "
                             u"width='100%%' class='pettycash'><tr><td width='10%%' valign='top'>%s</td>",
                             gStrings.GetString(IDS_PETTY_CASH));
        const qsizetype n = c.cntPttyCsh.size();
        // The first column takes the larger half. For example, with 5 items it shows items 1 to 3
        // and the second column shows 4 and 5; with 1 item the second column is empty.
        const qsizetype firstColumn = (n + 1) / 2;
        AppendPettyCashColumn(page, ctx, formatters, c, 0, firstColumn, flags);
        page += FormatString(u"<td width='%d%%' valign='top'></td>", 6);
        AppendPettyCashColumn(page, ctx, formatters, c, firstColumn, n, flags);
        page += QStringLiteral("</tr></table></td></tr>");
    }
    page += QStringLiteral("<tr><td colspan='7'><hr></td></tr></table></td></tr>");
}

} // namespace

QString BuildHistoryHtml(const HistoryReportContext& ctx, const QList<_COUNT_ITEMS_4_PRINT>& counts,
                         const _HISTORY_SEARCH_PARAMS& srch, const QString& printButtonHtml, const OleDateTime& now)
{
    const QString nowText = MakeHtmlSafe(FormatDateTimeWithLocale(now, 0, ctx.locale));
    const QString product = QString::fromUtf16(kEventSourceTitle);
    // The print dialog pops up by itself only in a browser: the report window has its own print button.
    const DWORD openIn = ctx.settings.OpenRptsIn;
    // OpenRptsIn 0 or 1 are the values that allow the onload print call.
    const bool autoPrint = ctx.settings.PrintAutoPopupPrntDlg && (openIn == 0 || openIn == 1);

    QString page = QString::fromUtf16(kHead);
    // Arguments fill kTitleAndBody in order: title, time and product inside <title>, then the body
    // attribute, an empty string for the text right after <body>, the heading, the time again and
    // the print button block.
    page += FormatString(kTitleAndBody, gStrings.GetString(IDS_HISTORY_REPORT_TITLE), nowText, product,
                         autoPrint ? u" onload=\"print();\"" : u"", u"", gStrings.GetString(IDS_HISTORY_REPORT_HEADING),
                         nowText, printButtonHtml);
    AppendLegend(page, ctx, srch, counts.size());

    HistoryFormatters formatters(ctx);
    int number = 0;
    // Numbers follow the presented order, not the list index. With 3 counts and asc set, list
    // entries 2, 1 and 0 are numbered 1, 2 and 3.
    for (const qsizetype at : HistoryPresentationOrder(counts.size(), srch.asc))
        AppendCount(page, ctx, formatters, srch, counts[at], ++number);
    // Closes the mainitems table that AppendLegend opened.
    page += QStringLiteral("</table>");

    const QString link = FormatString(u"<a href=\"%s/software\" target=\"_blank\">%s</a> v.%s", kWebHost, product,
                                      kProgramVersion);
    page += FormatString(u" <p align=\"right\"><font size=\"1\">%s</font></p> </body></html>",
                         FormatString(gStrings.GetString(IDS_PRODUCED_BY), link));
    return page;
}

BOOL WriteHistoryHtml(const HistoryReportContext& ctx, const QList<_COUNT_ITEMS_4_PRINT>& counts,
                      const _HISTORY_SEARCH_PARAMS& srch, const QString& printButtonHtml, QString* path)
{
    const QString page = BuildHistoryHtml(ctx, counts, srch, printButtonHtml, OleDateTime::GetCurrentTime());

    QString file;
    // A failed save still yields the file name, so the log entry can name it.
    if (!SavePrivateReportPage(page, kViewBaseName, ctx.settings.OpenRptsIn == 2, file)) {
        // Created before logging, so that the last error of the failed save is kept for the
        // caller.
        CLastErrorSaver error;
        gEventLog.Log(515, u"file=\"%s\", SCI={%s}", file, srch.ToLogString());
        return FALSE;
    }
    // *path is written only on success.
    if (path)
        *path = file;
    return TRUE;
}
