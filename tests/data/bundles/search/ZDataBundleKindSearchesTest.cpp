/*
 * Checks that searches and interpolation requests made through a bundle's kind interface come back
 * as events on that same face. The pair tests bind an X and a Y column, ask through Face(), then
 * look at the controller or finder the pair holds, or wait for a recorder to see a report.
 * Nearest-point reports are posted by a worker, so the asking thread has to process events to get
 * them. Recorders are locals while the pair belongs to the fixture, so pair tests that search
 * reset the pair before they end.
 */
#include "data/bundles/search/NearestPointTestSupport.h"

#include "core/events/ZDelegate.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/bundles/kinds/ZDataBundle1D.h"
#include "data/bundles/search/ZInterpolationController.h"
#include "data/bundles/search/ZInterpolationRecords.h"
#include "data/values/ZDataValue.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <memory>
#include <vector>

using NearestPointTests::NearestPointTest;
using NearestPointTests::RaiseWitness;
using NearestPointTests::ReportRecorder;

namespace {

using ReportDelegate =
    ZTwoArgDelegate<ReportRecorder, ReportRecorder, ZData::IDataBundle&, ZData::ZFindNearestPointEventArgs&>;

// Keeps the interpolation answers a bundle face raises.
class AnswerRecorder final : public ZEventHandlerHost {
public:
    explicit AnswerRecorder(ZData::IDataBundle& face)
    {
        face.InterpolatedValues.AddHandler(
            ZTwoArgDelegate<AnswerRecorder, AnswerRecorder, ZData::IDataBundle&, ZData::ZInterpolatedValuesResultArgs&>(
                this, &AnswerRecorder::OnAnswer));
    }
    void OnAnswer(ZData::IDataBundle& sender, ZData::ZInterpolatedValuesResultArgs& args)
    {
        senders.push_back(&sender);
        answers.push_back(args);
    }
    // senders[i] raised answers[i]. Both grow without a lock, which suits answers raised inside
    // the asking call.
    std::vector<ZData::IDataBundle*> senders;
    std::vector<ZData::ZInterpolatedValuesResultArgs> answers;
};

class KindSearchesTest : public NearestPointTest {
protected:
    // Dereferences the pair, so it must not be called once a test has reset it.
    ZData::IDataBundle2D& Face() const { return *pair; }
};

TEST_F(KindSearchesTest, AnInterpolationRequestOfThePairAsksForYAtAnXValue)
{
    BindPoints(*pair, {0, 1, 2, 3}, {0, 10, 20, 30});
    // Only X (0) and Y (1) may ask.
    Face().RequestInterpolation(1, ZDataValue(1.5), 2);
    EXPECT_EQ(pair->GetInterpolationController(), nullptr);

    // The pair's inputs read aligned outputs, so the worker scans them.
    Face().RequestInterpolation(4, ZDataValue(1.5), 1);
    ZInterpolationController* controller = pair->GetInterpolationController();
    ASSERT_NE(controller, nullptr);
    InterpolationParameters request;
    ASSERT_TRUE(controller->GetPendingRequest(request));
    EXPECT_EQ(request.method, 4);
    // Asker 1 makes Y the dependent input and X the independent one, so the request reads: Y where
    // X is 1.5.
    EXPECT_EQ(request.dependentInput, pair->GetYInput());
    EXPECT_EQ(request.independentInput, pair->GetXInput());
    EXPECT_DOUBLE_EQ(request.value.ToDouble(), 1.5);
}

TEST_F(KindSearchesTest, ThePairRaisesTheAnswersItIsGivenOnItsFace)
{
    AnswerRecorder recorder(*pair);
    Face().RequestInterpolation(0, ZDataValue(1.0), 0);
    // Method 0 is answered at once with code 12.
    ASSERT_EQ(recorder.answers.size(), 1u);
    EXPECT_EQ(recorder.senders[0], static_cast<ZData::IDataBundle*>(pair.get()));
    EXPECT_EQ(recorder.answers[0].resultCode, 12);
}

TEST_F(KindSearchesTest, StoppingInterpolationMakesNoControllerAndKeepsAnExistingOne)
{
    BindPoints(*pair, {0, 1, 2, 3}, {0, 10, 20, 30});
    Face().StopInterpolation();
    EXPECT_EQ(pair->GetInterpolationController(), nullptr);
    Face().RequestInterpolation(1, ZDataValue(0.5), 1);
    ZInterpolationController* controller = pair->GetInterpolationController();
    ASSERT_NE(controller, nullptr);
    Face().StopInterpolation();
    // Compares the address, not just for null: a stop must not swap the controller for a new one.
    EXPECT_EQ(pair->GetInterpolationController(), controller);
}

TEST_F(KindSearchesTest, TheNearestPointOfThePairIsRaisedOnItsFace)
{
    BindPoints(*pair, {0, 1, 2, 3, 4}, {0, 10, 20, 30, 40});
    ReportRecorder recorder;
    ZData::IDataBundle& face = *pair;
    face.NearestPointFound.AddHandler(ReportDelegate(&recorder, &ReportRecorder::OnResult));
    // The handler sits on the face's event, so it can be added before any finder exists.
    EXPECT_EQ(pair->GetNearestPointFinder(), nullptr);
    // Row 2 at (2, 20) is off by 0.2 in x and 1 in y; row 3 at (3, 30) is off by 0.8 and 9. Row 2
    // is nearer on both axes, so the weights do not decide the outcome.
    Face().FindNearestPoint(2.2, 21, 1, 1, false);
    ASSERT_TRUE(recorder.WaitFor(1));
    const ZData::ZFindNearestPointEventArgs report = recorder.Reports().back();
    EXPECT_TRUE(report.found);
    EXPECT_EQ(report.index, 2);
    EXPECT_DOUBLE_EQ(report.y, 20.0);
    ASSERT_NE(pair->GetNearestPointFinder(), nullptr);
    EXPECT_EQ(pair->GetNearestPointFinder()->GetBundle(), &face);
    // The finder's worker raises the reports: it ends with the pair, before
    // the recorder goes.
    pair.reset();
}

TEST_F(KindSearchesTest, CancellingThePairsSearchStillServesTheNextRequest)
{
    BindPoints(*pair, {0, 1, 2, 3, 4}, {0, 10, 20, 30, 40});
    ReportRecorder recorder;
    ZData::IDataBundle& face = *pair;
    face.NearestPointFound.AddHandler(ReportDelegate(&recorder, &ReportRecorder::OnResult));
    // With no search running, the cancel still makes the finder, and it must not leave a mark that
    // swallows the next request.
    Face().CancelNearestPointSearch();
    ASSERT_NE(pair->GetNearestPointFinder(), nullptr);
    Face().FindNearestPoint(3.9, 41, 1, 1, false);
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_EQ(recorder.Reports().back().index, 4);
    pair.reset();
}

// The worker posts its report to the asking thread, so a pair destroyed
// there with a report on its way raises nothing afterwards.
TEST_F(KindSearchesTest, ThePairsReportIsRaisedOnTheAskingThreadAndNotAfterThePairWent)
{
    BindPoints(*pair, {0, 1, 2}, {0, 10, 20});
    RaiseWitness witness;
    witness.Watch(*pair);
    Face().FindNearestPoint(1, 10, 1, 1, false);
    ASSERT_TRUE(witness.WaitForReports(1));
    EXPECT_EQ(witness.RaisedOn(), QThread::currentThread());

    Face().FindNearestPoint(2, 20, 1, 1, false);
    // No events are processed between the request and this reset, so the second report cannot have
    // been raised yet. The 50 ms of event processing that follow give a stray one time to show up.
    pair.reset();
    TestSupport::ProcessEventsFor(50);
    EXPECT_EQ(witness.Reports(), 1);
}

TEST_F(KindSearchesTest, TheOneDimensionalKindMakesItsFinderOnCancelAndSearchesNothing)
{
    ZDataBundle1D column(&owner);
    ZData::IDataBundle1D& face = column;
    ReportRecorder recorder;
    face.OneDimensionalNearestPointFound.AddHandler(ReportDelegate(&recorder, &ReportRecorder::OnResult));
    face.FindNearestPoint(1, 1, 1, 1, false);
    EXPECT_EQ(column.GetNearestPointFinder(), nullptr);
    face.CancelNearestPointSearch();
    EXPECT_NE(column.GetNearestPointFinder(), nullptr);
    EXPECT_TRUE(recorder.Reports().empty());
    // The recorder is declared after the column and so is destroyed first; its handler is taken
    // off while both still exist.
    face.OneDimensionalNearestPointFound.RemoveHandler(ReportDelegate(&recorder, &ReportRecorder::OnResult));
}

}  // namespace
