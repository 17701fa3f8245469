/*
 * Maps names to row indices of the localized string array. A name only selects a row, so changing
 * a value makes it show whatever text sits at the new row. Values are grouped by the screen that
 * uses them, not by number, and one group often mixes low indices with indices above 1110.
 */
#pragma once
// Names of the entries of the localized string array: gStrings.GetString(IDS_DATE).
// The texts are the rows of resources/strings.tsv with the same index. Rows
// 145-1110, 1112-1126, 1237-1248, 1252-1262, 1265-1284 and 1287-1301 hold the
// denomination names of the built-in country table (resources/denominations.tsv).

// The developers' support address, the %s (or #E#, #DEV#) of the messages that
// ask the user to contact the developers.
inline constexpr char16_t kSupportEmail[] = u"support@vontaro.example";
// The product web site: every page the program opens (manual, tutorials, FAQ,
// feedback, updates, the report footers) is a path on this host.
inline constexpr char16_t kWebHost[] = u"https://www.vontaro.example";

// The translation's country code ("1" English, "7" Russian).
inline constexpr int IDS_UI_COUNTRY_CODE                   = 0;

// Start-up, database and locale failures.
inline constexpr int IDS_FATAL_LOAD_STRINGS                = 1;
// 1111 lies between the denomination rows 145-1110 and 1112-1126, so it does not overlap a
// denomination name.
inline constexpr int IDS_ERR_OPEN_MAIN_WINDOW              = 1111;
// 58-68 are spread across this group out of order: 60-63 first, then 58-59, then 64-68.
inline constexpr int IDS_ERR_LOCALE_SETUP                  = 60;
inline constexpr int IDS_LOCALE_DEFAULT_AND_US             = 61;
inline constexpr int IDS_LOCALE_US                         = 62;
inline constexpr int IDS_LOCALE_DEFAULT                    = 63;
inline constexpr int IDS_ERR_LOAD_COUNTRY_DATA             = 58;
inline constexpr int IDS_ERR_LOAD_PERSISTENT_DATA          = 59;
inline constexpr int IDS_ERR_CONVERT_DATABASE              = 64;
inline constexpr int IDS_ERR_DATABASE_VERSION              = 65;
inline constexpr int IDS_ERR_WRONG_DATABASE_FILE           = 66;
inline constexpr int IDS_ERR_READ_DATABASE_INFO            = 67;
inline constexpr int IDS_ERR_OPEN_DATABASE                 = 68;

// Count sheet, totals and the Done flow.
inline constexpr int IDS_ASK_CLEAR_COUNT                   = 99;
// 99-110 run without a break, in declaration order.
inline constexpr int IDS_ASK_RESTORE_LAST_COUNT            = 100;
inline constexpr int IDS_ERR_SAVE_COUNT                    = 101;
inline constexpr int IDS_ACC_NEGATIVE                      = 102;
inline constexpr int IDS_ACC_NOT_AVAILABLE                 = 103;
inline constexpr int IDS_ACC_OVER                          = 104;
inline constexpr int IDS_ACC_UNDER                         = 105;
inline constexpr int IDS_ACC_ADD_PETTY_CASH_ITEM           = 106;
inline constexpr int IDS_ACC_REMOVE_PETTY_CASH_ITEMS       = 107;
inline constexpr int IDS_ACC_ADD_COUNTED_BY                = 108;
inline constexpr int IDS_ACC_REMOVE_COUNTED_BY             = 109;
inline constexpr int IDS_ACC_CASH_DRAWER_AMOUNT            = 110;

