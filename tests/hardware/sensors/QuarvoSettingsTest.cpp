// The settings a sensor and its measurements save into a workbook's hardware
// settings and read back.
#include "hardware/sensors/SensorRig.h"

#include "core/support/XmlDocumentLoader.h"
#include "core/text/ZLocaleSettings.h"
#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

namespace {

using HardwareTestSupport::SensorRig;

// A settings element parsed from text, kept with its document.
struct SavedElement {
    // The document is a member so that it lives as long as this object. Used as a temporary in a
    // call such as LoadSettings(SavedElement(text).Element()), it lasts until the whole statement
    // ends, so the tree is there for the full load.
    explicit SavedElement(const QString& text) { XmlDocumentLoader::Load(document, text, QStringLiteral("test")); }
    QDomElement Element() const { return document.documentElement(); }
    QDomDocument document;
};

// A fresh element to save into.
struct EmptyElement {
    // createElement only makes a detached node, and appendChild makes it the root of the document.
    // The caller keeps this object for as long as it reads the saved element.
    explicit EmptyElement(const QString& tag)
    {
        element = document.createElement(tag);
        document.appendChild(element);
    }
    QDomDocument document;
    QDomElement element;
};

// The returned element is a handle to the same node as target.element, so a caller can chain
// attribute() or hasAttribute() onto the save. Use a fresh target for a check that an attribute is
// absent, because one left by an earlier save into the same element would still be found.
QDomElement SaveMeasurement(const QuarvoMeasurement& measurement, EmptyElement& target)
{
    measurement.SaveSettings(target.element);
    return target.element;
}

TEST(MeasurementSettings, IseStateSavesEnabledShownAsThreeAndLoadsOneAsShownDisabled)
{
    SensorRig rig;
    // An ISE measurement that is visible and has had no settings loaded saves as state 3.
    QuarvoMeasurement& ise = rig.Add(QStringLiteral("ID=\"1\" IsISE=\"1\" Visible=\"1\""));
    EmptyElement saved(QStringLiteral("Measurement"));
    EXPECT_EQ(SaveMeasurement(ise, saved).attribute(QStringLiteral("ConfiguredISEState")), QStringLiteral("3"));

    // State 1 differs from 3 in the enabled part alone: the measurement stays shown, so IsInternal
    // is false, but IsEnabled turns false.
    ise.LoadSettings(SavedElement(QStringLiteral("<Measurement ID=\"1\" ConfiguredISEState=\"1\"/>")).Element());
    EXPECT_FALSE(ise.IsInternal());
    EXPECT_FALSE(ise.IsEnabled());

    // Without IsISE the attribute is left out altogether, not written as 0, so its presence marks
    // an ISE measurement.
    QuarvoMeasurement& plain = rig.Add(QStringLiteral("ID=\"2\""));
    EmptyElement plainSaved(QStringLiteral("Measurement"));
    EXPECT_FALSE(SaveMeasurement(plain, plainSaved).hasAttribute(QStringLiteral("ConfiguredISEState")));
}

TEST(MeasurementSettings, ConstantValueIsSavedUnlessKeptOnTheSensorAndClampedOnLoad)
{
    SensorRig rig;
    QuarvoMeasurement& constant =
        rig.Add(QStringLiteral("ID=\"1\" Type=\"Constant\" Value=\"0.1\" Minimum=\"0\" Maximum=\"10\""));
    EmptyElement saved(QStringLiteral("Measurement"));
    // The nearest double to 0.1 has a long decimal expansion, and printing it with too many digits
    // would put noise into the workbook.
    EXPECT_EQ(SaveMeasurement(constant, saved).attribute(QStringLiteral("Value")), QStringLiteral("0.1"))
        << "the shortest text that reads back";

    // 25 lies above the Maximum of 10 from the datasheet, so the load stores 10 and does not
    // reject the value.
    constant.LoadSettings(SavedElement(QStringLiteral("<Measurement ID=\"1\" Value=\"25\"/>")).Element());
    EXPECT_DOUBLE_EQ(constant.GetCurrentValue(), 10.0);

    // With StoreValueOnSensor the workbook plays no part in either direction: the save writes no
    // Value, and the 7 in the loaded element is ignored, so the macro still holds the 3 it was
    // built with.
    QuarvoMeasurement& kept =
        rig.Add(QStringLiteral("ID=\"2\" Type=\"Constant\" Value=\"3\" StoreValueOnSensor=\"1\""));
    EmptyElement keptSaved(QStringLiteral("Measurement"));
    EXPECT_FALSE(SaveMeasurement(kept, keptSaved).hasAttribute(QStringLiteral("Value")));
    kept.LoadSettings(SavedElement(QStringLiteral("<Measurement ID=\"2\" Value=\"7\"/>")).Element());
    EXPECT_DOUBLE_EQ(kept.GetMacro()->GetValue(), 3.0);
}

TEST(MeasurementSettings, ChangeSignIsWrittenOnlyWhileSetAndItsAbsenceKeepsTheSign)
{
    SensorRig rig;
    QuarvoMeasurement& measurement = rig.Add(QStringLiteral("ID=\"1\" CanChangeSign=\"1\""));
    EmptyElement unset(QStringLiteral("Measurement"));
    // A sign that is not set is saved as no attribute at all, not as FALSE.
    EXPECT_FALSE(SaveMeasurement(measurement, unset).hasAttribute(QStringLiteral("ChangeSign")));

    measurement.LoadSettings(SavedElement(QStringLiteral("<Measurement ID=\"1\" ChangeSign=\"TRUE\"/>")).Element());
    // An assertion that stops the test, because the save and the second load below mean nothing
    // unless the sign is set here.
    ASSERT_TRUE(measurement.GetMacro()->IsNegated());
    EmptyElement set(QStringLiteral("Measurement"));
    EXPECT_EQ(SaveMeasurement(measurement, set).attribute(QStringLiteral("ChangeSign")), QStringLiteral("TRUE"));

    // A missing ChangeSign is not read as false. The negation set by the earlier load survives
    // this one.
    measurement.LoadSettings(SavedElement(QStringLiteral("<Measurement ID=\"1\"/>")).Element());
    EXPECT_TRUE(measurement.GetMacro()->IsNegated());

    // This measurement lacks CanChangeSign, so the same TRUE that negated the first one has no
    // effect.
    QuarvoMeasurement& fixed = rig.Add(QStringLiteral("ID=\"2\""));
    fixed.LoadSettings(SavedElement(QStringLiteral("<Measurement ID=\"2\" ChangeSign=\"TRUE\"/>")).Element());
    EXPECT_FALSE(fixed.GetMacro()->IsNegated()) << "a macro that allows no sign change";
}

TEST(MeasurementSettings, ProgramPolynomialsAreSavedAsChildrenAndSlotsAreNot)
{
    SensorRig rig;
    QuarvoMeasurement& measurement =
        rig.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\" UserCalType=\"Polynomial:3\""));
    PolynomialCalibrationSet& set = *measurement.GetMacro()->GetPolynomialCalibration();
    // One entry is stored under all three ids, so the id alone decides what is saved. Id 2 is one
    // of the slots 0 to 3, which belong to the sensor's memory, while 4 and 12 are program entries
    // and go into the workbook.
    PolynomialCalEntry entry;
    entry.name = QStringLiteral("bench");
    entry.dateTime = QDateTime(QDate(2026, 3, 1), QTime(12, 30), Qt::UTC);
    // One third has no finite decimal form, so it shows the precision of the saved text: twelve
    // significant digits. 2.5 is written without padding zeros.
    entry.coefficients = {1.0 / 3.0, 2.5};
    for (int id : {2, 4, 12})
        set.Set(id, entry);

    EmptyElement saved(QStringLiteral("Measurement"));
    const QDomElement element = SaveMeasurement(measurement, saved);
    QList<int> ids;
    // Walks the PolynomialCal children in document order. The list comparison below therefore
    // checks the ascending order of the ids as well as which ones were written.
    for (QDomElement child = element.firstChildElement(QStringLiteral("PolynomialCal")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("PolynomialCal")))
        ids.append(child.attribute(QStringLiteral("ID")).toInt());
    EXPECT_EQ(ids, (QList<int>{4, 12}));
    const QDomElement first = element.firstChildElement(QStringLiteral("PolynomialCal"));
    EXPECT_EQ(first.attribute(QStringLiteral("Coefficients")), QStringLiteral("0.333333333333,2.5"));
    // The trailing Z marks UTC, which matches the time spec given to the entry.
    EXPECT_EQ(first.attribute(QStringLiteral("DateTime")), QStringLiteral("2026-03-01T12:30:00Z"));

    // A second rig starts with an empty calibration set, so entries 4 and 12 can only have come
    // from the saved element. Rereading into the first rig would prove nothing, as it still holds
    // all three.
    SensorRig other;
    QuarvoMeasurement& reread =
        other.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\" UserCalType=\"Polynomial:3\""));
    reread.LoadSettings(element);
    EXPECT_EQ(reread.GetMacro()->GetPolynomialCalibration()->GetEntries().keys(), (QList<int>{4, 12}));
}

