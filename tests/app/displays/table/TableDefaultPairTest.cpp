// The default columns of a new table when a pair of bus sensors is
// connected: one sensor's measurement shows against the other's, in place
// of the first sensor's first measurement. The sensors come up the way the
// program meets them: an adapter plugged into the simulated USB bus, found
// by the engine's own hardware manager over datasheets that list them.
#include "app/displays/graph/ScopeTestSupport.h"
#include "app/displays/table/TableViewModel.h"
#include "app/engine/DataEngineController.h"
#include "app/engine/SupportedSensorInterfaceTypes.h"
#include "app/engine/shim/WiredInterfaceRegistration.h"

#include "hardware/wired/usb/UsbDriverMgr.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace TableDefaultPairTests {

using namespace ScopeTestSupport;
using SensorBusSim::SimulatedSensorBusDevice;

// Five bus sensors of the test's own. Each sensor that can be shown against
// the other of a pair has exactly one visible measurement, at the index the
// pair takes of it, so a pair built from another index is seen.
constexpr char kPairSensors[] = R"(
    <Sensor ID="139" Tag="PairA139" NumInputs="1" DefaultRate="10Hz" MaxRate="1000Hz" MinRate="3600s">
      <Measurement ID="0" Type="RawAnalog" DataSize="2" Visible="1"/>
      <Measurement ID="1" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="2" Type="RawAnalog" DataSize="2"/>
    </Sensor>
    <Sensor ID="2021" Tag="PairA2021" NumInputs="1" DefaultRate="10Hz" MaxRate="1000Hz" MinRate="3600s">
      <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="1" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="2" Type="RawAnalog" DataSize="2" Visible="1"/>
    </Sensor>
    <Sensor ID="2088" Tag="PairA2088" NumInputs="1" DefaultRate="10Hz" MaxRate="1000Hz" MinRate="3600s">
      <Measurement ID="0" Type="RawAnalog" DataSize="2" Visible="1"/>
      <Measurement ID="1" Type="RawAnalog" DataSize="2" Visible="1"/>
      <Measurement ID="2" Type="RawAnalog" DataSize="2"/>
    </Sensor>
    <Sensor ID="207" Tag="PairB207" NumInputs="1" DefaultRate="10Hz" MaxRate="1000Hz" MinRate="3600s">
      <Measurement ID="0" Type="RawAnalog" DataSize="2" Visible="1"/>
      <Measurement ID="1" Type="RawAnalog" DataSize="2" Visible="1"/>
      <Measurement ID="2" Type="RawAnalog" DataSize="2" Visible="1"/>
    </Sensor>
    <Sensor ID="2050" Tag="PairB2050" NumInputs="1" DefaultRate="10Hz" MaxRate="1000Hz" MinRate="3600s">
      <Measurement ID="0" Type="RawAnalog" DataSize="2" Visible="1"/>
      <Measurement ID="1" Type="RawAnalog" DataSize="2" Visible="1"/>
      <Measurement ID="2" Type="RawAnalog" DataSize="2" Visible="1"/>
    </Sensor>
)";

// What a default column is expected to show.
enum class Shows {
    Nothing,
    FirstSensorsFirst,  // the first connected sensor's first measurement
    MasterTime,
    Channel0Measurement,  // of the sensor on the adapter's channel 0
    Channel1Measurement,
};

struct PairCase {
    const char* name;
    int channel0Sensor;
    int channel1Sensor;  // 0: nothing on the channel
    // The page asks for column 1's default before column 0 needs one, so
    // the pair's own choice for column 0 stands.
    bool column1First;
    Shows column0;
    int column0Index;  // the measurement's index, for a channel's sensor
    Shows column1;
    int column1Index;
};

std::ostream& operator<<(std::ostream& out, const PairCase& pairCase)
{
    return out << pairCase.name;
}

