/*
 * Turns text into the bytes of a text file in the ANSI code page, UTF-8 or UTF-16LE, and hands
 * them whole to WholeFileWriter, so a failed save leaves the old file. SavePrivateReportPage names
 * a page in the private temporary folder, saves it as UTF-8 with a mark, and removes it again when
 * saving fails.
 */
#include "foundation/TextFile.h"

#include "foundation/CodePages.h"
#include "foundation/FileDelete.h"
#include "foundation/LastError.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/WholeFileWriter.h"

QByteArray EncodeTextFile(QStringView text, BOOL withBom, int encoding)
{
    QByteArray bytes;
    switch (encoding) {
    case TextEncodingAnsi:
        bytes = EncodeAnsi(text, GetAnsiCodePage());
        break;
    case TextEncodingUtf8:
        if (withBom)
            bytes = QByteArray("\xEF\xBB\xBF", 3);
        bytes += text.toUtf8();
        break;
    default:
        bytes.reserve((text.size() + 1) * 2);
        if (withBom)
            bytes = QByteArray("\xFF\xFE", 2);
        for (const QChar c : text) {
            // Each UTF-16 unit goes low byte first and surrogates are written as they are: 'é'
            // (U+00E9) gives E9 00.
            bytes.append(static_cast<char>(c.unicode() & 0xFF));
            bytes.append(static_cast<char>(c.unicode() >> 8));
        }
        break;
    }
    return bytes;
}

BOOL SaveTextToFile(const QString& path, QStringView text, BOOL withBom, int encoding)
{
    return WholeFileWriter::Write(path, EncodeTextFile(text, withBom, encoding));
}

BOOL SavePrivateReportPage(QStringView page, QStringView baseName, BOOL ownFile, QString& path)
{
    path.clear();
    if (ownFile) {
        path = PrivateTempFolder::CreateFile(baseName.toString() + QLatin1Char('_'), u".htm");
    } else {
        // The folder is the user's alone: a fixed name there is safe.
        const QString folder = PrivateTempFolder::Path();
        if (!folder.isEmpty())
            path = folder + QLatin1Char('/') + baseName.toString() + QStringLiteral(".htm");
    }
    if (path.isEmpty())
        return FALSE;
    if (SaveTextToFile(path, page, TRUE, TextEncodingUtf8))
        return TRUE;
    // Keeps the save's error as the last error across the delete.
    CLastErrorSaver error;
    DeleteFileForce(path);
    return FALSE;
}
