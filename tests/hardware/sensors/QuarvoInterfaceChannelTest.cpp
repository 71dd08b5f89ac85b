#include "hardware/sensors/QuarvoInterfaceChannel.h"

#include "hardware/api/NullSensor.h"
#include "hardware/sensors/SensorRig.h"
#include "hardware/sensors/EmptyDigitalHub.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/wired/sensorbus/digital/DigitalTimerRecord.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <map>

using HardwareTestSupport::CountingDrosk;
using HardwareTestSupport::FakeInterface;

namespace InterfaceChannelTests {

QDomElement ChannelElement(QDomDocument& document, const QString& attributes)
{
    document.setContent(QStringLiteral("<Channel %1/>").arg(attributes));
    return document.documentElement();
}

// Records the moves a probe object is told of.
struct MovingProbe final : Drosk::IProbe {
    void MoveChannel(int oldIndex, Drosk::IInterfaceChannel* newChannel) override
    {
        moves.push_back({oldIndex, newChannel});
    }
    std::vector<std::pair<int, Drosk::IInterfaceChannel*>> moves;
};

class ChannelEvents : public ZEventHandlerHost {
public:
    explicit ChannelEvents(Drosk::IDrosk& hardware)
    {
        hardware.ProbeChanged.AddHandler(ZTwoArgDelegate<ChannelEvents, ChannelEvents, Drosk::IDrosk&, Drosk::ProbeEventArgs&>(
            this, &ChannelEvents::OnProbe));
        hardware.ChannelSwapped.AddHandler(
            ZTwoArgDelegate<ChannelEvents, ChannelEvents, Drosk::IDrosk&, Drosk::ChannelSwappedEventArgs&>(
                this, &ChannelEvents::OnSwap));
        hardware.SensorCleared.AddHandler(
            ZTwoArgDelegate<ChannelEvents, ChannelEvents, Drosk::IDrosk&, Drosk::SensorClearedEventArgs&>(
                this, &ChannelEvents::OnCleared));
        using OutputDelegate =
            ZTwoArgDelegate<ChannelEvents, ChannelEvents, Drosk::IOutput&, Drosk::OutputChangedEventArgs&>;
        hardware.OutputAttached.AddHandler(OutputDelegate(this, &ChannelEvents::OnOutputAttached));
        hardware.OutputSwitched.AddHandler(OutputDelegate(this, &ChannelEvents::OnOutputSwitched));
        hardware.OutputDetached.AddHandler(OutputDelegate(this, &ChannelEvents::OnOutputDetached));
    }
    std::vector<int> probeIds;
    // The channel each probe change named.
    std::vector<const Drosk::IInterfaceChannel*> probeChannels;
    std::vector<std::pair<Drosk::IInterfaceChannel*, Drosk::IInterfaceChannel*>> swaps;
    int clears = 0;
    // "<event> <flag>" per output event, each checked for its output and
    // interface when it arrives.
    QStringList outputEvents;
    const Drosk::IOutput* expectedOutput = nullptr;
    const Drosk::IInterface* expectedInterface = nullptr;

private:
    void OnProbe(Drosk::IDrosk&, Drosk::ProbeEventArgs& args)
    {
        probeIds.push_back(args.probeId);
        probeChannels.push_back(args.channel);
    }
    void OnSwap(Drosk::IDrosk&, Drosk::ChannelSwappedEventArgs& args) { swaps.push_back({args.first, args.second}); }
    void OnCleared(Drosk::IDrosk&, Drosk::SensorClearedEventArgs&) { ++clears; }
    void OnOutputAttached(Drosk::IOutput& output, Drosk::OutputChangedEventArgs& args)
    {
        RecordOutput("Attached", output, args);
    }
    void OnOutputSwitched(Drosk::IOutput& output, Drosk::OutputChangedEventArgs& args)
    {
        RecordOutput("Switched", output, args);
    }
    void OnOutputDetached(Drosk::IOutput& output, Drosk::OutputChangedEventArgs& args)
    {
        RecordOutput("Detached", output, args);
    }
    void RecordOutput(const char* event, const Drosk::IOutput& output, const Drosk::OutputChangedEventArgs& args)
    {
        EXPECT_EQ(&output, expectedOutput) << event;
        EXPECT_EQ(args.interface, expectedInterface) << event;
        outputEvents.append(QStringLiteral("%1 %2").arg(QLatin1String(event)).arg(args.flag));
    }
};

TEST(InterfaceChannelTest, TheDatasheetGivesPlugStateTextsAndKind)
{
    ZDatasheetDatabase database;
    const ZHWResourceInfo& resources = database.Resources();
    QDomDocument document;
    QuarvoInterfaceChannel detecting(0);
    detecting.FillFromDatasheet(
        ChannelElement(document, QStringLiteral("ID=\"4\" PlugDetect=\"1\" ChannelIDTag=\"CH 1\" Type=\"JxAnalog\" "
                                                "SensorDisplayOrder=\"2\"")),
        true, resources);
    EXPECT_EQ(detecting.GetIndex(), 4);
    EXPECT_FALSE(detecting.IsPlugged());
    EXPECT_EQ(detecting.GetChannelText(), QStringLiteral("CH 1"));
    EXPECT_TRUE(detecting.HasChannelText());
    EXPECT_FALSE(detecting.HasQualifiedText());
    EXPECT_EQ(detecting.GetKind(), QuarvoInterfaceChannel::JxAnalogKind);
    EXPECT_EQ(detecting.GetDisplayOrder(), 2);

    QuarvoInterfaceChannel qualified(0);
    qualified.FillFromDatasheet(ChannelElement(document, QStringLiteral("ID=\"1\" PlugDetect=\"0\" ChannelQualifier=\"Q\" Type=\"Quadrin\"")),
                                false, resources);
    EXPECT_TRUE(qualified.IsPlugged());
    EXPECT_TRUE(qualified.HasQualifiedText()) << "an untranslated qualifier is still a text";
    EXPECT_EQ(qualified.GetKind(), QuarvoInterfaceChannel::QuadrinKind);
    EXPECT_EQ(qualified.GetDisplayOrder(), -1) << "the interface has no display order";

    QuarvoInterfaceChannel bare(0);
    bare.FillFromDatasheet(ChannelElement(document, QStringLiteral("ID=\"2\" Type=\"Other\"")), false, resources);
    EXPECT_FALSE(bare.HasChannelText());
    EXPECT_EQ(bare.GetKind(), QuarvoInterfaceChannel::OtherKind);
}

TEST(InterfaceChannelTest, TheDisplayNameShowsTheLabelOrTheChannelText)
{
    ZDatasheetDatabase database;
    const ZHWResourceInfo& resources = database.Resources();
    FakeInterface interface(1057);
    QDomDocument document;
    QuarvoInterfaceChannel channel(0, &interface);
    channel.FillFromDatasheet(ChannelElement(document, QStringLiteral("ID=\"1\" ChannelIDTag=\"A\"")), false, resources);
    EXPECT_EQ(channel.GetDisplayName(resources), QStringLiteral("A")) << "no label";
    interface.SetLabel(QStringLiteral("Hub"));
    EXPECT_EQ(channel.GetDisplayName(resources), QStringLiteral("A")) << "type 1057 shows the channel text";
    interface.SetSubType(2);
    EXPECT_EQ(channel.GetDisplayName(resources), QStringLiteral("Hub")) << "a sub-type shows the label";
    const Drosk::IInterfaceChannel& face = channel;
    EXPECT_EQ(face.GetDisplayName(), QStringLiteral("Hub")) << "the face names it with the resources it was filled with";

    FakeInterface digital(1048);
    digital.SetLabel(QStringLiteral("Hub"));
    QuarvoInterfaceChannel onDigital(0, &digital);
    onDigital.FillFromDatasheet(ChannelElement(document, QStringLiteral("ID=\"1\" ChannelIDTag=\"B\"")), false, resources);
    EXPECT_EQ(onDigital.GetDisplayName(resources), QStringLiteral("B")) << "no digital interface";
}

TEST(InterfaceChannelTest, ProbesNameTheChannelAndMoveWithTheirEvents)
{
    ZDatasheetDatabase database;
    const ZHWResourceInfo& resources = database.Resources();
    CountingDrosk hardware;
    ChannelEvents events(hardware);
    QDomDocument document;
    QuarvoInterfaceChannel from(0, nullptr, &hardware);
    from.FillFromDatasheet(ChannelElement(document, QStringLiteral("ID=\"1\"")), false, resources);
    QuarvoInterfaceChannel to(0, nullptr, &hardware);
    to.FillFromDatasheet(ChannelElement(document, QStringLiteral("ID=\"2\"")), false, resources);

    from.SetProbe(100);
    from.SetProbe(100);
    EXPECT_EQ(events.probeIds, std::vector<int>{100}) << "the same id raises nothing";
    EXPECT_FALSE(from.GetName().isEmpty());

    MovingProbe a;
    MovingProbe b;
    EXPECT_TRUE(from.AddProbe(&a));
    EXPECT_TRUE(from.AddProbe(&a));
    EXPECT_TRUE(from.AddProbe(&b));
    EXPECT_EQ(from.GetProbes().size(), 2) << "a listed probe is kept once";

    Drosk::IInterfaceChannel& fromFace = from;
    to.TakeProbesFrom(fromFace);
    EXPECT_EQ(to.GetProbeId(), 100);
    EXPECT_EQ(to.GetName(), resources.GetSensorName(100)) << "a channel without text takes the sensor's name";
    EXPECT_EQ(from.GetProbeId(), 0);
    EXPECT_TRUE(from.GetName().isEmpty()) << "0 clears the name";
    EXPECT_EQ(events.probeIds, (std::vector<int>{100, 100, 0}));
    EXPECT_EQ(events.probeChannels, (std::vector<const Drosk::IInterfaceChannel*>{&from, &to, &from}))
        << "each change names its channel";
    EXPECT_FALSE(from.HasProbes());
    EXPECT_EQ(to.GetProbes(), (QVector<Drosk::IProbe*>{&a, &b}));
    EXPECT_EQ(a.moves, (std::vector<std::pair<int, Drosk::IInterfaceChannel*>>{{1, &to}}));
    EXPECT_EQ(events.swaps.size(), 2u);
    EXPECT_EQ(events.swaps[0], (std::pair<Drosk::IInterfaceChannel*, Drosk::IInterfaceChannel*>{&from, &to}));
    EXPECT_TRUE(to.RemoveProbe(&a));
    EXPECT_FALSE(to.RemoveProbe(&a));
}

// One channel of an interface under a hardware root whose events are
// recorded.
struct ChannelOnBox {
    ZDatasheetDatabase database;
    CountingDrosk hardware;
    ChannelEvents events{hardware};
    FakeInterface box{5, InterfaceEnvironment{&hardware}};
    QuarvoInterfaceChannel* channel = box.AddChannel(1);
};

TEST(InterfaceChannelTest, TheInterfaceHearsOfEachProbeChange)
{
    ChannelOnBox rig;
    auto& [database, hardware, events, box, channel] = rig;

    channel->SetProbe(100, database.Resources());
    channel->SetProbe(100, database.Resources());
    EXPECT_EQ(box.calls, QStringList{QStringLiteral("OnProbeChanged 0 0")}) << "the same id tells nothing";
    channel->SetProbe(0, database.Resources());
    EXPECT_EQ(box.calls, (QStringList{QStringLiteral("OnProbeChanged 0 0"), QStringLiteral("OnProbeChanged 0 0")}));
    EXPECT_EQ(events.probeIds, (std::vector<int>{100, 0}));
}

TEST(InterfaceChannelTest, ASensorIsAttachedToTheChannelsInterfaceOnceAndClearingIsAnnounced)
{
    HardwareTestSupport::SensorRig rig(7);
    rig.groups.members.insert({7, 25});
    QuarvoMeasurement& measurement = rig.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\""));
    rig.interface.SetPreferredColor(0xFF0000u);
    ChannelEvents events(rig.hardware);
    QuarvoInterfaceChannel first(1, &rig.interface, &rig.hardware);
    QuarvoInterfaceChannel second(2, &rig.interface, &rig.hardware);

    first.SetSensor(&rig.sensor);
    EXPECT_EQ(rig.sensor.GetQuarvoInterface(), &rig.interface);
    EXPECT_EQ(measurement.GetPreferredColor(), 0xFF0000u) << "attached: the interface's colour";
    measurement.SetPreferredColor(0x00FF00u);
    second.SetSensor(&rig.sensor);
    EXPECT_EQ(measurement.GetPreferredColor(), 0x00FF00u) << "already on the interface: not attached again";
    EXPECT_EQ(events.clears, 0);

    first.SetSensor(nullptr);
    EXPECT_EQ(first.GetSensor(), nullptr);
    EXPECT_EQ(events.clears, 1);
    EXPECT_EQ(rig.sensor.GetQuarvoInterface(), &rig.interface) << "clearing a channel detaches nothing";

    QuarvoInterfaceChannel loose(3, nullptr, &rig.hardware);
    loose.SetSensor(&rig.sensor);
    EXPECT_EQ(rig.sensor.GetQuarvoInterface(), &rig.interface) << "a channel without interface has none to give";

    FakeInterface other(5);
    QuarvoInterfaceChannel elsewhere(1, &other);
    elsewhere.SetSensor(&rig.sensor);
    EXPECT_EQ(rig.sensor.GetQuarvoInterface(), &other);
    elsewhere.SetSensor(nullptr);
    EXPECT_EQ(events.clears, 1) << "a channel without hardware root raises nothing";
    rig.sensor.AttachToInterface(nullptr);
}