class TableDefaultPair : public ScopeOverEngine, public testing::WithParamInterface<PairCase> {
protected:
    void PrepareResources() override
    {
        ScopeOverEngine::PrepareResources();
        ASSERT_TRUE(ExperimentTestSupport::EditDatasheets(SensorsFolder(), [](QString& text) {
            const int sensorsEnd = text.indexOf(QStringLiteral("  </Sensors>"));
            if (sensorsEnd < 0)
                return false;
            text.insert(sensorsEnd, QString::fromLatin1(kPairSensors));
            // The program's supported sensors take them in.
            const QString supported = QStringLiteral(R"(<Group ID="31" SensorIDs=")");
            const int supportedIds = text.indexOf(supported);
            if (supportedIds < 0)
                return false;
            text.insert(supportedIds + static_cast<int>(supported.size()), QStringLiteral("139,207,2021,2050,2088,"));
            return true;
        }));
    }
    void SetUp() override
    {
        UseCableBusInPlaceOfMachines(&m_bus);
        ScopeOverEngine::SetUp();
        // The program's own choice at start, which lets the bus and its
        // sensors in.
        ASSERT_TRUE(DataEngineController::SetSupportedSensorInterfaceTypes(SupportedSensorInterfaceTypes::Second));
        OnEngine([] {});
        tableId = CreateThroughPage(TableViewModel::kType);
    }
    void TearDown() override
    {
        if (m_key != 0) {
            m_bus.Unplug(m_key);
            OnEngine([] { QuarvoHardware::Instance()->PollForConnections(); });
        }
        ScopeOverEngine::TearDown();
        UseCableBusInPlaceOfMachines(nullptr);
        UsbDriverMgrList::InstalledCablePlatform() = {};
    }

    // Plugs the adapter with the sensors on its two channels and lets the
    // engine's manager find them.
    void PlugSensors(int channel0, int channel1)
    {
        m_adapter.SetInAnswer(0xF2, 0, 0, QByteArray("\x01\x08", 2));
        int channel = 0;
        for (const int id : {channel0, channel1}) {
            if (id != 0) {
                m_adapter.SetChannelStatus(channel, QByteArray(10, '\0') + '\x01');
                m_adapter.QueueSensorAnswers(
                    channel,
                    std::vector<std::optional<QByteArray>>(4, SimulatedSensorBusDevice::SensorIdAnswer(id)));
            }
            ++channel;
        }
        m_key = m_bus.Plug(m_adapter);
        OnEngine([] { QuarvoHardware::Instance()->PollForConnections(); });
        QCoreApplication::processEvents();
        OnEngine([] {});
    }

    // The measurement's id, null when it is not there.
    QUuid Expected(Shows shows, int index, const PairCase& pairCase)
    {
        QUuid id;
        OnEngine([&] {
            const auto sensors = QuarvoHardware::Instance()->GetSensors();
            const auto measurementOf = [&](int sensorId) {
                for (const Drosk::ISensor* sensor : sensors) {
                    if (sensor->IsConnected() && sensor->GetId() == sensorId &&
                        index < static_cast<int>(sensor->GetMeasurements().size()))
                        return sensor->GetMeasurements()[static_cast<std::size_t>(index)]->GetUuid();
                }
                return QUuid();
            };
            switch (shows) {
            case Shows::Nothing: break;
            case Shows::MasterTime: id = ZData::IRepository::Instance()->GetMasterTimeToken().GetEUID(); break;
            case Shows::Channel0Measurement: id = measurementOf(pairCase.channel0Sensor); break;
            case Shows::Channel1Measurement: id = measurementOf(pairCase.channel1Sensor); break;
            case Shows::FirstSensorsFirst:
                for (const Drosk::ISensor* sensor : sensors) {
                    if (sensor->IsConnected() && !sensor->GetMeasurements().empty()) {
                        id = sensor->GetMeasurements().front()->GetUuid();
                        break;
                    }
                }
                break;
            }
        });
        return id;
    }

    // The ids of the connected sensors, in the manager's order.
    std::vector<int> ConnectedSensorIds()
    {
        std::vector<int> ids;
        OnEngine([&] {
            for (const Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetSensors())
                if (sensor->IsConnected())
                    ids.push_back(sensor->GetId());
        });
        return ids;
    }

    Platform::SimulatedUsbBus m_bus;
    SimulatedSensorBusDevice m_adapter{2};
    std::uint64_t m_key = 0;
    std::string tableId;
};

