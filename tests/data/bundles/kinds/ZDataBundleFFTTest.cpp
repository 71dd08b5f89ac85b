/*
 * Drives a spectrum bundle, its inner source bundle and the columns behind them through a test
 * repository and checks the published points, settings, events and snapshots. Points arrive in one
 * of two ways: Publish writes them straight into the outputs, or BindSignal attaches a sampled
 * sine and aligns the source bundle, which makes the transform run. Sines have a whole number of
 * cycles per 512 samples at 10 Hz, so the expected spectrum is a single bin known in advance. The
 * later fixture stores outputs as pairs of snapshot columns. Bundles must be destroyed before the
 * base fixture tears down.
 */
#include "data/bundles/base/BundleTestSupport.h"
#include "data/bundles/kinds/ZDataBundleFFT.h"

#include "data/analysis/RealFFTMagnitudes.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/EditTestSupport.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/video/ISnapshotMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/repository/RunEventArgs.h"
#include "data/sources/ConstantAnswerColumn.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace ZDataBundleFFTTests {

namespace {

using namespace BundleTests;

// Gives each test a fresh spectrum bundle owned by the fixture. Tests that need several bundles
// replace fft or build local ones on the same owner.
class FFTBundleTest : public BundleTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the bundle is constructed against the owner that the base
        // fixture prepares.
        BundleTest::SetUp();
        fft = std::make_unique<ZDataBundleFFT>(&owner);
    }
    void TearDown() override
    {
        // The bundle was built on owner and has a source bundle known to the repository, so it is
        // destroyed while the base fixture's state still exists. Resetting an already empty
        // pointer, as after the spectrum loop, does nothing.
        fft.reset();
        BundleTest::TearDown();
    }
    // n published points: frequency k + 0.5, magnitude 10 k.
    void Publish(int n)
    {
        // Fills the outputs without any signal or transform, so tests of reading, units and saving
        // don't depend on the FFT. With n = 3 the points are (0.5, 0), (1.5, 10) and (2.5, 20).
        for (int k = 0; k < n; ++k) {
            fft->GetOutput(ZDataBundleFFT::FrequencyOutput)->QueueWrite(ZDataValue(k + 0.5));
            fft->GetOutput(ZDataBundleFFT::MagnitudeOutput)->QueueWrite(ZDataValue(10.0 * k));
        }
        // Values are only queued above; both outputs are flushed so that they end with the same
        // number of rows before a test reads them as points.
        fft->GetOutput(ZDataBundleFFT::FrequencyOutput)->FlushWriteCache();
        fft->GetOutput(ZDataBundleFFT::MagnitudeOutput)->FlushWriteCache();
    }
    // Saves the bundle into a new root element. The caller supplies the document so that it
    // outlives the returned element, whose nodes belong to it.
    QDomElement Saved(QDomDocument& document)
    {
        QDomElement element = document.createElement(QStringLiteral("Bundle"));
        document.appendChild(element);
        // Through the base, as a holder of any bundle kind saves it.
        static_cast<ZDataBundle&>(*fft).SaveToXml(element);
        return element;
    }

    std::unique_ptr<ZDataBundleFFT> fft;
};

// Pins the state before any signal is bound. The tests further down build on several of these
// values, above all the size of 512 and the detached input events.
TEST_F(FFTBundleTest, ANewBundleHasItsSourceBundleAndTwoEmptyOutputs)
{
    EXPECT_EQ(fft->GetBundleKind(), 3);
    EXPECT_EQ(static_cast<const IBundleDetail&>(*fft).GetBundleKind(), 3);
    EXPECT_EQ(fft->GetOwnerName(), QStringLiteral("ZDataBundleFFT"));
    EXPECT_FALSE(fft->OwnerOptionA());
    EXPECT_TRUE(fft->OwnerOptionB(QUuid()));
    ASSERT_NE(fft->GetSourceBundle(), nullptr);
    // The qualified name calls the base class's own version, whatever the spectrum bundle itself
    // declares under that name.
    EXPECT_EQ(fft->ZDataBundle::GetInputCount(), 2);
    EXPECT_EQ(fft->GetAlignedCount(), 0);
    EXPECT_EQ(fft->GetInputSourceType(0), 1008);
    EXPECT_EQ(fft->GetInputUnitID(0), 7936);
    EXPECT_EQ(fft->GetFFTIdealSampleRequired(), 512u);
    EXPECT_EQ(fft->GetFFTCurrentSampleRequired(), 16u);
    EXPECT_EQ(fft->GetUpdateMode(), 3);
    EXPECT_TRUE(fft->IsBuildingUp());
    EXPECT_FALSE(fft->QueryReservedFlag());
    EXPECT_TRUE(fft->IsXLive());
    EXPECT_EQ(fft->AppendPoint(ZDataValue(1.0), ZDataValue(2.0)), 10);
    EXPECT_EQ(repository->GetBundleDetail(fft->GetSourceBundle())->GetBundleKind(), 1);
    // Neither the outputs nor the signal follow the data sets of their columns.
    EXPECT_TRUE(fft->AreInputEventsDetached());
    auto* source = dynamic_cast<ZDataBundle*>(fft->GetSourceBundle());
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->AreInputEventsDetached());
}

