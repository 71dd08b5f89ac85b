// The sensor handler's display queries and sensor-specific settings.
#include "app/engine/sensorhandler/SensorHandlerFixture.h"

#include "app/engine/shim/DeviceStateStore.h"
#include "core/support/Base64.h"
#include "hardware/bluetooth/interface/BLEInterface.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/api/NullOutput.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "support/LogCapture.h"

#include <QtXml/QDomDocument>

namespace SensorHandlerTests {
namespace {

// Base64 turns each started group of 3 bytes into 4 characters, and one more is needed for the
// end: 17 bytes make 6 groups, so 24 characters plus 1 is 25. The buffer starts zeroed and the
// result is read up to the first zero byte.
std::string Base64Of(const std::string& text)
{
    std::vector<char> encoded(4 * ((text.size() + 2) / 3) + 1);
    Base64Encode(reinterpret_cast<const quint8*>(text.data()), static_cast<int>(text.size()), encoded.data());
    return std::string(encoded.data());
}

class SensorHandlerDisplaysTest : public SensorHandlerFixture {
protected:
    // The hardware is read through OnEngine rather than directly from the test. The count is
    // captured by reference, so this relies on the work having finished when OnEngine returns.
    int HardwareSensorCount()
    {
        int count = 0;
        OnEngine([&] { count = Shim().GetHardware()->GetSensors().size(); });
        return count;
    }
};

TEST_F(SensorHandlerDisplaysTest, TheOnBoardScopeSensorAllowsScopeAndFftAndABoundGeneratorAllowsAllThree)
{
    // The whole object is compared, so a key that is added or dropped fails the test as much as a
    // changed value does.
    JsonObject expected{{"sigGenAllowed", false},      {"scopeAllowed", true},        {"fftAllowed", true},
                        {"airvaneAllowed", false},     {"torqletAllowed", false},     {"vectorDisplayAllowed", false},
                        {"lobberAllowed", false},      {"plumbetAllowed", false},     {"meltTempAllowed", false},
                        {"gmCounterAllowed", false},   {"compassAllowed", false}};
    EXPECT_EQ(Ask("querySensorDisplayAllowed"), JsonValue(expected));

    TestSupport::NullOutput generator;
    // Binding an output is not enough: the generator is offered once connected is set as well, and
    // that is the one key which then changes.
    OnEngine([&] {
        Shim().GetSigGenOutput().output = &generator;
        Shim().GetSigGenOutput().connected = false;
    });
    EXPECT_EQ(Ask("querySensorDisplayAllowed").AsObject().at("sigGenAllowed"), JsonValue(false))
        << "bound but not connected";
    OnEngine([&] { Shim().GetSigGenOutput().connected = true; });
    expected["sigGenAllowed"] = true;
    EXPECT_EQ(Ask("querySensorDisplayAllowed"), JsonValue(expected));
    // The shim holds a pointer to the local generator, so it has to be unbound before the
    // generator goes out of scope.
    OnEngine([&] { Shim().GetSigGenOutput().Unbind(); });
}

// A cart that knows its launcher but has it unplugged offers no launcher
// panel, until a workbook's launcher setting holds the launcher.
TEST_F(SensorHandlerDisplaysTest, ACartsAccessoryIsOfferedOnceARestoredSettingHoldsIt)
{
    std::unique_ptr<BLEInterface> cart;
    OnEngine([&] {
        Drosk::IDrosk* hardware = Shim().GetHardware();
        cart = std::make_unique<BLEInterface>(1029, 0, InterfaceEnvironment{hardware, &ZDatasheetDatabase::Instance()});
        cart->SetAccessory(2);
        hardware->AddInterface(cart.get(), {});
    });
    // Gathers the keys that were answered true, so the checks can ask for single displays whatever
    // else is offered.
    const auto offered = [this] {
        QStringList keys;
        const JsonValue answer = Ask("querySensorDisplayAllowed");
        for (const auto& [key, allowed] : answer.AsObject())
            if (allowed == JsonValue(true))
                keys << QString::fromStdString(key);
        return keys;
    };
    EXPECT_FALSE(offered().contains(QStringLiteral("lobberAllowed")));

    // The setting goes in through the same LoadFromXml call that reads saved device state, with
    // the hardware passed beside it. The cart itself is not touched between the two queries, so
    // the launcher appears because of the setting.
    OnEngine([&] {
        QDomDocument document;
        document.setContent(QStringLiteral(
            R"(<TrundleAccessoryState><LobberState LobberTriggerType="1" LobberTriggerDistance="0.5"/></TrundleAccessoryState>)"));
        DeviceStateStore::Instance().LoadFromXml(document.documentElement(), Shim().GetHardware());
    });
    const QStringList after = offered();
    EXPECT_TRUE(after.contains(QStringLiteral("lobberAllowed")));
    for (const char* other : {"airvaneAllowed", "torqletAllowed", "vectorDisplayAllowed", "plumbetAllowed"})
        EXPECT_FALSE(after.contains(QLatin1String(other))) << other;

    // release() gives up the test's ownership first, since the cart would otherwise be deleted
    // twice. The state store is one shared instance, so it is reset as well, or the launcher
    // setting would still be there for later tests.
    OnEngine([&] {
        // The manager deletes an interface it lets go.
        Shim().GetHardware()->RemoveInterface(cart.release(), false, false);
        DeviceStateStore::Instance() = DeviceStateStore();
    });
}

TEST_F(SensorHandlerDisplaysTest, SalinityAndDeclinationAreTheFirstConstantsValue)
{
    FakeHandlerSensor& sensor = MakeSensor(1000);
    FakeHandlerMeasurement& salinity = MakeMeasurement(3, sensor);
    FakeHandlerMeasurement& declination = MakeMeasurement(100, sensor);
    salinity.value = 35.1;
    sensor.constants = {&salinity, &declination};
    Announce(sensor);
    // The closing brace is left off so that each request can add its own parameters before ending
    // the object.
    const std::string euid = R"({"sensorEUID":")" + EuidOf(sensor) + R"(")";
    // The value passes through a float on its way out: 35.1 comes back as about 35.0999985, which
    // is why the expectation is a widened 35.1f. The 12.5 used below is exact in a float and comes
    // back unchanged.
    EXPECT_EQ(Ask("getOdoSalinity", euid + "}"), JsonValue(static_cast<double>(35.1f)));
    EXPECT_EQ(Ask("setOdoSalinity", euid + R"(,"salinity":12.5})"), JsonValue(true));
    EXPECT_EQ(salinity.value, 12.5);

    // Looked up in the same resources the handler uses, so the expectation holds whatever language
    // is loaded.
    const std::string translation =
        ZHWResourceInfo::Instance().TranslateMeasurementName(QStringLiteral("Declination")).toStdString();
    EXPECT_EQ(Ask("getDeclination", euid + "}"),
              JsonValue(JsonObject{{"Declination", 12.5}, {"DeclinationTranslation", translation}}))
        << "the first constant's value, since one constant is measurement 100";
    // Without a sensor the answer keeps its form, with 0 as the value and the translated name
    // still filled in.
    EXPECT_EQ(Ask("getDeclination"),
              JsonValue(JsonObject{{"Declination", 0.0}, {"DeclinationTranslation", translation}}));

    FakeHandlerSensor& bare = MakeSensor(1001);
    Announce(bare);
    const std::string bareEuid = R"({"sensorEUID":")" + EuidOf(bare) + R"(")";
    // Without constants there is nothing to read or set: the getter answers null and the setter
    // false. The setter also answers false when the constant exists but the salinity is missing.
    EXPECT_EQ(Ask("getOdoSalinity", bareEuid + "}"), JsonValue());
    EXPECT_EQ(Ask("setOdoSalinity", bareEuid + R"(,"salinity":1})"), JsonValue(false));
    EXPECT_EQ(Ask("setOdoSalinity", euid + "}"), JsonValue(false));
}

TEST_F(SensorHandlerDisplaysTest, ProbeWritesAnswerTheirDocumentedObjects)
{
    FakeHandlerSensor& sensor = MakeSensor(1000);
    sensor.connected = false;
    Announce(sensor);
    const std::string euid = R"({"sensorEUID":")" + EuidOf(sensor) + R"(")";
    // A disconnected sensor and a request without a sensor get the same object, so the answer
    // alone does not tell them apart.
    EXPECT_EQ(Ask("setOzoneSensitivity", euid + R"(,"sensitivity":"-50.50 2105"})"),
              JsonValue(JsonObject{{"connected", false}, {"errorCode", 0}, {"success", false}}));
    EXPECT_EQ(Ask("setOzoneSensitivity", "{}"),
              JsonValue(JsonObject{{"connected", false}, {"errorCode", 0}, {"success", false}}));
    // A sensor that takes no cap coefficients reports the code of that.
    EXPECT_EQ(Ask("setOdoCapCoefficient", euid + R"(,"coefficient":"1 2 3"})"),
              JsonValue(JsonObject{{"error", JsonObject{{"code", -2}}}, {"result", false}}));
    // A missing coefficient gives null instead of the error object, while the beeps setter below
    // answers false for its missing parameter.
    EXPECT_EQ(Ask("setOdoCapCoefficient", euid + "}"), JsonValue());
    EXPECT_EQ(Ask("setGMCounterBeepsEnabled", euid + "}"), JsonValue(false));
    EXPECT_EQ(Ask("setGMCounterBeepsEnabled", euid + R"(,"beepsEnabled":true})"), JsonValue(false))
        << "a sensor without an interface takes no beeps";
    EXPECT_EQ(Ask("isWritingDataToFile"), JsonValue(false));
}

TEST_F(SensorHandlerDisplaysTest, PropertyStringsComeInTheirIdOrder)
{
    const JsonValue strings = Ask("getSensorPropertyStrings");
    ASSERT_TRUE(strings.IsArray());
    // Stops the test before the loop indexes three entries.
    ASSERT_EQ(strings.AsArray().size(), 3u);
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    const std::pair<int, const char*> expected[] = {{2369, "MotionRange"}, {2370, "MotionLong"}, {2371, "MotionShort"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const JsonObject& entry = strings.AsArray()[i].AsObject();
        EXPECT_EQ(entry.at("stringID"), JsonValue(expected[i].first));
        EXPECT_EQ(entry.at("stringValue"),
                  JsonValue(resources.TranslateMeasurementName(QString::fromLatin1(expected[i].second)).toStdString()));
    }
}

// The answer is true for each request, good or bad, so success has to be read from the sensor
// count and the log.
TEST_F(SensorHandlerDisplaysTest, ASensorAddedFromXmlReachesTheHardwareOnlyWhenItParsed)
{
    TestSupport::LogCapture log;
    const int before = HardwareSensorCount();
    // From the first to the last: no XML, a number in place of text, text that is not Base64, and
    // valid Base64 of a tag that is never closed. The message is expected twice, for the two that
    // supply text; the others are passed over without it.
    for (const std::string& params :
         {std::string("{}"), std::string(R"({"sensorXml64":5})"), std::string(R"({"sensorXml64":"%%%%"})"),
          R"({"sensorXml64":")" + Base64Of("<Sensor ID=\"2015\"") + R"("})"}) {
        EXPECT_EQ(Ask("syncHWSensorAdded", params), JsonValue(true)) << params;
    }
    EXPECT_EQ(HardwareSensorCount(), before);
    EXPECT_EQ(log.Count(QStringLiteral("SensorHandler::SyncHWSensorAdded: the sensor XML did not decode or parse")), 2);

    // A new EUID for each run keeps this sensor from matching one the hardware already has, so the
    // count must rise by exactly one.
    const QUuid euid = QUuid::createUuid();
    const std::string xml =
        "<Sensor ID=\"2015\" EUID=\"" + euid.toString(QUuid::WithBraces).toStdString() + "\"/>";
    EXPECT_EQ(Ask("syncHWSensorAdded", R"({"sensorXml64":")" + Base64Of(xml) + R"("})"), JsonValue(true));
    EXPECT_EQ(HardwareSensorCount(), before + 1);
}

}  // namespace
}  // namespace SensorHandlerTests
