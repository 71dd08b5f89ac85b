// How the controller follows its spectrometer through the hardware manager's
// events: the simulated spectrometer plugged into and out of the simulated
// bus, and fake interfaces raised through the manager's own events where an
// event body needs an interface the bus cannot give.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/spectrometry/support/FakeInterface.h"
#include "app/spectrometry/support/SpectrometryRig.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"

#include <memory>

namespace {

using SpectrometryTestSupport::FakeInterface;

// A fake interface with an id of its own, connected or not.
class IdentifiedInterface final : public TestSupport::NullInterface {
public:
    // The type decides whether the controller follows the interface: the tests use 20 and 27 as
    // spectrometers and 3 as something else.
    IdentifiedInterface(int type, bool connected, QString name)
        : m_type(type), m_connected(connected), m_name(std::move(name))
    {
    }
    int GetType() const override { return m_type; }
    QUuid GetUuid() const override { return m_id; }
    bool IsConnected() const override { return m_connected; }
    int GetConnectionKind() const override { return 1; }
    QString GetName() const override { return m_name; }

private:
    int m_type;
    bool m_connected;
    QString m_name;
    // Made once for each object, so repeated calls return the same id and two fakes can be told
    // apart.
    QUuid m_id = QUuid::createUuid();
};

// Starts a module with a known listener id on the rig, which the tests then drive through the
// hardware manager.
class SpectrometerConnectionTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    // The spectrometer is not chosen here. A test either calls SelectSpectrometer or raises a
    // connection event, so both ways in can be tried.
    std::unique_ptr<SpectrometerController> StartModule()
    {
        auto controller = std::make_unique<SpectrometerController>(nullptr, QString());
        controller->SetListenerId(m_listener);
        controller->InitializeNewModule();
        return controller;
    }

    // Fixed for the whole test, so the sender of an event can be compared with it.
    QUuid m_listener = QUuid::createUuid();
};

TEST_F(SpectrometerConnectionTest, TheConnectedSpectrometerIsReadyWithItsUnknownSampleColumns)
{
    // Plugged in before the module starts, so the controller finds the device by selection and not
    // through a connection event.
    Drosk::IInterface* interface = PlugSpectrometer(SpectrometerModels::Usb2000ProductId);
    ASSERT_NE(interface, nullptr);
    auto controller = StartModule();
    ASSERT_TRUE(controller->SelectSpectrometer(false));
    // State 0 is the connected state; after a loss the state is 2.
    EXPECT_EQ(controller->GetConnectionState(), 0);
    EXPECT_TRUE(controller->IsSpectrometerReady());

    ZData::IRepository& repository = *ZData::IRepository::Instance();
    struct Unknown {
        int measType;
        int source;  // hardware measurement id
        QString longName;
        QString shortName;
    };
    // value(0) gives a null pointer for an empty list, and the cast passes it on, so the assertion
    // below covers a missing sensor as well as a wrong type.
    auto* sensor = dynamic_cast<QuarvoSensor*>(interface->GetSensorList().value(0));
    ASSERT_NE(sensor, nullptr);
    for (const Unknown& unknown : {Unknown{5, 0, "Unknown(Fluorescence)", "Intensity"},
                                   Unknown{6, 2, "Unknown(Absorbance)", "Absorbance"},
                                   Unknown{7, 3, "Unknown(Transmittance)", "Transmittance"}}) {
        QUuid id;
        // A true result alone would not do: the id it fills in must also lead to a column in the
        // repository.
        ASSERT_TRUE(controller->GetMeasurementSourceId(unknown.measType, true, id)) << unknown.measType;
        ZData::IDataSource* column = repository.GetDataSource(id);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->GetLongName(), unknown.longName);
        EXPECT_EQ(column->GetShortName(), unknown.shortName);
        EXPECT_EQ(column->GetNumberFormatter().GetFixedDecimals(), 3);
    }

    const auto ready = Events("SpectrometerReady");
    // Exactly one ready event is expected, although three columns were made.
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].sender, m_listener.toString().toStdString());
    EXPECT_EQ(ready[0].body.at("interfaceEUID").AsString(), interface->GetUuid().toString().toStdString());

    // The solution page's absorbance tab shows the two ratio spectra only.
    for (QuarvoMeasurement* measurement : sensor->GetMeasurementList(true)) {
        const int id = measurement->GetId();
        // Of all the sensor's measurements, only ids 7 and 8 stay on.
        EXPECT_EQ(measurement->IsEnabled(), id == 7 || id == 8) << id;
    }
}

