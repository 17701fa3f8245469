// Makes the history database a start-up run finds: the program's own file
// (information row, every table) with N stored counts, a few Counted-By
// users and petty-cash items.
//
//     MakeStartupHistory <database file> <counts>
#include "../HistoryBenchFixture.h"

#include "app/PelkoraApp.h"
#include "storage/HistorySchema.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = args.size() == 3;
    const int counts = ok ? args.at(2).toInt(&ok) : 0;
    if (!ok || counts < 0) {
        std::fprintf(stderr, "usage: MakeStartupHistory <database file> <counts>\n");
        return 2;
    }
    const QString path = args.at(1);
    if (QFile::exists(path)) {
        std::fprintf(stderr, "%s exists already\n", qPrintable(path));
        return 1;
    }
    _DB_INIT_INFO dii;
    dii.nm = QString::fromUtf16(kDbProductName);
    dii.id = QString::fromUtf16(kDbProductId);
    dii.ver = QString::fromUtf16(kDbVersionCurrent);
    CHistoryDb db;
    QString error;
    if (!db.Open(path, dii, &error, QString(), nullptr) || !HistoryBench::Fill(db, counts, 10, 10)) {
        std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    return db.Close() ? 0 : 1;
}
