/*
 * Checks how the store scans a run parameter for text and for decimal places, across both run
 * values and trial presets, and how a column turns the result into its value type. The fixture has
 * one trial without runs and one whose single run holds "1", so a test can choose whether a preset
 * counts.
 */
#include "data/parameters/ParameterColumnFixture.h"

#include "data/parameters/ZDataParameterMeasurement.h"

namespace TestSupport {
namespace {

class ParameterValueScanTest : public ParameterColumnTest {
protected:
    // Trial 1 without runs, trial 2 with run 1 holding "1"; a run parameter.
    void SetUp() override
    {
        ParameterColumnTest::SetUp();
        emptyTrial = AddTrial(1);
        fullTrial = AddTrial(2);
        AddRun(1, 2);
        colour = AddRunParameter();
        m->SetRunParameterValueByRunNumber(1, colour, QStringLiteral("1"));
    }

    QUuid emptyTrial;
    QUuid fullTrial;
    QUuid colour;
};

// found is 0 when a non-numeric value was found and 1 when there was none; number is then -1 for a
// preset hit. valueType is 2 for a text column and 1 for a numeric one.
struct PresetCase {
    const char* name;
    QVariant preset;
    bool onTrialWithRuns;
    int found;
    int number;
    int valueType;
    int decimals;
};

TEST_F(ParameterValueScanTest, PresetsOfTrialsWithoutRunsCountForTheTypeAndTheDecimals)
{
    // "2.125" on the empty trial is numeric with three decimals. "red" makes the column text
    // there, but has no effect on the trial with a run, where the run's own "1" counts.
    const PresetCase cases[] = {
        {"text", QStringLiteral("red"), false, 0, -1, 2, 0},
        {"integer", QStringLiteral("7"), false, 1, 0, 1, 0},
        {"decimals", QStringLiteral("2.125"), false, 1, 0, 1, 3},
        {"empty text is no number", QStringLiteral(""), false, 0, -1, 2, 0},
        {"no value", QVariant(), false, 1, 0, 1, 0},
        {"text of a trial whose runs show it", QStringLiteral("red"), true, 1, 0, 1, 0},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both presets are cleared first, so nothing from the previous case takes part in the
        // scan.
        m->SetParameterPreset(colour, emptyTrial, QVariant());
        m->SetParameterPreset(colour, fullTrial, QVariant());
        m->SetParameterPreset(colour, c.onTrialWithRuns ? fullTrial : emptyTrial, c.preset);
        int number = 0;
        EXPECT_EQ(m->FindNonNumericParameterValue(colour, number), c.found);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(m->GetMaxDecimalPlaces(colour), c.decimals);

        // A new column for each case, so type and state come from this recheck alone.
        ZDataParameterMeasurement column(1, colour);
        column.RecheckValueType();
        EXPECT_EQ(column.GetValueType(), c.valueType);
        EXPECT_EQ(column.GetValueTypeState(), c.found == 0 ? -1 : 0) << "a preset hit has no row number";
    }
}

TEST_F(ParameterValueScanTest, RowsComeBeforePresetsAndTheDecimalsSpanBoth)
{
    m->SetParameterPreset(colour, emptyTrial, QStringLiteral("2.125"));
    m->SetRunParameterValueByRunNumber(1, colour, QStringLiteral("1.5"));
    // The preset 2.125 has three places and the run's 1.5 has one; the larger count wins.
    EXPECT_EQ(m->GetMaxDecimalPlaces(colour), 3);

    m->SetParameterPreset(colour, emptyTrial, QStringLiteral("blue"));
    m->SetRunParameterValueByRunNumber(1, colour, QStringLiteral("abc"));
    int number = 0;
    EXPECT_EQ(m->FindNonNumericParameterValue(colour, number), 0);
    // Both the preset "blue" and the run's "abc" are text. The answer is run number 1, not the -1
    // of a preset hit, so rows are scanned first.
    EXPECT_EQ(number, 1) << "the run's own text is found first";

    // For a parameter the store does not know, the scan reports no text and zero decimals.
    EXPECT_EQ(m->FindNonNumericParameterValue(QUuid::createUuid(), number), 1) << "an unknown parameter";
    EXPECT_EQ(m->GetMaxDecimalPlaces(QUuid::createUuid()), 0);
}

TEST_F(ParameterValueScanTest, AColumnWhoseTextPresetGoesBecomesNumeric)
{
    m->SetParameterPreset(colour, emptyTrial, QStringLiteral("red"));
    ZDataParameterMeasurement column(1, colour);
    column.RecheckValueType();
    ASSERT_EQ(column.GetValueType(), 2);
    // The only text is now gone from the store, but the column still has to be told to look again.
    m->SetParameterPreset(colour, emptyTrial, QStringLiteral("3"));
    // Any number change of a column whose text has no row rechecks the rest.
    column.UpdateValueType(QStringLiteral("2"), 1);
    EXPECT_EQ(column.GetValueType(), 1);
    EXPECT_EQ(column.GetValueTypeState(), 0);
}

}  // namespace
}  // namespace TestSupport