TEST_F(SpectrometerConnectionTest, WhileLoadingNoColumnIsMadeAndEveryMeasurementStaysOn)
{
    Drosk::IInterface* interface = PlugSpectrometer(SpectrometerModels::Usb2000ProductId);
    ASSERT_NE(interface, nullptr);
    auto controller = StartModule();
    // Set before the selection, because selecting is what makes the columns and switches
    // measurements off outside loading.
    controller->SetLoading(true);
    ASSERT_TRUE(controller->SelectSpectrometer(true));
    QUuid id;
    // With no column made there is no id to return, so the call reports false.
    EXPECT_FALSE(controller->GetMeasurementSourceId(6, true, id));
    EXPECT_TRUE(Events("SpectrometerReady").empty());
    auto* sensor = dynamic_cast<QuarvoSensor*>(interface->GetSensorList().value(0));
    ASSERT_NE(sensor, nullptr);
    for (QuarvoMeasurement* measurement : sensor->GetMeasurementList(true))
        EXPECT_TRUE(measurement->IsEnabled()) << measurement->GetId();
}

TEST_F(SpectrometerConnectionTest, LosingTheSpectrometerAndGettingItBackMovesTheStateAndTellsThePage)
{
    Drosk::IInterface* interface = PlugSpectrometer(SpectrometerModels::Usb2000ProductId);
    ASSERT_NE(interface, nullptr);
    auto controller = StartModule();
    ASSERT_TRUE(controller->SelectSpectrometer(false));
    // Copied as text while the interface exists; after the unplugging the pointer must not be used
    // any more.
    const std::string firstId = interface->GetUuid().toString().toStdString();

    m_bus.Unplug(m_plugged.back());
    // The key is spent, and TearDown unplugs every key still in the list.
    m_plugged.pop_back();
    // Unplugging alone changes nothing for the controller; it learns of the loss during the poll.
    QuarvoHardware::Instance()->PollForConnections();
    EXPECT_EQ(controller->GetConnectionState(), 2);
    EXPECT_EQ(controller->GetSpectrometerInterface(), nullptr);
    // The page hears of the disconnection, then of the removal.
    const auto lost = Events("SpectrometerChanged");
    // Earlier changes may have been reported too, so only the last two events are examined: type 3
    // for the disconnection, then type 1 for the removal. Both carry the id of the lost interface,
    // though the controller no longer holds it.
    ASSERT_GE(lost.size(), 2u);
    EXPECT_EQ(lost[lost.size() - 2].body.at("changeType").AsNumber(), 3);
    EXPECT_EQ(lost[lost.size() - 2].body.at("interfaceEUID").AsString(), firstId);
    EXPECT_EQ(lost.back().body.at("changeType").AsNumber(), 1);
    EXPECT_EQ(lost.back().body.at("interfaceEUID").AsString(), firstId);

    // The same simulated device goes back in under a new key, which TearDown will need.
    m_plugged.push_back(m_bus.Plug(*m_spectrometers.back()));
    QuarvoHardware::Instance()->PollForConnections();
    // The controller takes the returned device by itself, without another SelectSpectrometer call.
    ASSERT_NE(controller->GetSpectrometerInterface(), nullptr);
    EXPECT_EQ(controller->GetConnectionState(), 0);
    const auto back = Events("SpectrometerChanged");
    ASSERT_GE(back.size(), lost.size() + 1);
    // Change type 2 is a connection. The interface behind it has type 12 and connection type 1.
    EXPECT_EQ(back.back().body.at("changeType").AsNumber(), 2);
    EXPECT_EQ(back.back().body.at("connectionType").AsNumber(), 1);
    EXPECT_EQ(back.back().body.at("interfaceID").AsNumber(), 12);
}

