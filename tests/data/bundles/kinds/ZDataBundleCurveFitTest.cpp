/*
 * Checks a curve-fit bundle: the queries and refusals of a bundle without data of its own,
 * point-by-point curve values, and the running, stopping and reporting of a fit. The fixture
 * installs a maker that hands each bundle a fake fit, so a test can preset the outcome or hold the
 * fit in progress. Settings go in through the bundle and are read back from it or from the fake,
 * while two event listeners record what the bundle raises. The maker is shared by all bundles, so
 * it must be set before a bundle asks for its fit and is cleared after each test.
 */
#include "data/bundles/kinds/ZDataBundleCurveFit.h"

#include "data/analysis/FakeCurveFit.h"
#include "data/bundles/base/BundleTestSupport.h"
#include "data/bundles/base/IBundleDetail.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/datasets/OwnerThread.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QThread>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using AnalysisTests::FakeCurveFit;
using AnalysisTests::InverseFunction;
using AnalysisTests::LineFunction;

// The bundle's calls return plain int codes, so the enumerator is converted once for the
// comparisons below.
constexpr int UndefinedResult = static_cast<int>(ZDataResultCode::UndefinedResult);

// Records the fit bundle's data changes and progress, with their threads.
class FitWatcher final : public ZEventHandlerHost {
public:
    // Subscribes at construction, so events raised by later setup calls are recorded too. Both
    // handlers append to the same thread list, which therefore holds one entry per event of either
    // kind.
    explicit FitWatcher(ZData::IDataBundleCurveFit& bundle)
    {
        ZData::IDataBundle& face = bundle;
        face.DataChanged.AddHandler(
            ZTwoArgDelegate<FitWatcher, FitWatcher, ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs&>(
                this, &FitWatcher::OnChanged));
        bundle.FitProgress.AddHandler(ZTwoArgDelegate<FitWatcher, FitWatcher, ZData::IDataBundleCurveFit&,
                                                      ZData::ZCurveFitBundleProgressEventArgs&>(
            this, &FitWatcher::OnProgress));
    }
    void OnChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs& args)
    {
        std::scoped_lock lock(mutex);
        // The arguments are copied, so a test can inspect them after the event call has returned.
        changes.push_back(args);
        threads.push_back(QThread::currentThread());
    }
    void OnProgress(ZData::IDataBundleCurveFit&, ZData::ZCurveFitBundleProgressEventArgs& args)
    {
        std::scoped_lock lock(mutex);
        progress.push_back(args);
        threads.push_back(QThread::currentThread());
    }
    // Takes the lock so that a test thread can poll the count while events arrive on another
    // thread. The tests read the vectors directly only on the thread where the events are raised.
    std::size_t ChangeCount()
    {
        std::scoped_lock lock(mutex);
        return changes.size();
    }

    std::mutex mutex;
    std::vector<ZData::ZBundleDataChangedEventArgs> changes;
    std::vector<ZData::ZCurveFitBundleProgressEventArgs> progress;
    std::vector<QThread*> threads;
};

class CurveFitBundleTest : public BundleTests::BundleTest {
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        // The maker runs after the base set-up and must be in place before a test builds its
        // bundle; with no maker the bundle has no fit at all.
        ZCurveFit::SetMaker([](ZData::IDataBundleCurveFit* fitOwner) -> std::unique_ptr<ZCurveFit> {
            return std::make_unique<FakeCurveFit>(fitOwner);
        });
    }
    void TearDown() override
    {
        ZCurveFit::SetMaker({});
        BundleTest::TearDown();
    }
    // The cast is unchecked and the pointer is dereferenced at once, so this may be called only
    // while the fixture's maker is installed.
    static FakeCurveFit& FitOf(ZDataBundleCurveFit& bundle) { return *static_cast<FakeCurveFit*>(bundle.GetFit()); }
    static QVector<ZCurveFitParameter> Line(double a, double b)
    {
        return {ZCurveFitParameter{a, 0.0, false, false}, ZCurveFitParameter{b, 0.0, false, false}};
    }

    // Bundles are given this object's address. As a fixture member it outlives the bundles that
    // are local to a test body.
    LineFunction line;
};

