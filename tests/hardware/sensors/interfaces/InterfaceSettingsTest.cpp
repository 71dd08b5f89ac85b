/*
 * Checks that an interface's settings survive a trip through XML and that malformed settings leave
 * it unchanged. Most tests set up an interface, save it with Saved, load the element into a second
 * interface of the same type in the same rig and compare the two; others feed handwritten XML
 * through Parsed. Events are compared through the manager's log, which is cleared just before the
 * load so that setup does not count.
 */
#include "hardware/sensors/QuarvoInterface.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

using InterfaceTestSupport::InterfaceRig;
using InterfaceTestSupport::ScriptedInterface;

namespace InterfaceSettingsTests {

// The caller supplies the document and must keep it while it uses the returned element. The check
// is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
QDomElement Saved(QuarvoInterface& interface, QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("Interface"));
    document.appendChild(element);
    EXPECT_TRUE(interface.SaveSettings(element));
    return element;
}

QDomElement Parsed(QDomDocument& document, const QString& xml)
{
    // Reports a typing mistake in a test's XML here, so that it is not taken for settings the
    // interface refused. The root's tag name is free; the tests below use "I".
    EXPECT_TRUE(document.setContent(xml));
    return document.documentElement();
}

TEST(InterfaceSettingsTest, ATwoInputSensorIsSavedOnceAndLoadsBackAsOne)
{
    InterfaceRig rig;
    ScriptedInterface& box = rig.Add(5);
    box.SetSubType(3);
    box.GetChannel(0)->RestoreProbe(700, QStringLiteral("Probe"));
    // Sensor 20 has two inputs, so attaching it at channel 2 also fills channel 3. In the saved
    // form channel 2 carries the Sensor element and channel 3 only points back to index 2.
    rig.Attach(box, 2, 20);
    QDomDocument document;
    const QDomElement element = Saved(box, document);
    EXPECT_EQ(element.attribute(QStringLiteral("Type")), QStringLiteral("5"));
    EXPECT_EQ(element.attribute(QStringLiteral("SubType")), QStringLiteral("3"));
    EXPECT_EQ(QUuid(element.attribute(QStringLiteral("EUID"))), box.GetUuid());
    const QDomNodeList channels = element.elementsByTagName(QStringLiteral("Channel"));
    ASSERT_EQ(channels.size(), 4);
    const QDomElement first = channels.at(0).toElement();
    EXPECT_EQ(first.attribute(QStringLiteral("Index")), QStringLiteral("0"));
    EXPECT_EQ(first.attribute(QStringLiteral("ProbeID")), QStringLiteral("700"));
    EXPECT_EQ(first.attribute(QStringLiteral("ProbeName")), QStringLiteral("Probe"));
    EXPECT_FALSE(channels.at(1).toElement().hasAttribute(QStringLiteral("ProbeID")));
    const QDomElement sensorChannel = channels.at(2).toElement();
    EXPECT_EQ(sensorChannel.firstChildElement(QStringLiteral("Sensor")).attribute(QStringLiteral("ID")),
              QStringLiteral("20"));
    const QDomElement duplicate = channels.at(3).toElement();
    EXPECT_EQ(duplicate.attribute(QStringLiteral("DuplicateSensorIndex")), QStringLiteral("2"));
    EXPECT_TRUE(duplicate.firstChildElement(QStringLiteral("Sensor")).isNull());

    ScriptedInterface& restored = rig.Add(5);
    rig.manager.log.clear();
    EXPECT_TRUE(restored.LoadSettings(element));
    EXPECT_EQ(restored.GetUuid(), box.GetUuid());
    EXPECT_EQ(restored.GetSubType(), 3);
    EXPECT_EQ(restored.GetChannel(0)->GetProbeId(), 700);
    EXPECT_EQ(restored.GetChannel(0)->GetName(), QStringLiteral("Probe"));
    QuarvoSensor* sensor = restored.GetChannel(2)->GetSensor();
    ASSERT_NE(sensor, nullptr);
    // The same object, not an equal one: a second sensor made for channel 3 would fail here.
    EXPECT_EQ(restored.GetChannel(3)->GetSensor(), sensor);
    EXPECT_EQ(rig.manager.Entries(QStringLiteral("SensorAdded")), QStringList{QStringLiteral("SensorAdded 20")})
        << "announced once, after its settings";
}