// Counted-By users and the petty-cash panel.
inline constexpr int IDS_ASK_REMOVE_USED_NAME              = 111;
// The four column names take 69-72, and the amount word takes 1145, just after the row of
// IDS_ASK_ACCESSIBILITY_REQUEST (1144).
inline constexpr int IDS_PETTY_COL_ITEM                    = 69;
inline constexpr int IDS_PETTY_COL_DATE                    = 70;
inline constexpr int IDS_PETTY_COL_AMT                     = 71;
inline constexpr int IDS_PETTY_COL_USER                    = 72;
inline constexpr int IDS_AMOUNT_WORD                       = 1145;
// 112-117 continue directly from IDS_ASK_REMOVE_USED_NAME (111).
inline constexpr int IDS_ADDED_BY_WORDS                    = 112;
inline constexpr int IDS_ASK_REMOVE_PETTY_ITEM             = 113;
inline constexpr int IDS_PETTY_ADDED_BY                    = 114;
inline constexpr int IDS_ASK_REMOVE_PETTY_ITEMS            = 115;
inline constexpr int IDS_TOTAL                             = 116;
inline constexpr int IDS_PETTY_SELECTED_SUM                = 117;

// Currency-by-country menu.
inline constexpr int IDS_ERR_LOAD_COUNTRY_CONTROLS         = 118;
// 118-126 run in order through this group and the next one.
inline constexpr int IDS_MENU_DEFAULT_COUNTRY              = 119;
inline constexpr int IDS_MENU_REQUEST_ADD_COUNTRY          = 120;
inline constexpr int IDS_MENU_SEND_CURRENCY_CORRECTION     = 121;

// Main-window commands: preferences and the event-log export.
inline constexpr int IDS_PREFERENCES                       = 122;
inline constexpr int IDS_PICK_EVENT_LOG_FOLDER             = 123;
inline constexpr int IDS_EVENT_LOG_EXPORT                  = 124;
inline constexpr int IDS_ERR_SAVE_EVENT_LOG_EXPORT         = 125;
inline constexpr int IDS_EXPORTING_WAIT                    = 126;
// 1195 falls between the currency-format editor's 1194 and 1196.
inline constexpr int IDS_ERROR_WORD                        = 1195; // the "%s: (%d) %s" error lines

// Delayed-operation runner and report window.
inline constexpr int IDS_CANCEL_BUTTON                     = 1181;
// 1181 and 1182 sit between the denominations page's 1180 and 1183. 1249-1251 lie between the
// denomination rows 1237-1248 and 1252-1262.
inline constexpr int IDS_STOPPING                          = 1182;
inline constexpr int IDS_REPORT_WINDOW_TITLE               = 1249;
inline constexpr int IDS_REPORT_PRINT_PENDING              = 1250;
inline constexpr int IDS_ASK_CLOSE_PENDING_PRINT           = 1251;

// Opening reports, web pages and mail.
inline constexpr int IDS_PRINT_BUTTON                      = 3;
inline constexpr int IDS_PRINT_BUTTON_TIP                  = 4;
// 35 sits between IDS_ERR_OPEN_REPORT_FILE (34) and IDS_ERR_CREATE_REPORT_VIEW (36) of the report
// group.
inline constexpr int IDS_ASK_OPEN_REPORT_WITHOUT_PROGRAM   = 35; // #ECD# code, #EMSG# its text, #DEV# address
inline constexpr int IDS_ERR_OPEN_URL                      = 56;
// 1198 falls between the currency-format editor's 1197 and 1199.
inline constexpr int IDS_ERR_SEND_EMAIL                    = 1198;
inline constexpr int IDS_ASK_ACCESSIBILITY_REQUEST         = 1144; // %s: kSupportEmail

