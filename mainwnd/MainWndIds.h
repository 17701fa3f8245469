#pragma once
// Control and command ids of the main window. A control's objectName is its id
// in decimal; a command's QAction has the id as objectName and data.

enum : int {
    // Amount block.
    IDC_ROW_AREA = 1057,
    IDC_LBL_CASH_DRAWER = 1047,
    IDC_CASH_DRAWER_AMT = 1012,
    IDC_LBL_TOTAL_COUNTED = 1058,
    IDC_TOTAL_COUNTED = 1013,
    IDC_LBL_PETTY_CASH = 1059,
    IDC_PETTY_CASH_TOTAL = 1015,
    IDC_LBL_DIFFERENCE = 1060,
    IDC_DIFFERENCE = 1014,
    IDC_SYM_BEFORE_CASH_DRAWER = 1048,
    IDC_SYM_BEFORE_TOTAL_COUNTED = 1050,
    IDC_SYM_BEFORE_PETTY_CASH = 1052,
    IDC_SYM_BEFORE_DIFFERENCE = 1054,
    IDC_SYM_AFTER_CASH_DRAWER = 1049,
    IDC_SYM_AFTER_TOTAL_COUNTED = 1051,
    IDC_SYM_AFTER_PETTY_CASH = 1053,
    IDC_SYM_AFTER_DIFFERENCE = 1055,

    // Counted-By block.
    IDC_LBL_COUNTED_BY = 1056,
    IDC_COUNTED_BY = 1017,
    IDC_ADD_USER = 1043,
    IDC_REMOVE_USER = 1042,
    IDC_DONE = 1,

    // Petty-cash panel and the logo.
    IDC_LOGO_FRAME = 1001,
    IDC_PETTY_CASH_GROUP = 1152,
    IDC_PETTY_CASH_LIST = 1046,
    IDC_ADD_PETTY_CASH = 1045,
    IDC_REMOVE_PETTY_CASH = 1044,
    IDC_PETTY_SELECTION_NOTE = 1190,

    // Rows of the count sheet, created at run time: base + the denomination's
    // index in the current currency.
    IDC_ROW_COUNT_BASE = 1500,
    IDC_ROW_NAME_BASE = 1600,
    IDC_ROW_VALUE_BASE = 1700,
    IDC_ROW_RESULT_BASE = 1800,
};

enum : int {
    ID_ACCEL_CLEAR_CASH_COUNT = 101,
    ID_FILE_CLEAR_CASH_COUNT = 32773,
};
