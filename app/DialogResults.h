#pragma once
// Results of dialogs and message boxes, as the program's callers compare them.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// A dialog that does not fit on its screen ends with this result to be built
// again one point smaller.
inline constexpr int kRescaleDialogResult = 7919;
