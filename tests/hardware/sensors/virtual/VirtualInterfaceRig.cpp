#include "hardware/sensors/virtual/VirtualInterfaceRig.h"

#include "support/ShippedResources.h"

#include <QtCore/QtEndian>

#include <cstring>

#include <gtest/gtest.h>

namespace VirtualInterfaceTestSupport {

QString ShippedResourcesFolder()
{
    const QString folder = TestSupport::ShippedResourcesFolder();
    EXPECT_FALSE(folder.isEmpty());
    return folder;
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