TEST(MeasurementSettings, IdentityAndNameFollowTheLocaleSetting)
{
    SensorRig rig;
    QuarvoMeasurement& measurement = rig.Add(QStringLiteral("ID=\"1\""));
    measurement.SetName(QStringLiteral("Pressure"));
    const QUuid uuid = QUuid::createUuid();
    const QString text =
        QStringLiteral("<Measurement ID=\"1\" Name=\"Druck\" EUID=\"%1\"/>").arg(uuid.toString());

    // The flag sits in a shared instance, not in the measurement, so it is set before each load
    // that depends on it. With localized names off, the load skips the Name attribute but still
    // takes the EUID.
    ZLocaleSettings::Instance().SetUseLocalizedNames(false);
    measurement.LoadSettings(SavedElement(text).Element());
    EXPECT_EQ(measurement.GetName(), QStringLiteral("Pressure"));
    EXPECT_EQ(measurement.GetUuid(), uuid);

    ZLocaleSettings::Instance().SetUseLocalizedNames(true);
    measurement.LoadSettings(SavedElement(text).Element());
    // Put back before the check, so that later tests sharing the instance do not start with
    // localized names on.
    ZLocaleSettings::Instance().SetUseLocalizedNames(false);
    EXPECT_EQ(measurement.GetName(), QStringLiteral("Druck"));

    // A missing EUID clears the identity, unlike a missing ChangeSign, which keeps the earlier
    // state.
    measurement.LoadSettings(SavedElement(QStringLiteral("<Measurement ID=\"1\"/>")).Element());
    EXPECT_TRUE(measurement.GetUuid().isNull());
}

