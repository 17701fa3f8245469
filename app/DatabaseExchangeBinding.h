#pragma once
// The database export, import and reset bound to the running program: its
// database and crypto service, the reopening of the database after an
// export, and the main window's two private messages of a database swap.
// The main window hands in the two messages (app/ cannot name it).
#include "storage/DatabaseExchange.h"

#include <functional>

class CPelkoraApp;

// sendReopen sends the main window WM_APP+13 with wParam (lParam 0) and
// returns its answer; postReload posts WM_APP+14.
DatabaseExchangeHost BindDatabaseExchangeHost(CPelkoraApp& app, std::function<qintptr(qintptr wParam)> sendReopen,
                                              std::function<BOOL()> postReload);

// A new export state of the program, with the "Pbkdf2IterExpDb" setting.
std::shared_ptr<ExportState> MakeExportState(CPelkoraApp& app, const DatabaseExchangeHost& host);