TEST(InterfaceSettingsTest, AnOutputChannelMadeOnDemandComesBackWithItsSettings)
{
    InterfaceRig rig;
    ScriptedInterface& box = rig.Add(5);
    // Interface 5 has channels 0 to 3 in its datasheet, so the new output sits at index 4.
    box.AddOutputChannel(4);
    QuarvoOutput* output = box.GetChannel(4)->GetOutput();
    // Differs from the datasheet's default of 250, so a frequency lost on the way would show. 0.1
    // has no exact binary form; the exact comparison after loading holds only if the saved text
    // reads back as the same double.
    output->SetFrequency(0.1);
    output->SetName(QStringLiteral("Wave"));
    QDomDocument document;
    QDomElement element = Saved(box, document);
    const QDomElement outputElement = element.elementsByTagName(QStringLiteral("Output")).at(0).toElement();
    EXPECT_EQ(outputElement.attribute(QStringLiteral("Frequency")), QStringLiteral("0.1")) << "shortest text";
    EXPECT_EQ(outputElement.attribute(QStringLiteral("ID")), QStringLiteral("4"));

    ScriptedInterface& restored = rig.Add(5);
    restored.addsOutputChannels = true;
    rig.manager.log.clear();
    restored.LoadSettings(element);
    ASSERT_EQ(restored.GetChannelList().size(), 5u);
    QuarvoOutput* back = restored.GetChannel(4)->GetOutput();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFrequency(), 0.1);
    EXPECT_EQ(back->GetName(), QStringLiteral("Wave"));
    EXPECT_EQ(back->GetUuid(), output->GetUuid());
    EXPECT_EQ(rig.manager.Entries(QStringLiteral("OutputAttached")), QStringList{QStringLiteral("OutputAttached 4 1")});

    ScriptedInterface& fixed = rig.Add(5);
    fixed.LoadSettings(element);
    EXPECT_EQ(fixed.GetChannelList().size(), 4u) << "an interface that makes no output channels";
}

TEST(InterfaceSettingsTest, AWorkbookSaveSkipsPlaceholdersButKeepsTheChannel)
{
    InterfaceRig rig;
    ScriptedInterface& box = rig.Add(5);
    box.sensorDatasheet =
        QStringLiteral("<Sensor ID=\"1128\"><Measurement ID=\"0\" Type=\"RawDigital\" DataSize=\"1\"/></Sensor>");
    bool cancelled = false;
    // Id 1128 is not in the rig's datasheets, so its description can come only from the text the
    // interface was just given.
    box.ReadSensorDatasheet(1, 1128, cancelled, true, false);
    ASSERT_NE(box.GetChannel(1)->GetSensor(), nullptr);
    // From here HoldsSensor answers false, although the channel still has its sensor.
    rig.manager.adapter->held.clear();
    box.GetChannel(1)->RestoreProbe(700, QStringLiteral("Probe"));
    rig.manager.workbookSave = true;
    QDomDocument document;
    const QDomElement channel = Saved(box, document).elementsByTagName(QStringLiteral("Channel")).at(1).toElement();
    EXPECT_TRUE(channel.firstChildElement(QStringLiteral("Sensor")).isNull());
    EXPECT_EQ(channel.attribute(QStringLiteral("Index")), QStringLiteral("1"));
    EXPECT_EQ(channel.attribute(QStringLiteral("ProbeID")), QStringLiteral("700"));

    rig.manager.workbookSave = false;
    // An XML document has one root and Saved appends one, so the second save needs a document of
    // its own. It finds the sensor again, which shows that the flag alone kept it out before.
    QDomDocument again;
    EXPECT_FALSE(Saved(box, again).elementsByTagName(QStringLiteral("Sensor")).isEmpty());
}

