/*
 * Reads the first [Desktop Entry] group of a desktop file, keeps its unescaped Exec, Name, Icon
 * and Categories values, and turns the Exec value into a command line for one URL.
 * FindDesktopEntry builds the id and its dash-to-folder variants and tries them in each
 * applications folder, stopping at the first file that reads with an Exec key. SplitDesktopExec
 * splits Exec at blanks under the double-quote rules. ExpandDesktopExec then fills the field
 * codes, putting the URL at its first file code or at the end.
 */
#include "app/DesktopEntry.h"

#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// Undoes the escapes of a string value: \s \n \t \r \\.
QString UnescapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end is kept as it is. Example: "a\sb" becomes "a b", while an
        // unknown escape such as "\q" keeps both characters.
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar n = value.at(++i);
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default:
            out += c;
            out += n;
            break;
        }
    }
    return out;
}

// All four codes take the one URL alike.
bool IsFileCode(QChar c)
{
    return c == QLatin1Char('u') || c == QLatin1Char('U') || c == QLatin1Char('f') || c == QLatin1Char('F');
}

} // namespace

BOOL ReadDesktopEntry(const QString& path, DesktopEntry& entry)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return FALSE;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    bool inGroup = false;
    DesktopEntry e;
    e.path = path;
    bool hasExec = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Only the first group is the entry; actions follow it.
            if (inGroup)
                break;
            // Groups before [Desktop Entry] are skipped; the header that follows it ends the read.
            inGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines with no '=' or with an empty key are skipped. Localized keys such as "Name[de]"
        // match none of the names below, and a repeated key keeps its last value.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = UnescapeValue(line.mid(eq + 1).trimmed());
        if (key == QStringLiteral("Exec")) {
            e.exec = value;
            hasExec = true;
        } else if (key == QStringLiteral("Name")) {
            e.name = value;
        } else if (key == QStringLiteral("Icon")) {
            e.icon = value;
        } else if (key == QStringLiteral("Categories")) {
            // "Office;Spreadsheet;" gives two categories; the empty part after the final ';' is
            // dropped.
            e.categories = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        }
    }
    // entry is assigned only on success, so a failed read leaves it unchanged.
    if (!hasExec)
        return FALSE;
    entry = e;
    return TRUE;
}

BOOL FindDesktopEntry(const QString& desktopId, DesktopEntry& entry)
{
    if (!desktopId.endsWith(QStringLiteral(".desktop")) || desktopId.contains(QLatin1Char('/')) ||
        desktopId.startsWith(QLatin1Char('.')))
        return FALSE;
    QStringList candidates {desktopId};
    QString nested = desktopId;
    // Each later variant keeps the earlier replacements: "a-b-c.desktop" adds "a/b-c.desktop" and
    // then "a/b/c.desktop". An id that starts with '-' gets no variants, because the loop ends
    // when the dash is at index 0.
    for (qsizetype dash = nested.indexOf(QLatin1Char('-')); dash > 0; dash = nested.indexOf(QLatin1Char('-'), dash + 1)) {
        nested[dash] = QLatin1Char('/');
        candidates.append(nested);
    }
    // Every variant is tried in the first folder before the next folder is searched.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        for (const QString& name : candidates) {
            if (ReadDesktopEntry(folder + QLatin1Char('/') + name, entry))
                return TRUE;
        }
    }
    return FALSE;
}

QStringList SplitDesktopExec(const QString& exec)
{
    QStringList args;
    QString current;
    bool inArg = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        // Inside quotes, a backslash is an escape only before " ` $ or \; any other backslash is
        // kept.
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                current += exec.at(++i);
            } else {
                current += c;
            }
            continue;
        }
        // Blanks separate arguments only outside quotes. Example: a "b c" d gives a, "b c" and d.
        // A lone "" yields an empty argument, because the quote itself starts one.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inArg) {
                args.append(current);
                current.clear();
                inArg = false;
            }
            continue;
        }
        inArg = true;
        if (c == QLatin1Char('"'))
            quoted = true;
        else
            current += c;
    }
    // An unclosed quote gives an empty list, and ExpandDesktopExec then returns empty.
    if (quoted)
        return {};
    if (inArg)
        args.append(current);
    return args;
}

QStringList ExpandDesktopExec(const DesktopEntry& entry, const QString& url)
{
    const QStringList split = SplitDesktopExec(entry.exec);
    if (split.isEmpty())
        return {};
    QStringList out;
    bool urlPlaced = false;
    for (const QString& arg : split) {
        // A standalone file code takes the URL only the first time; later standalone file codes
        // add nothing.
        if (arg.size() == 2 && arg.at(0) == QLatin1Char('%')) {
            const QChar code = arg.at(1);
            if (IsFileCode(code)) {
                if (!urlPlaced)
                    out.append(url);
                urlPlaced = true;
                continue;
            }
            if (code == QLatin1Char('i')) {
                if (!entry.icon.isEmpty())
                    out << QStringLiteral("--icon") << entry.icon;
                continue;
            }
        }
        QString expanded;
        bool dropped = false;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            const QChar c = arg.at(i);
            // A '%' at the end of an argument is kept as it is.
            if (c != QLatin1Char('%') || i + 1 >= arg.size()) {
                expanded += c;
                continue;
            }
            const QChar code = arg.at(++i);
            if (code == QLatin1Char('%')) {
                expanded += QLatin1Char('%');
            } else if (IsFileCode(code)) {
                expanded += url;
                urlPlaced = true;
            } else if (code == QLatin1Char('c')) {
                expanded += entry.name;
            } else if (code == QLatin1Char('k')) {
                expanded += entry.path;
            } else {
                // %i inside a longer argument and the deprecated codes say nothing here.
                dropped = true;
            }
        }
        // An argument is dropped only when a dropped code leaves it empty, for example a lone
        // "%d". An empty quoted argument is kept.
        if (!expanded.isEmpty() || !dropped)
            out.append(expanded);
    }
    // An Exec value with no file code gets the URL as its last argument.
    if (!urlPlaced)
        out.append(url);
    return out;
}