TEST_F(SpectrometerConnectionTest, ASecondSpectrometerIsReportedWithTheConfiguredOneAndItsNameArrivesExact)
{
    auto controller = StartModule();
    // Holds both kinds of quotes, a backslash, a newline and U+2028, which older JavaScript
    // engines treat as a line end inside a string. Events reach the page as script text, so each
    // needs escaping to arrive unchanged.
    const QString name = QStringLiteral("it's \"mine\"\\\nnext\u2028line");
    IdentifiedInterface configured(20, true, QStringLiteral("first"));
    IdentifiedInterface other(27, true, name);
    Drosk::InterfaceEventArgs first(&configured);
    QuarvoHardware& hardware = *QuarvoHardware::Instance();
    // No spectrometer is configured yet, so the first one to connect becomes the configured one.
    hardware.InterfaceConnected.Raise(hardware, first);
    ASSERT_EQ(controller->GetSpectrometerInterface(), &configured);
    Drosk::InterfaceEventArgs second(&other);
    hardware.InterfaceConnected.Raise(hardware, second);
    // The second connection is reported but does not replace the spectrometer in use.
    EXPECT_EQ(controller->GetSpectrometerInterface(), &configured);

    const auto changed = Events("SpectrometerChanged");
    ASSERT_EQ(changed.size(), 2u);
    // Index 1 is the event of the second interface. Its interface fields describe the newcomer,
    // and its configured fields describe the one in use.
    const JsonObject& body = changed[1].body;
    EXPECT_EQ(body.at("changeType").AsNumber(), 2);
    EXPECT_EQ(body.at("interfaceID").AsNumber(), 27);
    EXPECT_EQ(body.at("interfaceName").AsString(), name.toStdString());
    EXPECT_EQ(body.at("configHasData").AsBool(), true);
    EXPECT_EQ(body.at("configuredID").AsNumber(), 20);
    EXPECT_EQ(body.at("configuredEUID").AsString(), configured.GetUuid().toString().toStdString());
    EXPECT_EQ(body.at("configuredName").AsString(), "");
    // The member is left out altogether, not sent as false.
    EXPECT_EQ(body.count("fromOpenedFile"), 0u);

    // Interfaces that are no spectrometers are not followed.
    IdentifiedInterface sensorInterface(3, true, QStringLiteral("bus"));
    Drosk::InterfaceEventArgs third(&sensorInterface);
    hardware.InterfaceConnected.Raise(hardware, third);
    // The count stays at 2, so type 3 was neither adopted nor reported.
    EXPECT_EQ(Events("SpectrometerChanged").size(), 2u);

    // Without a listener id nothing goes out.
    controller->SetListenerId(QUuid());
    hardware.InterfaceConnected.Raise(hardware, second);
    // The same event was reported before, so only the cleared listener id can have kept it back.
    EXPECT_EQ(Events("SpectrometerChanged").size(), 2u);
}

// The name the module shows and stores for its spectrometer: the product
// string the device reports over USB, else the interface's own name.
TEST_F(SpectrometerConnectionTest, TheSpectrometersNameIsItsProductStringElseItsInterfaceName)
{
    const struct {
        const char* productString;
        bool showsProduct;
    } cases[] = {{"Bench Spectrometer 7", true}, {"", false}};
    for (const auto& c : cases) {
        Drosk::IInterface* interface = PlugSpectrometer(SpectrometerModels::Usb2000ProductId, c.productString);
        ASSERT_NE(interface, nullptr) << c.productString;
        ASSERT_FALSE(interface->GetName().isEmpty());
        // The two names must differ, or the comparison below could not tell which one was used. In
        // the second case the product string is empty and the interface name is expected.
        ASSERT_NE(interface->GetName(), QString::fromLatin1(c.productString));
        const QString expected = c.showsProduct ? QString::fromLatin1(c.productString) : interface->GetName();
        EXPECT_EQ(SpectrometerController::GetInterfaceDisplayName(interface), expected) << c.productString;
        m_bus.Unplug(m_plugged.back());
        // The manager drops the interface in this poll, so the next round starts without the
        // device of this one.
        QuarvoHardware::Instance()->PollForConnections();
    }
}

}  // namespace
