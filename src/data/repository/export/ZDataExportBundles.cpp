/*
 * Makes, fills and releases the bundles from which an export reads its rows. PlanBlocks first
 * sorts the data sets into blocks: one for the columns that don't track runs, one per run, and one
 * per data set id found outside the runs. BuildExportBundles turns each block into a bundle and
 * keeps those that end up with inputs. UpdateExportBundles then refreshes them and passes their
 * progress on to the ExportProgress handlers, which can cancel. The bundles belong to the
 * repository, so they go back through ReleaseExportBundles.
 */
#include "data/repository/export/ZDataExport.h"

#include <QtCore/QDebug>

#include "core/events/ZDelegate.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/ZDataRepository.h"
#include "data/repository/export/ZDataExportBlocks.h"
#include "data/values/DataSourceTypes.h"

#include <algorithm>
#include <limits>

namespace {

// A run's entry in the parameter manager's run list to pass over.
constexpr int kSkippedRun = -2;
constexpr int kRunGroupType = ZDataMeasurement::RunGroupType;
constexpr int kNotMonitor = ZDataMeasurement::NotMonitorFilter;

// A run's time columns are exported only beside a data set of one of these types. A user-entered
// column, for example, isn't among them and does not keep the time columns by itself.
bool IsMeasuredType(quint32 type)
{
    return type == ZDataSourceType::SensorMeasurement || type == ZDataSourceType::Calculation
           || type == ZDataSourceType::VideoAnalysis || type == ZDataSourceType::SenseAndControl;
}

int ClampedLimit(unsigned rowLimit)
{
    // A plain cast would turn a limit such as 4294967295 negative. It becomes 2147483647 here,
    // while 1000 stays 1000.
    return static_cast<int>(std::min<unsigned>(rowLimit, std::numeric_limits<int>::max()));
}

}  // namespace

ZData::IDataBundle* ZDataExport::NewBundle()
{
    // This object is named as the bundle's owner, so its bundles should be released before it is
    // destroyed.
    return Repository()->CreateBundlenD(this);
}

ZData::IDataBundle* ZDataExport::CreateExportBundle(int alignmentMode)
{
    if (Repository() == nullptr)
        return nullptr;
    ZData::IDataBundle* bundle = NewBundle();
    if (bundle == nullptr)
        return nullptr;
    // A new bundle has no inputs to detach.
    for (int i = bundle->GetInputCount() - 1; i >= 0; --i)
        bundle->RemoveInput(i);
    bundle->SetAlignmentMode(alignmentMode);
    bundle->SetCommonLengthMode(2);
    bundle->SetGenericTokenMode(0);
    bundle->SetAllInputsTracking(true);
    // The update stays open for the caller, which adds its inputs and then has to call EndUpdate.
    bundle->BeginUpdate();
    return bundle;
}

void ZDataExport::Discard(ZData::IDataBundle* bundle)
{
    // Must come before DeleteBundle, after which the pointer may no longer be used.
    bundle->SetUpdatePending();
    Repository()->DeleteBundle(bundle);
}

void ZDataExport::ReleaseExportBundles(QList<ZData::IDataBundle*>& bundles)
{
    for (ZData::IDataBundle* bundle : std::as_const(bundles))
        Discard(bundle);
    bundles.clear();
}

// EUID, data set id and unit type must all match, so the same data set in another unit does not
// pass. With filtering on, an empty filter lets nothing through.
bool ZDataExport::PassesFilter(const ZData::IDataInfo& dataSet, const QList<ZDataToken>& filter, bool filtering)
{
    if (!filtering)
        return true;
    const ZDataToken token = dataSet.GetDataToken();
    return std::any_of(filter.cbegin(), filter.cend(), [&](const ZDataToken& wanted) {
        return wanted.GetEUID() == token.GetEUID() && wanted.GetDataSetID() == token.GetDataSetID()
               && wanted.GetUnitType() == token.GetUnitType();
    });
}

