// The condition base: its setters, its saved attributes, its data source
// and the sensors behind the bundles it watches, over a real repository.
#include "experiment/ConditionRig.h"

#include "data/bundles/kinds/IDataBundle1D.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/conditions/ZCondition.h"
#include "experiment/conditions/ZStartStopCondition.h"

#include <QtXml/QDomDocument>

namespace {

using ExperimentTestSupport::ConditionRig;

// Counts the condition's changed events.
class ChangeCounter : public ZEventHandlerHost {
public:
    // Subscribes on construction, so the count covers what happens to the condition after the
    // counter is declared. The delegate holds this object's address, so the counter has to stay
    // where it was built.
    explicit ChangeCounter(Conditions::ICondition& condition)
    {
        condition.Changed.AddHandler(
            ZTwoArgDelegate<ChangeCounter, ChangeCounter, Conditions::ICondition&, Conditions::ZConditionEventArgs&>(
                this, &ChangeCounter::OnChanged));
    }
    int count = 0;

private:
    void OnChanged(Conditions::ICondition&, Conditions::ZConditionEventArgs&) { ++count; }
};

// Saves into a new root element of the caller's document and returns a handle to it. The caller
// owns the document because the element is a node inside it, and passes a fresh one for each save
// since an XML document has a single root.
QDomElement SavedCondition(const ZCondition& condition, QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("StartCondition"));
    document.appendChild(element);
    condition.SaveToXml(element);
    return element;
}

// Builds the element by hand, so a test can leave attributes out or give them texts that a save
// would not write. The element is not appended to the document, because loading needs just the
// element itself.
QDomElement ConditionElement(QDomDocument& document, const QList<QPair<QString, QString>>& attributes)
{
    QDomElement element = document.createElement(QStringLiteral("StartCondition"));
    for (const auto& [name, value] : attributes)
        element.setAttribute(name, value);
    return element;
}

TEST(ConditionSettersTest, ASetterRaisesChangedOnlyForADifferentValue)
{
    ZCondition condition;
    ChangeCounter changes(condition);
    condition.SetThreshold(ZPhysicalQuantity(2.0, 256));
    EXPECT_EQ(changes.count, 1);
    // The same number in another unit is no change, and the unit stays.
    condition.SetThreshold(ZPhysicalQuantity(2.0 + 1e-10, 257));
    // The numbers differ by 1e-10, which the setter takes as equal, and the unit plays no part in
    // the comparison. A caller therefore cannot change the unit alone through this setter.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(condition.GetThreshold().GetUnit(), 256);
    condition.SetOffset(ZPhysicalQuantity(0.5, 0));
    condition.SetActive(true);
    condition.SetActive(true);
    condition.SetBehavior(7);
    // Offset, active and behavior add one event each to the first one, 1 + 3 = 4, and the repeated
    // SetActive(true) adds none. Behavior 7 has no name but is stored as given.
    EXPECT_EQ(changes.count, 4);
    EXPECT_EQ(condition.GetBehavior(), 7);

    condition.SetDataLengths({ZDuration(1.0, UnitIds::Seconds), ZDuration(1.0, UnitIds::Seconds)});
    // The two lengths are set as a pair and raise one event together, not one each.
    EXPECT_EQ(changes.count, 5);
    condition.SetDataLengths({ZDuration(1000.0, UnitIds::Milliseconds), ZDuration(1000.0, UnitIds::Milliseconds)});
    // Lengths are compared as durations: 1000 ms equals the stored 1 s, so nothing changes. This
    // differs from the threshold, where the bare numbers are compared.
    EXPECT_EQ(changes.count, 5);
    // The rate is stored without an event.
    condition.SetSamplingRate(SamplingRate(10.0, UnitIds::Hertz));
    EXPECT_EQ(changes.count, 5);
    EXPECT_EQ(condition.GetSamplingRate().ToDouble(), 10.0);
}

TEST(ConditionSettersTest, FireRaisesTriggeredWithTheValue)
{
    ZCondition condition;
    double fired = 0.0;
    struct Listener : ZEventHandlerHost {
        double* out;
        void On(Conditions::ICondition&, Conditions::ZConditionTriggeredEventArgs& args) { *out = args.value.ToDouble(); }
    } listener;
    // The listener has no initial value for its pointer, so it must be set before Fire can reach
    // the handler.
    listener.out = &fired;
    condition.Triggered.AddHandler(ZTwoArgDelegate<Listener, Listener, Conditions::ICondition&,
                                                   Conditions::ZConditionTriggeredEventArgs&>(&listener, &Listener::On));
    // The handler has run by the time Fire returns; the result is read on the next line without
    // processing any events.
    condition.Fire(1.25);
    EXPECT_EQ(fired, 1.25);
}

