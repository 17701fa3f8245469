/*
 * Tests for CZipJob, which packs a list of files into one archive and extracts all entries, or
 * selected ones, into a folder. ZipFiles and ExtractFile return 0 on success, 1 when a
 * CancelSignal aborts them, and 2 on failure. They also set the last error and a ZR_ code that
 * GetLastZipResult or GetLastUnzipResult reads back. The fixture writes source files into a
 * temporary folder, reads archives with minizip to check entry names and compression methods, and
 * lists folders to show that nothing partial is left. Cases cover round trips, passwords,
 * cancellation, keeping the old archive, unsafe names, damaged or lying entries, the free-space
 * reserve, unreadable archives and result text.
 */
#include "storage/ZipJob.h"

#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <minizip/unzip.h>

#include <QDir>
#include <QtEndian>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <thread>

namespace {

class ZipJob : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Creates any missing parent folders and truncates the file. It returns the full path so the
    // result can go straight into a ZipItem.
    QString Write(const QString& name, const QByteArray& data) const
    {
        const QString p = Path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(data), data.size());
        return p;
    }

    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Fills only whole 32-bit words, so the last n % 4 bytes would stay zero. Every size used here
    // is a multiple of 4.
    static QByteArray Random(qsizetype n)
    {
        QByteArray b(n, '\0');
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(b.data()), n / 4);
        return b;
    }

    // Hidden files are included so that leftover temporary files would make a count or listing
    // check fail.
    QStringList Entries(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Name and compression method of every entry, in order.
    static QList<QPair<QString, int>> Listing(const QString& archive)
    {
        // Returns an empty list when minizip cannot open the archive. Names longer than the
        // 1024-byte buffer are cut short.
        QList<QPair<QString, int>> out;
        unzFile uf = unzOpen64(QFile::encodeName(archive).constData());
        if (!uf)
            return out;
        for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
            unz_file_info64 info{};
            char name[1024];
            unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
            out.append({QString::fromUtf8(name), int(info.compression_method)});
        }
        unzClose(uf);
        return out;
    }

    // An archive whose entries carry the given names, whatever they say.
    QString ArchiveWithNames(const QStringList& names)
    {
        const QString src = Write(QStringLiteral("payload.txt"), "payload");
        QList<ZipItem> items;
        for (const QString& n : names)
            items.append(ZipItem(src, n));
        const QString archive = Path(QStringLiteral("names.zip"));
        EXPECT_EQ(CZipJob().ZipFiles(items, archive), 0);
        return archive;
    }

    QTemporaryDir m_dir;
};

