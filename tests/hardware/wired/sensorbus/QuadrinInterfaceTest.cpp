/*
 * Runs a QuadrinInterface through a WinUsbDriver and a simulated USB bus against a simulated
 * device, then checks both the requests that reached the device and the effects on sensors,
 * trigger and manager. The fixture builds the chain with Make, and PlugSensor attaches the driver
 * and lets a connection poll find a sensor. Sampling tests then call PrepareSampling, queue stream
 * bytes, call StartSampling, wait for the device's reads and call PollForData. That order matters:
 * the stream is read on another thread, and its results reach sensors and events only in the poll.
 * Expected request bytes are written out literally, with multi-byte numbers low byte first.
 */
#include "hardware/wired/sensorbus/QuadrinInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"
#include "hardware/wired/EventThreadRecorder.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/QuadrinRequestCodes.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"
#include "hardware/wired/sensorbus/digital/DigitalAdapterRig.h"
#include "hardware/wired/sensorbus/digital/RecordedCustomTimer.h"

namespace {

using SensorBusSim::SimulatedSensorBusDevice;

// Interface IDs 3, 6 and 25 are the types the tests pass to Make. Sensor 2102's Params pair raw 0
// with 0 and raw 10 with 5, so a calibrated value is half the raw one; the trigger test relies on
// this when level 100 must reach the device as 200. In interface 6 only channel 0 has PlugDetect,
// which the internal channel test depends on.
const char* const kSensorBusDatasheets = R"(<?xml version="1.0" encoding="UTF-8"?>
<Datasheets>
  <Sensors>
    <Sensor ID="2101" Tag="Voltage" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
    <Sensor ID="1129" Tag="Timer" NumInputs="1"><Measurement ID="0" Type="RawDigital" DataSize="7"/></Sensor>
    <Sensor ID="2103" Tag="ZeroedByReading" NumInputs="1" ZeroOnStart="1" ZeroOnRead="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
    <Sensor ID="2104" Tag="ZeroedAtStart" NumInputs="1" ZeroOnStart="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
    <Sensor ID="221" Tag="ProbeTaker" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
    <Sensor ID="243" Tag="TwoRanges" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
    <Sensor ID="2105" Tag="Amplifier" NumInputs="1">
      <Measurement ID="0" NameTag="V1X" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="1" NameTag="V10X" Type="UserCal" Inputs="0"/>
      <Measurement ID="2" NameTag="V100X" Type="UserCal" Inputs="0"/>
      <Measurement ID="3" NameTag="Voltage" Type="UserCal" Inputs="0"/>
    </Sensor>
    <Sensor ID="2106" Tag="Masked" NumInputs="1"><SupportedCmd ID="64" Size="1"/>
      <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="1" Type="RawAnalog" DataSize="2"/>
    </Sensor>
    <Sensor ID="2008" Tag="SingleByteProbe" NumInputs="1"><Measurement ID="0" Type="RawAnalog" DataSize="2"/></Sensor>
    <Sensor ID="2102" Tag="Fast" NumInputs="1" SupportsTrigger="1">
      <Measurement ID="0" Type="RawAnalog" DataSize="2"/>
      <Measurement ID="1" Type="UserCal" Inputs="0" CalFlags="0,1,0,1" Params="0,0,10,5"/>
    </Sensor>
  </Sensors>
  <Interfaces>
    <Interface ID="3" NameTag="Adapter">
      <Channel ID="0" Type="Quadrin" PlugDetect="1"/>
      <Channel ID="1" Type="Quadrin" PlugDetect="1"/>
    </Interface>
    <Interface ID="6" NameTag="Logger">
      <Channel ID="0" Type="Quadrin" PlugDetect="1"/>
      <Channel ID="1" Type="Quadrin"/>
      <Channel ID="2" Type="Quadrin"/>
      <Channel ID="3" Type="Quadrin"/>
      <Channel ID="4" Type="Quadrin"/>
      <Channel ID="5" Type="Quadrin"/>
      <Channel ID="6" Type="Quadrin"/>
      <Channel ID="7" Type="Quadrin"/>
    </Interface>
    <Interface ID="25" NameTag="Station">
      <Channel ID="0" Type="Quadrin" PlugDetect="1"/>
      <Channel ID="1" Type="Quadrin" PlugDetect="1"/>
    </Interface>
  </Interfaces>
  <SensorGroups>
    <Group ID="3" SensorIDs="243"/>
    <Group ID="6" SensorIDs="2105"/>
  </SensorGroups>
</Datasheets>
)";

// Owns the whole chain from device to interface. Tests reach the pieces through the members, which
// Make replaces as a set, so pointers kept from before a Make are stale after it.
class QuadrinInterfaceTest : public testing::Test {
protected:
    QuadrinInterfaceTest()
    {
        // Both datasheet files must be on disk before Load reads them.
        m_folder.Write(QStringLiteral("Sensors/datasheets.xml"), kSensorBusDatasheets);
        m_folder.Write(QStringLiteral("Sensors/DatasheetStrings_enu.txt"), "[SensorStrings]\n");
        EXPECT_GT(m_database.Load(), 0);
    }
    ~QuadrinInterfaceTest() override
    {
        // The manager's list holds plain pointers to the interface, and the interface holds a
        // plain pointer to the USB driver. Clearing the list first and dropping the driver last
        // means neither is left pointing at a destroyed object.
        m_manager.interfaces.clear();
        m_interface.reset();
        m_usb.reset();
    }

