#pragma once
// The desktop's application entries (the ".desktop" files that name a
// program and how to start it) and the command line of their Exec key, read
// by the Desktop Entry rules. The program uses them to start the user's
// default web browser with a URL as one argument of its own.
#include "foundation/WinTypes.h"

#include <QString>
#include <QStringList>

struct DesktopEntry {
    QString path;   // the file the entry was read from
    QString exec;   // the Exec value, string escapes already undone
    QString name;   // Name, for %c
    QString icon;   // Icon, for %i
    QStringList categories;  // Categories ("Office", "Spreadsheet" ...)
};

// Finds the entry of a desktop file id ("firefox-esr.desktop") in the
// applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, in that order;
// an id with '-' is also looked up with its first dashes as subfolders
// ("kde4-app.desktop" in kde4/app.desktop). FALSE when no readable entry of
// the id has an Exec key; an id with a '/' or one that is not a ".desktop"
// name is refused.
BOOL FindDesktopEntry(const QString& desktopId, DesktopEntry& entry);

// Reads the [Desktop Entry] group of a file. FALSE when the file cannot be
// read or the group has no Exec key.
BOOL ReadDesktopEntry(const QString& path, DesktopEntry& entry);

// The arguments of an Exec value: split at blanks, an argument in double
// quotes taken whole with \" \` \$ \\ inside it meaning the character. Empty
// when the value has no argument or a quote is not closed.
QStringList SplitDesktopExec(const QString& exec);

// The command that opens url with the entry: its Exec arguments with the
// field codes filled. %u %U %f %F become the URL as one argument (inside a
// longer argument they are replaced in place), %c the name, %k the entry's
// path, %i "--icon" and the icon (nothing without one), %% a '%'; the
// deprecated codes are dropped. An Exec value without a file or URL code gets
// the URL as its last argument. Empty when the Exec value cannot be split.
QStringList ExpandDesktopExec(const DesktopEntry& entry, const QString& url);
