#pragma once
// One pair of names for the zip helper.
//
// Zipping:    source = path of the file to add, target = its name inside the
//             archive (empty: the file's bare name).
// Extracting: source = name of the entry in the archive, target = the file
//             name to write it as (empty: the entry's own name).
#include <QString>

struct ZipItem {
    ZipItem() = default;
    // A null target counts as empty.
    explicit ZipItem(const QString& sourceName, const QString& targetName = QString())
        : source(sourceName), target(targetName)
    {
    }

    QString source;
    QString target;
};