    // Replaces the interface, its cable and the device behind it.
    QuadrinInterface& Make(int type, int productId)
    {
        // Same order as in the destructor: list, interface, driver. The old device comes off the
        // bus only after the driver that had it open is gone.
        m_manager.interfaces.clear();
        m_interface.reset();
        m_usb.reset();
        // On the first call m_key is still 0 and nothing has been plugged in. On later calls this
        // must come before the next line, which destroys the old device.
        m_bus.Unplug(m_key);
        m_device = std::make_unique<SimulatedSensorBusDevice>(productId);
        m_key = m_bus.Plug(*m_device);
        // The driver is created but not attached, so GetDriver stays null until a test calls
        // AttachUsbDriver. Tests can use the gap to prepare answers that attachment will ask for.
        m_usb = std::make_unique<WinUsbDriver>(m_bus.Open(m_key),
                                               SimulatedSensorBusDevice::kVendorId, productId, false);
        // The interface type and the USB product ID are independent: Make(3, 6) gives a type 3
        // interface on a product 6 device.
        m_interface = std::make_unique<QuadrinInterface>(type, InterfaceEnvironment{&m_manager, &m_database});
        m_manager.interfaces.push_back(m_interface.get());
        // The reference is good until the next Make. The device is new as well, so its record of
        // requests starts empty.
        return *m_interface;
    }

    // A sensor plugged into channel 0, found by the connection poll.
    QuarvoSensor* PlugSensor(int sensorId = 2101)
    {
        // Attaching creates the driver that the next line uses, so it has to come first.
        m_interface->AttachUsbDriver(m_usb.get());
        // The waiter returns at once, so pauses the driver asks for through it take no real time.
        m_interface->GetDriver()->SetWaiter([](int) {});
        // Eleven bytes of status, of which only byte 10 is set. Channel 1 is given no such status
        // and so stays unplugged.
        m_device->SetChannelStatus(0, QByteArray(10, '\0') + '\x01');
        // The same ID answer is queued four times, so repeated reads of the ID during one poll
        // agree.
        m_device->QueueSensorAnswers(0, std::vector<std::optional<QByteArray>>(4, SimulatedSensorBusDevice::SensorIdAnswer(sensorId)));
        m_interface->PollForConnections();
        return m_interface->GetChannel(0)->GetSensor();
    }

    // A 1129 plugged into channel 0 and switched on, on the digital adapter
    // given; null when the poll found no sensor.
    QuarvoSensor* PlugTimerOnAdapter(QuadrinDigitalInterface& digital)
    {
        // Creates the adapter that the next line dereferences. The hub is a plain pointer to an
        // object local to the calling test, so that test sets it back to null before the object
        // goes out of scope.
        m_manager.GetDigitalAdapter(true);
        m_manager.adapter->hub = &digital;
        QuarvoSensor* timer = PlugSensor(1129);
        // The null check comes first, so AddDigitalSensor never gets a null timer.
        if (timer == nullptr || !digital.AddDigitalSensor(timer, 0))
            return nullptr;
        timer->SetTurnedOn(true);
        return timer;
    }

    // Gives copies of the recorded requests with this code, in the order sent. The copies stay
    // valid after ClearRequests, and positions in them can be compared with an earlier count.
    std::vector<SimulatedSensorBusDevice::Request> RequestsOf(std::uint8_t request) const
    {
        std::vector<SimulatedSensorBusDevice::Request> found;
        for (const auto& sent : m_device->Requests())
            if (sent.request == request)
                found.push_back(sent);
        return found;
    }

    // Members are built in this order and destroyed in reverse: the database loads from the folder
    // and the manager is built on the database, so each must outlive the one after it.
    TestSupport::TemporaryResourceFolder m_folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase m_database;
    InterfaceTestSupport::FakeManager m_manager{m_database};
    // The keep-alive time is process-wide: every fixture starts its clock
    // later than any earlier one went.
    static std::int64_t LaterStart()
    {
        // Shared by all fixtures in the process. The sum is returned after adding, so the first
        // fixture starts at 10^15 and the second at 2 x 10^15.
        static std::int64_t start = 0;
        return start += 1'000'000'000'000'000;
    }
    // Declared before the bus, driver and interface, so the simulated time is in place while they
    // are built and until they are destroyed.
    Platform::SimulatedClock m_clock{LaterStart()};
    Platform::SimulatedUsbBus m_bus;
    std::unique_ptr<SimulatedSensorBusDevice> m_device;
    std::uint64_t m_key = 0;
    std::unique_ptr<WinUsbDriver> m_usb;
    std::unique_ptr<QuadrinInterface> m_interface;
};

