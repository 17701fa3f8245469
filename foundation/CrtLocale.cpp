#include "foundation/CrtLocale.h"

#include "foundation/LastError.h"

#include <cerrno>
#include <utility>

CCrtLocale::CCrtLocale(CCrtLocale&& other) noexcept
    : m_locale(std::exchange(other.m_locale, locale_t(0))), m_name(std::move(other.m_name))
{
}

CCrtLocale& CCrtLocale::operator=(CCrtLocale&& other) noexcept
{
    if (this != &other) {
        Free();
        m_locale = std::exchange(other.m_locale, locale_t(0));
        m_name = std::move(other.m_name);
    }
    return *this;
}

BOOL CCrtLocale::Create(const QString& name)
{
    Free();
    if (name.isEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const QByteArray bytes = name.toUtf8();
    errno = 0;
    locale_t l = newlocale(LC_ALL_MASK, bytes.constData(), locale_t(0));
    if (!l) {
        SetLastErrorFromErrno(errno ? errno : ENOENT);
        return FALSE;
    }
    m_locale = l;
    m_name = name;
    return TRUE;
}

void CCrtLocale::Free() noexcept
{
    if (m_locale)
        freelocale(m_locale);
    m_locale = locale_t(0);
    m_name.clear();
}