TEST_F(CurveFitBundleTest, WithoutAFitTheStatusIsMinusOneAndTheOtherQueriesEmpty)
{
    // Undoes the fixture's maker before the bundle is created, which is what leaves this bundle
    // without a fit.
    ZCurveFit::SetMaker({});
    ZData::IDataBundleCurveFit* bundle = repository->CreateBundleCurveFit(&owner);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetBundleKind(), 4);
    EXPECT_EQ(bundle->GetFitStatus(), -1);
    EXPECT_EQ(bundle->GetParameterCount(), 0);
    EXPECT_EQ(bundle->GetFitFunctionType(), 0);
    EXPECT_EQ(bundle->GetFitPatience(), 0);
    EXPECT_EQ(bundle->GetMeanSquaredError(), 0.0);
    EXPECT_EQ(bundle->GetCorrelation(), 0.0);
    EXPECT_FALSE(bundle->IsFitRunning());
    EXPECT_FALSE(bundle->GetIgnorePendingValues());
    EXPECT_TRUE(bundle->GetParameters().isEmpty());
    EXPECT_TRUE(bundle->GetSourceBundleId().isNull());
    EXPECT_TRUE(bundle->GetSourceColumnName().isEmpty());
    EXPECT_EQ(bundle->GetXValueOffset(0), 0.0);
    // With no fit to receive them, the parameters and the start request must simply have no
    // effect.
    bundle->SetParameters(Line(1.0, 2.0));
    bundle->StartFit();
    // Starts with a value, so its absence afterwards shows that the failed call cleared it rather
    // than left it alone.
    ZDataValue y(5.0);
    EXPECT_EQ(bundle->GetYValueAt(ZDataValue(1.0), y), UndefinedResult);
    EXPECT_FALSE(y.IsPresent());
    repository->DeleteBundle(bundle);
}

TEST_F(CurveFitBundleTest, TheBundleHasNoPointsOrInputsOfItsOwn)
{
    ZDataBundleCurveFit bundle(&owner);
    EXPECT_EQ(bundle.GetInputCount(), 0);
    EXPECT_EQ(bundle.GetPointCount(), 0u);
    // Refusals come in two forms: the calls that add or bind an input answer -1, while the point,
    // snapshot and display unit calls answer 10.
    EXPECT_EQ(bundle.AddInput(ZDataToken()), -1);
    ZDataValue x;
    ZDataValue y;
    EXPECT_EQ(bundle.GetPoint(0, x, y), 10);
    EXPECT_EQ(bundle.GetLastPoint(x, y), 10);
    QUuid id;
    EXPECT_EQ(bundle.TakeSnapshot(id, 1, QString()), 10);
    EXPECT_EQ(bundle.SetInputDisplayUnit(0, 1), 10);
    EXPECT_EQ(bundle.BindMissingIndependentInput(), -1);
    EXPECT_FALSE(bundle.IsXLive());
    EXPECT_FALSE(bundle.AreInputSourcesReady());
    EXPECT_EQ(bundle.SetInputDataAtIndex(0, 0, x, y), static_cast<int>(ZDataResultCode::InputIndexInvalid));
    // A curve has no data extent: the outputs are left as they are.
    ZDataValue low(-3.0);
    ZDataValue high(-4.0);
    bool flag = true;
    ZData::IDataBundle& face = bundle;
    // Both indexes are tried although the input count is 0, so neither is a valid input and both
    // must get the same answer.
    for (int i : {0, 1}) {
        EXPECT_EQ(face.GetInputDataExtent(i, low, high, flag), 10) << i;
        EXPECT_EQ(face.GetInputSelectionCount(i), 0) << i;
    }
    EXPECT_EQ(low.ToDouble(), -3.0);
    EXPECT_TRUE(flag);
}

TEST_F(CurveFitBundleTest, SettingsReachTheFit)
{
    ZDataBundleCurveFit bundle(&owner);
    ASSERT_NE(bundle.GetFit(), nullptr);
    BundleTests::TestBundle fitted(&owner);
    bundle.SetSourceBundle(&fitted);
    bundle.SetFitFunction(&line);
    // Sets the current parameters and the fit's start values together; the fake's initial
    // parameters are checked below for that reason.
    bundle.SetParameters(Line(1.0, 2.0));
    bundle.SetIgnorePendingValues(true);
    bundle.SetFitPatience(250);
    EXPECT_EQ(bundle.GetSourceBundleId(), fitted.GetBundleId());
    EXPECT_EQ(bundle.GetParameterCount(), 2);
    EXPECT_EQ(bundle.GetFitFunctionType(), 1);
    EXPECT_TRUE(bundle.GetIgnorePendingValues());
    EXPECT_EQ(bundle.GetFitPatience(), 250);
    EXPECT_EQ(bundle.GetFitStatus(), 0);
    ASSERT_EQ(bundle.GetParameters().size(), 2);
    EXPECT_EQ(bundle.GetParameters()[1].value, 2.0);
    EXPECT_EQ(FitOf(bundle).GetInitialParameters().size(), 2);
    // The x offset is taken from the source bundle, so it falls back to 0 once the source is
    // cleared at the end.
    EXPECT_EQ(bundle.GetXValueOffset(0), fitted.GetInputTimeOffset(0));
    bundle.SetParametersAndStatus(Line(3.0, 4.0), 5);
    EXPECT_EQ(bundle.GetFitStatus(), 5);
    EXPECT_EQ(bundle.GetParameters()[0].value, 3.0);
    // Only the parameters changed, not the start values.
    EXPECT_EQ(FitOf(bundle).GetInitialParameters()[0].value, 1.0);
    bundle.SetSourceBundle(nullptr);
    EXPECT_TRUE(bundle.GetSourceBundleId().isNull());
    EXPECT_EQ(bundle.GetXValueOffset(0), 0.0);
}