// Count report and the previous-counts report and CSV file.
inline constexpr int IDS_CASH_COUNTING_REPORT              = 2;
// 2 and 5-14 give the report's title and its column and total labels. 3 and 4 are the print
// button's entries.
inline constexpr int IDS_RPT_DENOMINATION                  = 5;
inline constexpr int IDS_RPT_ITEM_COUNT                    = 6;
inline constexpr int IDS_RPT_ITEM_VALUE                    = 7;
inline constexpr int IDS_RPT_AMOUNT                        = 8;
inline constexpr int IDS_RPT_INITIALS                      = 9;
inline constexpr int IDS_CASH_DRAWER_AMT                   = 10;
inline constexpr int IDS_TOTAL_COUNTED                     = 11;
inline constexpr int IDS_PETTY_CASH                        = 12;
inline constexpr int IDS_DIFFERENCE                        = 13;
inline constexpr int IDS_PRODUCED_BY                       = 14;
// 24 separates IDS_NOTE_COL_ITEM (23) from IDS_NOTE_COL_DATE (25).
inline constexpr int IDS_ERR_GENERATE_REPORT_VIEW          = 24;
inline constexpr int IDS_ERR_OPEN_REPORT_FILE              = 34;
// 127 follows the main-window block 122-126 in number.
inline constexpr int IDS_ERROR_CODE_SUFFIX                 = 127; // follows IDS_ERR_OPEN_REPORT_FILE
inline constexpr int IDS_ERR_CREATE_REPORT_VIEW            = 36;
inline constexpr int IDS_HISTORY_REPORT_TITLE              = 37;
inline constexpr int IDS_HISTORY_REPORT_HEADING            = 38;
inline constexpr int IDS_SEARCH_CRITERIA                   = 39;
inline constexpr int IDS_RANGE                             = 40;
inline constexpr int IDS_COUNTED_BY                        = 41;
inline constexpr int IDS_NUMBER_MATCHES                    = 42;
inline constexpr int IDS_DATE                              = 43;
inline constexpr int IDS_CASH_DRAWER                       = 44;
inline constexpr int IDS_BY_USER                           = 45;
inline constexpr int IDS_COIN                              = 48;
inline constexpr int IDS_BANKNOTE                          = 49;
// 1215-1221 come directly before the Settings rows 1222-1226. 1214 belongs to the Settings sheet.
inline constexpr int IDS_PREV_COUNTS_FILE_NAME             = 1215;
inline constexpr int IDS_CSV_PETTY_ITEM                    = 1216;
inline constexpr int IDS_CSV_ITEM_AMT                      = 1217;
inline constexpr int IDS_CSV_ITEM_DATE                     = 1218;
inline constexpr int IDS_CSV_ITEM_BY                       = 1219;
inline constexpr int IDS_ERR_SAVE_REPORT_FILE              = 1220;
inline constexpr int IDS_ERR_OPEN_SAVED_REPORT             = 1221;

// About box.
inline constexpr int IDS_ABOUT_CAPTION                     = 15;
// 128 and 129 follow 127.
inline constexpr int IDS_VERSION                           = 16;
inline constexpr int IDS_INSTALL_DESKTOP                   = 128;
inline constexpr int IDS_INSTALL_STORE                     = 129;

// New-denomination dialog.
inline constexpr int IDS_ADD_DENOMINATION                  = 130;
// 130-137 are consecutive.
inline constexpr int IDS_LEFT_COLUMN                       = 131;
inline constexpr int IDS_RIGHT_COLUMN                      = 132;
inline constexpr int IDS_ERR_DENOM_VALUE_NOT_NUMBER        = 133;
inline constexpr int IDS_ERR_DENOM_VALUE_NOT_POSITIVE      = 134;
inline constexpr int IDS_ERR_DENOM_VALUE_BELOW_STEP        = 135;
inline constexpr int IDS_ASK_DENOM_VALUE_USED              = 136;
inline constexpr int IDS_ASK_DENOM_NAME_BLANK              = 137;

