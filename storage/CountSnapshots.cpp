/*
 * Turns count snapshots and column layouts into little-endian byte strings and stores them as
 * binary values in a settings store, and reads count snapshots back with a strict size check. Put
 * and Get each move a shared byte cursor forward by the width they handle, so every writer fills
 * its buffer in a fixed field order and the reader consumes it in the same order. Doubles travel
 * as their 64-bit pattern. The public calls either pass the store's own last error through or set
 * ERROR_SUCCESS through Done.
 */
#include "storage/CountSnapshots.h"

#include "foundation/EventLog.h"
#include "foundation/LastError.h"
#include "storage/AppSettings.h"
#include "storage/SettingsStore.h"

#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Two i32 fields of the header make 8 bytes, and u32 + f64 + u32 + i32 make 20 per item; every
// buffer size and length check below is built from these.
constexpr std::int64_t kHeaderBytes = 8;
constexpr std::int64_t kItemBytes = 20;
constexpr std::int64_t kColumnBytes = 8;

const QString kSettings = QStringLiteral("Settings");

// Writes value at p in little-endian order and moves p past it; the caller must have sized the
// buffer for every field it puts.
template <typename T>
void Put(uchar*& p, T value)
{
    qToLittleEndian(value, p);
    p += sizeof(T);
}

// memcpy copies the exact bit pattern, so a value read back with GetDouble is bit-for-bit the one
// written.
void PutDouble(uchar*& p, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Put<std::uint64_t>(p, bits);
}

// Reads with no bounds check of its own, so a caller must first prove that enough bytes remain.
template <typename T>
T Get(const uchar*& p)
{
    const T v = qFromLittleEndian<T>(p);
    p += sizeof(T);
    return v;
}

double GetDouble(const uchar*& p)
{
    const std::uint64_t bits = Get<std::uint64_t>(p);
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The store's result as the last error: ERROR_SUCCESS on success.
BOOL Done(BOOL ok)
{
    // On failure the last error is left as the store call set it.
    if (ok)
        SetLastError(ERROR_SUCCESS);
    return ok;
}

} // namespace

BOOL WriteCountSnapshot(SettingsStore& store, const QString& section, const QString& valueName, int countryCode,
                        const QList<_COUNT_ITEM>& items)
{
    const std::int64_t n = items.size();
    // The count goes into an i32 field, and where qsizetype is 32 bits even 107374182 items need 8
    // + 20 × 107374182 = 2147483648 bytes, one more than fits.
    if (n > std::numeric_limits<std::int32_t>::max() || kHeaderBytes + kItemBytes * n > std::numeric_limits<qsizetype>::max()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // Uninitialized is enough because the loop writes every byte; for example, 3 items fill
    // exactly 8 + 60 = 68 bytes.
    QByteArray value(qsizetype(kHeaderBytes + kItemBytes * n), Qt::Uninitialized);
    uchar* p = reinterpret_cast<uchar*>(value.data());
    Put<std::int32_t>(p, std::int32_t(n));
    Put<std::int32_t>(p, countryCode);
    for (const _COUNT_ITEM& item : items) {
        Put<std::uint32_t>(p, item.ctryCd);
        PutDouble(p, item.amt);
        Put<std::uint32_t>(p, item.flgs);
        Put<std::int32_t>(p, item.cnt);
    }
    return Done(store.WriteBinary(valueName, value, section));
}

BOOL ReadCountSnapshot(const SettingsStore& store, const QString& section, const QString& valueName,
                       QList<_COUNT_ITEM>& items, int* countryCode)
{
    items.clear();
    QByteArray value;
    if (!store.ReadBinary(valueName, value, section))
        return FALSE;
    const std::int64_t size = value.size();
    // The header has to be present before its two fields can be read.
    if (size < kHeaderBytes) {
        SetLastError(ERROR_COUNT_SNAPSHOT_SHORT);
        return FALSE;
    }
    const uchar* p = reinterpret_cast<const uchar*>(value.constData());
    const std::int32_t n = Get<std::int32_t>(p);
    const std::int32_t code = Get<std::int32_t>(p);
    // The sum is done in 64 bits, so 20 × n cannot overflow. A negative n gives an expected size
    // of at most -12, which never matches, so reserve and the loop only run for a valid n.
    if (size != kHeaderBytes + kItemBytes * std::int64_t(n)) {
        SetLastError(ERROR_COUNT_SNAPSHOT_SIZE);
        return FALSE;
    }
    items.reserve(n);
    for (std::int32_t i = 0; i < n; ++i) {
        _COUNT_ITEM item;
        item.ctryCd = Get<std::uint32_t>(p);
        item.amt = GetDouble(p);
        item.flgs = Get<std::uint32_t>(p);
        item.cnt = Get<std::int32_t>(p);
        items.append(item);
    }
    // A null countryCode is allowed, and the code is only written back once the whole value has
    // been read.
    if (countryCode)
        *countryCode = code;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL DeleteSettingsValue(SettingsStore& store, const QString& valueName)
{
    return Done(store.DeleteValue(valueName, kSettings));
}

BOOL WritePettyCashColumns(SettingsStore& store, const QString& section, const QString& valueName,
                           const QList<_COL_ID_WIDTH>& cols)
{
    // Each column takes 8 bytes, so 5 columns make 40; an empty list writes an empty value.
    QByteArray value(qsizetype(kColumnBytes * cols.size()), Qt::Uninitialized);
    uchar* p = reinterpret_cast<uchar*>(value.data());
    for (const _COL_ID_WIDTH& col : cols) {
        Put<std::int32_t>(p, col.id);
        Put<std::int32_t>(p, col.width);
    }
    return Done(store.WriteBinary(valueName, value, section));
}

BOOL WritePersistentSettings(SettingsStore& store, const APP_SETTINGS_BLOCK& block)
{
    // Holds the reason for the first failed write. If a write fails while the last error still
    // says ERROR_SUCCESS, ERROR_WRITE_FAULT is recorded instead, so the returned FALSE is never
    // paired with a success code.
    DWORD firstError = ERROR_SUCCESS;
    auto check = [&firstError](BOOL written, int code) {
        if (written)
            return;
        if (firstError == ERROR_SUCCESS)
            firstError = GetLastError() != ERROR_SUCCESS ? GetLastError() : DWORD(ERROR_WRITE_FAULT);
        gEventLog.LogCode(code);
    };
    check(store.WriteString(QStringLiteral("DatabaseFolderPath"), block.DatabaseFolderPath, kSettings), 503);
    check(store.WriteString(QStringLiteral("HistoryFolderPath"), block.HistoryFolderPath, kSettings), 504);
    check(store.WriteDword(QStringLiteral("MaxNumHistoryFileEntries"), DWORD(block.MaxNumHistoryFileEntries), kSettings),
          505);
    check(WritePettyCashColumns(store, kSettings, QStringLiteral("PettyCashCols"), block.PettyCashCols), 506);
    // The first failure's reason, not the result of a later write that worked.
    SetLastError(firstError);
    return firstError == ERROR_SUCCESS;
}

BOOL WriteRegistryString(SettingsStore& store, const QString& section, const QString& valueName, const QString& text)
{
    return Done(store.WriteString(valueName, text, section));
}