// Checks which quantities count as defined before and after points exist. An undefined quantity
// still carries a number, the lowest or the highest finite double, so IsDefined has to be asked
// before the number is used.
TEST_F(FFTBundleTest, TheStatisticsStartAsTheirDefaultsAndCompleteWithASpectrum)
{
    const ZDataStatsResult frequencies = fft->GetInputStatistics(0);
    ASSERT_EQ(frequencies.Quantities.size(), 9);
    EXPECT_EQ(frequencies.State, 0);
    EXPECT_EQ(frequencies.Live, 0);
    EXPECT_TRUE(frequencies.Quantities[0].IsDefined());
    EXPECT_EQ(frequencies.Quantities[0].ToDouble(), 0.0);
    EXPECT_FALSE(frequencies.Quantities[1].IsDefined());
    EXPECT_EQ(frequencies.Quantities[1].ToDouble(), -1.7976931348623157e308);
    EXPECT_FALSE(fft->GetInputStatistics(1).Quantities[1].IsDefined());
    // Normalizing fixes the top magnitude at 1.0, so quantity 1 of the magnitudes becomes defined
    // although no spectrum has been published yet.
    fft->SetNormalization(true);
    const ZDataStatsResult normalized = fft->GetInputStatistics(1);
    EXPECT_EQ(normalized.Quantities[1].ToDouble(), 1.0);
    EXPECT_TRUE(normalized.Quantities[1].IsDefined());
    // Index 5 is neither of the two inputs. It still gets an answer, with an undefined first
    // quantity, and its State follows the published points like that of a real input.
    const ZDataStatsResult other = fft->GetInputStatistics(5);
    EXPECT_EQ(other.Quantities[0].ToDouble(), 1.7976931348623157e308);
    EXPECT_FALSE(other.Quantities[0].IsDefined());
    Publish(3);
    EXPECT_EQ(fft->GetInputStatistics(0).State, 1);
    EXPECT_EQ(fft->GetInputStatistics(5).State, 1);
}