// Type 3 has two channels in the datasheets, hence two fifos. Attaching null also returns true: it
// is the way to detach. After it, preparing and starting both report false.
TEST_F(QuadrinInterfaceTest, AttachingMakesTheDriverWithAFifoPerChannelAndDetachingDropsIt)
{
    QuadrinInterface& adapter = Make(3, 4);
    EXPECT_EQ(adapter.GetUsbDriver(), nullptr);
    ASSERT_TRUE(adapter.AttachUsbDriver(m_usb.get()));
    ASSERT_NE(adapter.GetDriver(), nullptr);
    EXPECT_EQ(adapter.GetDriver()->GetFifoCount(), 2);
    EXPECT_EQ(adapter.GetUsbDriver(), m_usb.get());
    EXPECT_EQ(RequestsOf(0xF0).size(), 1u);
    ASSERT_TRUE(adapter.AttachUsbDriver(nullptr));
    EXPECT_EQ(adapter.GetDriver(), nullptr);
    EXPECT_FALSE(adapter.PrepareSampling());
    EXPECT_FALSE(adapter.StartSampling(0xFFFE));
}

// The extra steps follow the USB product and not the interface type, which is 3 throughout:
// product 6 gets the logger mode requests, product 2 the link image.
TEST_F(QuadrinInterfaceTest, ProductStepsAtAttachment)
{
    // A logger goes into logger mode and leaves it when detached.
    Make(3, 6).AttachUsbDriver(m_usb.get());
    m_interface->AttachUsbDriver(nullptr);
    const auto modes = RequestsOf(0x8A);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].value, 1);
    EXPECT_EQ(modes[1].value, 0);

    // A link of program 1.07 is given the link image; 1.08 is not.
    QuadrinInterface& link = Make(3, 2);
    // The image source and the version answer must both be set before attaching, because the
    // version is read and the image written during AttachUsbDriver.
    link.SetLinkImageSource([] { return QByteArray(5168, '\x5A'); });
    m_device->SetInAnswer(0xF2, 0, 0, QByteArray("\x01\x07", 2));
    link.AttachUsbDriver(m_usb.get());
    // Each comparison adds 0 or 1, so this counts the 0xA0 requests except those whose value is
    // 0x7F92.
    int imageWrites = 0;
    for (const auto& request : RequestsOf(0xA0))
        imageWrites += request.value != 0x7F92;
    EXPECT_EQ(imageWrites, 6);
    // The link's first program reads a channel after configuring it.
    m_device->ClearRequests();
    quint8 registers[4];
    EXPECT_TRUE(link.ReadSensorRegisters(1, 0, 4, registers));
    const auto sent = m_device->Requests();
    // On this program one register read takes two requests, 0x81 and then 0x21. With product 4,
    // the same kind of read at the end of SensorTransactionsGoToTheirChannel sends 0x21 alone.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].request, 0x81);
    EXPECT_EQ(sent[1].request, 0x21);
    // A new device with an empty record, so the final check cannot see the six writes made to the
    // previous one. From here the link reference is stale and m_interface is used.
    Make(3, 2).SetLinkImageSource([] { return QByteArray(5168, '\x5A'); });
    m_device->SetInAnswer(0xF2, 0, 0, QByteArray("\x01\x08", 2));
    m_interface->AttachUsbDriver(m_usb.get());
    EXPECT_TRUE(RequestsOf(0xA0).empty());
}

TEST_F(QuadrinInterfaceTest, TheConnectionPollAttachesAPluggedSensorAndRemovesItWhenPulled)
{
    Make(3, 4);
    QuarvoSensor* sensor = PlugSensor();
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->GetId(), 2101);
    EXPECT_TRUE(m_interface->GetChannel(0)->IsPlugged());
    EXPECT_FALSE(m_interface->GetChannel(1)->IsPlugged());
    m_device->SetChannelStatus(0, QByteArray(16, '\0'));
    m_interface->PollForConnections();
    EXPECT_FALSE(m_interface->GetChannel(0)->IsPlugged());
    EXPECT_EQ(m_interface->GetChannel(0)->GetSensor(), nullptr);
}

// The connection poll reads the active-measurement mask of a sensor that
// declares the status command; a read that fails leaves the last mask.
TEST_F(QuadrinInterfaceTest, TheConnectionPollFollowsTheSensorsStatusMaskAndKeepsItWhenTheReadFails)
{
    Make(3, 4);
    QuarvoSensor* sensor = PlugSensor(2106);
    ASSERT_NE(sensor, nullptr);
    // The size comes from the SupportedCmd entry with ID 64. That is 0x40, the value used in the
    // sensor requests answered below.
    ASSERT_GT(sensor->GetMaskReadSize(), 0);
    m_device->SetInAnswer(QuadrinRequest::kSensor, 0x40, 0, QByteArray(1, '\x02'));
    m_interface->PollForConnections();
    EXPECT_EQ(sensor->GetStoredMeasurementMask(), 2);
    m_device->SetInAnswer(QuadrinRequest::kSensor, 0x40, 0, QByteArray(1, '\x03'));
    m_interface->PollForConnections();
    EXPECT_EQ(sensor->GetStoredMeasurementMask(), 3);

    // The failing read must change nothing: the sensor stays on its channel and the mask stays at
    // 3, the last one read.
    m_device->FailRequest(QuadrinRequest::kSensor);
    m_interface->PollForConnections();
    ASSERT_EQ(m_interface->GetChannel(0)->GetSensor(), sensor);
    EXPECT_EQ(sensor->GetStoredMeasurementMask(), 3) << "not every measurement announced available";
    // Resetting the mask goes back to the last one read from the device, here 3.
    sensor->ResetMeasurementMask();
    EXPECT_EQ(sensor->GetStoredMeasurementMask(), 3);
}