TEST_F(ZipJob, ZipAndExtractRoundTrip)
{
    // A large random block, so the deflated entry spans many buffers and cannot compress well.
    const QByteArray big = Random(300000);
    const QList<ZipItem> items = {
        ZipItem(Write(QStringLiteral("src/data.bin"), big)),
        ZipItem(Write(QStringLiteral("src/report.html"), "<html>Отчёт</html>"), QStringLiteral(u"Отчёт.html")),
        ZipItem(Write(QStringLiteral("src/inner.GZ"), "already packed")),
        ZipItem(Write(QStringLiteral("other/data.bin"), "second file with the same name")),
    };
    const QString archive = Path(QStringLiteral("out.zip"));
    CZipJob job;
    EXPECT_EQ(job.ZipFiles(items, archive), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(job.GetLastZipResult(), DWORD(ZR_OK));
    // Entries are named by file name only, so both data.bin sources keep that name. The entry
    // whose name ends in GZ is stored with method 0 instead of being deflated.
    EXPECT_EQ(Listing(archive), (QList<QPair<QString, int>>{{QStringLiteral("data.bin"), Z_DEFLATED},
                                                            {QStringLiteral(u"Отчёт.html"), Z_DEFLATED},
                                                            {QStringLiteral("inner.GZ"), 0},
                                                            {QStringLiteral("data.bin"), Z_DEFLATED}}));

    // Extracting everything: the later entry of a repeated name wins.
    const QString out = Path(QStringLiteral("x"));
    int count = -1;
    // A null selection extracts every entry. The count is 4 even though only 3 files remain,
    // because the second data.bin overwrites the first.
    EXPECT_EQ(job.ExtractFile(archive, {}, out, nullptr, &count), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Read(out + QStringLiteral("/data.bin")), QByteArray("second file with the same name"));
    EXPECT_EQ(Read(out + QStringLiteral(u"/Отчёт.html")), QByteArray("<html>Отчёт</html>"));
    EXPECT_EQ(Read(out + QStringLiteral("/inner.GZ")), QByteArray("already packed"));
    EXPECT_EQ(Entries(out).size(), 3);

    // A selection by name, ignoring case, written under another name.
    const QString sel = Path(QStringLiteral("sel"));
    // Names in the selection match entries regardless of case. "DATA.BIN" matches both data.bin
    // entries, so the count is 3 and first.bin holds the later one.
    const QList<ZipItem> selection = {ZipItem(QStringLiteral("DATA.BIN"), QStringLiteral("first.bin")),
                                      ZipItem(QStringLiteral("INNER.gz"))};
    EXPECT_EQ(job.ExtractFile(archive, {}, sel, &selection, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Read(sel + QStringLiteral("/first.bin")), QByteArray("second file with the same name"));
    EXPECT_EQ(Read(sel + QStringLiteral("/inner.GZ")), QByteArray("already packed"));
    EXPECT_EQ(Entries(sel), (QStringList{QStringLiteral("first.bin"), QStringLiteral("inner.GZ")}));

    // Only the entries the selection names are taken.
    const QString none = Path(QStringLiteral("none"));
    // A name that is only a prefix of an entry name matches nothing.
    const QList<ZipItem> missing = {ZipItem(QStringLiteral("data.bi"))};
    EXPECT_EQ(job.ExtractFile(archive, {}, none, &missing, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(Entries(none).isEmpty());

    // The large entry round-trips byte for byte.
    const QList<ZipItem> first = {ZipItem(QStringLiteral("data.bin"), QStringLiteral("big.bin"))};
    // A separate archive holds only the random file, so it can be extracted on its own under a new
    // name.
    ASSERT_EQ(CZipJob().ZipFiles({items[0]}, Path(QStringLiteral("big.zip"))), 0);
    EXPECT_EQ(job.ExtractFile(Path(QStringLiteral("big.zip")), {}, out, &first, &count), 0);
    EXPECT_EQ(Read(out + QStringLiteral("/big.bin")), big);
}

TEST_F(ZipJob, PasswordsAreRefused)
{
    const QString src = Write(QStringLiteral("a.txt"), "a");
    const QString archive = Path(QStringLiteral("p.zip"));
    CZipJob job;
    // Giving a password makes ZipFiles fail before it creates anything, with ERROR_NOT_SUPPORTED
    // and ZR_ARGS.
    EXPECT_EQ(job.ZipFiles({ZipItem(src)}, archive, u"pw"), 2);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(job.GetLastZipResult(), DWORD(ZR_ARGS));
    EXPECT_FALSE(QFile::exists(archive));
    ASSERT_EQ(job.ZipFiles({ZipItem(src)}, archive), 0);
    int count = -1;
    // Extracting with a password is refused the same way, and the count becomes 0.
    EXPECT_EQ(job.ExtractFile(archive, u"pw", Path(QStringLiteral("out")), nullptr, &count), 2);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(count, 0);
}

TEST_F(ZipJob, AbortBeforeTheFirstFileLeavesNoArchive)
{
    const QString src = Write(QStringLiteral("a.txt"), "a");
    // The event is set before the job is built, so the job counts as aborted from the start and
    // never creates the archive.
    auto event = std::make_shared<CancelEvent>();
    event->Set();
    CZipJob job{CancelSignal(event)};
    EXPECT_TRUE(job.IsAborted());
    EXPECT_EQ(job.ZipFiles({ZipItem(src)}, Path(QStringLiteral("out.zip"))), 1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_REQUEST_ABORTED));
    EXPECT_EQ(Entries(m_dir.path()), QStringList{QStringLiteral("a.txt")});
}

// Sets the flag once some file in the folder has grown past the threshold.
class GrowthWatcher {
public:
    // A background thread checks the folder about every millisecond. It sets flag and stops as
    // soon as any file reaches the threshold. flag and m_done are declared before m_thread, so
    // they already exist when the thread starts.
    GrowthWatcher(const QString& folder, qint64 threshold)
        : m_thread([this, folder, threshold] {
              while (!m_done) {
                  for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
                      if (fi.size() >= threshold) {
                          flag = 1;
                          return;
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    // Tells the thread to stop and waits for it. This must finish before the folder is inspected
    // or removed.
    ~GrowthWatcher()
    {
        m_done = true;
        m_thread.join();
    }
    std::atomic<int> flag{0};

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

TEST_F(ZipJob, AbortInsideOneLargeFile)
{
    // The 48 MiB source is big enough that the job is still writing when the output passes 128
    // KiB, so the abort lands mid-file.
    const QString src = Write(QStringLiteral("src/big.bin"), Random(48 * 1024 * 1024));
    const QString outFolder = Path(QStringLiteral("out"));
    QDir().mkpath(outFolder);
    {
        GrowthWatcher watcher(outFolder, 128 * 1024);
        CZipJob job{CancelSignal(&watcher.flag)};
        EXPECT_EQ(job.ZipFiles({ZipItem(src)}, outFolder + QStringLiteral("/big.zip")), 1);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_REQUEST_ABORTED));
    }
    EXPECT_TRUE(Entries(outFolder).isEmpty());

    // The same for extracting.
    const QString archive = Path(QStringLiteral("big.zip"));
    // Naming the entry big.gz stores it without compression, so the extracted file grows fast
    // enough to trip the watcher.
    ASSERT_EQ(CZipJob().ZipFiles({ZipItem(src, QStringLiteral("big.gz"))}, archive), 0);
    const QString target = Path(QStringLiteral("target"));
    QDir().mkpath(target);
    GrowthWatcher watcher(target, 128 * 1024);
    int count = -1;
    EXPECT_EQ(CZipJob(CancelSignal(&watcher.flag)).ExtractFile(archive, {}, target, nullptr, &count), 1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_REQUEST_ABORTED));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(Entries(target).isEmpty());
}

TEST_F(ZipJob, FailedZipKeepsTheOldArchive)
{
    const QString archive = Write(QStringLiteral("keep.zip"), "old contents");
    // The second source does not exist, so packing fails after the first file has already been
    // added.
    const QList<ZipItem> items = {ZipItem(Write(QStringLiteral("a.txt"), "a")), ZipItem(Path(QStringLiteral("missing.txt")))};
    CZipJob job;
    EXPECT_EQ(job.ZipFiles(items, archive), 2);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(job.GetLastZipResult(), DWORD(ZR_NOFILE));
    // The earlier archive keeps its bytes, and the listing shows no temporary file left beside it.
    EXPECT_EQ(Read(archive), QByteArray("old contents"));
    EXPECT_EQ(Entries(m_dir.path()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("keep.zip")}));

    // A destination folder that does not exist gives ZR_NOFILE. An empty item list with an empty
    // path gives ZR_ARGS.
    EXPECT_EQ(job.ZipFiles({ZipItem(Path(QStringLiteral("a.txt")))}, Path(QStringLiteral("no/folder/x.zip"))), 2);
    EXPECT_EQ(job.GetLastZipResult(), DWORD(ZR_NOFILE));
    EXPECT_EQ(job.ZipFiles({}, QString()), 2);
    EXPECT_EQ(job.GetLastZipResult(), DWORD(ZR_ARGS));

    // A completed zip replaces it.
    EXPECT_EQ(job.ZipFiles({ZipItem(Path(QStringLiteral("a.txt")))}, archive), 0);
    EXPECT_EQ(Listing(archive).size(), 1);
}

TEST_F(ZipJob, NamesThatLeaveTheTargetFolderAreRefused)
{
    const QString target = Path(QStringLiteral("t/inner"));
    // The names climb out of the target, are absolute, or carry a drive prefix, with either kind
    // of slash.
    const QString names[] = {
        QStringLiteral("../x.txt"),  QStringLiteral("..\\x.txt"), QStringLiteral("a/../../x.txt"),
        QStringLiteral("/tmp/x.txt"), QStringLiteral("\\x.txt"),  QStringLiteral("C:x.txt"),
        QStringLiteral("c:/x.txt"),  QStringLiteral(".."),
        // Inside the target once resolved, yet refused: no name climbs at all.
        QStringLiteral("sub/../x.txt"),
    };
    for (const QString& name : names) {
        // As the entry's own name, extracting everything...
        const QString archive = ArchiveWithNames({QStringLiteral("fine.txt"), name});
        CZipJob job;
        int count = -1;
        // "fine.txt" comes first and is extracted before the bad entry stops the job, which is why
        // the count is 1.
        EXPECT_EQ(job.ExtractFile(archive, {}, target, nullptr, &count), 2) << name.toStdString();
        EXPECT_EQ(job.GetLastUnzipResult(), DWORD(ZR_ARGS));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
        EXPECT_EQ(count, 1);
        // ...and as the target name of a selection.
        const QList<ZipItem> selection = {ZipItem(QStringLiteral("fine.txt"), name)};
        // The same names are also refused when they are the output name of a selected entry,
        // before any file is written.
        EXPECT_EQ(job.ExtractFile(archive, {}, target, &selection, &count), 2) << name.toStdString();
        EXPECT_EQ(count, 0);
    }
    // Only the target folder exists under t, and no file appeared above it or in /tmp.
    EXPECT_EQ(Entries(Path(QStringLiteral("t"))), QStringList{QStringLiteral("inner")});
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.txt"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/x.txt")));

    // Sub-folders inside the target are fine, and '\' separates like '/'.
    const QString archive = ArchiveWithNames({QStringLiteral("sub/a.txt"), QStringLiteral("sub\\b.txt"), QStringLiteral("./c.txt")});
    int count = 0;
    EXPECT_EQ(CZipJob().ExtractFile(archive, {}, target, nullptr, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Entries(target + QStringLiteral("/sub")), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_EQ(Read(target + QStringLiteral("/c.txt")), QByteArray("payload"));
}

TEST_F(ZipJob, DamagedEntryLeavesTheExistingFile)
{
    // A stored entry keeps its bytes as they are, so one can be damaged on purpose.
    const QString archive = Path(QStringLiteral("d.zip"));
    // The ".gz" name makes the entry stored, so its 4000 'A' bytes appear unchanged in the archive
    // file.
    ASSERT_EQ(CZipJob().ZipFiles({ZipItem(Write(QStringLiteral("src.bin"), QByteArray(4000, 'A')), QStringLiteral("db.gz"))}, archive), 0);
    QByteArray bytes = Read(archive);
    const qsizetype at = bytes.indexOf(QByteArray(100, 'A'));
    ASSERT_GT(at, 0);
    // Changing one byte in the middle of the run breaks the entry's CRC without touching any
    // header.
    bytes[at + 50] = 'B';
    Write(QStringLiteral("d.zip"), bytes);

    const QString existing = Write(QStringLiteral("t/db.gz"), "precious");
    CZipJob job;
    int count = -1;
    EXPECT_EQ(job.ExtractFile(archive, {}, Path(QStringLiteral("t")), nullptr, &count), 2);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CRC));
    EXPECT_EQ(job.GetLastUnzipResult(), DWORD(ZR_CORRUPT));
    EXPECT_EQ(count, 0);
    // The existing file keeps its contents, and no other file is left beside it.
    EXPECT_EQ(Read(existing), QByteArray("precious"));
    EXPECT_EQ(Entries(Path(QStringLiteral("t"))), QStringList{QStringLiteral("db.gz")});
}

TEST_F(ZipJob, ExtractionKeepsToTheDeclaredSizeAndTheFreeSpace)
{
    // A stored entry of 4000 bytes whose headers are patched to declare 1000.
    const QString archive = Path(QStringLiteral("s.zip"));
    ASSERT_EQ(CZipJob().ZipFiles({ZipItem(Write(QStringLiteral("src.bin"), QByteArray(4000, 'A')), QStringLiteral("db.gz"))}, archive), 0);
    QByteArray bytes = Read(archive);
    // Rewrites the 32-bit uncompressed size that follows a ZIP header signature, after confirming
    // it was 4000.
    auto patchSize = [&bytes](const QByteArray& signature, int sizeOffset) {
        const qsizetype at = bytes.indexOf(signature);
        ASSERT_GE(at, 0);
        ASSERT_EQ(qFromLittleEndian<quint32>(bytes.constData() + at + sizeOffset), 4000u);
        qToLittleEndian<quint32>(1000, bytes.data() + at + sizeOffset);
    };
    // Offset 22 in the local file header and offset 24 in the central directory header both hold
    // the uncompressed size.
    patchSize(QByteArray("PK\x03\x04"), 22);
    patchSize(QByteArray("PK\x01\x02"), 24);
    const QString lying = Write(QStringLiteral("lying.zip"), bytes);

    const QString target = Path(QStringLiteral("t"));
    CZipJob job;
    int count = -1;
    // An entry holding more data than its headers declare is refused as corrupt, and nothing is
    // left in the target.
    EXPECT_EQ(job.ExtractFile(lying, {}, target, nullptr, &count), 2);
    EXPECT_EQ(job.GetLastUnzipResult(), DWORD(ZR_CORRUPT));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(Entries(target).isEmpty());

    // An entry that would leave less than the reserve free is never started.
    ZipJobTesting::SetFreeSpaceSource([](const QString&) { return std::int64_t(CZipJob::kExtractReserve) + 3999; });
    EXPECT_EQ(job.ExtractFile(archive, {}, target, nullptr, &count), 2);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(job.GetLastUnzipResult(), DWORD(ZR_WRITE));
    EXPECT_TRUE(Entries(target).isEmpty());
    // Exactly the reserve plus the entry size is enough.
    ZipJobTesting::SetFreeSpaceSource([](const QString&) { return std::int64_t(CZipJob::kExtractReserve) + 4000; });
    EXPECT_EQ(job.ExtractFile(archive, {}, target, nullptr, &count), 0);
    // Resets the free-space hook so later tests see the real free space.
    ZipJobTesting::SetFreeSpaceSource({});
    EXPECT_EQ(Read(target + QStringLiteral("/db.gz")), QByteArray(4000, 'A'));
    // Extracted files are the user's alone.
    EXPECT_EQ(QFile::permissions(target + QStringLiteral("/db.gz")) & 0x0077, QFileDevice::Permissions());
}

TEST_F(ZipJob, UnreadableArchives)
{
    struct Case {
        QString path;
        DWORD unzipResult;
        DWORD error;
    } cases[] = {
        {QString(), ZR_ARGS, ERROR_INVALID_PARAMETER},
        {Path(QStringLiteral("missing.zip")), ZR_NOFILE, ERROR_FILE_NOT_FOUND},
        {Write(QStringLiteral("junk.zip"), Random(1000)), ZR_CORRUPT, ERROR_BAD_FORMAT},
    };
    for (const Case& c : cases) {
        CZipJob job;
        int count = -1;
        EXPECT_EQ(job.ExtractFile(c.path, {}, Path(QStringLiteral("out")), nullptr, &count), 2) << c.path.toStdString();
        EXPECT_EQ(job.GetLastUnzipResult(), c.unzipResult);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(count, 0);
    }
}

TEST(ZipResultText, KnownAndUnknownCodesKeepTheLastError)
{
    // FormatZipResult must leave this error untouched. Unknown codes are shown in hex.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(FormatZipResult(ZR_OK), QStringLiteral("Success"));
    EXPECT_EQ(FormatZipResult(ZR_ARGS), QStringLiteral("Bad argument or unsafe name"));
    EXPECT_EQ(FormatZipResult(0x1234), QStringLiteral("Unknown zip result 0x1234"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

} // namespace
