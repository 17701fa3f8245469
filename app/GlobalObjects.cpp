/*
 * The constructor reads the package state first because the event log is started with it; the
 * destructor unloads strings, stops the log and clears the state.
 */
#include "app/GlobalObjects.h"

#include "app/SystemInfo.h"
#include "foundation/EventLog.h"
#include "foundation/LocalizedStrings.h"

#include <QString>

CGlobalObjects::CGlobalObjects()
{
    gnPackageState = GetProcessPackageState();
    gEventLog.Start(QString::fromUtf16(kEventSourceTitle), QString::fromUtf16(kProgramVersion), gnPackageState);
}

CGlobalObjects::~CGlobalObjects()
{
    gStrings.Unload();
    gEventLog.Stop();
    gnPackageState = 0;
}