// A range goes to the sensor as the range command word: for a probe-taking
// sensor with the range as its argument, for the two-range sensor with the
// input beside it; other sensors need no request.
TEST_F(QuadrinInterfaceTest, SetSensorRangeSendsTheRangeCommandToSensorsThatTakeIt)
{
    // For sensor 221, range 3 gives value 9 * 256 + 3 = 2307 and index 0. For sensor 243, range 2
    // on input 1 gives value 2 * 256 + 1 = 513, and the command byte 9 moves to the index.
    const struct {
        int sensorId;
        int range;
        int input;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> sent;  // (value, index)
    } cases[] = {
        {221, 3, 0, {{9 * 256 + 3, 0}}},
        {243, 2, 1, {{2 * 256 + 1, 9 * 256 + 0}}},
        {2101, 3, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sensorId);
        Make(3, 4);
        QuarvoSensor* sensor = PlugSensor(c.sensorId);
        ASSERT_NE(sensor, nullptr);
        // Plugging the sensor in may already have sent requests with this code, so only those
        // after this count belong to SetSensorRange.
        const std::size_t before = RequestsOf(QuadrinRequest::kSensor).size();
        // The result is true for sensor 2101 too, although nothing is sent: having no range to set
        // is not a failure.
        EXPECT_TRUE(m_interface->SetSensorRange(sensor, c.range, c.input));
        std::vector<std::pair<std::uint16_t, std::uint16_t>> sent;
        const auto requests = RequestsOf(QuadrinRequest::kSensor);
        for (std::size_t i = before; i < requests.size(); ++i)
            sent.emplace_back(requests[i].value, requests[i].index);
        EXPECT_EQ(sent, c.sent);
    }
    // Without a driver, or for a sensor on none of its channels: false.
    QuadrinInterface other(3, InterfaceEnvironment{&m_manager, &m_database});
    QuarvoSensor* plugged = PlugSensor(221);
    ASSERT_NE(plugged, nullptr);
    EXPECT_FALSE(other.SetSensorRange(plugged, 1, 0));
    m_interface->AttachUsbDriver(nullptr);
    EXPECT_FALSE(m_interface->SetSensorRange(plugged, 1, 0));
}

// Preparing sends each sensor the ranges chosen for it, as the range
// command words the device receives, and the amplifier's voltage then reads
// through the chosen range.
TEST_F(QuadrinInterfaceTest, PreparingSendsTheChosenRangesBeforeSampling)
{
    // A gain of -1 means the setter is not called, so the sensor keeps its default. The first row
    // shows that the default range 0 is still sent to the amplifier.
    const struct {
        int sensorId;
        int gain;
        int gain2;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> sent;  // (value, index)
        int voltageReadsThrough;  // the range measurement's id; -1: no voltage
    } cases[] = {
        {2105, -1, -1, {{9 * 256 + 0, 0}}, 0},  // the default range
        {2105, 1, -1, {{9 * 256 + 1, 0}}, 1},
        {2105, 2, -1, {{9 * 256 + 2, 0}}, 2},
        // Two inputs: each input's range with the input beside it.
        {243, 1, 2, {{1 * 256 + 0, 9 * 256 + 0}, {2 * 256 + 1, 9 * 256 + 0}}, -1},
        {2101, 2, -1, {}, -1},  // no ranges to choose
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sensorId << " at " << c.gain << "/" << c.gain2);
        Make(3, 4);
        QuarvoSensor* sensor = PlugSensor(c.sensorId);
        ASSERT_NE(sensor, nullptr);
        sensor->SetTurnedOn(true);
        if (c.gain >= 0)
            sensor->SetGain(c.gain);
        if (c.gain2 >= 0)
            sensor->SetGain2(c.gain2);
        // Drops what plugging in and choosing the gains may have sent, so the comparison covers
        // PrepareSampling alone.
        m_device->ClearRequests();
        ASSERT_TRUE(m_interface->PrepareSampling());
        std::vector<std::pair<std::uint16_t, std::uint16_t>> sent;
        for (const auto& request : RequestsOf(QuadrinRequest::kSensor))
            sent.emplace_back(request.value, request.index);
        EXPECT_EQ(sent, c.sent);
        if (c.voltageReadsThrough >= 0) {
            // Measurement 3 is the amplifier's Voltage, which the datasheet feeds from measurement
            // 0. With gain 1, preparing must have changed its first input to measurement 1, V10X;
            // with gain 2, to measurement 2, V100X.
            const QuarvoMeasurement* voltage = sensor->FindMeasurementById(3);
            ASSERT_NE(voltage, nullptr);
            ASSERT_FALSE(voltage->GetMacro()->GetInputs().empty());
            EXPECT_EQ(voltage->GetMacro()->GetInputs()[0],
                      sensor->FindMeasurementById(c.voltageReadsThrough)->GetMacro());
        }
    }
}