// Previous-counts selection dialog.
inline constexpr int IDS_CMP_EQUAL                         = 81;
// The comparison rows run 81-86 in the order equal, not equal, less, less or equal, greater,
// greater or equal.
inline constexpr int IDS_CMP_NOT_EQUAL                     = 82;
inline constexpr int IDS_CMP_LESS                          = 83;
inline constexpr int IDS_CMP_LESS_OR_EQUAL                 = 84;
inline constexpr int IDS_CMP_GREATER                       = 85;
inline constexpr int IDS_CMP_GREATER_OR_EQUAL              = 86;
// The fixed ranges take 138-144, then continue at 1127 after the denomination rows 1112-1126.
inline constexpr int IDS_RANGE_LAST_5                      = 138;
inline constexpr int IDS_RANGE_LAST_10                     = 139;
inline constexpr int IDS_RANGE_LAST_25                     = 140;
inline constexpr int IDS_RANGE_LAST_50                     = 141;
inline constexpr int IDS_RANGE_LAST_100                    = 142;
inline constexpr int IDS_RANGE_TODAY                       = 143;
inline constexpr int IDS_RANGE_YESTERDAY                   = 144;
inline constexpr int IDS_RANGE_THIS_WEEK                   = 1127;
inline constexpr int IDS_RANGE_LAST_WEEK                   = 1128;
inline constexpr int IDS_RANGE_THIS_MONTH                  = 1129;
inline constexpr int IDS_RANGE_LAST_MONTH                  = 1130;
inline constexpr int IDS_ALL_COUNTS                        = 1132; // also the range combo's row 11
// 1131 is declared after 1132, so declaration order differs from index order here.
inline constexpr int IDS_RANGE_CUSTOM                      = 1131;
inline constexpr int IDS_LAST_N_COUNTS                     = 1133;
inline constexpr int IDS_PRESENT_PRINTABLE                 = 1134;
inline constexpr int IDS_PRESENT_OPEN_CSV                  = 1135;
inline constexpr int IDS_PRESENT_SAVE_CSV                  = 1136;
inline constexpr int IDS_INCLUDE_TOTALS_ONLY               = 1137;
inline constexpr int IDS_INCLUDE_FULL_COUNTS               = 1138;
inline constexpr int IDS_INCLUDE_PETTY_CASH_ONLY           = 1139;
inline constexpr int IDS_INCLUDE_ALL                       = 1140;
inline constexpr int IDS_ACC_VALUE_FOR                     = 1141;
// 90-98 hold this dialog's validation messages. 87-89 are not named in this file.
inline constexpr int IDS_ERR_NO_FROM_DATE                  = 90;
inline constexpr int IDS_ERR_NO_TO_DATE                    = 91;
inline constexpr int IDS_ASK_TO_BEFORE_FROM                = 92;
inline constexpr int IDS_ERR_DATE_RANGE                    = 93;
inline constexpr int IDS_ERR_FILTER_CASH_DRAWER            = 94;
inline constexpr int IDS_ERR_FILTER_TOTAL_COUNTED          = 95;
inline constexpr int IDS_ERR_FILTER_PETTY_CASH             = 96;
inline constexpr int IDS_ERR_FILTER_DIFFERENCE             = 97;
inline constexpr int IDS_ERR_PRESENT_AS                    = 98;
// 1142 and 1143 follow 1141. 1144 and 1145 come next in number but belong to other groups.
inline constexpr int IDS_CSV_SAVE_TITLE                    = 1142;
inline constexpr int IDS_CSV_FILE_FILTER                   = 1143;

// Database export dialog.
inline constexpr int IDS_SHOW_PASSWORD                     = 1146;
// 1146-1157 are consecutive.
inline constexpr int IDS_HIDE_PASSWORD                     = 1147;
inline constexpr int IDS_DATABASE_FILE_FILTER              = 1148;
inline constexpr int IDS_ERR_NO_EXPORT_PATH                = 1149;
inline constexpr int IDS_ERR_NO_EXPORT_PASSWORD            = 1150;
inline constexpr int IDS_ASK_EMAIL_UNENCRYPTED             = 1151;
inline constexpr int IDS_EXPORT_DEFAULT_NAME               = 1152;
inline constexpr int IDS_ERR_EXPORT_FAILED                 = 1153;
inline constexpr int IDS_FATAL_EXPORT                      = 1154;
inline constexpr int IDS_EMAIL_EXPORTED_DATABASE           = 1155;
inline constexpr int IDS_EMAIL_EXPORT_BODY                 = 1156;
inline constexpr int IDS_ERR_EMAIL_EXPORT                  = 1157;

