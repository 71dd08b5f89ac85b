// The handheld logger's file records (its folder listings and file sizes)
// are outside input, and the names in them become paths. Reading a record
// must stay inside the bytes that came, and a name the plain-name check
// accepts must not lead out of the experiments folder on the device or the
// chosen folder here.
//
// Input: the bytes of one file record, as many as the device sent.
#include "hardware/wired/sensorbus/logger/QvxDevicePaths.h"
#include "hardware/wired/sensorbus/logger/QvxFileRecord.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    const int length = int(std::min<std::size_t>(size, 4096));
    const QString name = QvxFileRecord::NameOf(data, length);
    QvxFileRecord::SizeOf(data, length);
    if (name.size() > std::max(0, (length - QvxFileRecord::kNameOffset) / 2))
        std::abort();
    if (!QvxDevicePaths::IsPlainExperimentName(name, "fuzz"))
        return 0;
    const QString folder = QvxDevicePaths::ExperimentsFolder(QvxDevicePaths::kRamVolume);
    const QString devicePath = QvxDevicePaths::ExperimentFile(QvxDevicePaths::kRamVolume, name);
    if (devicePath.lastIndexOf(QLatin1Char('\\')) != folder.size() || name == QLatin1String(".."))
        std::abort();
    const QString localPath = QvxDevicePaths::LocalFileName(QStringLiteral("/chosen"), name);
    if (localPath.lastIndexOf(QLatin1Char('/')) != QStringLiteral("/chosen").size())
        std::abort();
    return 0;
}