TEST(ConditionXmlTest, AttributesRoundTripInTheShortestText)
{
    ZCondition condition;
    condition.SetActive(true);
    condition.SetKeepPreData(true);
    // The lengths are given in different units on purpose. Both are written in seconds, so 500 ms
    // becomes 0.5, while 0.1 s must come out as 0.1 and not as a longer expansion of its binary
    // value.
    condition.SetDataLengths({ZDuration(500.0, UnitIds::Milliseconds), ZDuration(0.1, UnitIds::Seconds)});
    condition.SetThreshold(ZPhysicalQuantity(1.23456789, 0));
    condition.SetOffset(ZPhysicalQuantity(0.1, 0));
    condition.SetBehavior(Conditions::BehaviorNegativeEdge);
    QDomDocument document;
    const QDomElement saved = SavedCondition(condition, document);
    EXPECT_EQ(saved.attribute(QStringLiteral("PreDataLength")), QStringLiteral("0.5"));
    EXPECT_EQ(saved.attribute(QStringLiteral("PostDataLength")), QStringLiteral("0.1"));
    EXPECT_EQ(saved.attribute(QStringLiteral("Threshold")), QStringLiteral("1.23456789"));
    EXPECT_EQ(saved.attribute(QStringLiteral("Behavior")), QStringLiteral("NegativeEdge"));
    EXPECT_EQ(saved.attribute(QStringLiteral("Active")), QStringLiteral("1"));
    // The lengths stay in seconds after the save.
    EXPECT_EQ(condition.GetDataLengths().preDataLength.GetUnit(), UnitIds::Seconds);

    // A fresh condition is loaded, so the values checked below must have come through the element
    // and not from the condition that was saved.
    ZCondition loaded;
    ASSERT_TRUE(loaded.LoadFromXml(saved));
    EXPECT_TRUE(loaded.IsActive());
    EXPECT_TRUE(loaded.GetKeepPreData());
    EXPECT_EQ(loaded.GetDataLengths().preDataLength.ToDouble(), 0.5);
    // Exact comparison is intended: the shortest text still has to read back as the very same
    // double.
    EXPECT_EQ(loaded.GetThreshold().ToDouble(), 1.23456789);
    EXPECT_EQ(loaded.GetOffset().ToDouble(), 0.1);
    EXPECT_EQ(loaded.GetBehavior(), Conditions::BehaviorNegativeEdge);
}

TEST(ConditionXmlTest, MissingOrOddAttributesKeepOrReadAsThePartSays)
{
    ZCondition condition;
    // Threshold and active get values before the load, so that keeping them can be told apart from
    // resetting them.
    condition.SetThreshold(ZPhysicalQuantity(3.0, 0));
    condition.SetActive(true);
    QDomDocument document;
    ASSERT_TRUE(condition.LoadFromXml(ConditionElement(
        document, {{QStringLiteral("Behavior"), QStringLiteral("7")}, {QStringLiteral("Active"), QStringLiteral("")},
                   {QStringLiteral("OneShot"), QStringLiteral("yes")}})));
    // The text 7 is read as a number. The absent threshold stays 3.0, the empty Active leaves the
    // earlier true in place, and the text yes does not switch OneShot on.
    EXPECT_EQ(condition.GetBehavior(), 7);
    EXPECT_EQ(condition.GetThreshold().ToDouble(), 3.0);
    EXPECT_TRUE(condition.IsActive());
    EXPECT_FALSE(condition.IsOneShot());
    QDomDocument again;
    // Loading accepts the number 7, but saving writes names and 7 has none, so the marker text is
    // written in its place. Such a behavior does not survive a save and a load.
    EXPECT_EQ(SavedCondition(condition, again).attribute(QStringLiteral("Behavior")), QStringLiteral("***Bad value***"));
    // A null element is reported as a failed load.
    EXPECT_FALSE(condition.LoadFromXml(QDomElement()));
}

class ConditionSourceTest : public ConditionRig {};

TEST_F(ConditionSourceTest, TheDataSourceMustBeALiveMeasurementColumn)
{
    ZCondition condition;
    ChangeCounter changes(condition);
    EXPECT_EQ(condition.SetDataSource(QUuid::createUuid()), ExperimentControls::ItemDoesNotExist);
    // The constant is in the repository under a valid id but is no measurement column, so the
    // answer differs from that for an unknown id.
    const ZDataToken constant = repository->CreateExperimentalConstant(QStringLiteral("g"), ZDataValue(9.81), true);
    EXPECT_EQ(condition.SetDataSource(constant.GetEUID()), ExperimentControls::InvalidParameterValue);
    // A refused source leaves no trace: no event was raised and the id is still null.
    EXPECT_EQ(changes.count, 0);
    EXPECT_TRUE(condition.GetDataSourceId().isNull());
    EXPECT_EQ(condition.SetDataSource(SourceId()), ExperimentControls::Ok);
    EXPECT_EQ(condition.SetDataSource(SourceId()), ExperimentControls::Ok);
    // Setting the same source again succeeds and raises a second event. Unlike the value setters,
    // this one does not drop a repeated value.
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(condition.GetDataSourceId(), SourceId());
}

