#include "hardware/sensors/virtual/VirtualInterfaceRig.h"

#include "support/Fixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <cstring>

#include <gtest/gtest.h>

namespace VirtualInterfaceTestSupport {

QString ShippedResourcesFolder()
{
    // The program finds them in a Sensors folder of its resources, as the
    // build lays them out beside it: one copy for the whole test run.
    static const QTemporaryDir resources;
    static const bool copied = [] {
        const QDir shipped(QDir(TestSupport::FixturePath(QStringLiteral("."))).absoluteFilePath(
            QStringLiteral("../../share/kelvane")));
        const QDir sensors(resources.path() + QStringLiteral("/Sensors"));
        bool done = QDir().mkpath(sensors.path());
        for (const QString& name : shipped.entryList({QStringLiteral("*.xml"), QStringLiteral("*.txt")}, QDir::Files))
            done = QFile::copy(shipped.filePath(name), sensors.filePath(name)) && done;
        return done;
    }();
    EXPECT_TRUE(copied);
    return resources.path();
}

ShippedDatasheetRig::ShippedDatasheetRig()
{
    EXPECT_GT(database.Load(), 0) << qPrintable(ShippedResourcesFolder());
}

bool ScriptedAdapter::ReadSamples(std::vector<quint8>& records)
{
    records.clear();
    if (pending.empty())
        return false;
    for (double value : pending.front()) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        quint8 bytes[sizeof bits];
        qToLittleEndian(bits, bytes);
        records.insert(records.end(), bytes, bytes + sizeof bits);
    }
    pending.pop_front();
    return true;
}

}  // namespace VirtualInterfaceTestSupport