// The display unit changes what GetPoint returns for x and leaves the magnitude alone. For point
// 2, stored as 2.5, unit 7937 gives 0.0025 while y stays 20.
TEST_F(FFTBundleTest, FrequencyUnitsDivideThePointReads)
{
    Publish(4);
    struct Case {
        int unit;
        // An unknown unit such as 1234 is kept as the unit id and divides by 1e9. The closing
        // return to 7936 shows that the divisor is chosen anew and applied to the stored value,
        // not accumulated over the earlier units.
        double divisor;
    } const cases[] = {{7936, 1.0}, {7937, 1e3}, {7938, 1e6}, {7939, 1e9}, {1234, 1e9}, {7936, 1.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(fft->SetInputDisplayUnit(0, c.unit), 0);
        EXPECT_EQ(fft->GetInputUnitID(0), c.unit);
        ZDataValue x;
        ZDataValue y;
        ASSERT_EQ(fft->GetPoint(2, x, y), 0);
        EXPECT_DOUBLE_EQ(x.ToDouble(), 2.5 / c.divisor) << c.unit;
        EXPECT_DOUBLE_EQ(y.ToDouble(), 20.0);
    }
    ZDataValue x;
    ZDataValue y;
    // Four points end at index 3, so index 4 answers code 2 and leaves x without a value.
    EXPECT_EQ(fft->GetPoint(4, x, y), 2);
    EXPECT_FALSE(x.IsPresent());
}

// The lookup turns a frequency into a bin number and returns the point stored there; it doesn't
// search the published frequencies. That is why asking for 0.1 gives back 5.5, the made-up
// frequency of point 5.
TEST_F(FFTBundleTest, TheValueAtAFrequencyIsReadFromItsBin)
{
    Publish(6);
    ZDataValue x;
    ZDataValue y;
    // fs 10 Hz, N 512: 0.1 Hz is bin trunc(5.12) = 5.
    EXPECT_EQ(fft->GetDataAtFrequency(0.1, x, y), 0);
    EXPECT_DOUBLE_EQ(x.ToDouble(), 5.5);
    EXPECT_DOUBLE_EQ(y.ToDouble(), 50.0);
    EXPECT_EQ(fft->GetDataAtFrequency(0.0, x, y), 0);
    EXPECT_DOUBLE_EQ(x.ToDouble(), 0.5);
    // 4.0 Hz is bin trunc(204.8) = 204, far past the six points, and -1.0 Hz gives a negative bin.
    // Both answer code 2, and the values of the earlier successful reads are cleared.
    EXPECT_EQ(fft->GetDataAtFrequency(4.0, x, y), 2);
    EXPECT_FALSE(x.IsPresent());
    EXPECT_FALSE(y.IsPresent());
    EXPECT_EQ(fft->GetDataAtFrequency(-1.0, x, y), 2);
}

// Checks how the transform size is derived from a time range and a frequency, and how a size set
// directly is bounded.
TEST_F(FFTBundleTest, TheSizeFollowsTheVisibleRange)
{
    fft->SetXAxisRange(0.0, 100.0, ZDataValue(10.0), false);
    EXPECT_EQ(fft->GetFFTIdealSampleRequired(), 512u);
    // The span that can be shown is half of the frequency passed in: 10.0 / 2 = 5.0.
    EXPECT_DOUBLE_EQ(fft->GetVisibleSpan(), 5.0);
    fft->SetXAxisRange(0.0, 100.0, ZDataValue(200.0), false);
    EXPECT_EQ(fft->GetFFTIdealSampleRequired(), 512u);
    // A range of one second at 100 Hz raises the size from the starting 512 to 8192. The next call
    // has an infinite frequency and must leave that 8192 in place.
    fft->SetXAxisRange(0.0, 1.0, ZDataValue(100.0), false);
    EXPECT_EQ(fft->GetFFTIdealSampleRequired(), 8192u);
    // Equal time stamps or a missing frequency keep the size.
    fft->SetXAxisRange(0.0, 1.0, ZDataValue(std::numeric_limits<double>::infinity()), false);
    EXPECT_EQ(fft->GetFFTIdealSampleRequired(), 8192u);
    // The two bounds behave differently. A request of 5 is accepted and raised to 16, whereas 9000
    // is refused with false and the size stays at the 16 set just before.
    EXPECT_TRUE(fft->SetFFTIdealSampleRequired(5));
    EXPECT_EQ(fft->GetFFTIdealSampleRequired(), 16u);
    EXPECT_FALSE(fft->SetFFTIdealSampleRequired(9000));
    EXPECT_EQ(fft->GetFFTIdealSampleRequired(), 16u);
}

// Takes the settings through load, save and load again. The written values differ from the
// starting ones, for example 0.5 Hz against 10 Hz and 2048 against 512, so a property that was
// skipped on the way would show up.
TEST_F(FFTBundleTest, SavedPropertiesReadBack)
{
    // A workbook's bundle of a signal sampled at 0.5 Hz.
    QDomDocument workbook;
    QDomElement element = workbook.createElement(QStringLiteral("Bundle"));
    QDomElement written = workbook.createElement(QStringLiteral("BundleFFTProperties"));
    written.setAttribute(QStringLiteral("BundleFFTSamplingFrequency"), QStringLiteral("0.5"));
    written.setAttribute(QStringLiteral("BundleFFTMinimumXAxis"), QStringLiteral("0.025"));
    written.setAttribute(QStringLiteral("BundleFFTMaximumXAxis"), QStringLiteral("0.2"));
    written.setAttribute(QStringLiteral("BundleFFTIdealSampleRequired"), QStringLiteral("2048"));
    written.setAttribute(QStringLiteral("BundleFFTMaximumSampleSize"), QStringLiteral("4096"));
    written.setAttribute(QStringLiteral("BundleFFTCurrentSampleRequired"), QStringLiteral("64"));
    written.setAttribute(QStringLiteral("BundleFFTNormalization"), QStringLiteral("1"));
    written.setAttribute(QStringLiteral("BundleFFTIndependentAxisUnitType"), QStringLiteral("7937"));
    element.appendChild(written);
    fft->LoadFromXml(element);
    // The rest of the test saves this bundle, so it stops here if the first load didn't take the
    // values.
    ASSERT_DOUBLE_EQ(fft->GetSamplingFrequency(), 0.5);

    QDomDocument document;
    const QDomElement saved = Saved(document);
    const QDomElement properties = saved.firstChildElement(QStringLiteral("BundleFFTProperties"));
    ASSERT_FALSE(properties.isNull());
    EXPECT_EQ(properties.attribute(QStringLiteral("BundleFFTSamplingFrequency")), QStringLiteral("0.5"));
    EXPECT_EQ(properties.attribute(QStringLiteral("BundleFFTMinimumXAxis")), QStringLiteral("0.025"));
    EXPECT_EQ(properties.attribute(QStringLiteral("BundleFFTNormalization")), QStringLiteral("1"));
    // The source bundle writes its own part into the same element.
    EXPECT_TRUE(properties.hasAttribute(QStringLiteral("BundleAlignmentMode")));
    EXPECT_FALSE(properties.firstChildElement(QStringLiteral("BundleInput")).isNull());

    ZDataBundleFFT loaded(&owner);
    // Loading goes through the base reference, so the call has to reach the spectrum bundle's own
    // properties from there, as saving does.
    static_cast<ZDataBundle&>(loaded).LoadFromXml(saved);
    EXPECT_DOUBLE_EQ(loaded.GetSamplingFrequency(), 0.5);
    EXPECT_DOUBLE_EQ(loaded.GetMinimumXAxis(), 0.025);
    EXPECT_DOUBLE_EQ(loaded.GetMaximumXAxis(), 0.2);
    EXPECT_TRUE(loaded.GetNormalization());
    EXPECT_EQ(loaded.GetInputUnitID(0), 7937);
    // The divisor isn't an attribute in the written element; it has to follow from the loaded
    // unit, 7937 giving 1e3.
    EXPECT_DOUBLE_EQ(loaded.GetUnitDivisor(), 1e3);
    EXPECT_EQ(loaded.GetFFTMaximumSampleSize(), 4096u);
    EXPECT_EQ(loaded.GetFFTIdealSampleRequired(), 2048u);
    EXPECT_EQ(loaded.GetFFTCurrentSampleRequired(), 64u);
    // No signal was bound to either bundle, so the buffer position is still 0 after loading.
    EXPECT_EQ(loaded.GetBuffPosSize(), 0);
}

// Loads sizes and positions that can't be used as written and checks what takes their place.
// Loading must leave sizes and positions that are consistent with one another, whatever the text
// says.
TEST_F(FFTBundleTest, HostileSizesLoadIntoBounds)
{
    struct Case {
        const char* size;
        const char* maximum;
        const char* position;
        const char* last;
        unsigned expectedSize;
        // Maxima of 65536 and 1000 are replaced by 8192, while 16 is kept. Sizes of 0, 3 and 65536
        // become 512. In the last case "abc" yields no size and the maximum is 16, so the size
        // ends at 16 instead of 512.
        unsigned expectedMaximum;
    } const cases[] = {{"0", "8192", "0", "0", 512, 8192},         {"3", "8192", "10", "-4", 512, 8192},
                       {"65536", "65536", "99999", "7", 512, 8192}, {"1024", "1000", "-1", "x", 1024, 8192},
                       {"abc", "16", "5", "5", 16, 16}};
    for (const Case& c : cases) {
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("Bundle"));
        QDomElement properties = document.createElement(QStringLiteral("BundleFFTProperties"));
        properties.setAttribute(QStringLiteral("BundleFFTIdealSampleRequired"), c.size);
        properties.setAttribute(QStringLiteral("BundleFFTMaximumSampleSize"), c.maximum);
        properties.setAttribute(QStringLiteral("BundleFFTBuffPosSize"), c.position);
        properties.setAttribute(QStringLiteral("BundleFFTLastBuffPos"), c.last);
        properties.setAttribute(QStringLiteral("BundleFFTSamplingFrequency"), QStringLiteral("nan"));
        element.appendChild(properties);
        ZDataBundleFFT loaded(&owner);
        loaded.LoadFromXml(element);
        EXPECT_EQ(loaded.GetFFTIdealSampleRequired(), c.expectedSize) << c.size;
        EXPECT_EQ(loaded.GetFFTMaximumSampleSize(), c.expectedMaximum) << c.size;
        // The cast to unsigned lets one comparison check both ends: a negative position such as -1
        // would turn into a huge number and fail as well.
        EXPECT_LE(static_cast<unsigned>(loaded.GetBuffPosSize()), loaded.GetFFTIdealSampleRequired());
        EXPECT_GE(loaded.GetLastBuffPos(), 0);
    }
}

