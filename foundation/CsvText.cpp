/*
 * Builds CSV cells. CsvQuoteText copies text character by character, doubling quotes and folding
 * CR LF pairs, and wraps the cell in quotes once anything that needs quoting was seen.
 * ValidateCsvDelimiter checks or repairs the delimiter that the cells are later split on.
 */
#include "foundation/CsvText.h"

QString CsvQuoteText(QStringView text, qsizetype textLength, QStringView delimiter, qsizetype delimiterLength)
{
    if (text.isNull())
        return QString();
    if (textLength >= 0 && textLength < text.size())
        text = text.first(textLength);
    if (delimiterLength >= 0 && delimiterLength < delimiter.size())
        delimiter = delimiter.first(delimiterLength);

    QString cell;
    cell.reserve(text.size() + 2);
    bool quote = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        // The delimiter is tested before single characters, so a multi-character one such as ";;"
        // is copied whole and cannot be split by the other branches.
        if (!delimiter.isEmpty() && text.sliced(i).startsWith(delimiter)) {
            cell += delimiter;
            i += delimiter.size();
            quote = true;
            continue;
        }
        if (c == u'"') {
            cell += u"\"\"";
            quote = true;
        } else if (i + 1 < n && ((c == u'\r' && text[i + 1] == u'\n') || (c == u'\n' && text[i + 1] == u'\r'))) {
            cell += u'\n';
            quote = true;
            ++i;
        } else {
            if (c.unicode() < 0x20)
                quote = true;
            cell += c;
        }
        ++i;
    }
    if (quote) {
        cell.prepend(u'"');
        cell.append(u'"');
    }
    return cell;
}

QString CsvQuoteField(QStringView text, QStringView delimiter)
{
    return CsvQuoteText(text, -1, delimiter, -1);
}

BOOL ValidateCsvDelimiter(QString& delimiter, BOOL correct)
{
    bool valid = !delimiter.isEmpty() && delimiter.size() <= 3;
    for (const QChar c : delimiter) {
        if (c == u'"' || c == u'\r' || c == u'\n')
            valid = false;
    }
    if (valid || !correct)
        return valid ? TRUE : FALSE;

    if (delimiter.isEmpty())
        delimiter = QStringLiteral("\t");
    if (delimiter.size() > 3)
        delimiter.truncate(3);
    for (QChar& c : delimiter) {
        if (c == u'"')
            c = u'\'';
        else if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return FALSE;
}

QString GetLocaleListSeparator(const QLocale& locale)
{
    // Example: a German locale has the decimal point "," and gets ";", so an amount like 1,5 does
    // not split the cell.
    return locale.decimalPoint() == QStringLiteral(",") ? QStringLiteral(";") : QStringLiteral(",");
}
