/*
 * Exercises ZBLEHardwareMatcher, which compares saved records of interfaces, sensors, outputs and
 * cart links with the interfaces registered in a manager. A test adds the saved interface first,
 * then the records that hang on it, and calls Match, which drops candidates that contradict the
 * records. If the rest is not settled, Match raises InterfaceMatchQuery, and MatchAnswerer replies
 * with a fixed index. The number that Match returns tells how it ended, and the interface comes
 * back through the pointer argument.
 */
#include "hardware/manager/detection/ZHardwareMatcher.h"

#include <gtest/gtest.h>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/ManagerSensors.h"
#include "hardware/manager/QuarvoHardware.h"

namespace {

using HardwareTestSupport::AsManaged;
using HardwareTestSupport::ManagedInterface;
using HardwareTestSupport::ManagedInterfaceMaker;
using HardwareTestSupport::ManagerSensors;

constexpr int kMatcherTestSensorType = 5;
constexpr int kMatcherTestCartType = 1029;

// Answers every InterfaceMatchQuery with one index and keeps what it was
// offered.
class MatchAnswerer final : public ZEventHandlerHost {
public:
    // Subscribes on construction, so a test that wants an unanswered query simply makes no
    // answerer.
    MatchAnswerer(QuarvoHardware& hardware, int index) : m_index(index)
    {
        hardware.InterfaceMatchQuery.AddHandler(
            ZTwoArgDelegate<MatchAnswerer, MatchAnswerer, Drosk::IDrosk&, Drosk::InterfaceMatchQueryEventArgs&>(
                this, &MatchAnswerer::OnQuery));
    }
    QVector<Drosk::IInterface*> offered;
    int queries = 0;

private:
    void OnQuery(Drosk::IDrosk&, Drosk::InterfaceMatchQueryEventArgs& args)
    {
        ++queries;
        // Holds the candidates of the latest query only, while queries counts them all.
        offered = args.candidates;
        // An index into the candidates, passed on unchecked: -1 refuses, and a test may also give
        // an index past the end.
        args.chosenIndex = m_index;
    }
    int m_index;
};

class ZHardwareMatcherTest : public ::testing::Test {
protected:
    // Registers an interface, disconnected by default since a connected one is not matched in the
    // cart test, and gives its channels a kind before any sensor is placed.
    ManagedInterface* Register(int type, int subtype, bool connected = false)
    {
        auto* made = AsManaged(hardware.CreateAndRegisterInterface(type, subtype, true, false));
        made->connected = connected;
        for (QuarvoInterfaceChannel* channel : made->GetChannelList())
            channel->SetKind(QuarvoInterfaceChannel::QuadrinKind);
        return made;
    }
    void PlaceSensor(ManagedInterface& interface, int sensorId, int channel)
    {
        interface.Place(*sensors.Make(sensorId), channel);
    }
    // One saved sensor interface with a sensor of id 5 on its first channel.
    ZBLEHardwareMatcher SavedWithSensorFive()
    {
        ZBLEHardwareMatcher matcher(false, &hardware);
        matcher.AddSavedInterface(saved, kMatcherTestSensorType, 0);
        // EXPECT and not ASSERT, because the fatal form needs a function that returns void.
        EXPECT_TRUE(matcher.AddSavedSensor(saved, QUuid::createUuid(), 5, 0));
        return matcher;
    }