// When the source loses rows, the old spectrum no longer describes the signal, so the five points
// go, the buffer position returns to 0 and the bundle's own listeners are told.
TEST_F(FFTBundleTest, DroppedSourceRowsEmptyTheOutputsAndArePassedOn)
{
    Publish(5);
    // Watching starts after Publish and before the notice, so that the single recorded change is
    // the one passed on.
    owner.Watch(*static_cast<ZData::IDataBundle*>(fft.get()));
    ZData::ZBundleDataChangedEventArgs dropped(0, 3, 3, ZData::ZBundleDataChangedEventArgs::RowsDropped, 4, 0,
                                               false);
    // The handler is called directly with the source bundle as sender. Reason 4 and last index 3
    // are values the forwarded event must still carry.
    fft->OnSourceDataChanged(*fft->GetSourceBundle(), dropped);
    EXPECT_EQ(fft->GetAlignedCount(), 0);
    ASSERT_EQ(owner.changes.size(), 1);
    EXPECT_EQ(owner.changes[0].Reason, 4);
    EXPECT_EQ(owner.changes[0].LastIndex, 3);
    EXPECT_EQ(fft->GetBuffPosSize(), 0);
}

// A column of rows samples 0.1 s apart: a sine of the given cycles per 512
// samples and the amplitude.
template <class Column = InputTests::FakeMeasurement>
Column* SineColumn(ZDataRepository& repository, unsigned rows, int cycles, double amplitude)
{
    TestSupport::SegmentPoints points;
    for (unsigned j = 0; j < rows; ++j) {
        // Stamps 0.1 s apart mean 10 samples per second. A whole number of cycles per 512 samples
        // falls exactly on the bin of that number: 5 cycles are 5 * 10 / 512 = 0.09765625 Hz, bin
        // 5, with nothing spilling into its neighbours.
        points.independent.push_back(0.1 * j);
        points.dependent.push_back(amplitude * std::sin(2.0 * 3.14159265358979323846 * cycles * j / 512.0));
    }
    auto* column = new Column();
    // The adopted set's id becomes the current data set, which TokenOf and BindSignal later read
    // from the column.
    column->currentDataSet = column->AdoptDataSet(TestSupport::MakeEditDataSet({points}));
    // The column is handed to the repository; the returned pointer is for the test to use, and
    // nothing here deletes it.
    repository.AddDataSource(column);
    return column;
}

// A recorded column: its own data sets, and those it makes, are found by id
// as a measurement finds them.
class RecordedColumn final : public InputTests::FakeMeasurement {
public:
    ZDataSet* GetDataSetByID(const QUuid& id) const override
    {
        ZDataSet* adopted = DataSet(id);
        return adopted != nullptr ? adopted : FakeMeasurement::GetDataSetByID(id);
    }
};

// A time column of the same rows: the source bundle's X. The repository's
// master time column serves the runs of recorded columns; the test columns
// here are no runs, so their X is bound to this column.
InputTests::FakeMeasurement* TimeColumn(ZDataRepository& repository, unsigned rows)
{
    TestSupport::SegmentPoints points;
    for (unsigned j = 0; j < rows; ++j) {
        points.independent.push_back(j);
        // Row j stands at 0.1 * j seconds, in step with the signal's own stamps, so the sampling
        // frequency comes out as 10 Hz.
        points.dependent.push_back(0.1 * j);
    }
    auto* column = new InputTests::FakeMeasurement(ZDataSourceType::Time);
    column->currentDataSet = column->AdoptDataSet(TestSupport::MakeEditDataSet({points}));
    repository.AddDataSource(column);
    return column;
}

// Describes a column as a bindable input. currentDataSet must already be set, because the token
// takes its id at this moment and isn't tied to later changes of the column.
ZDataToken TokenOf(InputTests::FakeMeasurement& column)
{
    return ZDataToken(column.GetEUID(), column.currentDataSet, column.GetDataSourceType(), -1);
}

// Binds the signal as the owner does, then gives the source bundle the test
// time column as X, and aligns.
void BindSignal(ZData::IDataBundleFFT& fft, ZDataRepository& repository, InputTests::FakeMeasurement& signal)
{
    // The signal is bound through the spectrum bundle, while X is bound on the source bundle
    // directly. Each call adds a new time column with as many rows as the signal, so that the
    // aligned count can reach the signal's full length.
    fft.SetInputSource(1, TokenOf(signal));
    const unsigned rows = signal.DataSet(signal.currentDataSet)->GetSampleCount();
    fft.GetSourceBundle()->SetInputSource(0, TokenOf(*TimeColumn(repository, rows)));
    // The input events are detached, so binding columns isn't enough: this explicit update aligns
    // the rows and so sets off the transform.
    fft.GetSourceBundle()->UpdateData(-1, false);
}

// Runs the whole path from column to published point for three sines and compares all the rows
// with the calculated spectrum, the empty bins included.
TEST_F(FFTBundleTest, ABoundSignalGivesItsSpectrum)
{
    struct Case {
        int cycles;
        double amplitude;
        bool normalize;
    } const cases[] = {{5, 2.0, false}, {40, 0.5, false}, {12, 3.0, true}};
    for (const Case& c : cases) {
        fft = std::make_unique<ZDataBundleFFT>(&owner);
        // The recorded changes are cleared before this case's bundle is watched, so the last
        // change examined below can't come from an earlier case.
        owner.changes.clear();
        owner.Watch(*static_cast<ZData::IDataBundle*>(fft.get()));
        fft->SetNormalization(c.normalize);
        // One row past the window: the spectrum covers the rows before the
        // last one announced.
        BindSignal(*fft, *repository, *SineColumn(*repository, 513, c.cycles, c.amplitude));
        ASSERT_EQ(fft->GetSourceBundle()->GetAlignedCount(), 513) << c.cycles;
        ASSERT_FALSE(owner.changes.isEmpty()) << c.cycles;
        const ZData::ZBundleDataChangedEventArgs& last = owner.changes.last();
        // 512 samples give bins 0 to 255, so the last index announced is 255, although 254 points
        // are published.
        EXPECT_EQ(last.LastIndex, 255);
        EXPECT_EQ(last.ChangeKind, 1);
        EXPECT_EQ(last.ChangeSubKind, 3);
        ASSERT_EQ(fft->GetAlignedCount(), 254) << c.cycles;
        EXPECT_NEAR(fft->GetSamplingFrequency(), 10.0, 1e-9);
        const double df = 10.0 / 512.0;
        EXPECT_NEAR(fft->GetFrequencyResolution(), df, 1e-12);
        for (int row = 0; row < fft->GetAlignedCount(); ++row) {
            ZDataValue x;
            ZDataValue y;
            ASSERT_EQ(fft->GetPoint(static_cast<unsigned>(row), x, y), 0);
            // Row r holds bin r + 1, so the constant part in bin 0 isn't published. The stored
            // frequency lies half a bin lower than the bin's own: with df = 0.01953125, row 4 is
            // bin 5 at 0.09765625 - 0.009765625 = 0.087890625 Hz.
            const int k = row + 1;
            EXPECT_NEAR(x.ToDouble(), k * df - df / 2.0, 1e-9);
            // Normalizing divides by the peak, so the sine of amplitude 3.0 shows 1.0 in bin 12.
            // The peak magnitude checked after the loop remains the unscaled 3.0.
            const double expected = k == c.cycles ? (c.normalize ? 1.0 : c.amplitude) : 0.0;
            EXPECT_NEAR(y.ToDouble(), expected, 1e-9) << "cycles " << c.cycles << " row " << row;
        }
        EXPECT_NEAR(fft->GetPeakMagnitude(), c.amplitude, 1e-9);
        // Destroys this case's bundle before the next one is built; the assignment at the top of
        // the loop alone would construct the new bundle while the old one was still alive.
        fft.reset();
    }
}

