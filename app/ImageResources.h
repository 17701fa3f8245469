#pragma once
// Icons and images that the program carries as resources, addressed by their
// resource numbers: the icon N is "icons/N.png" (or .ico, .svg) and the PNG
// image N is "png/N.png" under the resource folder ":/".
#include "foundation/WinTypes.h"

#include <QImage>
#include <QPixmap>
#include <QString>

// The system's shared icons (module 0).
enum : int {
    IDI_APPLICATION = 32512,
    IDI_HAND = 32513,
    IDI_QUESTION = 32514,
    IDI_EXCLAMATION = 32515,
    IDI_ASTERISK = 32516,
    IDI_ERROR = IDI_HAND,
    IDI_WARNING = IDI_EXCLAMATION,
    IDI_INFORMATION = IDI_ASTERISK,
};

// module values of LoadIconForDpi.
inline constexpr int kSystemIconModule = 0;
inline constexpr int kProgramIconModule = -1;

// The icon id at cx x cy (device-independent pixels); with scaleToDpi both
// are first multiplied by the main window's logical DPI / 96 (read on each
// call). A null pixmap when there is no such icon.
QPixmap LoadIconForDpi(int id, int cx, int cy, BOOL scaleToDpi, int module);

// The program's PNG image id; a null image when it is missing or unreadable.
QImage LoadPngResource(int id);

// The path of the program's resource id of a named type ("GIF": ":/gif/174.gif"),
// for reading it as a file; empty when the program has no such resource.
// Always under ":/", whatever folder the images are looked up in.
QString ProgramResourcePath(int id, const QString& type);

// The folder the resources are looked up in (":/"); tests point it elsewhere.
void SetResourceImageFolder(const QString& folder);