// An item of "ConnectionInfoList" naming no measurement.
std::string ItemNamingNothing(const std::string& columnId, std::optional<int> index)
{
    return R"({"ColumnID":")" + columnId + "\"" + (index ? R"(,"ColumnIndex":)" + std::to_string(*index) : "") +
           R"(,"MeasurementEUID":")" + IdText(QUuid()) + R"(","UnitType":-1,"RunNumber":1})";
}

TEST_P(TableDefaultPair, ANewTablesDefaultColumnsFollowTheConnectedPair)
{
    const PairCase& pairCase = GetParam();
    PlugSensors(pairCase.channel0Sensor, pairCase.channel1Sensor);
    const std::vector<int> connected = ConnectedSensorIds();
    for (const int id : {pairCase.channel0Sensor, pairCase.channel1Sensor}) {
        if (id != 0) {
            ASSERT_NE(std::find(connected.begin(), connected.end(), id), connected.end()) << id;
        }
    }

    std::string items;
    if (pairCase.column1First) {
        // Column 0 exists already; the page names it after the new column 1.
        const JsonValue added = AskView(tableId, R"("Function":1,"ColumnIndex":0)");
        ASSERT_TRUE(added.IsObject());
        const std::string column0 = added.AsObject().at("ColumnID").AsString();
        items = "[" + ItemNamingNothing("", 1) + "," + ItemNamingNothing(column0, std::nullopt) + "]";
    } else {
        items = "[" + ItemNamingNothing("", 0) + "," + ItemNamingNothing("", 1) + "]";
    }
    const JsonValue answer =
        AskView(tableId, R"("Function":13,"UseDefaultMeasurements":true,"ConnectionInfoList":)" + items);
    ASSERT_TRUE(answer.IsObject());
    EXPECT_EQ(answer.AsObject().at("success"), JsonValue(true));
    const JsonArray& results = answer.AsObject().at("ColumnResults").AsArray();
    ASSERT_EQ(results.size(), 2u);
    std::string shown[2];
    for (const JsonValue& result : results)
        shown[result.AsObject().at("ColumnIndex").AsNumber() == 0 ? 0 : 1] =
            result.AsObject().at("MeasurementEUID").AsString();

    const QUuid column0 = Expected(pairCase.column0, pairCase.column0Index, pairCase);
    const QUuid column1 = Expected(pairCase.column1, pairCase.column1Index, pairCase);
    if (pairCase.column0 != Shows::Nothing) {
        ASSERT_FALSE(column0.isNull());
    }
    ASSERT_FALSE(column1.isNull());
    EXPECT_EQ(shown[0], IdText(column0));
    EXPECT_EQ(shown[1], IdText(column1));
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TableDefaultPair,
    testing::Values(
        // Sensor 139 shows its first measurement, against the other's third.
        PairCase{"Sensor139AgainstSensor207", 139, 207, true, Shows::Channel1Measurement, 2,
                 Shows::Channel0Measurement, 0},
        // The others of its kind show their third.
        PairCase{"Sensor2021AgainstSensor2050", 2021, 2050, true, Shows::Channel1Measurement, 2,
                 Shows::Channel0Measurement, 2},
        // Found in either order on the adapter.
        PairCase{"Sensor2050BeforeSensor139", 2050, 139, true, Shows::Channel0Measurement, 2,
                 Shows::Channel1Measurement, 0},
        // When column 0 needs a default too, the pair's choice for it gives
        // way to the time the shown measurement runs against.
        PairCase{"ColumnZeroAlsoNeedingADefaultShowsTime", 2021, 207, false, Shows::MasterTime, 0,
                 Shows::Channel0Measurement, 2},
        // A hidden measurement makes no pair: the first sensor's first
        // measurement stays, and column 0 gets nothing of the pair.
        PairCase{"AHiddenMeasurementMakesNoPair", 2088, 2050, true, Shows::Nothing, 0, Shows::FirstSensorsFirst, 0},
        PairCase{"HalfAPairIsNoPair", 139, 0, true, Shows::Nothing, 0, Shows::FirstSensorsFirst, 0},
        PairCase{"TwoOfTheSameSideAreNoPair", 207, 2050, true, Shows::Nothing, 0, Shows::FirstSensorsFirst, 0}),
    [](const testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

}  // namespace TableDefaultPairTests
