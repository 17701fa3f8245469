#pragma once
// The program's open, save and browse-for-folder dialogs. Results: 0 chosen
// (the path handed out), 1 cancelled, 2 error.
//
// Filters are written as the program's callers write them: description and
// pattern parts separated by '|' ("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"),
// several patterns of one part separated by ';'.
#include "foundation/WinTypes.h"

#include <QString>
#include <QStringList>

class QWidget;

enum : DWORD {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_NOCHANGEDIR = 0x8,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_CREATEPROMPT = 0x2000,
    OFN_EXPLORER = 0x80000,
    OFN_ENABLESIZING = 0x800000,
    OFN_FORCESHOWHIDDEN = 0x10000000,
};

// Always part of a file dialog's flags.
inline constexpr DWORD kFileDialogBaseFlags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
// The longest folder path the folder dialog hands out.
inline constexpr int kBrowseFolderMaxPath = 1040;

// The filter text as Qt name filters, one per description|pattern pair, in
// order. The first empty part ends the list; "*.*" becomes "*".
QStringList ConvertFileDialogFilter(const QString& filter);

// filterIndex counts pairs from 1; 0 leaves the choice to the dialog.
// A failed dialog is tried once more with the program's own dialog.
int ShowSaveFileDialog(QString& path, QWidget* owner, DWORD flags, const QString& defaultExt, const QString& filter,
                       int filterIndex, const QString& fileName, const QString& initialFolder,
                       const QString& title = QString());
// With OFN_ALLOWMULTISELECT the chosen paths come back joined by "|".
int ShowOpenFileDialog(QString& paths, QWidget* owner, DWORD flags, const QString& filter, int filterIndex,
                       const QString& initialFolder, const QString& title = QString());
// Opens at the start folder. 2 when the choice has no usable path.
int BrowseForFolder(QString& path, const QString& initialFolder, QWidget* owner, DWORD flags, const QString& title);