// The same call answers from two sources: a flagged typical range while there is no window, then
// limits worked out from the spectrum itself, without the flag.
TEST_F(FFTBundleTest, TheExtentsAreTheTypicalRangeBeforeAWindowAndTheSpectrumsBoundsAfter)
{
    ZData::IDataBundle& face = *fft;
    struct Answer {
        int code;
        double low;
        double high;
        bool flag;
    };
    const auto extent = [&face](int i) {
        // The starting values -3 and -4 can't be real extents here, so finding them afterwards
        // proves that the call left its arguments alone.
        ZDataValue low(-3.0);
        ZDataValue high(-4.0);
        bool flag = false;
        const int code = face.GetInputDataExtent(i, low, high, flag);
        return Answer{code, low.ToDouble(), high.ToDouble(), flag};
    };
    // Before a window the outputs' typical range, flagged; the outputs read
    // no column, so there is none and the values stay as they were.
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const Answer before = extent(i);
        EXPECT_EQ(before.code, 0);
        EXPECT_TRUE(before.flag);
        EXPECT_EQ(before.low, -3.0);
        EXPECT_EQ(before.high, -4.0);
    }
    const Answer other = extent(2);
    EXPECT_EQ(other.code, 0);
    EXPECT_FALSE(other.flag);
    EXPECT_EQ(other.low, -3.0);

    BindSignal(*fft, *repository, *SineColumn(*repository, 513, 5, 2.0));
    ASSERT_NE(fft->GetLastBuffPos(), 0);
    const Answer frequencies = extent(0);
    EXPECT_EQ(frequencies.code, 0);
    EXPECT_FALSE(frequencies.flag);
    EXPECT_EQ(frequencies.low, 0.0);
    // Frequencies run from 0 to half the sampling frequency, here 5 Hz, and not to the last
    // published point.
    EXPECT_DOUBLE_EQ(frequencies.high, fft->GetSamplingFrequency() / 2.0);
    const Answer magnitudes = extent(1);
    EXPECT_FALSE(magnitudes.flag);
    EXPECT_EQ(magnitudes.low, 0.0);
    EXPECT_NEAR(magnitudes.high, 2.0, 1e-9);
    // Turning normalization on changes the upper magnitude limit from 2.0 to exactly 1.0 at once,
    // with no new update of the data. Index 2 is no input and still leaves the values untouched.
    fft->SetNormalization(true);
    EXPECT_EQ(extent(1).high, 1.0);
    EXPECT_EQ(extent(2).low, -3.0);
}

// What the two-dimensional kind raises when a queued selection task runs.
ZData::ZSelectionEventArgs SelectionNotice(const ZSelection& selection)
{
    ZData::ZSelectionEventArgs notice;
    notice.selection = selection;
    return notice;
}