// ---- The sensor ----

TEST(SensorSettings, SavesItsAttributesAndOneChildPerMeasurementWithTheLaterIseId)
{
    SensorRig rig(500);
    // Two ISE measurements stand around a plain one. The sensor has a single ConfiguredISEID, and
    // the last ISE measurement added, 3, takes it.
    for (const char* attributes : {"ID=\"1\" IsISE=\"1\"", "ID=\"2\"", "ID=\"3\" IsISE=\"1\""})
        rig.Add(QString::fromLatin1(attributes));
    rig.sensor.ResetRatesTo(0.1);
    EmptyElement saved(QStringLiteral("Sensor"));
    ASSERT_TRUE(rig.sensor.SaveSettings(saved.element));
    const QDomElement& element = saved.element;
    EXPECT_EQ(element.attribute(QStringLiteral("ID")), QStringLiteral("500"));
    EXPECT_EQ(element.attribute(QStringLiteral("SamplePeriod")), QStringLiteral("0.1"));
    EXPECT_EQ(element.attribute(QStringLiteral("ConfiguredISEID")), QStringLiteral("3"));
    // Nothing in this test sets zero on start, so TRUE is the value a new sensor begins with.
    EXPECT_EQ(element.attribute(QStringLiteral("SensorZeroOnStart")), QStringLiteral("TRUE"));
    // No timing configuration was set on this sensor, so its attributes are left out.
    EXPECT_FALSE(element.hasAttribute(QStringLiteral("UKTimingConfigurationType")));
    EXPECT_EQ(element.elementsByTagName(QStringLiteral("Measurement")).count(), 3);
}