// Channel 7 has no PlugDetect, so its sensor is added by hand instead of being found by a poll.
// The four polls make two requests in all: one for the empty channel and one after the sensor
// changes.
TEST_F(QuadrinInterfaceTest, TheLoggersInternalChannelIsToldItsSensorId)
{
    Make(6, 6);
    m_interface->AttachUsbDriver(m_usb.get());
    // Empty at first: told 0 once.
    m_interface->PollForConnections();
    m_interface->PollForConnections();
    ASSERT_NE(m_interface->AddSensorToChannel(m_interface->GetChannel(7), 2101, false), nullptr);
    m_interface->PollForConnections();
    m_interface->PollForConnections();
    const auto configured = RequestsOf(0x81);
    ASSERT_EQ(configured.size(), 2u);
    EXPECT_EQ(configured[0].index, 7);
    EXPECT_EQ(configured[0].data, QByteArray(8, '\0').replace(6, 1, "\x01", 1));
    // Bytes 2 and 3 hold the sensor ID low byte first: 0x0835 is 2101. The rest equals the message
    // for the empty channel.
    EXPECT_EQ(configured[1].data, QByteArray("\x00\x00\x35\x08\x00\x00\x01\x00", 8));
}

TEST_F(QuadrinInterfaceTest, PresenceWordTypesAskThePresenceMaskAndSendTheKeepAliveEveryThreeSeconds)
{
    Make(25, 4);
    m_interface->AttachUsbDriver(m_usb.get());
    m_device->SetPresenceMask(0);
    m_interface->PollForConnections();
    EXPECT_EQ(RequestsOf(0xEC).size(), 1u);
    EXPECT_TRUE(RequestsOf(0xF1).empty());
    m_device->ClearRequests();
    // More than 3000 ms must pass between keep-alives. The first poll here sends one and the
    // second, at the same moment, does not. Exactly 3000 ms later there is still only one; 1 ms
    // more brings the second.
    m_clock.AdvanceMilliseconds(3001);
    m_interface->PollForData();
    m_interface->PollForData();
    m_clock.AdvanceMilliseconds(3000);
    m_interface->PollForData();
    EXPECT_EQ(RequestsOf(0xEC).size(), 1u);
    m_clock.AdvanceMilliseconds(1);
    m_interface->PollForData();
    EXPECT_EQ(RequestsOf(0xEC).size(), 2u);
}

TEST_F(QuadrinInterfaceTest, SamplingConfiguresStartsAndDecodesTheStream)
{
    Make(3, 4);
    QuarvoSensor* sensor = PlugSensor();
    ASSERT_NE(sensor, nullptr);
    sensor->SetTurnedOn(true);
    ASSERT_EQ(sensor->SetSampleRate(0.05), 0);
    m_device->ClearRequests();
    ASSERT_TRUE(m_interface->PrepareSampling());
    const auto configured = RequestsOf(0x81);
    ASSERT_EQ(configured.size(), 1u);
    EXPECT_EQ(configured[0].index, 0);
    // The first two bytes are the sample period in thousandths of a second: 0x0032 is 50, for the
    // 0.05 set above.
    EXPECT_EQ(configured[0].data, QByteArray("\x32\x00\x02\x00\x00\x00\x01\x00", 8));

    m_device->QueueStreamRead(SimulatedSensorBusDevice::Frame(0, QByteArray("\x10\x00\x20\x00\x30", 5)));
    ASSERT_TRUE(m_interface->StartSampling(2040));
    const auto starts = RequestsOf(0x82);
    ASSERT_EQ(starts.size(), 1u);
    // The argument goes out low byte first, 2040 being 0x07F8, followed by two 0xFF bytes.
    EXPECT_EQ(starts[0].data, QByteArray("\xF8\x07\xFF\xFF", 4));
    // The frame arrives on the reader's thread, so a poll made without waiting could find no data.
    ASSERT_TRUE(m_device->WaitForStreamReads(2, 10000));
    const int before = sensor->GetSampleIndex();
    // Five bytes at two per sample: 0x0010 and 0x0020 become samples, and 0x30 is held back.
    m_interface->PollForData();
    // Two whole samples; the odd byte waits for its pair.
    EXPECT_EQ(sensor->GetSampleIndex() - before, 2);
    ASSERT_TRUE(m_interface->StopSampling());
    EXPECT_EQ(RequestsOf(0x83).size(), 2u);
}

