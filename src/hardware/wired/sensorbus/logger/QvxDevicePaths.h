#pragma once

#include <QtCore/QString>

// The handheld logger's file-system paths and their copies' names on the
// computer. Device paths use "\" and begin with two of them; the root is
// "\\", a volume ("__ram" or "__flash") is "\\" + volume, and its
// experiment files (without extension) lie in "\\" + volume +
// "\experiments". Their copies on the computer end in ".qvx" and use "/".
namespace QvxDevicePaths {

inline const QString kRamVolume = QStringLiteral("__ram");
inline const QString kFlashVolume = QStringLiteral("__flash");
inline const QString kLocalExtension = QStringLiteral(".qvx");

QString RootFolder();
QString ExperimentsFolder(const QString& volume);
QString ExperimentFile(const QString& volume, const QString& name);
// folder + "\" + name + ".qvx", every "\" then made "/".
QString LocalFileName(const QString& folder, const QString& name);
// The device file a local ".qvx" file (any case) is copied to; empty for a
// name without that extension.
QString DeviceFileName(const QString& volume, const QString& localFileName);
// Every "\" made "/".
QString ToLocalSeparators(QString path);

// A name from the device or the page that is about to become part of a path
// here or on the device must be a plain file name: no separator, "." or
// "..", drive or control character. Logs the refusal under `caller`.
bool IsPlainExperimentName(const QString& name, const char* caller);

}  // namespace QvxDevicePaths
