#pragma once
// The key bytes of the database's value scrambling. The bytes are
// overwritten before they are released.
#include "foundation/WinTypes.h"

#include <vector>

class ValueKey {
public:
    ValueKey() = default;
    ~ValueKey() { Free(); }
    ValueKey(const ValueKey&) = delete;
    ValueKey& operator=(const ValueKey&) = delete;

    // Copies size bytes. A null pointer or a zero size is refused (FALSE) and
    // the old key stays.
    BOOL Assign(const void* bytes, DWORD size);
    void Free() noexcept;

    const unsigned char* Data() const noexcept { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    DWORD Size() const noexcept { return static_cast<DWORD>(m_bytes.size()); }
    bool IsEmpty() const noexcept { return m_bytes.empty(); }

private:
    std::vector<unsigned char> m_bytes;
};