TEST(InterfaceChannelTest, OutputsAreAnnouncedAroundSwitchingThemOnAndOff)
{
    ChannelOnBox rig;
    auto& [database, hardware, events, box, channel] = rig;
    EXPECT_FALSE(channel->EnableOutput()) << "no output";
    EXPECT_FALSE(channel->DisableOutput()) << "no output";
    EXPECT_TRUE(events.outputEvents.isEmpty());

    QuarvoOutput output(1, &database, &hardware);
    output.SetInterface(&box);
    channel->SetOutput(&output);
    events.expectedOutput = &output;
    events.expectedInterface = &box;
    box.outputAnswer = true;
    EXPECT_TRUE(channel->EnableOutput());
    EXPECT_TRUE(output.IsEnabled());
    EXPECT_EQ(events.outputEvents, (QStringList{QStringLiteral("Attached 0"), QStringLiteral("Switched 1")}));
    EXPECT_TRUE(channel->DisableOutput());
    EXPECT_FALSE(output.IsEnabled());
    EXPECT_EQ(events.outputEvents.mid(2), (QStringList{QStringLiteral("Switched 0"), QStringLiteral("Detached 0")}));
    EXPECT_EQ(box.calls, (QStringList{QStringLiteral("SetOutputEnabled 1"), QStringLiteral("SetOutputEnabled 0")}));

    box.outputAnswer = false;
    EXPECT_TRUE(channel->EnableOutput()) << "announced although the device refused";
    EXPECT_FALSE(output.IsEnabled());
    EXPECT_EQ(events.outputEvents.mid(4), (QStringList{QStringLiteral("Attached 0"), QStringLiteral("Switched 0")}));
    channel->SetOutput(nullptr);
}

