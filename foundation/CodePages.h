#pragma once
// The two single-byte Windows code pages that "ANSI" text files are written
// in: Windows-1251 when the interface is Russian, Windows-1252 otherwise.
#include <QByteArray>
#include <QString>
#include <QStringView>

enum : int {
    kCodePageCyrillic = 1251,
    kCodePageWestern = 1252,
};

// The code page of ANSI files for the loaded interface language.
int GetAnsiCodePage();

// Text to bytes of the code page (1251, else 1252). A character that the code
// page cannot hold becomes one '?' (a surrogate pair counts as one character).
QByteArray EncodeAnsi(QStringView text, int codePage);
// Bytes of the code page (1251, else 1252) to text; every byte has a character.
QString DecodeAnsi(const QByteArray& bytes, int codePage);