TEST_F(CurveFitBundleTest, TheCurveIsReadPointByPoint)
{
    ZDataBundleCurveFit bundle(&owner);
    ZDataValue y(9.0);
    // No function yet: no curve, code 11.
    EXPECT_EQ(bundle.GetYValueAt(ZDataValue(1.0), y), UndefinedResult);
    EXPECT_FALSE(y.IsPresent());
    bundle.SetFitFunction(&line);
    bundle.SetParameters(Line(1.0, 2.0));
    ASSERT_EQ(bundle.GetYValueAt(ZDataValue(3.0), y), 0);
    // The line is a + b * x: with a = 1 and b = 2, x = 3 gives 1 + 2 * 3 = 7.
    EXPECT_EQ(y.ToDouble(), 7.0);
    // An imaginary x counts as NaN: no value, code 0.
    ZDataValue imaginary(3.0);
    // The number stays 3.0 and only the attributes change, so the x that just gave 7 now gives
    // nothing, and the old 7 in y must be cleared.
    imaginary.SetAttributes(ZDataValue::KindImaginary);
    ASSERT_EQ(bundle.GetYValueAt(imaginary, y), 0);
    EXPECT_FALSE(y.IsPresent());
    InverseFunction inverse;
    bundle.SetFitFunction(&inverse);
    // The inverse has no value at 0, yet the code is 0: a function exists and only this point is
    // empty. UndefinedResult is kept for having no function.
    ASSERT_EQ(bundle.GetYValueAt(ZDataValue(0.0), y), 0);
    EXPECT_FALSE(y.IsPresent());
    // The local function is declared after the bundle and so is destroyed before it; clearing the
    // pointer here means the bundle does not outlive a function it still refers to.
    bundle.SetFitFunction(nullptr);
    EXPECT_EQ(bundle.GetYValueAt(ZDataValue(3.0), y), UndefinedResult);
}

TEST_F(CurveFitBundleTest, AFinishedFitRaisesProgressAndTheCurveChangeOnTheAskingThread)
{
    TestSupport::OwnerThread engine;
    std::unique_ptr<ZDataBundleCurveFit> bundle;
    std::unique_ptr<FitWatcher> watcher;
    BundleTests::TestBundle fitted(&owner);
    // The bundle is built and the fit started on the engine thread, because that is the asking
    // thread on which the events are expected.
    ASSERT_TRUE(engine.Run([&] {
        bundle = std::make_unique<ZDataBundleCurveFit>(&owner);
        watcher = std::make_unique<FitWatcher>(*bundle);
        FakeCurveFit& fit = FitOf(*bundle);
        // The preset result differs from the start values set below (0.0 and 1.0), so reading 1.5
        // at the end proves that the fit's outcome was taken over.
        fit.result = Line(0.5, 1.5);
        fit.resultStatus = 2;
        fit.evaluations = 17;
        bundle->SetSourceBundle(&fitted);
        bundle->SetFitFunction(&line);
        bundle->SetParameters(Line(0.0, 1.0));
        bundle->StartFit();
    }));
    // Waits on the test thread, which leaves the engine thread free to deliver the events.
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return watcher->ChangeCount() >= 1; }));
    ASSERT_TRUE(engine.Run([&] {
        ASSERT_EQ(watcher->progress.size(), 1u);
        EXPECT_EQ(watcher->progress[0].status, 2);
        EXPECT_EQ(watcher->progress[0].value, 17);
        // The watcher was attached before the setters ran, so a count of one also shows that
        // setting the source, function and parameters raised no change.
        ASSERT_EQ(watcher->changes.size(), 1u);
        const ZData::ZBundleDataChangedEventArgs& change = watcher->changes[0];
        EXPECT_EQ(change.FirstIndex, 0);
        EXPECT_EQ(change.LastIndex, 0);
        EXPECT_EQ(change.AlignedIndex, -1);
        EXPECT_EQ(change.Reason, 3);
        EXPECT_EQ(change.ChangeKind, 10);
        EXPECT_EQ(change.ChangeSubKind, 3);
        EXPECT_FALSE(change.IgnoreForCalculation);
        for (QThread* thread : watcher->threads)
            EXPECT_EQ(thread, engine.Thread());
        EXPECT_FALSE(bundle->IsFitRunning());
        EXPECT_EQ(bundle->GetParameters()[1].value, 1.5);
        // Both objects are released on the thread that made them, the watcher before the bundle it
        // listens to.
        watcher.reset();
        bundle.reset();
    }));
}

