/*
 * Checks how ZSensorSettings derives, limits, links, applies and stores a sensor's sampling rate,
 * and how a SensorSettingsCollection is filled from XML. The tests script fake sensors by writing
 * their public fields, then read the result back through the settings object. When a field is
 * written matters: some values are taken up at construction, some at RebuildRateOptions, and the
 * limits for clamping at the call itself. Rates are compared by value and unit, because the same
 * speed may be held as a period in seconds or as a frequency in hertz.
 */
#include "experiment/ExperimentFixture.h"
#include "experiment/ZSensorSettings.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <algorithm>
#include <limits>
#include <memory>

using namespace ExperimentControls;
using namespace ExperimentTestSupport;
using ExperimentTestSupport::FakeRateSensor;

class SensorSettingsTest : public ExperimentFixture {
protected:
    // The last two arguments are the slowest and the fastest period in seconds, so both sensors
    // run from 1 Hz (1.0 s) to 50 Hz (1/50 s). The limits and option lists expected below follow
    // from these numbers. The references point into the fixture's hardware and stay good only
    // while that keeps the sensor.
    FakeRateSensor& first = hardware.AddSensor("Temperature", 501, 1.0, 1.0 / 50);
    FakeRateSensor& second = hardware.AddSensor("Pressure", 502, 1.0, 1.0 / 50);
};


TEST_F(SensorSettingsTest, TheRateStartsAtTheSensorsPeriodWithOneSecondAsOneHertz)
{
    // The period has to be written before the settings object is built, because the starting rate
    // is taken in the constructor. A period of exactly 1.0 becomes 1 Hz, while 0.25 stays a period
    // of 0.25 s and is not turned into 4 Hz.
    first.period = 1.0;
    ZSensorSettings oneSecond(1, &first);
    EXPECT_EQ(oneSecond.GetSamplingRate().GetUnit(), UnitIds::Hertz);
    EXPECT_EQ(oneSecond.GetSamplingRate().ToDouble(), 1.0);
    second.period = 0.25;
    ZSensorSettings quarter(1, &second);
    EXPECT_EQ(quarter.GetSamplingRate().GetUnit(), UnitIds::Seconds);
    EXPECT_EQ(quarter.GetSamplingRate().ToDouble(), 0.25);
    // The true rate has no unit in a newly built object, which is how "not known yet" differs from
    // a rate of zero.
    EXPECT_EQ(quarter.GetTrueSamplingRate().GetUnit(), UnitIds::NoUnit);
    EXPECT_FALSE(quarter.IsSensorConnected());
}

TEST_F(SensorSettingsTest, OptionsAreTheStandardRatesWithinTheSensorsLimits)
{
    ZSensorSettings settings(1, &first);
    // Each text is the value followed by the unit id. The slowest period of 1.0 s admits rates
    // from 1 per second and the fastest of 1/50 s admits up to 50, which leaves eight standard
    // rates.
    EXPECT_EQ(RateTexts(settings.GetRateOptions()),
              QStringList({"1 7936", "2 7936", "5 7936", "10 7936", "20 7936", "25 7936", "40 7936", "50 7936"}));
    // No slowest period means no slow limit.
    first.slowest = 0.0;
    // Writing the fake's field announces nothing, so the options have to be rebuilt by hand.
    // Without the slow limit the list grows from 8 entries to 25 and begins with rates given in
    // hours.
    settings.RebuildRateOptions();
    EXPECT_EQ(settings.GetRateOptions().first().GetUnit(), UnitIds::Hours);
    EXPECT_EQ(settings.GetRateOptions().size(), 25);
}

TEST_F(SensorSettingsTest, FastMonitorAdmitsTheFasterRatesOfThatMode)
{
    // The faster limit is there from the start, yet outside the fast mode the options still end at
    // 50 Hz, hence the same eight entries as before.
    first.fastMonitorFastest = 1.0 / 200;
    ZExperimentSettings& active = AddActiveSettings(1);
    ZSensorSettings settings(1, &first);
    EXPECT_EQ(settings.GetRateOptions().size(), 8);
    // No rebuild is asked for here. mid(8) skips the eight ordinary rates, so the check also shows
    // that the two new ones are added at the end: 1/200 s admits 100 and 200 per second.
    active.SetRecordingMode(RecordingModeFastMonitor);
    // The controller announces the changed settings set; the options follow.
    EXPECT_EQ(RateTexts(settings.GetRateOptions()).mid(8), QStringList({"100 7936", "200 7936"}));
}