// The order of the blocks becomes the order of the bundles: other columns, runs as the parameter
// manager lists them, then the remaining groups. A run without any data set still gets a block;
// BuildExportBundles discards the empty bundle made from it.
QList<ZDataExport::Block> ZDataExport::PlanBlocks(const QList<QUuid>& euids, int mode)
{
    QList<ZDataMeasurement*> others;
    QList<ZDataMeasurement*> runColumns;
    for (const QUuid& euid : euids) {
        ZData::IDataMeasurement* face = Repository()->GetSourceWithDataSets(euid);
        ZDataMeasurement* measurement = face != nullptr ? Repository()->GetDataMeasurementObject(face) : nullptr;
        if (measurement == nullptr)
            continue;
        // Time columns go to the front so that they become a run's first inputs. Several of them
        // end up in reverse order: T1, A, T2 gives T2, T1, A.
        if (!face->TracksRuns())
            others.append(measurement);
        else if (measurement->GetDataSourceType() == ZDataSourceType::Time)
            runColumns.prepend(measurement);
        else
            runColumns.append(measurement);
    }

    QList<Block> blocks;
    if (!others.isEmpty()) {
        Block block;
        // The caller's mode applies only to run and group blocks; this one has a fixed alignment.
        block.alignmentMode = 1;
        for (ZDataMeasurement* measurement : std::as_const(others)) {
            QList<QUuid> ids;
            measurement->GetDataSetIDsOfGroupType(ids, kNotMonitor);
            for (const QUuid& id : std::as_const(ids)) {
                if (ZData::IDataInfo* dataSet = measurement->GetDataSet(id))
                    block.columns.append({measurement, dataSet});
            }
        }
        blocks.append(block);
    }

    const ZDataParameterManager* manager = ZDataRepository::GetDataParameterManager();
    // Without a manager there are no run blocks, but the other two kinds are still planned.
    const QVector<int> runNumbers = manager != nullptr ? manager->GetRunNumbers() : QVector<int>();
    for (const int number : runNumbers) {
        if (number == kSkippedRun)
            continue;
        Block block;
        block.alignmentMode = mode;
        block.isRun = true;
        // A column without a data set for this run is left out, so blocks can differ in width: a
        // column that recorded only run 1 is missing from the block of run 2.
        for (ZDataMeasurement* measurement : std::as_const(runColumns)) {
            if (ZData::IDataInfo* dataSet = measurement->FindDataSetByGroup(kRunGroupType, number))
                block.columns.append({measurement, dataSet});
        }
        blocks.append(block);
    }

    if (runColumns.size() > 1) {
        // Keyed by data set id, so the blocks come out in id order. Within a group the columns
        // keep the order of runColumns, with time first.
        QMap<QUuid, QList<ZDataMeasurement*>> groups;
        for (ZDataMeasurement* measurement : std::as_const(runColumns)) {
            QList<ZData::IDataInfo*> dataSets;
            measurement->GetDataSetsOfGroupType(dataSets, kNotMonitor);
            // The last data set alone decides: if its group type is not above the run type, the
            // whole column is passed over.
            if (dataSets.isEmpty() || dataSets.last()->GetDataGroupType() <= kRunGroupType)
                continue;
            for (ZData::IDataInfo* dataSet : std::as_const(dataSets)) {
                if (dataSet->GetDataGroupType() != kRunGroupType)
                    groups[dataSet->GetDataSetID()].append(measurement);
            }
        }
        for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
            // One member is enough for a block unless it is a time column, which has nothing to be
            // plotted against or listed beside.
            const QList<ZDataMeasurement*>& members = group.value();
            if (members.isEmpty()
                || (members.size() == 1 && members.first()->GetDataSourceType() == ZDataSourceType::Time))
                continue;
            Block block;
            block.alignmentMode = mode;
            for (ZDataMeasurement* measurement : members) {
                if (ZData::IDataInfo* dataSet = measurement->GetDataSet(group.key()))
                    block.columns.append({measurement, dataSet});
            }
            blocks.append(block);
        }
    }
    return blocks;
}