TEST(SensorSettings, LoadRestoresPeriodAndFlagsAndKeepsWhatIsMissing)
{
    SensorRig rig(500);
    rig.Add(QStringLiteral("ID=\"1\" CanChangeSign=\"1\""));
    // Measurement children are matched by ID. The sensor has no measurement 9, so that child is
    // passed over and the rest of the load still applies.
    rig.sensor.LoadSettings(SavedElement(QStringLiteral("<Sensor ID=\"500\" SamplePeriod=\"0.05\" "
                                                        "SensorZeroOnStart=\"FALSE\">"
                                                        "<Measurement ID=\"1\" ChangeSign=\"TRUE\"/>"
                                                        "<Measurement ID=\"9\" ChangeSign=\"TRUE\"/></Sensor>"))
                                .Element());
    // GetSampleRate returns the time between samples, not a frequency: the 0.05 given as
    // SamplePeriod comes back unchanged.
    EXPECT_DOUBLE_EQ(rig.sensor.GetSampleRate(true), 0.05);
    EXPECT_FALSE(rig.sensor.GetZeroOnStart());
    EXPECT_TRUE(rig.sensor.IsUserTurnedOn()) << "UserTurnedSensorOn absent";
    EXPECT_TRUE(rig.sensor.FindMeasurementById(1)->GetMacro()->IsNegated());

    // The second load runs on the same sensor and names one flag only. Zero on start stays FALSE
    // from the first load and does not fall back to its initial TRUE. The element has no ID
    // either, and is still applied.
    rig.sensor.LoadSettings(SavedElement(QStringLiteral("<Sensor UserTurnedSensorOn=\"FALSE\"/>")).Element());
    EXPECT_FALSE(rig.sensor.IsUserTurnedOn());
    EXPECT_FALSE(rig.sensor.GetZeroOnStart()) << "SensorZeroOnStart absent";
}

TEST(SensorSettings, PeriodsThatAreNotFiniteAndAboveZeroKeepThePeriodInUse)
{
    // 0 and -1 are numbers but not above zero, nan and inf are not finite, and x is not a number.
    // A check for zero or less alone would let nan and inf through, since nan compares false with
    // everything.
    for (const char* period : {"0", "-1", "nan", "inf", "x"}) {
        // Each period gets its own rig, so a value wrongly accepted in one round cannot affect the
        // next.
        SensorRig rig(500);
        rig.sensor.ResetRatesTo(0.2);
        rig.sensor.LoadSettings(
            SavedElement(QStringLiteral("<Sensor SamplePeriod=\"%1\"/>").arg(QLatin1String(period))).Element());
        EXPECT_DOUBLE_EQ(rig.sensor.GetSampleRate(true), 0.2) << period;
    }
    // The same rule holds when the attribute is missing altogether.
    SensorRig missing(500);
    missing.sensor.ResetRatesTo(0.2);
    missing.sensor.LoadSettings(SavedElement(QStringLiteral("<Sensor/>")).Element());
    EXPECT_DOUBLE_EQ(missing.sensor.GetSampleRate(true), 0.2);
}

TEST(SensorSettings, PhotogateCountersKeepTheirDefaultPeriod)
{
    SensorRig rig(1128);
    // The first limit is the default period. It has to differ from the 0.05 in the element, or the
    // check could not tell which of the two is in use.
    rig.sensor.SetRateLimits(0.01, 0.0, 0.001, 0.001);
    // The same SamplePeriod that sensor 500 accepts is ignored for sensor 1128.
    rig.sensor.LoadSettings(SavedElement(QStringLiteral("<Sensor SamplePeriod=\"0.05\"/>")).Element());
    EXPECT_DOUBLE_EQ(rig.sensor.GetSampleRate(true), 0.01);
}