TEST(InterfaceChannelTest, PortRangesByInterfaceTypeKindAndIndex)
{
    ZDatasheetDatabase database;
    struct Case {
        int interfaceType;
        const char* type;
        int index;
        const char* label;
        bool first;
        bool second;
        bool analogInput;
    };
    const Case cases[] = {
        {13, "JxDigital", 27, "", true, false, false},  {13, "JxDigital", 34, "", true, false, false},
        {13, "JxDigital", 26, "", false, false, false}, {13, "JxDigital", 35, "", false, false, false},
        {13, "JxAnalog", 8, "", false, true, false},    {13, "JxAnalog", 47, "", false, true, false},
        {13, "JxAnalog", 11, "", false, false, false},  {12, "JxDigital", 30, "", false, false, false},
        {13, "Other", 5, "", false, false, true},       {22, "Other", 3, "", false, false, true},
        {9, "JxAnalog", 1, "In", false, false, true},   {10, "JxAnalog", 1, "Output", false, false, false},
    };
    for (const Case& c : cases) {
        FakeInterface interface(c.interfaceType);
        QDomDocument document;
        QuarvoInterfaceChannel channel(0, &interface);
        channel.FillFromDatasheet(ChannelElement(document, QStringLiteral("ID=\"%1\" Type=\"%2\" NameTag=\"%3\"")
                                                               .arg(c.index)
                                                               .arg(QLatin1String(c.type), QLatin1String(c.label))),
                                  false, database.Resources());
        EXPECT_EQ(channel.IsInFirstSpecialPortRange(), c.first) << c.interfaceType << " " << c.index;
        EXPECT_EQ(channel.IsInSecondSpecialPortRange(), c.second) << c.interfaceType << " " << c.index;
        EXPECT_EQ(channel.IsOnSpecialPort(), c.first || c.second);
        EXPECT_EQ(channel.IsAnalogInputPort(), c.analogInput) << c.interfaceType << " " << c.index;
    }
    QuarvoInterfaceChannel unattached(27);
    EXPECT_FALSE(unattached.IsAnalogInputPort());
    for (int index : {40, 41, 44, 45})
        EXPECT_EQ(QuarvoInterfaceChannel(index).IsOutputChannel(), index >= 41 && index <= 44) << index;
}

