// The hardware set-up the program ships and restores at start: loaded by a
// real manager over the shipped datasheets, it attaches the computer's five
// built-in sensors, switched on, under the identities the file gives them.
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/support/XmlDocumentLoader.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/virtual/OnBoardSensorInterface.h"
#include "hardware/sensors/virtual/VirtualInterfaces.h"

#include <QtCore/QFile>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

namespace {

class ShippedHardwareSettings : public ::testing::Test {
protected:
    ShippedHardwareSettings()
    {
        EXPECT_GT(datasheets.Load(), 0);
        RegisterVirtualInterfaces([this](int type, VirtualInterfaceMaker maker) {
            QuarvoHardware::RegisterInterfaceMaker(type, type, [this, maker](int, int) {
                return maker(InterfaceEnvironment{&hardware, &datasheets}, true).release();
            });
        });
        QFile file(VirtualInterfaceTestSupport::ShippedResourcesFolder() +
                   QStringLiteral("/Sensors/DefaultHardwareSettings.xml"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(
            XmlDocumentLoader::Load(document, QString::fromUtf8(file.readAll()), QStringLiteral("shipped")));
    }
    ~ShippedHardwareSettings() override { QuarvoHardware::ClearInterfaceMakers(); }

    TestSupport::ResourceFolderScope scope{VirtualInterfaceTestSupport::ShippedResourcesFolder()};
    ZDatasheetDatabase& datasheets = ZDatasheetDatabase::Instance();
    QuarvoHardware hardware;
    QDomDocument document;
};

TEST_F(ShippedHardwareSettings, AttachTheFiveBuiltInSensorsSwitchedOn)
{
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
}

// Opening a workbook loads the settings again: the sensors of the first load
// outlive their interfaces until the load ends, and whoever hears of the new
// sensors may still ask the old ones for their rates.
class SensorsTakenByALoad final : public ZEventHandlerHost {
public:
    explicit SensorsTakenByALoad(QuarvoHardware& hardware)
    {
        using Self = SensorsTakenByALoad;
        hardware.SensorRemoved.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::SensorEventArgs&>(this, &Self::OnRemoved));
        hardware.SensorAdded.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::SensorEventArgs&>(this, &Self::OnAdded));
    }

    QVector<QuarvoSensor*> taken;
    int stillOnAnInterface = 0;

private:
    void OnRemoved(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
    {
        taken.append(dynamic_cast<QuarvoSensor*>(args.sensor));
    }
    void OnAdded(Drosk::IDrosk&, Drosk::SensorEventArgs&)
    {
        for (const QuarvoSensor* sensor : std::as_const(taken)) {
            if (sensor->GetQuarvoInterface() != nullptr)
                ++stillOnAnInterface;
            EXPECT_GE(sensor->GetMinSampleRate(), 0.0);
        }
    }
};

TEST_F(ShippedHardwareSettings, ASecondLoadLeavesTheTakenSensorsWithoutTheirDeletedInterface)
{
    ASSERT_EQ(hardware.LoadSettings(document.documentElement()), 0);
    SensorsTakenByALoad watch(hardware);
    EXPECT_EQ(hardware.LoadSettings(document.documentElement()), 0);
    EXPECT_EQ(watch.taken.size(), 5);
    EXPECT_EQ(watch.stillOnAnInterface, 0);
    EXPECT_EQ(hardware.GetSensors().size(), 5);
}

}  // namespace