TEST_F(QuadrinInterfaceTest, SomeSensorsGiveADiscardedReadingOnceConfigured)
{
    struct Case {
        int sensorId;
        std::vector<int> discardedLengths;
    };
    const Case cases[] = {
        {2101, {}},
        {2103, {2}},  // zeroed by a reading, at the start
        {2104, {}},   // zeroed at the start otherwise
        {2008, {2}},  // a probe read as two bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensorId);
        Make(3, 4);
        QuarvoSensor* sensor = PlugSensor(c.sensorId);
        ASSERT_NE(sensor, nullptr);
        sensor->SetTurnedOn(true);
        m_device->ClearRequests();
        ASSERT_TRUE(m_interface->PrepareSampling());
        // The sampling configuration is the last one: zeroing by a reading
        // configures a single reading of its own first.
        std::vector<int> readsAfterConfiguration;
        bool configured = false;
        for (const auto& sent : m_device->Requests()) {
            if (sent.request == 0x81) {
                configured = true;
                // Each new configuration discards the readings seen so far, so at the end only
                // those after the last configuration are left.
                readsAfterConfiguration.clear();
            } else if (configured && sent.in && sent.request == 0x21) {
                readsAfterConfiguration.push_back(sent.length);
            }
        }
        EXPECT_TRUE(configured);
        EXPECT_EQ(readsAfterConfiguration, c.discardedLengths);
    }
}

TEST_F(QuadrinInterfaceTest, ATimersStreamGoesToTheDigitalAdapter)
{
    Make(3, 4);
    QuadrinDigitalInterface digital(InterfaceEnvironment{&m_manager, &m_database});
    DigitalTestSupport::RecordingTimingService service;
    // The service must be set before the poll, which is what delivers the transitions to it.
    digital.SetTimingService(&service);
    ASSERT_NE(PlugTimerOnAdapter(digital), nullptr);
    ASSERT_TRUE(m_interface->PrepareSampling());
    // Two 2 us records: input 0 rises at 1 s.
    m_device->QueueStreamRead(SimulatedSensorBusDevice::Frame(
        0, QByteArray("\0\0\0\0\0\0\0\x20\xA1\x07\0\x01\0\x09", 14)));
    digital.PrepareSampling();
    ASSERT_TRUE(m_interface->StartSampling(0xFFFE));
    ASSERT_TRUE(m_device->WaitForStreamReads(2, 10000));
    m_interface->PollForData();
    // Each record is seven bytes, as the datasheet's DataSize says. The second starts with the
    // count 0x0007A120 = 500000, which at 2 us each is 1.0 s, and its last byte, 9, is the
    // transition's value. The first record, all zeros, gives no transition.
    ASSERT_EQ(service.transitions.size(), 1u);
    EXPECT_DOUBLE_EQ(service.transitions[0].time, 1.0);
    EXPECT_EQ(service.transitions[0].value, 9);
    EXPECT_EQ(service.transitions[0].channel, digital.GetChannelList()[0]);
    ASSERT_TRUE(m_interface->StopSampling());
    // The adapter belongs to the manager and outlives this test's local digital interface, so it
    // must not keep pointing to it.
    m_manager.adapter->hub = nullptr;
}

TEST_F(QuadrinInterfaceTest, ATimersStreamBecomesACustomTimersSample)
{
    Make(3, 4);
    QuadrinDigitalInterface digital(InterfaceEnvironment{&m_manager, &m_database});
    QuarvoDigitalInterface service(m_manager, &m_database,
                                   {[](int id) { return new QuarvoSensor(id); }, [](QuarvoSensor*) {}});
    digital.SetTimingService(&service);
    ASSERT_NE(PlugTimerOnAdapter(digital), nullptr);
    // From input 0's rise to its fall.
    QuarvoInterfaceChannel* input0 = digital.GetChannelList()[0];
    // The input is marked plugged before the custom timer is made on it; the timer's measurement
    // must then be available.
    input0->SetPlugged(true);
    // The two events are timed in the order given: 2 stands for the rise and 1 for the fall.
    DigitalTestSupport::RecordedCustomTimer blocked(service, {{input0, 2}, {input0, 1}});
    ASSERT_NE(blocked.measurement, nullptr);
    ASSERT_TRUE(blocked.measurement->IsAvailable());
    ASSERT_TRUE(m_interface->PrepareSampling());
    // Three 2 us records: input 0 rises at 1 s and falls at 1.25 s.
    m_device->QueueStreamRead(SimulatedSensorBusDevice::Frame(
        0, QByteArray("\0\0\0\0\0\0\0\x20\xA1\x07\0\x01\0\x09\x68\x89\x09\0\0\0\x0A", 21)));
    digital.PrepareSampling();
    service.GetCustomTimerSensor()->ResetForStart();
    ASSERT_TRUE(m_interface->StartSampling(0xFFFE));
    ASSERT_TRUE(m_device->WaitForStreamReads(2, 10000));
    m_interface->PollForData();
    // The third record's count is 0x00098968 = 625000, or 1.25 s. The sample is the difference,
    // 1.25 - 1.0 = 0.25, and is stamped with the time of the fall. These values are exact in
    // binary, so they can be compared for equality.
    EXPECT_EQ(blocked.samples->Values(), std::vector<double>{0.25});
    EXPECT_EQ(blocked.samples->Times(), std::vector<double>{1.25});
    ASSERT_TRUE(m_interface->StopSampling());
    m_manager.adapter->hub = nullptr;
}

