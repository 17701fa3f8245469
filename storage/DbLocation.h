#pragma once
// Where the program's files lie: path normalisation, the special folders, the
// history database file and the history file of program version 1.1.
//
// Paths use '/'. The program's data folder (where the database lives unless
// the "DatabaseFolderPath" setting names another) is the user's generic data
// folder plus "Vontaro - Pelkora", for instance
// ~/.local/share/Vontaro - Pelkora; it is made when missing.
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>
#include <QStringView>

// Folder ids of GetSpecialFolderPath.
enum : int {
    CSIDL_PERSONAL = 5,             // the user's documents
    CSIDL_DESKTOPDIRECTORY = 16,    // the user's desktop folder; the home folder when it does not exist
    CSIDL_APPDATA = 26,             // the program's data folder (see above)
    CSIDL_SYSTEM = 37,              // where the system's programs lie
};

inline constexpr char16_t kHistoryDbFileName[] = u"VNT_pelkora_db.plkradb";
inline constexpr char16_t kV11HistoryFileName[] = u"PelkoraHistoryData";
inline constexpr char16_t kProgramDataFolderName[] = u"Vontaro - Pelkora";

// A copy trimmed of blanks, tabs, CR and LF at both ends. With addSlash a '/'
// is appended when the text does not end in '/' or '\'; without, one trailing
// '/' or '\' is removed. An empty (or null) path stays empty either way.
QString NormalizePath(const QString& path, BOOL addSlash = FALSE);
// The normalised path exists and is a directory (links followed).
BOOL DirectoryExists(const QString& path);
// The normalised path exists and is not a directory.
BOOL FileExists(const QString& path);
// The folder of a CSIDL id, without a trailing '/'; empty for an id it does
// not know or when the folder cannot be had.
QString GetSpecialFolderPath(int csidl);

// The database file: in the folder of the "DatabaseFolderPath" setting when
// that (normalised) is an existing directory, else in the program's data folder.
QString GetHistoryDbPath(const QString& databaseFolderSetting);
// The version 1.1 history file, by the same rule with "HistoryFolderPath".
QString GetV11HistoryPath(const QString& historyFolderSetting);

// One record of the version 1.1 history file.
inline constexpr int kV11RecordSize = 192;
// Decodes one record (kV11RecordSize bytes, all little-endian).
_HISTORY_ITEM_DATA DecodeV11Record(const char* record);
// Empties items and reads the file record by record until a short read. A
// missing file gives TRUE and no items; another file error gives FALSE with
// the last error set.
BOOL LoadV11History(const QString& path, QList<_HISTORY_ITEM_DATA>& items);
