#pragma once
// A strict reader of CSV files as RFC 4180 defines them, to read back what
// the program writes. The byte-order mark picks the encoding (EF BB BF UTF-8,
// FF FE UTF-16LE, none the ANSI code page); a first line "sep=<delimiter>" is
// skipped; the delimiter has 1 to 3 characters. Records end with CR LF. A
// quoted field may hold anything, a quote doubled; an unquoted field holds no
// quote, CR or LF. Anything else is refused.
#include "foundation/CodePages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringList>

namespace StrictCsv {

struct Table {
    QString encoding;  // "ansi", "utf-8" or "utf-16le"
    bool hadSepLine = false;
    QList<QStringList> rows;
};

inline bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

inline bool Decode(const QByteArray& bytes, Table& out, QString& text, QString* error)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        out.encoding = QStringLiteral("utf-8");
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = decoder.decode(bytes.mid(3));
        if (decoder.hasError())
            return Fail(error, QStringLiteral("invalid UTF-8"));
        return true;
    }
    if (bytes.startsWith("\xFF\xFE")) {
        out.encoding = QStringLiteral("utf-16le");
        if (bytes.size() % 2 != 0)
            return Fail(error, QStringLiteral("odd number of UTF-16 bytes"));
        text.resize((bytes.size() - 2) / 2);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(quint8(bytes[2 + 2 * i]) | (quint8(bytes[3 + 2 * i]) << 8)));
        return true;
    }
    out.encoding = QStringLiteral("ansi");
    text = DecodeAnsi(bytes, GetAnsiCodePage());
    return true;
}

// Reads the whole file; false with the reason when it is not well formed.
inline bool Read(const QByteArray& bytes, const QString& delimiter, Table& out, QString* error = nullptr)
{
    out = Table();
    if (delimiter.isEmpty() || delimiter.size() > 3)
        return Fail(error, QStringLiteral("delimiter must have 1 to 3 characters"));
    QString text;
    if (!Decode(bytes, out, text, error))
        return false;

    qsizetype pos = 0;
    const QString sepLine = QStringLiteral("sep=") + delimiter + QStringLiteral("\r\n");
    if (text.startsWith(QStringLiteral("sep="))) {
        if (!text.startsWith(sepLine))
            return Fail(error, QStringLiteral("sep= line names another delimiter"));
        out.hadSepLine = true;
        pos = sepLine.size();
    }

    const QStringView all(text);
    auto atDelimiter = [&](qsizetype at) { return all.mid(at).startsWith(delimiter); };
    auto atLineEnd = [&](qsizetype at) { return all.mid(at).startsWith(u"\r\n"); };

    QStringList row;
    while (pos < text.size()) {
        QString field;
        if (text[pos] == QLatin1Char('"')) {
            ++pos;
            for (;;) {
                if (pos >= text.size())
                    return Fail(error, QStringLiteral("unterminated quoted field in row %1").arg(out.rows.size() + 1));
                if (text[pos] == QLatin1Char('"')) {
                    if (pos + 1 < text.size() && text[pos + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                field += text[pos++];
            }
            if (pos < text.size() && !atDelimiter(pos) && !atLineEnd(pos))
                return Fail(error, QStringLiteral("text after a closing quote in row %1").arg(out.rows.size() + 1));
        } else {
            while (pos < text.size() && !atDelimiter(pos) && !atLineEnd(pos)) {
                const QChar c = text[pos];
                if (c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                    return Fail(error, QStringLiteral("quote or line break in an unquoted field in row %1")
                                           .arg(out.rows.size() + 1));
                field += c;
                ++pos;
            }
        }
        row << field;
        if (pos >= text.size()) {
            out.rows << row;
            return true;
        }
        if (atDelimiter(pos)) {
            pos += delimiter.size();
            if (pos >= text.size()) {
                row << QString();
                out.rows << row;
                return true;
            }
            continue;
        }
        pos += 2;  // CR LF
        out.rows << row;
        row.clear();
    }
    return true;
}

} // namespace StrictCsv