TEST_F(SensorSettingsTest, ALinkedRateIsCopiedOnlyWhenTheClockIsShared)
{
    // Each fake names the other as its group, so a link may be made from either side. LinkWith is
    // called on one object, yet both count the link afterwards.
    first.linked = {&second};
    second.linked = {&first};
    ZSensorSettings a(1, &first);
    ZSensorSettings b(1, &second);
    a.LinkWith(&b);
    ASSERT_EQ(a.GetLinkCount(), 1);
    ASSERT_EQ(b.GetLinkCount(), 1);
    // The link itself stays when the clock is not shared; just the copying stops. The flag is read
    // at each set, so changing it between two calls takes effect without linking again.
    first.sharesRate = false;
    a.SetSamplingRate(Hz(5), false);
    EXPECT_FALSE(b.GetSamplingRate() == Hz(5));
    first.sharesRate = true;
    a.SetSamplingRate(Hz(10), false);
    EXPECT_TRUE(b.GetSamplingRate() == Hz(10));
    // The copy does not pass back through the linked one's setter.
    b.SetSamplingRate(Hz(20), false);
    EXPECT_TRUE(a.GetSamplingRate() == Hz(20));
}

TEST_F(SensorSettingsTest, LinkingNeedsTheHardwareToGroupTheSensors)
{
    ZSensorSettings a(1, &first);
    ZSensorSettings b(1, &second);
    // All three calls are refused without a link: the hardware does not group the two sensors yet,
    // an object cannot be linked with itself, and null is ignored.
    a.LinkWith(&b);
    a.LinkWith(&a);
    a.LinkWith(nullptr);
    EXPECT_EQ(a.GetLinkCount(), 0);
    first.linked = {&second};
    // Held by pointer so that it can be destroyed before the object it is linked with. Filling the
    // first sensor's list is enough for a link made from that side.
    auto c = std::make_unique<ZSensorSettings>(1, &second);
    a.LinkWith(c.get());
    EXPECT_EQ(a.GetLinkCount(), 1);
    // A settings object leaves every link when it goes.
    c.reset();
    // Were the count still 1, the first object would keep a pointer to a destroyed one and copy
    // its next rate into it.
    EXPECT_EQ(a.GetLinkCount(), 0);
}

TEST_F(SensorSettingsTest, ARateOfZeroIsStoredAndReported)
{
    ZSensorSettings settings(1, &first);
    // The capture begins after construction, so the single message counted comes from the setter
    // call. Zero is not replaced by a default or clamped to a limit: it is stored and logged.
    TestSupport::LogCapture log;
    settings.SetSamplingRate(SamplingRate(0.0, UnitIds::Seconds), false);
    EXPECT_EQ(settings.GetSamplingRate().ToDouble(), 0.0);
    EXPECT_EQ(log.Count("ZSensorSettings::SetSamplingRate"), 1);
}

TEST_F(SensorSettingsTest, ClampingKeepsRatesWithinTheSensorsLimits)
{
    ZSensorSettings settings(1, &first);
    // Set after construction and with no fast mode chosen, this limit still counts: 1000 Hz is
    // clamped to 0.01 s and not to the ordinary 1/50 s. Clamping therefore reads the sensor at the
    // call and allows for its fastest mode.
    first.fastMonitorFastest = 1.0 / 100;
    const struct {
        SamplingRate rate;
        SamplingRate clamped;
    } cases[] = {{SamplingRate(10, UnitIds::Seconds), SamplingRate(1.0, UnitIds::Seconds)},
                 {Hz(1000), SamplingRate(0.01, UnitIds::Seconds)},
                 {Hz(20), Hz(20)}};
    for (const auto& entry : cases) {
        // The rate is changed in place, so each case works on a copy of its entry. The result is
        // true whether or not the rate had to change: 10 s becomes 1.0 s, while 20 Hz passes
        // through as it is.
        SamplingRate rate = entry.rate;
        EXPECT_TRUE(settings.ClampToSensorRange(rate));
        EXPECT_TRUE(rate == entry.clamped) << rate.ToDouble();
    }
}

TEST_F(SensorSettingsTest, ApplyingToTheHardwareKeepsThePeriodTheSensorTook)
{
    ZSensorSettings settings(1, &first);
    // The fake answers a request with this period, whatever was asked for.
    first.takenPeriod = 0.04;
    // 20 Hz goes to the sensor as a period of 0.05 s. The sensor takes 0.04 s, and that is what
    // the settings keep, in seconds, so they show the rate really in use.
    EXPECT_EQ(settings.ApplySamplingRate(Hz(20), true), 0);
    EXPECT_EQ(first.requestedPeriods, std::vector<double>({0.05}));
    EXPECT_EQ(settings.GetSamplingRate().GetUnit(), UnitIds::Seconds);
    EXPECT_DOUBLE_EQ(settings.GetSamplingRate().ToDouble(), 0.04);
    // With false the sensor is not asked, so the list of requests keeps its single entry. The rate
    // is still limited, from 1000 Hz to the sensor's 50 Hz.
    settings.ApplySamplingRate(Hz(1000), false);
    EXPECT_EQ(first.requestedPeriods.size(), 1u);
    EXPECT_TRUE(settings.GetSamplingRate() == Hz(50));
}

