/*
 * Fills a DatabaseExchangeHost with pointers into the running program and lambdas that capture it
 * by reference, so the host must not outlive the program object. MakeExportState builds an export
 * state from that host with the configured export iteration count.
 */
#include "app/DatabaseExchangeBinding.h"

#include "app/PelkoraApp.h"
#include "storage/DbLocation.h"

DatabaseExchangeHost BindDatabaseExchangeHost(CPelkoraApp& app, std::function<qintptr(qintptr wParam)> sendReopen,
                                              std::function<BOOL()> postReload)
{
    DatabaseExchangeHost host;
    host.db = &app.Db();
    host.crypto = &app.Crypto();
    // The path is computed once, from the folder setting at bind time.
    host.databasePath = GetHistoryDbPath(app.Settings().DatabaseFolderPath);
    // After an export the same file is opened again: no conversion, no backup.
    host.reopenDatabase = [&app] { return app.OpenDatabase(FALSE, FALSE); };
    host.sendReopen = std::move(sendReopen);
    host.postReload = std::move(postReload);
    host.resetCountry = [&app] { app.Settings().CntryCode = 0; };
    return host;
}

std::shared_ptr<ExportState> MakeExportState(CPelkoraApp& app, const DatabaseExchangeHost& host)
{
    auto state = std::make_shared<ExportState>(host);
    state->iterationSetting = app.Settings().opts.Pbkdf2IterExpDb;
    return state;
}
