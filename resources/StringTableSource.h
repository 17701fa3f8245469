#pragma once
// The text files that hold the program's localized strings: one row per index
// of the string array, "index<TAB>English<TAB>Russian", UTF-8. Inside a text
// \n, \r, \t and \\ stand for a line feed, a carriage return, a tab and a
// backslash; lines that begin with '#' and blank lines are comments.
//
// The build reads and checks the files with these functions before it compiles
// the tables in, so a broken row fails the build with a message naming it.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

struct StringTableRow {
    int index = -1;
    QString english;
    QString russian;
    QString origin; // "file:line", for messages
};

namespace StringTableSource {

inline constexpr int kStringCount = 1302;

// Decodes the escapes of one field; false for any other escape or a lone
// backslash at the end.
bool Unescape(QStringView field, QString& out);

// Reads one file's bytes. Appends its rows in file order; a malformed line
// appends a message to errors and is skipped. False when any line was bad.
bool Parse(const QByteArray& bytes, const QString& fileName, QList<StringTableRow>& rows, QStringList& errors);

// The printf conversions of a text in order ("%s", "%0*u",
// "%I64d", "%%" ...), as the program's formatter reads them. A '%' that does
// not start a conversion the formatter knows is plain text and not listed.
QStringList PrintfConversions(QStringView text);

// The #NAME# placeholders of a text (upper-case letters, digits and '_'),
// sorted; a translation may put them in another order.
QStringList Placeholders(QStringView text);

// Checks the rows of all files together: every index 0..count-1 exactly once,
// string 0 is "1" / "7", no Russian text without an English one, and every
// Russian text has its English text's conversions in the same order and the
// same placeholders. Returns one message per fault, empty when all is well.
QStringList Check(const QList<StringTableRow>& rows, int count = kStringCount);

} // namespace StringTableSource
