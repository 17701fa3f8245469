#pragma once
// The program's global objects, built in one known order: main() makes one
// CGlobalObjects right after the QApplication and before anything else, and
// its destruction at the end of main() takes them down in reverse order.
// Nothing here depends on the order in which files are initialised.
//
// Order of building: the package state (gnPackageState), the event logger
// (gEventLog, source "Pelkora - Vontaro", version "1.3.17"), the string array
// (gStrings: starts empty; the start-up loads it). The application object
// comes after this one and goes before it.
class CGlobalObjects {
public:
    CGlobalObjects();
    ~CGlobalObjects();
    CGlobalObjects(const CGlobalObjects&) = delete;
    CGlobalObjects& operator=(const CGlobalObjects&) = delete;
};