// The spectrum switches between the newest rows and the selected ones as selection notices arrive
// from the source bundle. The test raises the notices itself, so it can check the state between
// the steps.
TEST_F(FFTBundleTest, ASelectionOfTheSignalGivesTheSpectrumOfTheSelectedRowsUntilItGoes)
{
    InputTests::FakeMeasurement* signal = SineColumn(*repository, 513, 5, 2.0);
    BindSignal(*fft, *repository, *signal);
    ZData::IDataBundle& source = *fft->GetSourceBundle();
    auto* sourceBundle = dynamic_cast<ZDataBundle*>(repository->GetBundleDetail(fft->GetSourceBundle()));
    ASSERT_NE(sourceBundle, nullptr);
    // Without a selection a notice changes nothing.
    ZSelection none;
    ZData::ZSelectionEventArgs early = SelectionNotice(none);
    source.SelectionAdded.Raise(source, early);
    EXPECT_FALSE(fft->IsFromSelection());

    // The scope is set before the selection set of input 1 is asked for, and a new id keeps it
    // apart from scopes used elsewhere.
    source.SetSelectionScope(QUuid::createUuid());
    ZSelection rows = ZSelectionManager::Instance()->GetSelection(sourceBundle->GetInputSelectionSetId(1));
    // Both ends belong to the range: rows 100 to 163 are 64 samples.
    rows.SetIndexRange(100, 163);
    source.UpdateSelection(1, rows, 0);
    ASSERT_TRUE(source.InputHasActiveSelection(1));
    // A notice of another bundle is not the signal's.
    BundleTests::TestBundle other(&owner);
    ZData::ZSelectionEventArgs foreign = SelectionNotice(rows);
    // The selection is active by now, yet the spectrum hasn't switched. It takes a notice whose
    // sender is the source bundle; this one goes through the same event with another bundle as
    // sender.
    source.SelectionAdded.Raise(other, foreign);
    EXPECT_FALSE(fft->IsFromSelection());

    ZData::ZSelectionEventArgs added = SelectionNotice(rows);
    source.SelectionAdded.Raise(source, added);
    EXPECT_TRUE(fft->IsFromSelection());
    // The 64 selected samples from the front of the window, the rest zeros.
    std::vector<double> expected(512, 0.0);
    for (int j = 0; j < 64; ++j)
        expected[j] = 2.0 * std::sin(2.0 * 3.14159265358979323846 * 5 * (100 + j) / 512.0);
    FFTPeak peak;
    // The transform works in place: the samples in expected are replaced by magnitudes indexed by
    // bin, which is why row is compared with expected[row + 1] below.
    ASSERT_TRUE(RealFFTMagnitudes(expected.data(), 512, peak));
    ASSERT_EQ(fft->GetAlignedCount(), 254);
    for (int row = 0; row < fft->GetAlignedCount(); ++row) {
        ZDataValue x;
        ZDataValue y;
        ASSERT_EQ(fft->GetPoint(static_cast<unsigned>(row), x, y), 0);
        EXPECT_NEAR(y.ToDouble(), expected[row + 1], 1e-9) << "row " << row;
    }
    EXPECT_NEAR(fft->GetSamplingFrequency(), 10.0, 1e-9);

    // A deactivation while a selection is still active shows the newest rows.
    ZData::ZSelectionEventArgs deactivated = SelectionNotice(rows);
    source.SelectionDeactivated.Raise(source, deactivated);
    EXPECT_FALSE(fft->IsFromSelection());
    ZDataValue x;
    ZDataValue y;
    // Row 4 is bin 5, where the full 512 rows give the sine's amplitude 2.0. The 64 selected rows
    // padded with zeros give another value there, so this one point tells which rows were used.
    ASSERT_EQ(fft->GetPoint(4, x, y), 0);
    EXPECT_NEAR(y.ToDouble(), 2.0, 1e-9);

    // Back to the selection, then it goes.
    ZData::ZSelectionUpdatedEventArgs updated;
    updated.selection = rows;
    source.SelectionUpdated.Raise(source, updated);
    EXPECT_TRUE(fft->IsFromSelection());
    ASSERT_EQ(fft->GetPoint(4, x, y), 0);
    EXPECT_NEAR(y.ToDouble(), expected[5], 1e-9);
    // The selection is deleted before the removal notice is raised, so the bundle finds no active
    // selection when it handles the notice and goes back to the newest rows.
    source.DeleteSelection(1, rows.GetId());
    ZData::ZSelectionEventArgs removed = SelectionNotice(rows);
    source.SelectionRemoved.Raise(source, removed);
    EXPECT_FALSE(fft->IsFromSelection());
    ASSERT_EQ(fft->GetPoint(4, x, y), 0);
    EXPECT_NEAR(y.ToDouble(), 2.0, 1e-9);
}

// Covers a bundle made by the repository instead of the fixture. Both it and its source bundle
// must be found there, and a bound signal must reach it in the same way.
TEST_F(FFTBundleTest, TheRepositoryMakesAndDeletesTheBundleWithItsSourceBundle)
{
    ZData::IDataBundleFFT* made = repository->CreateBundleFFT(&owner);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetBundleKind(), 3);
    ASSERT_NE(repository->GetBundleDetail(made), nullptr);
    ZData::IDataBundle2D* source = made->GetSourceBundle();
    ASSERT_NE(repository->GetBundleDetail(source), nullptr);
    BindSignal(*made, *repository, *SineColumn(*repository, 600, 3, 1.0));
    EXPECT_EQ(made->GetAlignedCount(), 254);
    // Left to the repository, which deletes every bundle in one pass: the
    // fixture's teardown must not touch a deleted source bundle.
}

// With normalization on, the peak of an all-zero signal is 0, and dividing by it would give NaN,
// which would fail the comparison with 0.0. The signal is also shorter than the window, 100 rows
// against 512, and still yields the full 254 points.
TEST_F(FFTBundleTest, AnAllZeroSignalIsPublishedUnnormalized)
{
    fft->SetNormalization(true);
    BindSignal(*fft, *repository, *SineColumn(*repository, 100, 0, 0.0));
    ASSERT_EQ(fft->GetAlignedCount(), 254);
    for (unsigned row = 0; row < 254; ++row) {
        ZDataValue x;
        ZDataValue y;
        ASSERT_EQ(fft->GetPoint(row, x, y), 0);
        EXPECT_EQ(y.ToDouble(), 0.0) << row;
    }
}

TEST_F(FFTBundleTest, ASnapshotDuringAFastMonitorAlsoCopiesTheNewestRawSignal)
{
    // Limits the raw copy to 512 rows, fewer than the 600 recorded, so that the test can tell the
    // newest rows from the first ones.
    fft->SetFFTMaximumSampleSize(512);
    RecordedColumn* signal = SineColumn<RecordedColumn>(*repository, 600, 3, 1.0);
    BindSignal(*fft, *repository, *signal);
    ASSERT_EQ(fft->GetSourceBundle()->GetAlignedCount(), 600);
    ZData::DataCollectionEventArgs fastMonitor(3, 0, 0.0, false, QUuid(), false);
    // Raising the repository's event stands in for starting a run; the bundle takes its collection
    // state from it, and state 3 is the one in which the raw signal is copied too.
    repository->DataCollectionStarted.Raise(*repository, fastMonitor);
    ASSERT_EQ(fft->GetCollectionState().state, 3);

    QUuid id;
    ASSERT_EQ(fft->TakeSnapshot(id, 5, QStringLiteral("Snap %1")), 0);
    // The spectrum went into the pair of FFT columns as always.
    ASSERT_EQ(signal->GetRelatedSourceIDs(0, 1).size(), 1);
    // The id handed back by TakeSnapshot names the new raw data set in the signal's own column,
    // not the recorded one it was copied from.
    ZDataSet* raw = signal->GetDataSetByID(id);
    ASSERT_NE(raw, nullptr);
    EXPECT_NE(id, signal->currentDataSet);
    EXPECT_EQ(raw->GetDataGroupType(), 8);
    EXPECT_EQ(raw->GetDataGroupNumber(), 5);
    EXPECT_EQ(raw->GetName(), QStringLiteral("Snap 5"));
    // The newest 512 of the 600 rows.
    ZDataSet& recorded = *signal->DataSet(signal->currentDataSet);
    ASSERT_EQ(raw->GetSampleCount(), 512u);
    for (unsigned row : {0u, 511u}) {
        ZDataValue copied;
        ZDataValue original;
        ASSERT_EQ(raw->GetDependentValue(row, copied), ZDataResultCode::NoError);
        // 600 - 512 = 88, so copied row 0 is recorded row 88 and copied row 511 is the last
        // recorded row, 599.
        ASSERT_EQ(recorded.GetDependentValue(row + 88, original), ZDataResultCode::NoError);
        EXPECT_DOUBLE_EQ(copied.ToDouble(), original.ToDouble()) << row;
    }

    // Outside a fast monitor only the spectrum is copied.
    ZData::DataCollectionEventArgs recording(1, 0, 0.0, false, QUuid(), false);
    repository->DataCollectionStarted.Raise(*repository, recording);
    constexpr int AllDataSets = 13;
    // Counted after the first snapshot, which already added a raw set, so an unchanged count shows
    // that the second snapshot added nothing to the signal.
    const int dataSetsBefore = signal->GetDataSetCount(AllDataSets);
    QUuid plain;
    ASSERT_EQ(fft->TakeSnapshot(plain, 6, QStringLiteral("Snap %1")), 0);
    EXPECT_EQ(signal->GetDataSetCount(AllDataSets), dataSetsBefore);
}

