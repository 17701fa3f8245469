#pragma once
// A program's product name and four-part version; a part that is not known
// is 0xFFFF. Copies copy all five fields.
#include <QString>

#include <cstdint>

struct FileVersionInfo {
    static constexpr std::uint16_t kUnknown = 0xFFFF;

    QString productName;
    std::uint16_t major = kUnknown;
    std::uint16_t minor = kUnknown;
    std::uint16_t build = kUnknown;
    std::uint16_t revision = kUnknown;
};