TEST_F(ConditionSourceTest, FindInputSensorNamesWhatIsMissingBehindTheInput)
{
    ZData::IDataBundle1D* bundle = repository->CreateBundle1D(nullptr);
    ASSERT_NE(bundle, nullptr);
    Drosk::ISensor* sensor = nullptr;
    EXPECT_EQ(ZCondition::FindInputSensor(nullptr, 0, sensor), ExperimentControls::Ignored);
    // The bundle exists, but nothing has been put on input 0 yet.
    EXPECT_EQ(ZCondition::FindInputSensor(bundle, 0, sensor), ExperimentControls::InvalidParameterValue);

    const ZDataToken entered = repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("x"), 1, true);
    bundle->SetInputSource(0, entered);
    // A user-entered column fills the input but has no sensor behind it, and gets the same answer
    // as an empty input.
    EXPECT_EQ(ZCondition::FindInputSensor(bundle, 0, sensor), ExperimentControls::InvalidParameterValue);

    // A sensor column without a hardware measurement is the right kind of source with nothing
    // attached yet, hence NotSupported and not InvalidParameterValue. The repository deletes the
    // column once it has been added.
    auto* unbound = new ZSensorMeasurement(QUuid::createUuid());
    repository->AddDataSource(unbound);
    bundle->SetInputSource(0, repository->GetDataSetToken(unbound->GetEUID(), QUuid()));
    EXPECT_EQ(ZCondition::FindInputSensor(bundle, 0, sensor), ExperimentControls::NotSupported);

    bundle->SetInputSource(0, repository->GetDataSetToken(SourceId(), QUuid()));
    EXPECT_EQ(ZCondition::FindInputSensor(bundle, 0, sensor), ExperimentControls::Ok);
    // The local pointer hides the fixture's member of the same name, so this-> is needed to reach
    // the fake sensor that the rig's measurement was built on.
    EXPECT_EQ(sensor, &this->sensor);
    EXPECT_EQ(ZCondition::FindInputSensor(bundle, 1, sensor), ExperimentControls::InvalidParameterValue);
    // The pointer still held the sensor from the successful call; a failed call must clear it so
    // that a caller cannot go on with a stale one.
    EXPECT_EQ(sensor, nullptr);

    ZCondition condition;
    ChangeCounter changes(condition);
    EXPECT_EQ(condition.SetDataBundle(nullptr, 0), ExperimentControls::Ignored);
    EXPECT_EQ(condition.SetDataBundle(bundle, 0), ExperimentControls::Ok);
    EXPECT_EQ(condition.GetTriggerSensors(), QVector<Drosk::ISensor*>{&this->sensor});
    // The same bundle and input a second time is ignored and raises nothing, so the count below
    // stays at the one real change.
    EXPECT_EQ(condition.SetDataBundle(bundle, 0), ExperimentControls::Ignored);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(condition.GetDataBundles(), QList<ZData::IDataBundle*>{bundle});
    repository->DeleteBundle(bundle);
}

TEST_F(ConditionSourceTest, ALoadedSourceNotYetMadeIsFollowedOnceItJoins)
{
    const QUuid later = QUuid::createUuid();
    ZStartCondition condition;
    QDomDocument document;
    condition.LoadFromXml(ConditionElement(document, {{QStringLiteral("DataSource"), later.toString()},
                                                      {QStringLiteral("Threshold"), QStringLiteral("1.5")}}));
    // The id is kept although no source with it exists yet, which is what lets the condition
    // recognise the column later.
    EXPECT_EQ(condition.GetDataSourceId(), later);

    TestSupport::FakeHardwareMeasurement arriving{&sensor};
    // The measurement and the column below carry the id the condition was loaded with; with
    // another id the condition would not follow the column.
    arriving.uuid = later;
    arriving.unitType = ExperimentTestSupport::Metres;
    arriving.defaultUnit = ExperimentTestSupport::Metres;
    auto* joined = new ZSensorMeasurement(later);
    ASSERT_TRUE(joined->AttachHardwareMeasurement(&arriving));
    repository->AddDataSource(joined);
    // Attached: the source's unit changes now reach the condition.
    joined->SetDefaultUnit(ExperimentTestSupport::Centimetres);
    // The threshold was loaded as 1.5 in metres. Centimetres have a scale of 100 in the rig's
    // units, so 1.5 * 100 gives 150.
    EXPECT_DOUBLE_EQ(condition.GetThreshold().ToDouble(), 150.0);
    // The hardware measurement is the test's and goes before the repository
    // deletes the column.
    joined->DetachHardwareMeasurement();
}

}  // namespace
