#pragma once
// Text files for people and spreadsheets, in the three encodings the program
// writes: the ANSI code page, UTF-8 and UTF-16LE.
#include "foundation/WinTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// The encoding argument of SaveTextToFile. Any value other than these two
// means UTF-16LE; TextEncodingUtf16Le is the one to pass for it.
enum TextFileEncoding : int {
    TextEncodingAnsi = 0,     // GetAnsiCodePage(), never with a byte-order mark
    TextEncodingUtf16Le = 1,  // mark FF FE
    TextEncodingUtf8 = 2,     // mark EF BB BF
};

// The exact bytes of the file SaveTextToFile writes.
QByteArray EncodeTextFile(QStringView text, BOOL withBom, int encoding);

// Writes the text to path, replacing the file. The text is converted first and
// written to a temporary file in the same folder that is then renamed over the
// old file, so a failure leaves the old file as it was. TRUE with last error 0,
// or FALSE with the last error of the failure.
BOOL SaveTextToFile(const QString& path, QStringView text, BOOL withBom, int encoding);

// Writes a report page, UTF-8 with a byte-order mark, into the private
// temporary folder: as "<baseName>.htm", replaced whole, or, with ownFile, as
// a new file of its own, "<baseName>_<32 hex digits>.htm". path receives the
// file's path (empty when none could be named). FALSE with the last error, and
// no file of this call is left.
BOOL SavePrivateReportPage(QStringView page, QStringView baseName, BOOL ownFile, QString& path);