TEST(SensorSettings, SettingsBeforeVersion1TurnZeroOnStartOffExceptForTheSensorsThatAlwaysZeroed)
{
    // Every row loads an element that says TRUE. For sensor 500 the outcome turns on the version:
    // at 0 the saved TRUE is overridden to false, at 1 it is believed. Sensors 131 and 1131 keep
    // TRUE even at version 0.
    const struct {
        int sensorId;
        int version;
        bool zeroOnStart;
    } cases[] = {{131, 0, true}, {500, 0, false}, {1131, 0, true}, {500, 1, true}};
    for (const auto& c : cases) {
        SensorRig rig(c.sensorId);
        // The sensor's environment holds only a pointer to this object, so it is declared before
        // the sensor and destroyed after it.
        const HardwareSettingsLoad load{c.version, true};
        // A sensor of its own is needed because the environment of the rig's sensor carries no
        // settings load, and so no version. The rig supplies the hardware root and the groups.
        QuarvoSensor sensor(c.sensorId, SensorEnvironment{&rig.hardware, &rig.groups, {}, &load});
        sensor.LoadSettings(SavedElement(QStringLiteral("<Sensor SensorZeroOnStart=\"TRUE\"/>")).Element());
        EXPECT_EQ(sensor.GetZeroOnStart(), c.zeroOnStart) << c.sensorId << " version " << c.version;
    }
}

TEST(SensorSettings, TimerSettingsReadOnlyIdentityAndName)
{
    SensorRig rig(500);
    rig.sensor.ResetRatesTo(0.2);
    const QUuid uuid = QUuid::createUuid();
    // The load replaces the sensor's own id, 500 becoming 1129, where LoadSettings is used on
    // elements of the same sensor. The SamplePeriod of 3 is a valid period and is still not read,
    // so 0.2 stays.
    rig.sensor.LoadTimerSettings(
        SavedElement(QStringLiteral("<Sensor ID=\"1129\" EUID=\"%1\" Name=\"Gate\" SamplePeriod=\"3\"/>")
                         .arg(uuid.toString()))
            .Element());
    EXPECT_EQ(rig.sensor.GetId(), 1129);
    EXPECT_EQ(rig.sensor.GetUuid(), uuid);
    const QString name = rig.sensor.GetName();
    EXPECT_EQ(name, QStringLiteral("Gate"));
    EXPECT_DOUBLE_EQ(rig.sensor.GetSampleRate(true), 0.2);
}

// A photogate timer: measurement 0 a time of types 3 and 4, 1 a speed of
// type 3, 2 a velocity of type 4, 3 an acceleration of type 3, 4 a plain
// measurement without a timing mask.
class TimingConfiguration : public ::testing::Test, public ZEventHandlerHost {
protected:
    void SetUp() override
    {
        // UKTimingMask has one bit per timing type, bit n for type n: 24 is 8 + 16, so types 3 and
        // 4, while 8 is type 3 alone and 16 type 4 alone. Measurements 0, 1 and 3 start hidden
        // through Internal, 2 and 4 start shown. The event counts in the tests depend on this
        // starting state.
        XmlDocumentLoader::Load(m_datasheet,
                                QStringLiteral("<Sensor ID=\"1131\">"
                                               "<Measurement ID=\"0\" UKTimingMask=\"24\" MeasType=\"Time\" Internal=\"1\"/>"
                                               "<Measurement ID=\"1\" UKTimingMask=\"8\" MeasType=\"Speed\" Internal=\"1\"/>"
                                               "<Measurement ID=\"2\" UKTimingMask=\"16\" MeasType=\"Velocity\"/>"
                                               "<Measurement ID=\"3\" UKTimingMask=\"8\" MeasType=\"Acceleration\" Internal=\"1\"/>"
                                               "<Measurement ID=\"4\"/></Sensor>"),
                                QStringLiteral("datasheet"));
        sensor.LoadFromDatasheet(m_datasheet.documentElement(), rig.database, {});
        // The handlers are added after the datasheet has been loaded, so the counters cover only
        // what a test itself triggers.
        rig.hardware.MeasurementAdded.AddHandler(
            ZTwoArgDelegate<TimingConfiguration, TimingConfiguration, Drosk::IDrosk&, Drosk::MeasurementAddedEventArgs&>(
                this, &TimingConfiguration::OnAdded));
        rig.hardware.MeasurementRemoved.AddHandler(
            ZTwoArgDelegate<TimingConfiguration, TimingConfiguration, Drosk::IDrosk&,
                            Drosk::MeasurementRemovedEventArgs&>(this, &TimingConfiguration::OnRemoved));
    }
    void TearDown() override
    {
        // The delegates are built again from the same object and methods as in SetUp, so that each
        // removal matches the handler added there. A changed handler must be changed in both
        // places.
        rig.hardware.MeasurementAdded.RemoveHandler(
            ZTwoArgDelegate<TimingConfiguration, TimingConfiguration, Drosk::IDrosk&, Drosk::MeasurementAddedEventArgs&>(
                this, &TimingConfiguration::OnAdded));
        rig.hardware.MeasurementRemoved.RemoveHandler(
            ZTwoArgDelegate<TimingConfiguration, TimingConfiguration, Drosk::IDrosk&,
                            Drosk::MeasurementRemovedEventArgs&>(this, &TimingConfiguration::OnRemoved));
    }
    // Takes a position, not an ID. The two agree here because the datasheet lists IDs 0 to 4 in
    // order.
    bool Shown(int position) const { return !sensor.GetMeasurementAt(position)->IsInternal(); }