TEST(InterfaceSettingsTest, HostileAttributesChangeNothing)
{
    // Each entry breaks one thing: an index that is no number, or outside 0 to 3; a sensor id that
    // is no number, negative or without a datasheet; a probe id that is no number; an output just
    // past the last channel. "x" must not pass for channel 0, though a failed number conversion in
    // Qt yields 0.
    const char* const hostile[] = {
        R"(<I EUID="not-a-uuid"><Channel Index="x"><Sensor ID="10"/></Channel></I>)",
        R"(<I><Channel Index="-1" ProbeID="700"><Sensor ID="10"/></Channel></I>)",
        R"(<I><Channel Index="99"><Sensor ID="10"/></Channel></I>)",
        R"(<I><Channel Index="0"><Sensor ID="abc"/></Channel></I>)",
        R"(<I><Channel Index="0"><Sensor ID="-5"/></Channel></I>)",
        R"(<I><Channel Index="0"><Sensor ID="4242"/></Channel></I>)",
        R"(<I><Channel Index="1" ProbeID="zz"/></I>)",
        R"(<I><Channel Index="4"><Output ID="4"/></Channel></I>)",
    };
    for (const char* xml : hostile) {
        // A new rig per case, so nothing left by one document can affect the next.
        InterfaceRig rig;
        ScriptedInterface& box = rig.Add(5);
        QDomDocument document;
        // Bad entries are skipped one by one and do not make the load as a whole fail.
        EXPECT_TRUE(box.LoadSettings(Parsed(document, QString::fromUtf8(xml)))) << xml;
        EXPECT_EQ(box.GetChannelList().size(), 4u) << xml;
        for (const QuarvoInterfaceChannel* channel : box.GetChannelList()) {
            EXPECT_EQ(channel->GetSensor(), nullptr) << xml;
            EXPECT_EQ(channel->GetProbeId(), 0) << xml;
        }
    }

    InterfaceRig rig;
    ScriptedInterface& box = rig.Add(5);
    QDomDocument document;
    // Channel 0 appears twice, the second time as a duplicate of itself. Sensor 20 takes channels
    // 0 and 1, and the repeated entry must not disturb that.
    box.LoadSettings(Parsed(document, QStringLiteral(R"(<I><Channel Index="0"><Sensor ID="20"/></Channel>
        <Channel Index="0" DuplicateSensorIndex="0"/><Channel Index="1" DuplicateSensorIndex="0"/></I>)")));
    EXPECT_EQ(box.GetChannel(0)->GetSensor(), box.GetChannel(1)->GetSensor()) << "a channel is listed once";
    EXPECT_TRUE(box.GetUuid().isNull()) << "no EUID reads as the null identity";
}

// Counts the measurements that go, as each sensor's destructor takes them off.
class RemovedMeasurements : public ZEventHandlerHost {
public:
    // Registers itself by address, so it must not outlive the manager. Declared after the rig in a
    // test, it is destroyed before it.
    explicit RemovedMeasurements(Drosk::IDrosk& hardware)
    {
        hardware.MeasurementRemoved.AddHandler(
            ZTwoArgDelegate<RemovedMeasurements, RemovedMeasurements, Drosk::IDrosk&, Drosk::MeasurementRemovedEventArgs&>(
                this, &RemovedMeasurements::OnRemoved));
    }
    int count = 0;

private:
    void OnRemoved(Drosk::IDrosk&, Drosk::MeasurementRemovedEventArgs&) { ++count; }
};

// Sensors from settings without their "EUID" share the null one; each is
// still its own, and goes with the interface that holds it.
TEST(InterfaceSettingsTest, EverySensorLoadedFromSettingsGoesWithItsInterface)
{
    InterfaceRig rig;
    ScriptedInterface& box = rig.Add(5);
    QDomDocument document;
    box.LoadSettings(Parsed(document, QStringLiteral(R"(<I><Channel Index="0"><Sensor ID="10"/></Channel>)"
                                                     R"(<Channel Index="1"><Sensor ID="20"/></Channel>)"
                                                     R"(<Channel Index="2" DuplicateSensorIndex="1"/></I>)")));
    std::vector<QuarvoSensor*> sensors;
    box.GetSensors(sensors);
    // Three channels are filled but two sensors are listed, as channels 1 and 2 share one. The
    // check also guards the index used below.
    ASSERT_EQ(sensors.size(), 2u);
    // Counted before the interfaces go, because the sensor pointers dangle afterwards.
    int measurements = 0;
    for (const QuarvoSensor* sensor : sensors)
        measurements += sensor->GetMeasurementCount();
    // Without a measurement on the second sensor, the total could not show whether that sensor was
    // destroyed.
    ASSERT_GT(sensors[1]->GetMeasurementCount(), 0);

    RemovedMeasurements removed(rig.manager);
    // Destroys the interface, so box must not be used any more. A sensor left behind would make
    // the count too low.
    rig.interfaces.clear();
    EXPECT_EQ(removed.count, measurements);
}

}  // namespace InterfaceSettingsTests
