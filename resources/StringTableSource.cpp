/*
 * Turns the bytes of the string-table files into rows and checks the rows of all files together.
 * Parse decodes one file as UTF-8, skips blank and '#' lines, and keeps a line only when it has
 * three tab-separated fields, its index passes IsRowIndex and both texts pass Unescape; each
 * rejected line adds a message naming its "file:line" origin. Check takes the rows of every file
 * at once, so duplicates and gaps are found across files, and compares each Russian text with its
 * English one through PrintfConversions (in order) and Placeholders (sorted). Neither stops at the
 * first problem; each collects all its messages.
 */
#include "resources/StringTableSource.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace StringTableSource {

namespace {

// Accepts one to five ASCII digits and nothing else, with no sign or spaces, so a parsed index
// lies in 0..99999 and toInt cannot overflow; "007" passes and reads as 7.
bool IsRowIndex(QStringView field)
{
    if (field.isEmpty() || field.size() > 5)
        return false;
    return std::all_of(field.begin(), field.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString JoinOrNone(const QStringList& list)
{
    return list.isEmpty() ? QStringLiteral("none") : list.join(QLatin1Char(' '));
}

// "5, 7-9" for the indices 5, 7, 8, 9 (ascending input).
QString Ranges(const QList<int>& indices)
{
    QStringList parts;
    // j walks forward while each next index is one more than the one before, so i..j is one run;
    // [3, 4, 6] gives "3-4" and then "6", and i jumps past the run.
    for (qsizetype i = 0; i < indices.size();) {
        qsizetype j = i;
        while (j + 1 < indices.size() && indices[j + 1] == indices[j] + 1)
            ++j;
        parts << (i == j ? QString::number(indices[i]) : QStringLiteral("%1-%2").arg(indices[i]).arg(indices[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

bool Unescape(QStringView field, QString& out)
{
    out.clear();
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i >= field.size())
            return false;
        switch (field[i].unicode()) {
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'\\':
            out += u'\\';
            break;
        // Any other character after a backslash fails the field; a doubled backslash is consumed
        // as one pair, so the field a\\n decodes to a, a backslash and n, not to a line feed.
        default:
            return false;
        }
    }
    return true;
}

bool Parse(const QByteArray& bytes, const QString& fileName, QList<StringTableRow>& rows, QStringList& errors)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        errors << QStringLiteral("%1: the file is not valid UTF-8").arg(fileName);
        return false;
    }
    bool good = true;
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QString origin = QStringLiteral("%1:%2").arg(fileName).arg(n + 1);
        const QList<QStringView> fields = line.split(u'\t');
        // A text with a literal tab gains an extra field, so tabs inside a text must be written
        // \t; a line with only an index and an English text gives 2 fields and is rejected.
        if (fields.size() != 3) {
            errors << QStringLiteral("%1: expected index, English and Russian separated by two tabs, found %2 field(s)")
                          .arg(origin)
                          .arg(fields.size());
            good = false;
            continue;
        }
        if (!IsRowIndex(fields[0])) {
            errors << QStringLiteral("%1: \"%2\" is not a row index").arg(origin, fields[0].toString());
            good = false;
            continue;
        }
        StringTableRow row;
        row.index = fields[0].toInt();
        row.origin = origin;
        if (!Unescape(fields[1], row.english) || !Unescape(fields[2], row.russian)) {
            errors << QStringLiteral("%1: index %2: a backslash must be followed by n, r, t or another backslash")
                          .arg(origin)
                          .arg(row.index);
            good = false;
            continue;
        }
        rows << row;
    }
    return good;
}

QStringList PrintfConversions(QStringView text)
{
    // Longer prefixes come first, so "I64" wins over "I" and "hh" over "h"; the loop takes the
    // first match.
    static const QStringView kLengths[] = {u"I64", u"I32", u"hh", u"ll", u"h", u"l", u"w", u"I", u"z", u"j", u"t", u"L"};
    static const QStringView kConversions = u"diuxXofFeEgGaAcCsSZp";
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != u'%') {
            ++i;
            continue;
        }
        const qsizetype start = i++;
        // A doubled percent is listed as "%%", so a translation that drops or adds one no longer
        // matches its English text.
        if (i < n && text[i] == u'%') {
            out << QStringLiteral("%%");
            ++i;
            continue;
        }
        // Flags, then a width or '*', then '.' with a precision or '*', then an optional length:
        // "%-08.2I64d" stops at 'd' and is listed whole.
        while (i < n && QStringView(u"-+ #0").contains(text[i]))
            ++i;
        if (i < n && text[i] == u'*') {
            ++i;
        } else {
            while (i < n && text[i] >= u'0' && text[i] <= u'9')
                ++i;
        }
        if (i < n && text[i] == u'.') {
            ++i;
            if (i < n && text[i] == u'*') {
                ++i;
            } else {
                while (i < n && text[i] >= u'0' && text[i] <= u'9')
                    ++i;
            }
        }
        for (QStringView length : kLengths) {
            if (text.mid(i).startsWith(length)) {
                i += length.size();
                break;
            }
        }
        if (i >= n)
            break;
        // An unknown letter is consumed together with the '%' and not listed, so "%y" counts as
        // plain text; a '%' at the very end, as in "50%", is not listed either.
        if (kConversions.contains(text[i]))
            out << text.mid(start, i + 1 - start).toString();
        ++i;
    }
    return out;
}

QStringList Placeholders(QStringView text)
{
    // Matches do not overlap, so "#A#B#" yields only "#A#"; duplicates are kept, so "#N# #N#" and
    // "#N#" still differ after sorting.
    static const QRegularExpression kToken(QStringLiteral("#[A-Z0-9_]+#"));
    QStringList out;
    QRegularExpressionMatchIterator it = kToken.globalMatch(text.toString());
    while (it.hasNext())
        out << it.next().captured();
    out.sort();
    return out;
}

QStringList Check(const QList<StringTableRow>& rows, int count)
{
    QStringList errors;
    QHash<int, const StringTableRow*> byIndex;
    for (const StringTableRow& row : rows) {
        // An out-of-range row is reported and not recorded, so it neither blocks nor fills an
        // index.
        if (row.index < 0 || row.index >= count) {
            errors << QStringLiteral("%1: index %2 is outside 0..%3").arg(row.origin).arg(row.index).arg(count - 1);
            continue;
        }
        // The first row of an index, in rows order, is kept; a later duplicate is reported with
        // the first row's origin and its texts are not checked.
        if (const StringTableRow* first = byIndex.value(row.index)) {
            errors << QStringLiteral("%1: index %2 is given again (first at %3)").arg(row.origin).arg(row.index).arg(first->origin);
            continue;
        }
        byIndex.insert(row.index, &row);

        if (row.index == 0 && (row.english != u"1" || row.russian != u"7"))
            errors << QStringLiteral("%1: string 0 must be \"1\" in English and \"7\" in Russian (the translation's country code)")
                          .arg(row.origin);
        if (row.russian.isEmpty())
            continue;
        if (row.english.isEmpty()) {
            errors << QStringLiteral("%1: index %2 has a Russian text but no English text").arg(row.origin).arg(row.index);
            continue;
        }
        const QStringList en = PrintfConversions(row.english);
        const QStringList ru = PrintfConversions(row.russian);
        // Compared as ordered lists: "%s %d" against "%d %s" is reported, since printf takes its
        // arguments in order.
        if (en != ru)
            errors << QStringLiteral("%1: index %2: the Russian conversions (%3) differ from the English ones (%4)")
                          .arg(row.origin)
                          .arg(row.index)
                          .arg(JoinOrNone(ru), JoinOrNone(en));
        const QStringList enTokens = Placeholders(row.english);
        const QStringList ruTokens = Placeholders(row.russian);
        if (enTokens != ruTokens)
            errors << QStringLiteral("%1: index %2: the Russian placeholders (%3) differ from the English ones (%4)")
                          .arg(row.origin)
                          .arg(row.index)
                          .arg(JoinOrNone(ruTokens), JoinOrNone(enTokens));
    }
    // Filled in ascending order, as Ranges needs; with count 5 and rows 0, 1 and 3 the message
    // lists "2, 4".
    QList<int> missing;
    for (int i = 0; i < count; ++i) {
        if (!byIndex.contains(i))
            missing << i;
    }
    if (!missing.isEmpty())
        errors << QStringLiteral("indices missing from the tables: %1").arg(Ranges(missing));
    return errors;
}

} // namespace StringTableSource