TEST(InterfaceChannelTest, ChoicesAndPortValuesAreTheInterfacesForTheChannelsIndex)
{
    FakeInterface box(13);
    QuarvoInterfaceChannel* ported = box.AddChannel(5);
    QuarvoInterfaceChannel* plain = box.AddChannel(6);
    box.portChannel = 5;
    box.selectable = {{QStringLiteral("Thermo"), 10}, {QStringLiteral("Light"), 11}};

    QVector<int> ids{1};
    QStringList names{QStringLiteral("kept")};
    EXPECT_TRUE(ported->GetSelectableSensors(ids, names, false));
    EXPECT_EQ(ids, (QVector<int>{1, 10, 11}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("kept"), QStringLiteral("Thermo"), QStringLiteral("Light")}));
    EXPECT_FALSE(plain->GetSelectableSensors(ids, names, false));
    EXPECT_EQ(ids.size(), 3);

    EXPECT_TRUE(ported->CanSetPortValue(99, 1, 2)) << "the first argument stays with the channel";
    EXPECT_TRUE(ported->SetPortValue(7));
    EXPECT_EQ(ported->GetPortValue(), 7);
    EXPECT_FALSE(plain->SetPortValue(7));
    EXPECT_EQ(plain->GetPortValue(), 0);

    QuarvoInterfaceChannel loose(5);
    EXPECT_FALSE(loose.GetSelectableSensors(ids, names, false));
    EXPECT_EQ(ids.size(), 3);
    EXPECT_FALSE(loose.CanSetPortValue(0, 1, 2));
    EXPECT_EQ(loose.GetPortValue(), -1);
    EXPECT_FALSE(loose.SetPortValue(1));
    EXPECT_EQ(loose.AddSensorById(10), nullptr);
}

