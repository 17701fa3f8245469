#pragma once
// The fixed-width types and result values the program's interfaces are written in.
#include <cstdint>

using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LCID = std::uint32_t;
using BOOL = int;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
