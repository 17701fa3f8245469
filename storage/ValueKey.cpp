/*
 * Owns key bytes: Assign copies first and frees the old key only after the copy exists, and Free
 * zeroes before releasing.
 */
#include "storage/ValueKey.h"

#include <cstring>

BOOL ValueKey::Assign(const void* bytes, DWORD size)
{
    if (!bytes || size == 0)
        return FALSE;
    std::vector<unsigned char> copy(size);
    std::memcpy(copy.data(), bytes, size);
    Free();
    m_bytes = std::move(copy);
    return TRUE;
}

void ValueKey::Free() noexcept
{
    // Writing through a volatile pointer keeps the zeroing stores from being dropped as dead
    // before clear().
    volatile unsigned char* p = m_bytes.data();
    for (size_t i = 0; i < m_bytes.size(); ++i)
        p[i] = 0;
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}
