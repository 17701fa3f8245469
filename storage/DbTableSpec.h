#pragma once
// How a table of the history database is described to CHistoryDb::CreateTable.
#include "foundation/WinTypes.h"

// One column. flags: DbColumn* below.
struct DB_COLUMN_SPEC {
    int ordinal;
    const char16_t* name;
    const char16_t* type;  // "INTEGER", "VARCHAR" ...
    int size;              // written as "(size)" behind the type when above 0
    DWORD flags;
};

enum : DWORD {
    DbColumnPrimaryKeyAutoIncrement = 1,
    DbColumnIndexed = 2,
    DbColumnNotNull = 4,
    DbColumnUnique = 8,  // with DbColumnIndexed the index is UNIQUE too
};

// A reference of column (matched by name, ignoring case) to refTable(refColumn).
struct DB_FOREIGN_KEY {
    const char16_t* column;
    const char16_t* refTable;
    const char16_t* refColumn;
    DWORD flags;  // DbForeignKey* below
};

enum : DWORD {
    DbForeignKeyOnDeleteCascade = 2,
    DbForeignKeyOnUpdateCascade = 4,
};