// Database import dialog.
inline constexpr int IDS_CONFIRM_PHRASE                    = 1158; // the same in both languages
// 1158-1169 are consecutive.
inline constexpr int IDS_ERR_WRONG_CONFIRMATION            = 1159;
inline constexpr int IDS_ERR_NO_IMPORT_PATH                = 1160;
inline constexpr int IDS_ASK_IMPORT_WARNING                = 1161;
inline constexpr int IDS_ASK_RESET_WARNING                 = 1162;
inline constexpr int IDS_IMPORTING_WAIT                    = 1163;
inline constexpr int IDS_RESETTING_WAIT                    = 1164;
inline constexpr int IDS_ERR_WRONG_PASSWORD                = 1165;
inline constexpr int IDS_ERR_IMPORT_FAILED                 = 1166;
inline constexpr int IDS_ERR_RESET_FAILED                  = 1167;
inline constexpr int IDS_FATAL_IMPORT                      = 1168;
inline constexpr int IDS_FATAL_RESET                       = 1169;

// Denominations settings page.
inline constexpr int IDS_RARE                              = 1170;
// 1170-1180 are consecutive, and this group resumes at 1183 after the delayed-operation rows.
inline constexpr int IDS_VALUE                             = 1171;
inline constexpr int IDS_RARE_DENOMINATION                 = 1172;
inline constexpr int IDS_ACC_MOVE_DENOM_LEFT               = 1173;
inline constexpr int IDS_ACC_MOVE_DENOM_RIGHT              = 1174;
inline constexpr int IDS_ACC_ADD_DENOMINATION              = 1175;
inline constexpr int IDS_ACC_REMOVE_DENOMINATION           = 1176;
inline constexpr int IDS_ACC_MORE_OPTIONS                  = 1177;
inline constexpr int IDS_MENU_MOVE_TO_LEFT                 = 1178;
inline constexpr int IDS_MENU_MOVE_TO_RIGHT                = 1179;
inline constexpr int IDS_ERR_LOAD_COUNTRY_PAGE             = 1180;
inline constexpr int IDS_ASK_RESET_DENOMINATIONS           = 1183;
inline constexpr int IDS_WARN_FORMAT_ROUNDS_DENOMINATIONS  = 1184;
inline constexpr int IDS_INFO_CORRECT_FORMAT_FIRST         = 1185;
inline constexpr int IDS_ERR_COLLECT_DENOMINATIONS         = 1186;
inline constexpr int IDS_ERR_COUNTRY_FORMAT                = 1187;
inline constexpr int IDS_ERR_NO_DENOMINATION               = 1188;
inline constexpr int IDS_ERR_NO_COMMON_DENOMINATION        = 1189;
inline constexpr int IDS_ERR_DENOMINATIONS_NOT_POSITIVE    = 1190;
inline constexpr int IDS_ERR_SAVE_DENOMINATIONS            = 1191;

// Currency-format editor.
inline constexpr int IDS_CURRENCY_FORMAT                   = 1192;
// The editor's rows 1192-1210 pass over 1195 (IDS_ERROR_WORD) and 1198 (IDS_ERR_SEND_EMAIL).
inline constexpr int IDS_ERR_NO_DECIMAL_SYMBOL             = 1193;
inline constexpr int IDS_ERR_SMALLEST_DENOMINATION         = 1194;
inline constexpr int IDS_ERR_FRACTION_DIGITS               = 1196;
inline constexpr int IDS_ERR_POSITIVE_FORMAT               = 1197;
inline constexpr int IDS_ERR_NEGATIVE_FORMAT               = 1199;
inline constexpr int IDS_ERR_DECIMAL_IS_CURRENCY_SYMBOL    = 1200;
inline constexpr int IDS_ERR_CURRENCY_IS_GROUPING_SYMBOL   = 1201;
inline constexpr int IDS_ERR_DECIMAL_IS_GROUPING_SYMBOL    = 1202;
inline constexpr int IDS_ERR_SMALLEST_DENOMINATION_TOO_LOW = 1203;
inline constexpr int IDS_ASK_ADJUST_FRACTION_DIGITS        = 1204;
inline constexpr int IDS_WARN_NO_CURRENCY_SYMBOL           = 1205;
inline constexpr int IDS_WARN_CURRENCY_SYMBOL_DIGITS       = 1206;
inline constexpr int IDS_WARN_DECIMAL_SYMBOL_DIGITS        = 1207;
inline constexpr int IDS_WARN_GROUPING_SYMBOL_DIGITS       = 1208;
inline constexpr int IDS_WARNINGS_HEADER                   = 1209;
inline constexpr int IDS_ASK_CONTINUE                      = 1210;