    ManagedInterfaceMaker maker{&hardware};
    QuarvoHardware hardware;
    ManagerSensors sensors{hardware};
    const QUuid saved = QUuid::createUuid();
    Drosk::IInterface* out = nullptr;
};

TEST_F(ZHardwareMatcherTest, CartLinkMatchesTheOneDisconnectedCartWithoutAskingAndNeverAConnectedOne)
{
    // One pass with a free cart, which gives result 1, and one with a connected cart, which gives
    // 0 and leaves out null.
    for (bool connected : {false, true}) {
        SCOPED_TRACE(connected);
        QuarvoHardware fresh;
        ManagedInterfaceMaker freshMaker{&fresh};
        auto* cart = AsManaged(fresh.CreateAndRegisterInterface(kMatcherTestCartType, 1, true, false));
        cart->connected = connected;
        // Would accept the first candidate if asked, so the query count of 0 is what proves that
        // Match decided alone.
        MatchAnswerer answerer(fresh, 0);
        ZBLEHardwareMatcher matcher(false, &fresh);
        matcher.AddSavedInterface(saved, kMatcherTestCartType, 1);
        matcher.AddSavedLink(saved, kMatcherTestCartType, 1, 0);
        EXPECT_EQ(matcher.Match(QStringLiteral("cart"), &out), connected ? 0 : 1);
        EXPECT_EQ(out, connected ? nullptr : cart);
        EXPECT_EQ(answerer.queries, 0);
    }
}

TEST_F(ZHardwareMatcherTest, SensorIdsOnTheChannelsPickTheCandidate)
{
    // Registered first and without sensors, so taking the first interface of the right type would
    // give the wrong one.
    ManagedInterface* empty = Register(kMatcherTestSensorType, 0);
    ManagedInterface* withFive = Register(kMatcherTestSensorType, 0);
    PlaceSensor(*withFive, 5, 0);
    ZBLEHardwareMatcher matcher(false, &hardware);
    matcher.AddSavedInterface(saved, kMatcherTestSensorType, 0);
    matcher.AddSavedSensor(saved, QUuid::createUuid(), 5, 0);
    // A saved id of 0 is met by a channel without a sensor, as channel 1 of the second interface
    // is. Both saved records fit, so the result is 1 without a query.
    matcher.AddSavedSensor(saved, QUuid::createUuid(), 0, 1);
    EXPECT_EQ(matcher.Match(QString(), &out), 1);
    EXPECT_EQ(out, withFive);
    EXPECT_NE(out, empty);
}

TEST_F(ZHardwareMatcherTest, AmbiguousCandidatesAreOfferedAndTheAnswerDecides)
{
    struct Case {
        const char* name;
        bool subscriber;
        int answer;
        int result;
        int chosen;
    };
    // With two candidates, answer 1 is the second one and gives result 6. A refusal and a missing
    // subscriber both give 7. Answer 2 is past the end and gives 0. In the last three cases no
    // interface is returned.
    const Case cases[] = {{"answer 1", true, 1, 6, 1}, {"refused", true, -1, 7, -1},
                          {"no subscriber", false, 0, 7, -1}, {"past the list", true, 2, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuarvoHardware fresh;
        ManagedInterfaceMaker freshMaker{&fresh};
        QVector<QuarvoInterface*> made;
        for (int i = 0; i < 2; ++i)
            made.append(fresh.CreateAndRegisterInterface(kMatcherTestSensorType, 0, true, false));
        for (QuarvoInterface* interface : made) {
            AsManaged(interface)->connected = false;
            for (QuarvoInterfaceChannel* channel : interface->GetChannelList())
                channel->SetKind(QuarvoInterfaceChannel::QuadrinKind);
        }
        // Declared outside the if so that the answerer is still alive when Match raises the query.
        std::unique_ptr<MatchAnswerer> answerer;
        if (c.subscriber)
            answerer = std::make_unique<MatchAnswerer>(fresh, c.answer);
        ZBLEHardwareMatcher matcher(false, &fresh);
        matcher.AddSavedInterface(saved, kMatcherTestSensorType, 0);
        // Neither interface carries a sensor, so this record rules out neither and confirms
        // neither: both stay and have to be offered.
        matcher.AddSavedSensor(saved, QUuid::createUuid(), 5, 0);
        EXPECT_EQ(matcher.Match(QStringLiteral("dev"), &out), c.result);
        EXPECT_EQ(out, c.chosen < 0 ? nullptr : made[c.chosen]);
        if (answerer) {
            EXPECT_EQ(answerer->offered.size(), 2);
        }
    }
}

TEST_F(ZHardwareMatcherTest, CandidateWithAnotherSensorIsPrunedBeforeTheQuery)
{
    ManagedInterface* other = Register(kMatcherTestSensorType, 0);
    // Sensor 9 sits where the saved record has 5, which contradicts it. The empty interface merely
    // lacks the sensor and stays a candidate.
    PlaceSensor(*other, 9, 0);
    ManagedInterface* empty = Register(kMatcherTestSensorType, 0);
    MatchAnswerer answerer(hardware, 0);
    ZBLEHardwareMatcher matcher = SavedWithSensorFive();
    // One candidate is left, yet it is still offered, because nothing on it confirms the saved
    // sensor: the result is 6 and not 1.
    EXPECT_EQ(matcher.Match(QString(), &out), 6);
    EXPECT_EQ(answerer.offered, (QVector<Drosk::IInterface*>{empty}));
    EXPECT_EQ(out, empty);
}

TEST_F(ZHardwareMatcherTest, OutputsMustAgree)
{
    ManagedInterface* withOutput = Register(kMatcherTestSensorType, 0);
    withOutput->AddOutputChannel(14);
    MatchAnswerer answerer(hardware, 0);
    {
        ZBLEHardwareMatcher matcher(false, &hardware);
        matcher.AddSavedInterface(saved, kMatcherTestSensorType, 0);
        // No saved output: the candidate with one fails and is pruned.
        EXPECT_EQ(matcher.Match(QString(), &out), 0);
        // The answerer would have accepted index 0, so no query shows that the candidate was
        // dropped before one could be raised.
        EXPECT_EQ(answerer.queries, 0);
    }
    ZBLEHardwareMatcher matcher(false, &hardware);
    matcher.AddSavedInterface(saved, kMatcherTestSensorType, 0);
    matcher.AddSavedOutput(saved, QUuid::createUuid(), 14, 2);
    // The same interface now matches without a query, because the saved output 14 agrees with the
    // one it has.
    EXPECT_EQ(matcher.Match(QString(), &out), 1);
    EXPECT_EQ(out, withOutput);
}

TEST_F(ZHardwareMatcherTest, CartPruningKeepsCartsWithTheLinksAccessoryOrNone)
{
    ManagedInterface* fan = Register(kMatcherTestCartType, 2);
    fan->accessoryType = 3;
    ManagedInterface* motor = Register(kMatcherTestCartType, 2);
    motor->accessoryType = 5;
    ManagedInterface* bare = Register(kMatcherTestCartType, 2);
    // Refuses whatever it is offered, which gives result 7; the test is about the list it was
    // shown.
    MatchAnswerer answerer(hardware, -1);
    ZBLEHardwareMatcher matcher(true, &hardware);
    matcher.AddSavedInterface(saved, kMatcherTestCartType, 1);
    // The link asks for accessory 3. The first cart has it, the second has 5 and is dropped, and
    // the third has none set and stays.
    matcher.AddSavedLink(saved, kMatcherTestCartType, 1, 3);
    EXPECT_EQ(matcher.Match(QString(), &out), 7);
    // The comparison also fixes the order: the remaining carts are offered as they were
    // registered.
    EXPECT_EQ(answerer.offered, (QVector<Drosk::IInterface*>{fan, bare}));
    EXPECT_NE(answerer.offered.indexOf(motor), 0);
}

TEST_F(ZHardwareMatcherTest, SavedRecordsNeedTheirInterface)
{
    ZBLEHardwareMatcher matcher(false, &hardware);
    const QUuid sensor = QUuid::createUuid();
    // Refused because its interface has not been saved yet. Nothing is kept from the attempt, so
    // the same sensor is accepted once the interface is there.
    EXPECT_FALSE(matcher.AddSavedSensor(saved, sensor, 5, 0));
    matcher.AddSavedInterface(saved, kMatcherTestSensorType, 0);
    EXPECT_TRUE(matcher.AddSavedSensor(saved, sensor, 5, 0));
    // The unique id alone marks the duplicate; another sensor number and another channel do not
    // make it a new record.
    EXPECT_FALSE(matcher.AddSavedSensor(saved, sensor, 6, 1));
    // Without a saved interface a match finds nothing, whatever is registered.
    Register(kMatcherTestSensorType, 0);
    ZBLEHardwareMatcher bare(false, &hardware);
    // A link without a saved interface gives Match nothing to work from, so the result is 0.
    bare.AddSavedLink(saved, kMatcherTestCartType, 1, 0);
    EXPECT_EQ(bare.Match(QString(), &out), 0);
}

}  // namespace
