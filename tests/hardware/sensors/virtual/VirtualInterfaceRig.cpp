#include "hardware/sensors/virtual/VirtualInterfaceRig.h"

#include "support/Fixtures.h"

#include <QtCore/QDir>
#include <QtCore/QtEndian>

#include <cstring>

#include <gtest/gtest.h>

namespace VirtualInterfaceTestSupport {

QString ShippedResourcesFolder()
{
    return QDir(TestSupport::FixturePath(QStringLiteral("."))).absoluteFilePath(QStringLiteral("../../resources"));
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