TEST_F(QuadrinInterfaceTest, AStoppedStreamRaisesOneHardwareErrorPerStart)
{
    Make(3, 4);
    QuarvoSensor* sensor = PlugSensor();
    ASSERT_NE(sensor, nullptr);
    sensor->SetTurnedOn(true);
    VirtualInterfaceTestSupport::ErrorRecorder errors(m_manager);
    ASSERT_TRUE(m_interface->PrepareSampling());
    struct Case {
        QByteArray stream;
        int code;
    };
    // Sampling is prepared once but started twice. The second start must raise its own error, so
    // the limit of one error is per start and not per preparation.
    for (const Case& c : {Case{QByteArray("\xC3\xF0", 2), 3}, Case{QByteArray("\x11", 1), 2}}) {
        errors.codes.clear();
        // The device's count of reads runs on across both starts, so the wait is for one more than
        // the count so far.
        const int reads = m_device->StreamReads();
        m_device->QueueStreamRead(c.stream);
        ASSERT_TRUE(m_interface->StartSampling(0xFFFE));
        ASSERT_TRUE(m_device->WaitForStreamReads(reads + 1, 10000));
        // The stream stopped after that read: wait for the reader to say so
        // (in real time: a loaded machine may run it late).
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_interface->GetDriver()->IsStreaming() && std::chrono::steady_clock::now() < guard)
            std::this_thread::yield();
        // Two polls after the stream has ended: the first raises the error and the second must not
        // repeat it.
        m_interface->PollForData();
        m_interface->PollForData();
        EXPECT_EQ(errors.codes, std::vector<int>{c.code});
    }
}

TEST_F(QuadrinInterfaceTest, TheReaderThreadRaisesNoEventAndItsNewsWaitsForThePoll)
{
    Make(3, 4);
    WiredTestSupport::EventThreadRecorder events(m_manager);
    QuarvoSensor* sensor = PlugSensor();
    ASSERT_NE(sensor, nullptr);
    sensor->SetTurnedOn(true);
    ASSERT_EQ(sensor->SetSampleRate(0.05), 0);
    events.Follow(*sensor->GetMeasurementList(true).front());
    ASSERT_TRUE(m_interface->PrepareSampling());
    // The condition is tested once more after the deadline, so a result that arrives at the last
    // moment still counts.
    const auto waitFor = [](const std::function<bool()>& done) {
        // In real time: a loaded machine may run the reader late.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < guard)
            std::this_thread::yield();
        return done();
    };
    m_device->QueueStreamRead(SimulatedSensorBusDevice::Frame(0, QByteArray("\x10\x00\x20\x00", 4)));
    ASSERT_TRUE(m_interface->StartSampling(0xFFFE));
    ASSERT_TRUE(m_device->WaitForStreamReads(1, 10000));
    // The read having taken place does not mean its samples are ready, so the poll is repeated
    // until the data event appears.
    ASSERT_TRUE(waitFor([&] {
        m_interface->PollForData();
        return events.Counts().count(QStringLiteral("data")) != 0;
    }));
    // The device's stop mark ends the stream on the reader's thread; the
    // error is raised by the next poll.
    m_device->QueueStreamRead(QByteArray("\xC3\xF0", 2));
    // This wait must not poll. The stream has to end first with no error raised, so that the next
    // check shows the reader's thread raised none.
    ASSERT_TRUE(waitFor([&] { return !m_interface->GetDriver()->IsStreaming(); }));
    EXPECT_EQ(events.Counts().count(QStringLiteral("HardwareError")), 0u);
    m_interface->PollForData();
    m_interface->PollForData();
    EXPECT_EQ(events.Counts()[QStringLiteral("HardwareError")], 1);
    ASSERT_TRUE(m_interface->StopSampling());
    // The message is only evaluated when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(events.RaisedElsewhere().empty()) << events.RaisedElsewhere().front().toStdString();
}

