#pragma once
// The identifier of this computer that the feedback pages carry. The
// machine id (/etc/machine-id) is private to the machine and must not leave
// it: what is sent is an HMAC-SHA256 of it under a key of this program, so
// the same computer always gives the same identifier here and nothing that
// could be matched with the ids other programs derive. A machine without a
// readable id gets a random one, kept in the settings.
#include <QString>

class SettingsStore;

// 64 lower-case hex digits, safe in a query string. machineIdPath: the file
// holding the machine id.
QString GetFeedbackMachineId(SettingsStore& profile, const QString& machineIdPath = QStringLiteral("/etc/machine-id"));

// The settings value that keeps the random identifier.
inline constexpr char16_t kFeedbackMachineIdValue[] = u"FdbkMUID";