// A digital hub with one timer record serving channels 5..7, the channel's
// input being its index - 5.
class RecordHub final : public HardwareTestSupport::EmptyDigitalHub {
public:
    RecordHub() { record.firstDigitalChannel = 5; }
    int GetInputOnChannel(int index) const override { return Serves(index) ? index - 5 : -1; }
    const DigitalTimerRecord* FindDigitalRecordOfMeasurement(const Drosk::IInterfaceChannel* channel) const override
    {
        return channel != nullptr && Serves(channel->GetIndex()) ? &record : nullptr;
    }

    DigitalTimerRecord record;

private:
    static bool Serves(int index) { return index >= 5 && index <= 7; }
};

TEST(InterfaceChannelTest, OnlyAHubChannelHasADigitalRecordAndItsPositionInIt)
{
    RecordHub hub;
    FakeInterface wired(5);
    const struct {
        const char* where;
        int index;
        QuarvoInterface* interface;
        bool hasRecord;
        int position;
    } cases[] = {
        {"first hub input", 5, &hub, true, 0},
        {"third hub input", 7, &hub, true, 2},
        {"hub channel of no timer", 8, &hub, false, 99},
        {"another interface", 6, &wired, false, 99},
        {"no interface", 6, nullptr, false, 99},
    };
    for (const auto& c : cases) {
        QuarvoInterfaceChannel channel(c.index, c.interface);
        int position = 99;
        EXPECT_EQ(channel.GetDigitalRecord(&position), c.hasRecord ? &hub.record : nullptr) << c.where;
        EXPECT_EQ(position, c.position) << c.where << ": untouched without a record";
        EXPECT_EQ(channel.GetDigitalRecord(nullptr), c.hasRecord ? &hub.record : nullptr) << c.where;
    }
}

TEST(InterfaceChannelTest, FindChannelBySensorAnswersTheFirstHolder)
{
    QuarvoSensor sensor(1);
    QuarvoInterfaceChannel a(1);
    QuarvoInterfaceChannel b(2);
    QuarvoInterfaceChannel c(3);
    b.SetSensor(&sensor);
    c.SetSensor(&sensor);
    TestSupport::NullSensor foreign;
    a.SetSensor(&foreign);
    EXPECT_EQ(a.GetSensor(), nullptr) << "only a sensor of this system sits on a channel";
    EXPECT_EQ(FindChannelBySensor({&a, &b, &c}, &sensor), &b);
    EXPECT_EQ(FindChannelBySensor({&a, &b}, nullptr), nullptr);
    EXPECT_EQ(FindChannelBySensor({&a}, &sensor), nullptr);
}

}  // namespace InterfaceChannelTests