// ---- Snapshot columns ----

// A snapshot column whose data sets refuse every append, standing in for a
// column that cannot take its half of a snapshot.
class RefusingSnapshotColumn final
    : public TestSupport::ConstantAnswerColumn<ZDataMeasurementFace<ZDataMeasurement, ZData::ISnapshotMeasurement>> {
public:
    explicit RefusingSnapshotColumn(int snapshotType)
        : ConstantAnswerColumn(QUuid::createUuid()), m_snapshotType(snapshotType)
    {
    }
    int GetDataSourceType() const override { return 1010; }
    bool HasDataSets() const override { return true; }
    void CreateSnapshotDataSet(const QString& name, QUuid& dataSetId, int dataGroupNumber) override
    {
        // The requested id is copied first, because dataSetId itself is passed to the same call.
        // Both halves of a snapshot are looked up under one id, so the set has to be created under
        // the id asked for.
        const QUuid wanted = dataSetId;
        CreateDataSetWithStorages(dataSetId, 11, dataGroupNumber, wanted, name, 2, true,
                                  TestSupport::NumberStorage({}), TestSupport::NumberStorage({}), QString());
    }
    void DeleteSnapshotDataSet(const QUuid& dataSetId, bool keepForUndelete) override
    {
        DeleteDataSet(dataSetId, keepForUndelete);
    }
    void UndeleteSnapshotDataSet(const QUuid& dataSetId) override { UndeleteDataSet(dataSetId); }
    int GetSnapshotType() const override { return m_snapshotType; }

private:
    int m_snapshotType;
};

// Adds a named source column and calls the snapshot function directly with the bundle's outputs,
// so that the storing of points is tested without a signal or a transform.
class SnapshotColumnsTest : public FFTBundleTest {
protected:
    unsigned Snapshot(QUuid& id, int kind, unsigned number)
    {
        // The position of the two outputs in the call decides which column receives the
        // frequencies and which the magnitudes.
        return ZDataBundle::CreateSnapshotColumns(id, kind, number, QStringLiteral("Snap %1"), *source, 0.0,
                                                  *fft->GetOutput(1), *fft->GetOutput(0), nullptr, nullptr);
    }
    void SetUp() override
    {
        // The base fixture runs first, since adding the column and taking the outputs need what it
        // creates. The names set here reappear inside the names of the generated columns.
        FFTBundleTest::SetUp();
        source = AddColumn(3);
        source->SetLongName(QStringLiteral("Pressure"));
        source->SetShortName(QStringLiteral("P"));
        source->SetSymbolName(QStringLiteral("p"));
    }
    InputTests::FakeMeasurement* source = nullptr;
};

// The first snapshot creates a frequency and a magnitude column and ties them to the source; the
// next adds a data set with a new id to each of the same two columns.
TEST_F(SnapshotColumnsTest, ASpectrumGoesIntoAPairOfColumnsReusedNextTime)
{
    Publish(4);
    QUuid id;
    ASSERT_EQ(Snapshot(id, ZDataBundle::FFTSnapshot, 7), 0u);
    ASSERT_FALSE(id.isNull());
    // Index 0 leads from the source to the frequency column and index 1 to the magnitude column.
    // These links are how a later snapshot finds the pair again.
    const QList<QUuid> firsts = source->GetRelatedSourceIDs(0, 0);
    const QList<QUuid> seconds = source->GetRelatedSourceIDs(0, 1);
    ASSERT_EQ(firsts.size(), 1);
    ASSERT_EQ(seconds.size(), 1);
    auto* frequencies = dynamic_cast<ZDataMeasurement*>(repository->FindDataMeasurement(firsts[0]));
    auto* magnitudes = dynamic_cast<ZDataMeasurement*>(repository->FindDataMeasurement(seconds[0]));
    ASSERT_NE(frequencies, nullptr);
    ASSERT_NE(magnitudes, nullptr);
    EXPECT_EQ(frequencies->GetLongName(), QStringLiteral("!Pressure Frequency!"));
    EXPECT_EQ(magnitudes->GetLongName(), QStringLiteral("!FFT Pressure!"));
    EXPECT_EQ(magnitudes->GetShortName(), QStringLiteral("!FFT P!"));
    EXPECT_EQ(frequencies->GetGenericType(), 3);
    EXPECT_EQ(frequencies->GetBaseUnit(), 7936);
    EXPECT_EQ(frequencies->GetDefaultUnit(), 7936);
    EXPECT_EQ(magnitudes->GetGenericType(), source->GetGenericType());
    EXPECT_EQ(dynamic_cast<ZData::ISnapshotMeasurement*>(magnitudes)->GetSnapshotType(), 2);
    // The two columns also refer to each other, so either half leads to its partner without going
    // through the source.
    EXPECT_EQ(magnitudes->GetRelatedSourceIDs(2, 0), QList<QUuid>{frequencies->GetEUID()});
    EXPECT_EQ(frequencies->GetRelatedSourceIDs(2, 1), QList<QUuid>{magnitudes->GetEUID()});
    ZDataSet* xs = frequencies->GetDataSetByID(id);
    ZDataSet* ys = magnitudes->GetDataSetByID(id);
    ASSERT_NE(xs, nullptr);
    ASSERT_NE(ys, nullptr);
    EXPECT_EQ(xs->GetName(), QStringLiteral("Snap 7"));
    ASSERT_EQ(xs->GetSampleCount(), 4u);
    ZDataValue value;
    ASSERT_EQ(xs->GetDependentValue(3, value), ZDataResultCode::NoError);
    // Point 3 was published as 3 + 0.5 = 3.5 with magnitude 10 * 3 = 30, and the two halves keep
    // it at the same row of their data sets.
    EXPECT_DOUBLE_EQ(value.ToDouble(), 3.5);
    ASSERT_EQ(ys->GetDependentValue(3, value), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 30.0);

    QUuid second;
    ASSERT_EQ(Snapshot(second, ZDataBundle::FFTSnapshot, 8), 0u);
    EXPECT_NE(second, id);
    EXPECT_EQ(source->GetRelatedSourceIDs(0, 0), firsts);
    EXPECT_EQ(source->GetRelatedSourceIDs(0, 1), seconds);
    EXPECT_NE(frequencies->GetDataSetByID(second), nullptr);
    EXPECT_NE(magnitudes->GetDataSetByID(second), nullptr);
}

