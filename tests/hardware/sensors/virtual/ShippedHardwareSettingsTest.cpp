// The hardware set-up the program ships and restores at start: loaded by a
// real manager over the shipped datasheets, it attaches the computer's five
// built-in sensors, switched on, under the identities the file gives them.
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/support/XmlDocumentLoader.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/virtual/OnBoardSensorInterface.h"
#include "hardware/sensors/virtual/VirtualInterfaces.h"

#include <QtCore/QFile>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

namespace {

// Each test starts with the makers registered and the shipped settings parsed but not yet loaded;
// a test calls LoadSettings itself when it needs the sensors.
class ShippedHardwareSettings : public ::testing::Test {
protected:
    ShippedHardwareSettings()
    {
        // The checks in this constructor are EXPECT and not ASSERT, because a fatal assertion
        // returns from its function and cannot be used in a constructor. A failure here is
        // reported, and the test body may still run.
        EXPECT_GT(datasheets.Load(), 0);
        RegisterVirtualInterfaces([this](int type, VirtualInterfaceMaker maker) {
            // The maker is copied into the lambda because it is called later, during a load.
            // `true` asks for an interface being restored, whose sensors come from the settings,
            // and release() hands the finished object to the caller as a plain pointer.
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
    // The makers are registered statically but capture this fixture, so they have to be cleared
    // before its members go. The destructor body runs ahead of the members' own destruction, which
    // gives that order.
    ~ShippedHardwareSettings() override { QuarvoHardware::ClearInterfaceMakers(); }

    // Declared first so that the shipped resource folder is already in force when the datasheets
    // are fetched and loaded. The database is a shared instance, not one made for each test.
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
        // The sensor id fills the last four digits of the identity, so sensor 2012 ends in
        // 000000002012.
        EXPECT_EQ(sensor->GetUuid(),
                  QUuid(QStringLiteral("{6b656c76-616e-4523-8000-00000000%1}").arg(sensor->GetId())));
    }
    // The order is that of the channels 0 to 4, not that of the ids: 2013 sits on channel 3.
    EXPECT_EQ(ids, (QVector<int>{2012, 2014, 2015, 2013, 2017}));
}

// The shipped datasheets give every built-in measurement its unit, with the
// US default where the quantity has one, and count the built-in sensors as
// on-board: they start switched off until a set-up turns them on.
TEST_F(ShippedHardwareSettings, BuiltInSensorsAreOnBoardAndTheirMeasurementsHaveUnits)
{
    const struct {
        int sensorId;
        int measurementId;
        const char* unit;
        const char* usUnit;
    } cases[] = {
        {2012, 0, "m/s²", "m/s²"}, {2012, 1, "m/s²", "m/s²"}, {2012, 2, "m/s²", "m/s²"}, {2013, 0, "°C", "°F"},
        {2014, 0, "s", "s"},       {2015, 0, "lx", "lx"},     {2017, 0, "µT", "µT"},     {2017, 3, "µT", "µT"},
    };
    // Built directly rather than through a registered maker, so no settings take part and the
    // sensors added below show their initial state.
    OnBoardSensorInterface onBoard(InterfaceEnvironment{&hardware, &datasheets});
    for (const auto& c : cases) {
        // Names the failing row in one number: sensor 2017 with measurement 3 is traced as 201703.
        SCOPED_TRACE(c.sensorId * 100 + c.measurementId);
        int unit = 0;
        int usUnit = 0;
        ASSERT_TRUE(datasheets.GetMeasurementUnitInfo(c.sensorId, c.measurementId, unit, usUnit));
        EXPECT_EQ(datasheets.Resources().GetUnitName(unit), QString::fromUtf8(c.unit));
        EXPECT_EQ(datasheets.Resources().GetUnitName(usUnit), QString::fromUtf8(c.usUnit));
        EXPECT_TRUE(datasheets.IsSensorInGroup(c.sensorId, 22));
    }
    for (int channel = 0; channel < 5; ++channel) {
        QuarvoSensor* sensor = onBoard.AddSensorToChannel(
            onBoard.GetChannel(channel), OnBoardSensorInterface::ChannelSensorIds[std::size_t(channel)], false);
        ASSERT_NE(sensor, nullptr) << channel;
        EXPECT_TRUE(sensor->IsInSensorGroup22()) << channel;
        EXPECT_FALSE(sensor->IsUserTurnedOn()) << channel;
        for (const QuarvoMeasurement* measurement : sensor->GetMeasurementList(false)) {
            // Internal measurements are skipped, and so is measurement 1 of sensor 2014, which the
            // check after this loop expects to have no unit.
            if (measurement->IsInternal() || (sensor->GetId() == 2014 && measurement->GetId() == 1))
                continue;
            EXPECT_FALSE(datasheets.Resources().GetUnitName(measurement->GetDefaultUnit()).isEmpty())
                << sensor->GetId() << ":" << measurement->GetId();
        }
    }
    // The sound wave is a fraction of the input's full scale: no unit.
    int unit = 0;
    int usUnit = 0;
    EXPECT_FALSE(datasheets.GetMeasurementUnitInfo(2014, 1, unit, usUnit));
    double scale = 0.0;
    double offset = 0.0;
    ASSERT_TRUE(datasheets.GetUnitConversion(datasheets.FindUnitId(QStringLiteral("DegC")),
                                             datasheets.FindUnitId(QStringLiteral("DegF")), scale, offset));
    // A value converts as value * scale + offset, so 20 °C becomes 20 * 1.8 + 32 = 68 °F.
    EXPECT_DOUBLE_EQ(scale, 1.8);
    EXPECT_DOUBLE_EQ(offset, 32.0);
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

    // Not owned, and to be followed only while the load is running; afterwards the test uses just
    // the number of entries.
    QVector<QuarvoSensor*> taken;
    int stillOnAnInterface = 0;

private:
    void OnRemoved(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
    {
        taken.append(dynamic_cast<QuarvoSensor*>(args.sensor));
    }
    void OnAdded(Drosk::IDrosk&, Drosk::SensorEventArgs&)
    {
        // Runs over all the taken sensors for every sensor added, so one that is still attached
        // would be counted several times. Only a count of zero says something exact. Asking for
        // the rate also exercises a sensor that has lost its interface.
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
    // Created after the first load, so that load's own additions are not seen and the removals
    // recorded are those of the second.
    SensorsTakenByALoad watch(hardware);
    EXPECT_EQ(hardware.LoadSettings(document.documentElement()), 0);
    EXPECT_EQ(watch.taken.size(), 5);
    EXPECT_EQ(watch.stillOnAnInterface, 0);
    // Five and not ten: the second load replaces the sensors instead of adding to them.
    EXPECT_EQ(hardware.GetSensors().size(), 5);
}

}  // namespace
