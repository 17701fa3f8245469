#pragma once
// The program's own SHA-1.
//
// Every input element fills one 16-bit slot of the block and counts 8 bits of
// message length, whatever its width. A slot's value is shifted into its
// word without masking, so the high byte of a 16-bit unit spills into the
// neighbouring byte of the word (and the high byte of a word's first slot is
// shifted out). For bytes, and for units not above 0xFF, this is standard
// SHA-1. The value scrambling key is the digest of text fed as 16-bit units,
// so this rule must not change.
#include "foundation/CancelSignal.h"
#include "foundation/WinTypes.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

class SHA1 {
public:
    SHA1() { Reset(); }
    virtual ~SHA1() = default;

    void Reset();
    void Input(const std::uint8_t* bytes, std::size_t count);
    void InputUnits(const char16_t* units, std::size_t count);
    // The units of the text up to its first NUL (or its end).
    void InputString(QStringView text);
    // The digest words H0..H4. FALSE with the last error set to the stored
    // code when the input was refused (13: more than 2^64 - 1 bits,
    // 327: input after Result).
    BOOL Result(std::uint32_t digest[5]);

    // Feeds the bytes of a file in 64 KiB chunks; the stop signal is polled
    // before each chunk (ERROR_REQUEST_ABORTED). FALSE with the last error set.
    BOOL HashFile(const QString& path, const CancelSignal& stop = CancelSignal());

    static constexpr DWORD kErrorLengthOverflow = 13;
    static constexpr DWORD kErrorInputAfterResult = 327;

private:
    bool AcceptsInput();
    void InputSlot(std::uint16_t value);
    void ProcessBlock();
    void PadMessage();

    std::uint32_t m_h[5] = {};
    std::uint32_t m_lengthLow = 0;
    std::uint32_t m_lengthHigh = 0;
    int m_blockIndex = 0;
    std::uint16_t m_block[64] = {};
    bool m_computed = false;
    bool m_corrupted = false;
    DWORD m_errorCode = 0;
};

// 0: text holds the digest of the file as "%08X%08X%08X%08X%08X" (H0 first);
// 1: the file could not be hashed; -1: no digest was produced.
int Sha1HexOfFile(const QString& path, const CancelSignal& stop, QString& text);