// Settings sheet and General page.
inline constexpr int IDS_ERR_MAX_STORED_COUNTS             = 1211;
// The General page continues at 1222 after the CSV and report-file rows 1215-1221.
inline constexpr int IDS_ERR_LIMIT_COUNT_DIGITS            = 1212;
inline constexpr int IDS_ERR_COMPACT_DATABASE              = 1213;
inline constexpr int IDS_COUNTED_BY_CHECK_NONE             = 1214;
inline constexpr int IDS_COUNTED_BY_CHECK_WARN             = 1222;
inline constexpr int IDS_COUNTED_BY_CHECK_REQUIRE          = 1223;
inline constexpr int IDS_OPEN_REPORTS_BROWSER              = 1224;
inline constexpr int IDS_OPEN_REPORTS_DEFAULT_APP          = 1225;
inline constexpr int IDS_OPEN_REPORTS_BUILT_IN             = 1226;

// Advanced settings page.
inline constexpr int IDS_EVENTS_THIS_APP                   = 1227;
// 1227-1236 end just before the denomination rows 1237-1248. The page's remaining entries take
// 17-22.
inline constexpr int IDS_EVENTS_ALL                        = 1228;
inline constexpr int IDS_CSV_ENCODING_ANSI                 = 1229;
inline constexpr int IDS_CSV_ENCODING_UTF8                 = 1230;
inline constexpr int IDS_CSV_ENCODING_UTF16                = 1231;
inline constexpr int IDS_CSV_DELIM_USER_DEFAULT            = 1232;
inline constexpr int IDS_CSV_DELIM_COMMA                   = 1233;
inline constexpr int IDS_CSV_DELIM_SEMICOLON               = 1234;
inline constexpr int IDS_CSV_DELIM_TAB                     = 1235;
inline constexpr int IDS_CSV_DELIM_CUSTOM                  = 1236;
inline constexpr int IDS_ERR_EVENT_LOG_ENTRIES_MIN         = 17;
inline constexpr int IDS_ERR_PBKDF2_MIN                    = 18;
inline constexpr int IDS_ASK_PBKDF2_LARGE                  = 19;
inline constexpr int IDS_ERR_SELECT_CSV_ENCODING           = 20;
inline constexpr int IDS_WARN_CSV_DELIMITER_CORRECTED      = 21;
inline constexpr int IDS_ERR_SELECT_CSV_DELIMITER          = 22;

// Petty Cash settings page.
inline constexpr int IDS_NOTE_COL_ITEM                     = 23;
// 23 and 25-32 are used here, while 24 is IDS_ERR_GENERATE_REPORT_VIEW.
inline constexpr int IDS_NOTE_COL_DATE                     = 25;
inline constexpr int IDS_NOTE_COL_AMOUNT                   = 26;
inline constexpr int IDS_NOTE_COL_USER                     = 27;
inline constexpr int IDS_ACC_ADD_COLUMN                    = 28;
inline constexpr int IDS_ACC_REMOVE_COLUMN                 = 29;
inline constexpr int IDS_ACC_COLUMN_UP                     = 30;
inline constexpr int IDS_ACC_COLUMN_DOWN                   = 31;
inline constexpr int IDS_ERR_NO_CURRENT_COLUMN             = 32;