    // The rig lends its hardware root, groups and database; the sensor under test is the separate
    // member below. It holds pointers into rig and load, so both must stay declared before it. A
    // test can change load after construction and the sensor sees the change.
    SensorRig rig;
    HardwareSettingsLoad load;
    QuarvoSensor sensor{1131, SensorEnvironment{&rig.hardware, &rig.groups, {}, &load}};
    int added = 0;
    int removed = 0;

private:
    void OnAdded(Drosk::IDrosk&, Drosk::MeasurementAddedEventArgs&) { ++added; }
    void OnRemoved(Drosk::IDrosk&, Drosk::MeasurementRemovedEventArgs&) { ++removed; }
    QDomDocument m_datasheet;
};

TEST_F(TimingConfiguration, TypeThreeWithSpeedShowsTheSpeedAndHidesOtherTypes)
{
    // The second argument selects quantities by bit: 2 picks the speed, and 3, used in the next
    // test, picks time and speed.
    sensor.SetUKTimingConfiguration(3, 2);
    EXPECT_FALSE(Shown(0)) << "a time of the type keeps its state";
    EXPECT_TRUE(Shown(1));
    EXPECT_FALSE(Shown(2)) << "a velocity of type 4 only is hidden";
    // The acceleration belongs to type 3, but mask 2 does not select it, so it stays hidden.
    EXPECT_FALSE(Shown(3));
    EXPECT_TRUE(Shown(4)) << "no timing mask, never touched";
    // Events are raised for changes only. Measurement 1 goes from hidden to shown and 2 from shown
    // to hidden, while 0 and 3 were hidden already.
    EXPECT_EQ(added, 1);
    EXPECT_EQ(removed, 1);
}

TEST_F(TimingConfiguration, ShowingIsSilentWhileTheManagerRestores)
{
    // With restoring set, measurements 0 and 1 still become visible, but neither raises
    // MeasurementAdded.
    load.restoring = true;
    sensor.SetUKTimingConfiguration(3, 3);
    EXPECT_TRUE(Shown(0));
    EXPECT_TRUE(Shown(1));
    EXPECT_EQ(added, 0);
}

TEST_F(TimingConfiguration, TypesFromThirtyTwoOnSelectNothingAndAreSavedAndLoaded)
{
    // Type 40 has no bit in a 32-bit mask, so no measurement matches, even though 7 includes the
    // bits for time and speed. The call still hides: measurement 2 was shown by the datasheet and
    // is hidden afterwards.
    sensor.SetUKTimingConfiguration(40, 7);
    EXPECT_FALSE(Shown(0));
    EXPECT_FALSE(Shown(1));
    EXPECT_FALSE(Shown(2));

    EmptyElement saved(QStringLiteral("Sensor"));
    // This configuration replaces the 40 and 7 set above, and is the one that gets saved.
    sensor.SetUKTimingConfiguration(4, 2);
    sensor.SaveSettings(saved.element);
    EXPECT_EQ(saved.element.attribute(QStringLiteral("UKTimingConfigurationType")), QStringLiteral("4"));
    // The new sensor loads no datasheet and so has no measurements. Type and mask are restored
    // from the sensor element alone.
    QuarvoSensor reread{1131, SensorEnvironment{&rig.hardware, &rig.groups, {}, &load}};
    reread.LoadSettings(saved.element);
    EXPECT_EQ(reread.GetUKTimingConfigurationType(), 4);
    EXPECT_EQ(reread.GetUKTimingConfigurationMeasMask(), 2);
}

}  // namespace