int ZDataExport::BuildExportBundles(const QList<QUuid>& euids, const QList<ZDataToken>& filter, int mode,
                                    QList<ZData::IDataBundle*>& bundles)
{
    if (Repository() == nullptr)
        return 0;
    const QList<Block> blocks = PlanBlocks(euids, mode);
    for (const Block& block : blocks) {
        ZData::IDataBundle* bundle = CreateExportBundle(block.alignmentMode);
        if (bundle == nullptr)
            continue;
        // Each position is noted before AddInput, when the input count equals the index the new
        // input will get.
        QList<int> timeInputs;
        bool measured = false;
        for (const Block::Column& column : block.columns) {
            // The filter comes before the measured test, so a run whose measured data are all
            // filtered out loses its time columns as well.
            if (!PassesFilter(*column.dataSet, filter, FilterByTokens))
                continue;
            const ZDataToken token = column.dataSet->GetDataToken();
            if (token.GetDataSourceType() == ZDataSourceType::Time)
                timeInputs.append(bundle->GetInputCount());
            else if (IsMeasuredType(token.GetDataSourceType()))
                measured = true;
            bundle->AddInput(token);
        }
        // A run without measured data exports no time column of its own.
        if (block.isRun && !measured) {
            // Goes from the highest index down, so that a removal doesn't shift those still to
            // come. With time inputs 0 and 2, removing 0 first would move the other to 1.
            for (auto input = timeInputs.crbegin(); input != timeInputs.crend(); ++input)
                bundle->RemoveInput(*input);
        }
        // Closes the update that CreateExportBundle began, and does so for a bundle about to be
        // discarded too.
        bundle->EndUpdate(true);
        if (bundle->GetInputCount() > 0)
            bundles.append(bundle);
        else
            Discard(bundle);
    }
    return bundles.size();
}

bool ZDataExport::UpdateExportBundles(const QList<ZData::IDataBundle*>& bundles, unsigned rowLimit, bool report)
{
    using ProgressDelegate =
        ZTwoArgDelegate<ZDataExport, ZDataExport, ZData::IDataBundle&, ZData::ZProgressEventArgs&>;
    const int limit = ClampedLimit(rowLimit);
    for (ZData::IDataBundle* bundle : bundles) {
        if (!report) {
            // Without reporting, no handler is attached and Cancelled isn't read, so the method
            // then answers true.
            bundle->UpdateData(limit, false);
            continue;
        }
        const ProgressDelegate forward(this, &ZDataExport::OnBundleProgress);
        bundle->Progress.AddHandler(forward);
        bundle->UpdateData(limit, true);
        // Detached after each update, so the bundle keeps no delegate to this object and a second
        // update doesn't report twice.
        bundle->Progress.RemoveHandler(forward);
        // Cancelled may have been set by OnBundleProgress during the update; if not, handlers get
        // one more event per bundle in which they can cancel. The bundles after a cancel aren't
        // refreshed, and all of them remain for the caller to release.
        if (Cancelled || RaiseProgress(0, 2, 1))
            return false;
    }
    return true;
}

void ZDataExport::OnBundleProgress(ZData::IDataBundle&, ZData::ZProgressEventArgs& args)
{
    // This only sets the flag; UpdateExportBundles acts on it once UpdateData has returned.
    if (ExportProgress.HandlerCount() > 0 && RaiseProgress(1, args.phase, args.value))
        Cancelled = true;
}

bool ZDataExport::RaiseProgress(int stage, int kind, int value)
{
    // Cancel starts as false, so without a handler the export goes on. The handlers get this
    // object by reference, and its Cancel is read after the event has been raised.
    ZData::ZExportProgressEventArgs args{stage, kind, value, false};
    ExportProgress.Raise(args);
    return args.Cancel;
}
