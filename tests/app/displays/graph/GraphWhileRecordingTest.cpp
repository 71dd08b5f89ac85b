// A plain graph of the on-board sound sensor made while the experiment
// records, through the page's channel and the real engine, beside one made
// before the recording started.
#include "app/displays/graph/ScopeTestSupport.h"

#include "data/bundles/kinds/IDataBundle2D.h"

#include <string>

namespace {

using namespace ScopeTestSupport;

class GraphWhileRecording : public ScopeOverEngine {
protected:
    // A graph of the run being recorded of the sound sensor against time;
    // its interface id.
    std::string GraphOfTheRun(const std::string& graphId)
    {
        QUuid time;
        OnEngine([&] { time = ZData::IRepository::Instance()->GetMasterTimeToken().GetEUID(); });
        ShowOnXAxis(graphId, time);
        const QUuid sound = SoundMeasurement()->GetUuid();
        return ConnectRun(graphId, ShowOnYAxis(graphId, sound, ColumnUnit(sound)), sound, LatestRun());
    }
    int Aligned(const std::string& graphId, const std::string& interfaceId)
    {
        int aligned = -1;
        OnEngine([&] {
            if (auto* graph = Find<GraphViewModel>(graphId))
                if (ZData::IDataBundle2D* bundle =
                        graph->GetDataInterface(QUuid::fromString(QString::fromStdString(interfaceId))))
                    aligned = bundle->GetAlignedCount();
        });
        return aligned;
    }
    std::size_t DataChangedPushesOf(const std::string& graphId)
    {
        std::size_t count = 0;
        for (const AppTestSupport::DecodedEvent& event : Events())
            count += event.sender == graphId && event.name == "DataInterfaceDataChanged" ? 1 : 0;
        return count;
    }
};

TEST_F(GraphWhileRecording, AGraphMadeDuringARunKnowsTheRunIsRecording)
{
    const std::string before = CreateThroughPage(GraphTestSupport::kGraphType);
    const JsonValue started = StartPlainRecording();
    ASSERT_TRUE(started.IsObject());
    ASSERT_EQ(started.AsObject().at("isSamplingStarted"), JsonValue(true));
    const std::string during = CreateThroughPage(GraphTestSupport::kGraphType);
    const std::string beforeInterface = GraphOfTheRun(before);
    const std::string duringInterface = GraphOfTheRun(during);
    ASSERT_FALSE(beforeInterface.empty());
    ASSERT_FALSE(duringInterface.empty());

    RecordFor(1.0);
    Flush();
    ASSERT_GT(Aligned(during, duringInterface), 0);
    ASSERT_EQ(Aligned(during, duringInterface), Aligned(before, beforeInterface));
    // Recorded sensor rows are read by the page as it draws the run, not
    // pushed one change at a time: both graphs tell the page the same.
    EXPECT_EQ(DataChangedPushesOf(during), DataChangedPushesOf(before));
    Function(R"("Function":4)");
}

}  // namespace
