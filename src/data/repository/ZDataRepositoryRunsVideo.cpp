/*
 * Passes run, replay and data-set events on to the repository's video columns, which come in two
 * concrete classes: video files and pictures. LiveVideoSources picks the sources that are not
 * deleted, and VisitVideoSource runs an action on the concrete class. Starting a recording or a
 * replay uses m_currentRunId, so that must already name the run. EndVideoCollection works
 * differently: it handles one given source and decides by the collection state and data mode.
 */
#include "data/repository/ZDataRepository.h"

#include "data/measurements/base/IDataReplayControl.h"
#include "data/measurements/video/ZVideoDataSource.h"
#include "data/measurements/video/ZVideoSnapshotDataSource.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSource.h"

#include <type_traits>

namespace {

// Calls action with the source as its own kind; other sources are skipped.
template <class Action>
void VisitVideoSource(ZDataSource* source, Action&& action)
{
    // Callers pass generic lambdas, which are compiled for both classes. A method called in one
    // must therefore exist in both, even where the caller visits files only. A null source fails
    // both casts and is skipped.
    if (auto* file = dynamic_cast<ZVideoDataSource*>(source))
        action(*file);
    else if (auto* pictures = dynamic_cast<ZVideoSnapshotDataSource*>(source))
        action(*pictures);
}

template <class Source>
constexpr bool IsPictureSource = std::is_same_v<Source, ZVideoSnapshotDataSource>;

}  // namespace

QList<ZDataSource*> ZDataRepository::LiveVideoSources(bool filesOnly) const
{
    // The result is a separate list of pointers, so an action that changes m_dataSources does not
    // disturb a caller's loop.
    QList<ZDataSource*> sources;
    for (ZDataSource* source : m_dataSources) {
        if (source->IsDeleted())
            continue;
        const bool isFile = dynamic_cast<ZVideoDataSource*>(source) != nullptr;
        if (isFile || (!filesOnly && dynamic_cast<ZVideoSnapshotDataSource*>(source) != nullptr))
            sources.append(source);
    }
    return sources;
}

void ZDataRepository::StartVideoRecordings(int runKind, int runNumber, int mode)
{
    // Pictures take part in the start, while resuming and stopping reach video files only.
    for (ZDataSource* source : LiveVideoSources(false)) {
        const ZData::IDataSource* face = source->GetDataSourceInterface();
        if (face == nullptr || !face->TracksRuns())
            continue;
        VisitVideoSource(source,
                         [&](auto& video) { video.StartVideoRecording(m_currentRunId, runKind, runNumber, mode); });
    }
}

void ZDataRepository::ResumeVideoRecordings(double triggerValue, bool second, int state)
{
    for (ZDataSource* source : LiveVideoSources(true)) {
        const ZData::IDataSource* face = source->GetDataSourceInterface();
        if (face == nullptr || !face->TracksRuns())
            continue;
        VisitVideoSource(source, [&](auto& video) { video.ResumeVideoRecording(triggerValue, second, state); });
    }
}

void ZDataRepository::StopVideoRecordings()
{
    // There is no TracksRuns test here, so the stop also reaches files that the start passed over.
    for (ZDataSource* source : LiveVideoSources(true))
        VisitVideoSource(source, [](auto& video) { video.StopVideoRecording(); });
}

void ZDataRepository::StartVideoReplays(ZData::IDataReplayControl* control)
{
    for (ZDataSource* source : LiveVideoSources(false)) {
        VisitVideoSource(source, [&](auto& video) {
            // The branch has to be decided at compile time: the branch not taken is discarded, so
            // each class needs only its own form of StartReplay.
            if constexpr (IsPictureSource<std::decay_t<decltype(video)>>)
                video.StartReplay(m_currentRunId, control);
            else
                video.StartReplay(m_currentRunId);
        });
    }
}

void ZDataRepository::StopVideoReplays()
{
    for (ZDataSource* source : LiveVideoSources(false))
        VisitVideoSource(source, [](auto& video) { video.StopReplay(); });
}

void ZDataRepository::DeleteVideoRunSets(const QUuid& runId, bool keepForUndo)
{
    for (ZDataSource* source : LiveVideoSources(false))
        VisitVideoSource(source, [&](auto& video) { video.DeleteDataSet(runId, keepForUndo); });
}

void ZDataRepository::RestoreVideoRunSets(const QUuid& runId)
{
    for (ZDataSource* source : LiveVideoSources(false))
        VisitVideoSource(source, [&](auto& video) { video.UndeleteDataSet(runId); });
}

bool ZDataRepository::VideoHasSetForGroup(int dataGroupType, int dataGroupNumber) const
{
    bool found = false;
    for (ZDataSource* source : LiveVideoSources(false)) {
        VisitVideoSource(source, [&](auto& video) {
            // Once a set is found, the short circuit spares the remaining sources the search,
            // although the loop still visits them.
            found = found || video.FindDataSetByGroup(dataGroupType, dataGroupNumber) != nullptr;
        });
    }
    return found;
}

void ZDataRepository::EndVideoCollection(ZDataSource* source)
{
    if (m_collectionState == 0)
        return;
    auto* video = dynamic_cast<ZVideoDataSource*>(source);
    if (video == nullptr)
        return;
    // Mode 1 ends a recording and mode 4 a replay; in other modes the source is left alone.
    if (m_dataMode == 1)
        video->StopVideoRecording();
    else if (m_dataMode == 4)
        video->StopReplay();
}