TEST_F(SensorSettingsTest, ZeroingAtStartAsksTheHardwareSensor)
{
    ZSensorSettings settings(1, &first);
    // With the flag off nothing is prepared. That is why the counter at the end stands at 1 after
    // two calls.
    EXPECT_FALSE(settings.RunZeroOnStart());
    first.zeroOnStart = true;
    EXPECT_TRUE(settings.GetZeroOnStart());
    EXPECT_TRUE(settings.RunZeroOnStart());
    EXPECT_EQ(first.startPreparations, 1);
}

TEST_F(SensorSettingsTest, StepsAreRefusedWhileTheActiveSetRecords)
{
    ZExperimentSettings& active = AddActiveSettings(1);
    // 10 Hz lies inside the range of 1 to 50 Hz, so there is a standard rate on either side and
    // both steps are open before the recording starts.
    LoadSettings(active, SensorSettingsXml({{&first, 10, UnitIds::Hertz}}));
    ISensorSettings* settings = active.GetSensorSettingsCollection().value(first.uuid);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->CanStepRateFaster());
    EXPECT_TRUE(settings->CanStepRateSlower());
    settings->StepRateFaster();
    EXPECT_TRUE(settings->GetSamplingRate() == Hz(20));
    ASSERT_TRUE(control->ChangeState(Recording));
    EXPECT_FALSE(settings->CanStepRateFaster());
    EXPECT_FALSE(settings->CanStepRateSlower());
    // The step itself refuses too, not just the query before it: the rate stays at 20 Hz for a
    // caller that did not ask first.
    settings->StepRateSlower();
    EXPECT_TRUE(settings->GetSamplingRate() == Hz(20));
}

TEST_F(SensorSettingsTest, TheTextNamesTheSensorAndItsRate)
{
    ZSensorSettings settings(1, &first);
    EXPECT_TRUE(settings.ToString().startsWith("[Temperature], SR = ")) << settings.ToString().toStdString();
}

TEST_F(SensorSettingsTest, TheElementHoldsTheRatesAndTheSensorAndRoundTrips)
{
    ZSensorSettings settings(1, &first);
    settings.SetSamplingRate(SamplingRate(0.1, UnitIds::Seconds), false);
    QDomDocument document;
    QDomElement element = document.createElement("SensorSettings");
    settings.SaveToXml(element);
    const QDomNamedNodeMap attributes = element.attributes();
    // The count guards against an attribute being added unnoticed. The true rate was never set, so
    // it is written as 0 with the unit id -1.
    ASSERT_EQ(attributes.count(), 5);
    EXPECT_EQ(element.attribute("SamplingRate"), "0.1");
    EXPECT_EQ(element.attribute("Units"), "256");
    EXPECT_EQ(element.attribute("TrueSamplingRate"), "0");
    EXPECT_EQ(element.attribute("TrueUnits"), "-1");
    EXPECT_EQ(element.attribute("SensorUid"), first.uuid.toString());
    ZSensorSettings loaded(1, &first);
    loaded.LoadFromXml(element);
    EXPECT_EQ(loaded.GetSamplingRate().ToDouble(), 0.1);
    EXPECT_EQ(loaded.GetSamplingRate().GetUnit(), UnitIds::Seconds);
    // Loading marks the sensor as connected, whereas an object that was just built for a sensor
    // reports it as not connected.
    EXPECT_TRUE(loaded.IsSensorConnected());
}

