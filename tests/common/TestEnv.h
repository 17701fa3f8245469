#pragma once
// The environment every test program runs in: a private home and XDG folders
// under a temporary folder, so that no test reads or writes the user's files.
#include <QString>

namespace TestEnv {
// The temporary root of this test run (removed at exit).
QString Root();
// The folder of the test sources (fixtures live under it).
QString SourceDir();
} // namespace TestEnv