// Uses the same published points as a histogram. The counts column gets a type of its own, 69,
// where a spectrum's magnitudes take over the type of the source.
TEST_F(SnapshotColumnsTest, AHistogramShiftsItsBinsAndCountsInWholeNumbers)
{
    Publish(3);
    QUuid id;
    ASSERT_EQ(ZDataBundle::CreateSnapshotColumns(id, ZDataBundle::HistogramSnapshot, 1, QStringLiteral("H%1"),
                                                 *source, 0.25, *fft->GetOutput(1), *fft->GetOutput(0), nullptr,
                                                 nullptr),
              0u);
    auto* bins = dynamic_cast<ZDataMeasurement*>(repository->FindDataMeasurement(source->GetRelatedSourceIDs(0, 0)[0]));
    auto* counts =
        dynamic_cast<ZDataMeasurement*>(repository->FindDataMeasurement(source->GetRelatedSourceIDs(0, 1)[0]));
    ASSERT_NE(bins, nullptr);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(bins->GetLongName(), QStringLiteral("!Pressure Bins!"));
    EXPECT_EQ(counts->GetLongName(), QStringLiteral("!Pressure Counts!"));
    EXPECT_EQ(counts->GetGenericType(), 69);
    EXPECT_EQ(counts->GetNumberFormatter().GetOutputFormatMode(), 1);
    ZDataValue value;
    ASSERT_EQ(bins->GetDataSetByID(id)->GetDependentValue(1, value), ZDataResultCode::NoError);
    // The shift of 0.25 is added to the bin positions as they are stored: point 1 goes from 1.5 to
    // 1.75.
    EXPECT_DOUBLE_EQ(value.ToDouble(), 1.75);
}

// A snapshot is stored in two appends, and a failure of the second must not leave frequencies
// without magnitudes.
TEST_F(SnapshotColumnsTest, AFailedSecondAppendDeletesTheFirstColumnsNewRows)
{
    Publish(4);
    // The source already has a magnitude column, one that refuses the rows.
    auto* refusing = new RefusingSnapshotColumn(ZDataBundle::FFTSnapshot);
    repository->AddDataSource(refusing);
    // Linked at index 1 before the snapshot, this column is taken as the existing magnitude half,
    // and a new column is made for the frequencies alone.
    source->AddRelationship(0, 1, refusing->GetEUID());
    QUuid id;
    EXPECT_EQ(Snapshot(id, ZDataBundle::FFTSnapshot, 7), static_cast<unsigned>(ZDataResultCode::DataIsReadOnly));
    // The id is set even though the call failed. The data sets created under it remain in both
    // columns, but without rows.
    ASSERT_FALSE(id.isNull());
    const QList<QUuid> firsts = source->GetRelatedSourceIDs(0, 0);
    ASSERT_EQ(firsts.size(), 1);
    auto* frequencies = dynamic_cast<ZDataMeasurement*>(repository->FindDataMeasurement(firsts[0]));
    ASSERT_NE(frequencies, nullptr);
    ZDataSet* xs = frequencies->GetDataSetByID(id);
    ASSERT_NE(xs, nullptr);
    // The frequencies were appended first; half a snapshot is taken back.
    EXPECT_EQ(xs->GetSampleCount(), 0u);
    ASSERT_NE(refusing->GetDataSetByID(id), nullptr);
    EXPECT_EQ(refusing->GetDataSetByID(id)->GetSampleCount(), 0u);
}

// Input that can't form a snapshot is turned down before any column is created, so the source ends
// up without links to either half.
TEST_F(SnapshotColumnsTest, MismatchedInputsAndUnknownKindsCreateNothing)
{
    Publish(3);
    fft->GetOutput(0)->QueueWrite(ZDataValue(9.0));
    fft->GetOutput(0)->FlushWriteCache();
    QUuid id;
    // Four x values for three y values.
    EXPECT_EQ(ZDataBundle::CreateSnapshotColumns(id, ZDataBundle::FFTSnapshot, 1, QStringLiteral("S"), *source, 0.0,
                                                 *fft->GetOutput(0), *fft->GetOutput(1), nullptr, nullptr),
              11u);
    // The outputs still differ in length here, yet the answer is 12 and not 11: the kind is
    // checked before the counts.
    EXPECT_EQ(Snapshot(id, 0, 1), 12u);
    EXPECT_TRUE(source->GetRelatedSourceIDs(0, 0).isEmpty());
    EXPECT_TRUE(source->GetRelatedSourceIDs(0, 1).isEmpty());
}

}  // namespace

}  // namespace ZDataBundleFFTTests
