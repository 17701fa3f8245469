// Speed of the export file's primitives: the key derivation the user waits
// for, a record of AES-GCM, and hashing a file.
#include "storage/CryptoHelper.h"
#include "storage/Sha1.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

static void Pbkdf2(benchmark::State& state)
{
    CCryptoHelper c;
    // Only the first three salt bytes are given; the rest are zero.
    const std::uint8_t salt[32] = {1, 2, 3};
    std::uint8_t key[32];
    for (auto _ : state) {
        // range(0) is the PBKDF2 iteration count, 10,000 or 100,000.
        c.DeriveKeyPbkdf2(u"password", salt, sizeof salt, DWORD(state.range(0)), key, CancelSignal(), nullptr);
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(Pbkdf2)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void AesGcmRecord(benchmark::State& state)
{
    CCryptoHelper c;
    AesGcmKey k{};
    k.keyLen = 32;
    k.tagLen = 16;
    std::vector<std::uint8_t> in(4080, 0x5A), out(4080);
    for (auto _ : state) {
        c.EncryptAesGcm(in.data(), out.data(), in.size(), k, nullptr);
        // Between records the IV is incremented and the key bytes are changed, so successive calls
        // do not repeat the same IV.
        IncrementBytesLE(k.iv, 16);
        RotateBytesRight(k.key, 32);
        XorBytes(k.key, 32, k.tag, 16);
    }
    // Throughput counts the 4080 input bytes of each record.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 4080);
}
BENCHMARK(AesGcmRecord);

static void Sha1File(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(8 * 1024 * 1024, 'x'));
    }
    QString hex;
    for (auto _ : state)
        Sha1HexOfFile(path, CancelSignal(), hex);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 8 * 1024 * 1024);
}
BENCHMARK(Sha1File)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