TEST_F(CurveFitBundleTest, NewParametersStopARunningFitFirst)
{
    ZDataBundleCurveFit bundle(&owner);
    BundleTests::TestBundle fitted(&owner);
    FakeCurveFit& fit = FitOf(bundle);
    // Keeps the fit in progress until it is stopped, so the running state can be tested without a
    // race. It must be set before the start.
    fit.holdWorker = true;
    fit.result = Line(8.0, 8.0);
    bundle.SetSourceBundle(&fitted);
    bundle.SetFitFunction(&line);
    bundle.StartFit();
    EXPECT_TRUE(bundle.IsFitRunning());
    // The fit has to end before the values are stored; otherwise its outcome could overwrite them.
    // The preset 8.0 would show up in place of 1.0 if it did.
    bundle.SetParameters(Line(1.0, 1.0));
    EXPECT_FALSE(bundle.IsFitRunning());
    // The stopped fit ended as a user break; the new values stand.
    EXPECT_EQ(bundle.GetFitStatus(), 11);
    EXPECT_EQ(bundle.GetParameters()[0].value, 1.0);
}

TEST_F(CurveFitBundleTest, StopFitEndsTheRunningFit)
{
    ZDataBundleCurveFit bundle(&owner);
    BundleTests::TestBundle fitted(&owner);
    FitOf(bundle).holdWorker = true;
    bundle.SetSourceBundle(&fitted);
    bundle.SetFitFunction(&line);
    bundle.StartFit();
    ASSERT_TRUE(bundle.IsFitRunning());
    bundle.StopFit();
    EXPECT_FALSE(bundle.IsFitRunning());
    // The running flag is checked straight after the stop, but the status is polled, since it may
    // arrive a little later.
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return bundle.GetFitStatus() == 11; }));
}

// Reports fit progress from inside the bundle's alignment reset, which a
// load runs while the bundle is being bound.
class ProgressDuringReset final : public ZEventHandlerHost {
public:
    explicit ProgressDuringReset(ZDataBundleCurveFit& bundle) : m_bundle(bundle)
    {
        static_cast<IBundleDetail&>(bundle).AlignmentReset.AddHandler(
            ZTwoArgDelegate<ProgressDuringReset, ProgressDuringReset, IBundleDetail&, ZAlignmentResetEventArgs&>(
                this, &ProgressDuringReset::OnReset));
    }
    void OnReset(IBundleDetail&, ZAlignmentResetEventArgs&)
    {
        // Raised in the middle of the load, so this 5 must not reach the watcher.
        m_bundle.RaiseFitProgress(5);
        ++resets;
    }

    int resets = 0;

private:
    ZDataBundleCurveFit& m_bundle;
};

TEST_F(CurveFitBundleTest, FitProgressIsSilentWhileTheBundleIsBeingBound)
{
    ZDataBundleCurveFit bundle(&owner);
    FitWatcher watcher(bundle);
    ProgressDuringReset reporter(bundle);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Bundle"));
    element.setAttribute(QStringLiteral("BundleAlignmentMode"), ZDataBundle::ByIndex);
    // The base's load binds and resets the alignment; the kind's own load
    // does nothing, so the base is asked directly.
    bundle.ZDataBundle::LoadFromXml(element);
    // Confirms that the handler really ran; without it, an empty progress list would prove
    // nothing.
    ASSERT_EQ(reporter.resets, 1);
    EXPECT_TRUE(watcher.progress.empty());
    // The same call after the load gets through, so the earlier silence came from the binding and
    // not from a missing subscription.
    bundle.RaiseFitProgress(6);
    ASSERT_EQ(watcher.progress.size(), 1u);
    EXPECT_EQ(watcher.progress[0].value, 6);
}

TEST_F(CurveFitBundleTest, AFitIsNeitherSavedNorLoaded)
{
    ZDataBundleCurveFit bundle(&owner);
    bundle.SetFitFunction(&line);
    bundle.SetParameters(Line(1.0, 2.0));
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Bundle"));
    // Through the base, as a holder of any bundle kind saves it.
    ZDataBundle& base = bundle;
    // A call through the reference is dispatched to the kind's own save, unlike the qualified load
    // call in the previous test, which bypasses the override.
    base.SaveToXml(element);
    EXPECT_FALSE(element.hasAttributes());
    EXPECT_FALSE(element.hasChildNodes());
    QDomElement saved = document.createElement(QStringLiteral("Bundle"));
    // A mode other than the expected 0, so a load that took effect would be noticed.
    saved.setAttribute(QStringLiteral("BundleAlignmentMode"), 3);
    base.LoadFromXml(saved);
    EXPECT_EQ(bundle.GetAlignmentMode(), 0);
    EXPECT_EQ(bundle.GetParameters()[1].value, 2.0);
}

}  // namespace