TEST_F(SensorSettingsTest, LoadingSkipsUnknownAndExcludedSensorsAndReadsMissingUnitsAsSeconds)
{
    // Both sensors are present in the hardware, so their elements below are not dropped for being
    // unknown but because these sensors are excluded.
    FakeRateSensor& excludedA = hardware.AddSensor("Excluded", 33002, 1.0, 0.01);
    FakeRateSensor& excludedB = hardware.AddSensor("Excluded", 21000, 1.0, 0.01);
    QDomDocument document;
    // Of the five elements one survives. The second names an id the hardware does not have, the
    // next two name the excluded sensors and the last has no id.
    ASSERT_TRUE(document.setContent(
        QStringLiteral("<SensorSettingsCollection>"
                       "<SensorSettings SamplingRate=\"2\" SensorUid=\"%1\"/>"
                       "<SensorSettings SamplingRate=\"5\" Units=\"7936\" SensorUid=\"%2\"/>"
                       "<SensorSettings SamplingRate=\"5\" SensorUid=\"%3\"/>"
                       "<SensorSettings SamplingRate=\"5\" SensorUid=\"%4\"/>"
                       "<SensorSettings SamplingRate=\"5\"/>"
                       "</SensorSettingsCollection>")
            .arg(first.uuid.toString(), QUuid::createUuid().toString(), excludedA.uuid.toString(),
                 excludedB.uuid.toString())));
    SensorSettingsCollection collection;
    collection.LoadFromXml(document.documentElement());
    ASSERT_EQ(collection.size(), 1);
    // A rate of 2 without a unit is 2 s, slower than the sensor's limit of 1.0 s, and it is kept
    // as written: loading does not clamp.
    const SamplingRate loaded = collection.value(first.uuid)->GetSamplingRate();
    EXPECT_EQ(loaded.ToDouble(), 2.0);
    EXPECT_EQ(loaded.GetUnit(), UnitIds::Seconds);
    // A null element still clears what was loaded before, so a load replaces the content and does
    // not add to it.
    collection.LoadFromXml(QDomElement());
    EXPECT_TRUE(collection.isEmpty());
}

TEST_F(SensorSettingsTest, ASecondElementForOneSensorReplacesTheFirst)
{
    QDomDocument document;
    // Both places marked %1 receive the same id, as QString::arg replaces each occurrence of the
    // marker. The collection is keyed by that id, so the later rate of 4 wins and the size stays
    // 1.
    ASSERT_TRUE(document.setContent(QStringLiteral("<SensorSettingsCollection>"
                                                   "<SensorSettings SamplingRate=\"2\" SensorUid=\"%1\"/>"
                                                   "<SensorSettings SamplingRate=\"4\" SensorUid=\"%1\"/>"
                                                   "</SensorSettingsCollection>")
                                        .arg(first.uuid.toString())));
    SensorSettingsCollection collection;
    collection.LoadFromXml(document.documentElement());
    ASSERT_EQ(collection.size(), 1);
    EXPECT_EQ(collection.value(first.uuid)->GetSamplingRate().ToDouble(), 4.0);
    collection.DeleteAll();
    EXPECT_TRUE(collection.isEmpty());
}

// A workbook's hardware deletes the sensors and makes new ones under the same
// ids, and the settings may hear of the removal only later: they must never
// reach the deleted sensor, and they follow the one that took its place.
TEST_F(SensorSettingsTest, ASensorDeletedUnderTheSettingsIsNeverReachedAndItsSuccessorIsFollowed)
{
    ZSensorSettings settings(1, &first);
    // Copied because the sensor is about to be destroyed. Once it has been erased, the reference
    // to it must not be read again.
    const QUuid id = first.uuid;
    // The old sensor goes the way the hardware deletes it; its memory is
    // reused by nothing the settings may read.
    hardware.sensors.removeAll(&first);
    // The sensor leaves the plain list first and is destroyed second, so the list does not hold a
    // pointer to freed memory in between.
    hardware.owned.erase(std::remove_if(hardware.owned.begin(), hardware.owned.end(),
                                        [&id](const auto& sensor) { return sensor->uuid == id; }),
                         hardware.owned.end());
    settings.RebuildRateOptions();
    EXPECT_EQ(settings.GetSensor(), nullptr);
    EXPECT_TRUE(settings.GetRateOptions().isEmpty());
    // Without a sensor there are no limits to apply: 0.001 s comes back unchanged and the call
    // still returns true.
    SamplingRate rate(1.0 / 1000, UnitIds::Seconds);
    EXPECT_TRUE(settings.ClampToSensorRange(rate));
    EXPECT_EQ(rate.ToDouble(), 1.0 / 1000);

    FakeRateSensor& successor = hardware.AddSensor("Temperature", 501, 0.5, 1.0 / 10);
    // The new sensor takes over the old id, which is what the settings look it up by. Its limits
    // differ on purpose: 0.5 s to 1/10 s gives 2, 5 and 10 Hz, so options left over from the old
    // sensor would be noticed.
    successor.uuid = id;
    settings.RebuildRateOptions();
    EXPECT_EQ(settings.GetSensor(), &successor);
    EXPECT_EQ(RateTexts(settings.GetRateOptions()), QStringList({"2 7936", "5 7936", "10 7936"}));
    std::unique_ptr<ZSensorSettings> copy(settings.Clone(2));
    EXPECT_EQ(copy->GetSensor(), &successor);
    // The same 0.001 s that passed unchanged without a sensor is now clamped to 0.1 s, which shows
    // that the clone uses the successor's limits.
    EXPECT_TRUE(copy->ClampToSensorRange(rate));
    EXPECT_EQ(rate.ToDouble(), 1.0 / 10);
}