TEST_F(QuadrinInterfaceTest, AnArmedTriggerIsSentToTheSensorAndItsFrameReadBackWhenItFires)
{
    Make(3, 4);
    QuarvoSensor* sensor = PlugSensor(2102);
    ASSERT_NE(sensor, nullptr);
    sensor->SetTurnedOn(true);
    ASSERT_EQ(sensor->SetSampleRate(0.5), 0);
    QuarvoTriggerState& trigger = m_manager.trigger;
    trigger.triggerMeasurement = sensor->FindMeasurementById(1);
    trigger.frameMode = 2;
    trigger.triggerLevel = 100.0;
    // At a period of 0.5, each 150 is 300 samples. The device is asked for 300 before the trigger
    // and 512 - 300 = 212 after it.
    trigger.bufferTime1 = 150.0;
    trigger.bufferTime2 = 150.0;
    m_device->ClearRequests();
    ASSERT_TRUE(m_interface->PrepareSampling());
    EXPECT_TRUE(trigger.hardwareTriggerArmed);
    const auto configured = RequestsOf(0x81);
    ASSERT_EQ(configured.size(), 2u);
    EXPECT_EQ(configured[1].data, QByteArray("\x01\x00\x01\x00\x00\x01\x01\x00", 8));
    const auto commands = RequestsOf(0xC6);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].value, 10);
    // Level 2 x 100 raw, 300 before and 212 after, rising edge at position 0.
    EXPECT_EQ(commands[0].data, QByteArray("\xC8\x00\x2C\x01\xD4\x00\xFF\xFF\x30\x00", 10));

    QByteArray report(12, '\0');
    // Bytes 6 and 7 of the report give the sample position 0x03E8 = 1000, from which the trigger
    // time and the final sample index are worked out.
    report[6] = char(0xE8);
    report[7] = char(0x03);
    m_device->SetInAnswer(0xC6, 11, 0, report);
    m_device->QueueStreamRead(SimulatedSensorBusDevice::Frame(0, QByteArray("\x00\x02\x01", 3)));
    ASSERT_TRUE(m_interface->StartSampling(0xFFFE));
    ASSERT_TRUE(m_device->WaitForStreamReads(2, 10000));
    // Everything recorded from here on, the stop requests included, is sent by the single poll
    // that notices the trigger.
    m_device->ClearRequests();
    m_interface->PollForData();
    EXPECT_TRUE(trigger.triggered);
    // The position reported is 300 samples past the trigger, so the trigger is sample 700, at 350.
    EXPECT_DOUBLE_EQ(trigger.triggerTime, 0.5 * (1000 - 300));
    EXPECT_TRUE(sensor->IsFrameDone());
    EXPECT_EQ(RequestsOf(0x83).size(), 2u);
    const auto readBack = RequestsOf(0xC6);
    ASSERT_EQ(readBack.size(), 3u);
    EXPECT_EQ(readBack[0].value, 11);
    EXPECT_EQ(readBack[1].value, 12);
    // 512 samples of 2 bytes rewound and read back.
    EXPECT_EQ(readBack[1].data, QByteArray("\x00\xFC\x00\x04", 4));
    EXPECT_EQ(readBack[2].length, 1024);
    // The frame begins at sample 1000 - 600 = 400, which is 300 before the trigger at 700, and the
    // 512 samples read back bring the index to 912.
    EXPECT_EQ(sensor->GetSampleIndex(), 1000 - 600 + 512);
}

TEST_F(QuadrinInterfaceTest, SensorTransactionsGoToTheirChannel)
{
    Make(3, 4);
    QuarvoSensor* sensor = PlugSensor();
    ASSERT_NE(sensor, nullptr);
    m_device->ClearRequests();
    EXPECT_TRUE(m_interface->SendTareCommand(1));
    quint8 bytes[8] = {};
    m_device->SetInAnswer(0xC3, 197, 1, QByteArray(3, '\x01'));
    // Three bytes answer a request for four, so the read fails; the same request with four bytes
    // succeeds.
    EXPECT_FALSE(m_interface->ReadUserCalibrationBytes(1, 4, bytes));
    m_device->SetInAnswer(0xC3, 197, 1, QByteArray(4, '\x01'));
    EXPECT_TRUE(m_interface->ReadUserCalibrationBytes(1, 4, bytes));
    m_device->SetInAnswer(0xC3, 1, 0, QByteArray("\x00\x00\x02\x00\x00\x00\xFF\xFF", 8) + QByteArray(8, '\0'));
    std::vector<double> values;
    ASSERT_TRUE(m_interface->ReadFactoryCalibration(0, 1, values));
    // Each value is four bytes, low byte first, a signed number in units of 1/65536: 0x00020000
    // gives 2.0 and 0xFFFF0000 gives -1.0.
    EXPECT_EQ(values, (std::vector<double>{2.0, -1.0, 0.0, 0.0}));
    const auto sent = m_device->Requests();
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(sent[0].request, 0xC6);
    EXPECT_EQ(sent[0].value, 14);
    EXPECT_EQ(sent[0].index, 1);
    m_device->ClearRequests();
    EXPECT_TRUE(m_interface->ReadSensorRegisters(1, 0, 6, bytes));
    // This read is refused before anything is sent, which is why the device has seen only the one
    // request from the read above.
    EXPECT_FALSE(m_interface->ReadSensorRegisters(1, 2, 2, bytes));
    ASSERT_EQ(m_device->Requests().size(), 1u);
    EXPECT_EQ(m_device->Requests()[0].request, 0x21);
    // The period is brought to whole milliseconds, 10.4 ms becoming 10 ms. Without a sensor the
    // result is 0.
    EXPECT_EQ(m_interface->LimitSampleRate(sensor, 0.0104, false), 0.010);
    EXPECT_EQ(m_interface->LimitSampleRate(nullptr, 0.0104, false), 0.0);
}

}  // namespace
