// The hardware set-up the program ships and restores at start: loaded by a
// real manager over the shipped datasheets, it attaches the computer's five
// built-in sensors, switched on, under the identities the file gives them.
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"

#include "core/support/XmlDocumentLoader.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/virtual/OnBoardSensorInterface.h"
#include "hardware/sensors/virtual/VirtualInterfaces.h"

#include <QtCore/QFile>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

namespace {

TEST(ShippedHardwareSettings, AttachTheFiveBuiltInSensorsSwitchedOn)
{
    TestSupport::ResourceFolderScope scope{VirtualInterfaceTestSupport::ShippedResourcesFolder()};
    ZDatasheetDatabase& datasheets = ZDatasheetDatabase::Instance();
    ASSERT_GT(datasheets.Load(), 0);
    QuarvoHardware hardware;
    RegisterVirtualInterfaces([&](int type, VirtualInterfaceMaker maker) {
        QuarvoHardware::RegisterInterfaceMaker(type, type, [&hardware, &datasheets, maker](int, int) {
            return maker(InterfaceEnvironment{&hardware, &datasheets}, true).release();
        });
    });

    QFile file(VirtualInterfaceTestSupport::ShippedResourcesFolder() +
               QStringLiteral("/Sensors/DefaultHardwareSettings.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(XmlDocumentLoader::Load(document, QString::fromUtf8(file.readAll()), QStringLiteral("shipped")));
    EXPECT_EQ(document.documentElement().tagName(), QStringLiteral("Hardware"));
    EXPECT_EQ(hardware.LoadSettings(document.documentElement()), 0);

    const QVector<Drosk::ISensor*> sensors = hardware.GetSensors();
    QVector<int> ids;
    for (Drosk::ISensor* sensor : sensors) {
        ids.append(sensor->GetId());
        const auto* quarvo = dynamic_cast<const QuarvoSensor*>(sensor);
        ASSERT_NE(quarvo, nullptr);
        EXPECT_TRUE(quarvo->IsUserTurnedOn()) << sensor->GetId();
        EXPECT_TRUE(sensor->IsConnected()) << sensor->GetId();
        EXPECT_EQ(sensor->GetUuid(),
                  QUuid(QStringLiteral("{6b656c76-616e-4523-8000-00000000%1}").arg(sensor->GetId())));
    }
    EXPECT_EQ(ids, (QVector<int>{2012, 2014, 2015, 2013, 2017}));
    QuarvoHardware::ClearInterfaceMakers();
}

}  // namespace
