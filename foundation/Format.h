#pragma once
// printf-style formatting of 16-bit text, always in the C locale.
//
// The program's log lines, SQL texts, HTML and messages are written as printf
// formats ("%s", "%d", "0x%x", "%I64d", "%0*u", "%f" ...). FormatString takes
// such a format at run time with typed arguments. An argument that does not
// suit its conversion, or a missing one, prints as "<?>"; nothing is undefined.
//
// Integer conversions follow the Windows sizes: no length modifier, "h" and
// "l" are 32-bit, "ll", "I64", "I", "z", "j" and "t" are 64-bit, "hh" is 8-bit.
// "%s", "%S", "%hs", "%ls" all take any text argument.
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class FmtArg {
public:
    enum class Kind { Signed, Unsigned, Double, Text, Pointer, Char };

    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                 !std::is_same_v<T, char16_t> && !std::is_same_v<T, wchar_t>)
    FmtArg(T v) noexcept
    {
        if constexpr (std::is_signed_v<T>) {
            m_kind = Kind::Signed;
            m_i = static_cast<std::int64_t>(v);
        } else {
            m_kind = Kind::Unsigned;
            m_u = static_cast<std::uint64_t>(v);
        }
    }
    template <typename T>
        requires std::is_enum_v<T>
    FmtArg(T v) noexcept : FmtArg(static_cast<std::underlying_type_t<T>>(v))
    {
    }
    FmtArg(bool v) noexcept : m_kind(Kind::Signed), m_i(v ? 1 : 0) {}
    FmtArg(char c) noexcept : m_kind(Kind::Char), m_u(static_cast<unsigned char>(c)) {}
    FmtArg(char16_t c) noexcept : m_kind(Kind::Char), m_u(c) {}
    FmtArg(QChar c) noexcept : m_kind(Kind::Char), m_u(c.unicode()) {}
    FmtArg(double v) noexcept : m_kind(Kind::Double), m_d(v) {}
    FmtArg(float v) noexcept : m_kind(Kind::Double), m_d(v) {}
    FmtArg(const QString& s) noexcept : m_kind(Kind::Text), m_text(s) {}
    FmtArg(QStringView s) noexcept : m_kind(Kind::Text), m_text(s) {}
    FmtArg(const char16_t* s) noexcept : m_kind(Kind::Text), m_text(s ? QStringView(s) : QStringView()), m_null(!s) {}
    // Narrow texts are UTF-8; the bytes are converted when the argument is printed.
    FmtArg(const char* s) noexcept : m_kind(Kind::Text), m_narrow(s ? std::string_view(s) : std::string_view()), m_isNarrow(true), m_null(!s) {}
    FmtArg(const std::string& s) noexcept : m_kind(Kind::Text), m_narrow(s), m_isNarrow(true) {}
    FmtArg(const QByteArray& s) noexcept : m_kind(Kind::Text), m_narrow(s.constData(), size_t(s.size())), m_isNarrow(true) {}
    FmtArg(const void* p) noexcept : m_kind(Kind::Pointer), m_u(reinterpret_cast<std::uintptr_t>(p)) {}
    FmtArg(std::nullptr_t) noexcept : m_kind(Kind::Pointer), m_u(0) {}

    Kind kind() const noexcept { return m_kind; }
    std::int64_t asSigned() const noexcept { return m_kind == Kind::Signed ? m_i : static_cast<std::int64_t>(m_u); }
    std::uint64_t asUnsigned() const noexcept { return m_kind == Kind::Signed ? static_cast<std::uint64_t>(m_i) : m_u; }
    double asDouble() const noexcept { return m_d; }
    bool isNullText() const noexcept { return m_null; }
    // Appends the text argument to out (with at most maxUnits UTF-16 units when maxUnits >= 0).
    QString text() const;

private:
    Kind m_kind;
    union {
        std::int64_t m_i;
        std::uint64_t m_u = 0;
        double m_d;
    };
    QStringView m_text;
    std::string_view m_narrow;
    bool m_isNarrow = false;
    bool m_null = false;
};

// Formats with the arguments given; see the file comment for the rules.
QString FormatStringV(QStringView format, std::span<const FmtArg> args);

template <typename... A>
QString FormatString(QStringView format, const A&... args)
{
    if constexpr (sizeof...(A) == 0) {
        return FormatStringV(format, {});
    } else {
        const FmtArg list[] = {FmtArg(args)...};
        return FormatStringV(format, std::span<const FmtArg>(list, sizeof...(A)));
    }
}

// Overload for narrow (UTF-8) format literals.
template <typename... A>
QString FormatString(const char* format, const A&... args)
{
    return FormatString(QStringView(QString::fromUtf8(format)), args...);
}
