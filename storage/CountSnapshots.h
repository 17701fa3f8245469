#pragma once
// Per-user values with layouts of the program's own, kept in the settings
// store: the count snapshots "LastCount" (the last finished count) and
// "LastCountOnCancel" (the sheet at the last close), the petty-cash column
// layout "PettyCashCols", and the values written when the program closes.
//
// A count snapshot is binary, little-endian, without padding: i32 number of
// items N, i32 country code of the count, then per item u32 country code,
// f64 face value, u32 flags, i32 pieces (20 bytes); exactly 8 + 20 N bytes.
// "PettyCashCols" is one pair {i32 column id, i32 width (-1 automatic)} per
// column in display order.
//
// Every call leaves the store's result in the thread's last error
// (ERROR_SUCCESS when it worked) for the caller to log; none logs by itself
// except WritePersistentSettings.
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>

class SettingsStore;
struct APP_SETTINGS_BLOCK;

// Last errors of a count snapshot that cannot be read.
enum : DWORD {
    ERROR_COUNT_SNAPSHOT_SIZE = 707,   // not 8 + 20 N bytes for the N it names
    ERROR_COUNT_SNAPSHOT_SHORT = 708,  // shorter than its 8-byte header
};

BOOL WriteCountSnapshot(SettingsStore& store, const QString& section, const QString& valueName, int countryCode,
                        const QList<_COUNT_ITEM>& items);

// Empties items first; fills them and the country code only when the value
// is there, binary and of a consistent size.
BOOL ReadCountSnapshot(const SettingsStore& store, const QString& section, const QString& valueName,
                       QList<_COUNT_ITEM>& items, int* countryCode);

// Deletes one value under "Settings"; a value that is not there counts as deleted.
BOOL DeleteSettingsValue(SettingsStore& store, const QString& valueName);

BOOL WritePettyCashColumns(SettingsStore& store, const QString& section, const QString& valueName,
                           const QList<_COL_ID_WIDTH>& cols);

// Writes "DatabaseFolderPath", "HistoryFolderPath", "MaxNumHistoryFileEntries"
// and "PettyCashCols" under "Settings", each on its own; a failure is logged
// (events 503 to 506 in that order) and the rest are still written. TRUE
// when all four were written.
BOOL WritePersistentSettings(SettingsStore& store, const APP_SETTINGS_BLOCK& block);

// A text value in the given section of a store.
BOOL WriteRegistryString(SettingsStore& store, const QString& section, const QString& valueName, const QString& text);
