#pragma once

#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/bundles/recovery/ZBundleEditUndo.h"
#include "data/bundles/search/ZBundleNearestPointSearch.h"
#include "data/bundles/base/ZDataBundleFace.h"
#include "data/bundles/selections/ZSelectionEdits.h"
#include "data/values/ZDataResultCode.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <memory>
#include <vector>

class ZDataInput;
class ZDataMeasurement;
class ZInterpolationController;
class ZNearestDataPoint;
class ZSelectionSet;
struct ZSelectionSummary;

namespace ZData {
class ZInterpolatedValuesResultArgs;
class ZSelectionEventArgs;
class ZSelectionUpdatedEventArgs;
}  // namespace ZData

// A bundle of exactly two inputs, X (input 0) and Y (input 1), aligned by a
// time input, so that graphs can read (x, y) points. It also enters points
// into prediction data sets with its own undo, deletes and restores those
// sets, takes snapshots and binds a missing X to the column Y is plotted
// against. Lives on the data-engine thread like every bundle.
class ZDataBundle2D : public ZDataBundleFace, public ZData::IDataBundle2D {
public:
    // Name of a new prediction data set; %1 is its group number.
    static const QString PredictionSetNameFormat;

    explicit ZDataBundle2D(ZData::IDataBundleOwner* owner);
    ~ZDataBundle2D() override;

    // Null when the bundle did not end up with two inputs.
    ZDataInput* GetXInput() const { return m_xInput; }
    ZDataInput* GetYInput() const { return m_yInput; }

    int GetBundleKind() const override { return 1; }
    int GetBundleKind() override { return 1; }

    unsigned GetPointCount() override;
    int GetPointText(unsigned row, QString& x, QString& y) override;
    int GetPoint(unsigned row, ZDataValue& x, ZDataValue& y) override;
    int GetPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys) override;
    int GetLastPoint(ZDataValue& x, ZDataValue& y) override;
    int SetInputStringAtIndex(unsigned input, unsigned row, const ZDataValue& independent,
                              const QString& text) override;
    int SetInputDataAtIndex(unsigned input, unsigned row, const ZDataValue& independent,
                            const ZDataValue& dependent) override;
    void SetCollectionOption(int option) override { m_collectionOption = option; }
    int GetCollectionOption() override { return m_collectionOption; }
    // Both re-check the time-offset adapter in front of X afterwards.
    void SetInputSource(int i, const ZDataToken& token) override;
    void SetBurstMode(int mode) override;
    bool IsXLive() override;
    double GetXLiveStartValue() const override;
    int GetYValueAt(const ZDataValue& x, ZDataValue& y) override;
    int BindMissingIndependentInput() override;
    int TakeSnapshot(QUuid& id, int groupNumber, const QString& nameTemplate) override;
    bool HasNoSpecialInputs() override;
    bool HasNoParameterInputs() override;
    void StartPredictionSet() override;
    int AppendPoint(const ZDataValue& x, const ZDataValue& y) override;
    int AppendPoints(const QVector<ZDataValue>& xs, const QVector<ZDataValue>& ys) override;
    int UndoAppend() override;
    int DeletePredictionSet() override;
    void UndoDeletePredictionSet() override;
    int GetLatestPoint(ZDataValue& x, ZDataValue& y) override;
    int IncludeAllData() override { return m_edits.IncludeAllInputs(); }
    int UndoExclude() override { return UndoLastExclusion(); }
    int UndoInclude() override { return UndoLastExclusion(); }
    // A restoration also re-runs the value boxes over the restored rows.
    int UndoDelete() override;
    int DeleteExcludedData() override;
    int SetInputDataOffset(int i, double offset) override;
    int AddInputDataOffset(int i, double offset) override;
    double GetInputDataOffset(int i) override;
    // A time axis is edited by moving the other input's run in time.
    bool IsInputDirectlyEditable(int i) override;
    void RequestInterpolation(int mode, const ZDataValue& data, unsigned input) override;
    void StopInterpolation() override;
    void FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                          bool searchDisabled) override;
    void CancelNearestPointSearch() override { m_nearestPoint.Cancel(); }
    // Null before the first search or cancel.
    ZNearestDataPoint* GetNearestPointFinder() const { return m_nearestPoint.FindFinder(); }

    // ---- Selections ----
    // A row selection is handed on with the points at its ends and in its
    // middle; anything else unchanged.
    void UpdateSelection(int i, ZSelection& selection, int updateKind) override;
    // Deleting on X also forgets a time-axis range kept in LastSelection.
    void DeleteSelection(int i, const QUuid& selectionId) override;
    // X's list shows a time-axis range kept in LastSelection when its own
    // set holds nothing.
    std::vector<ZSelection> GetInputSelections(int i) override;
    void SelectAll(ZSelection& selection, ZSelection& other) override;
    void SelectValueRanges(unsigned a, const ZDataValue& beginA, const ZDataValue& endA, ZSelection& selectionA,
                           unsigned b, const ZDataValue& beginB, const ZDataValue& endB,
                           ZSelection& selectionB) override;
    void SetSelectionPair(unsigned a, ZSelection& selectionA, unsigned b, ZSelection& selectionB,
                          bool force) override;
    void RemoveSelectionPair(const QUuid& idA, const QUuid& idB) override;
    void RaiseSelectionActivation(const ZSelection& selection) override;
    int ExcludeSelectedData() override;
    int IncludeSelectedData() override;
    bool HasIncludedSelectedData() override;
    bool HasExcludedSelection() override;
    int DeleteSelectedData() override;
    int DeleteExcludedSelectedData() override;
    // Starts the box search again with the first value range of X's and of
    // Y's set: the rows under a box changed.
    void SyncValueSelections();

    // The ids of the prediction data sets deleted so far, newest last.
    const QList<QUuid>& GetDeletedPredictionSets() const { return m_deletedPredictionSets; }
    int GetAppendUndoDepth() const { return static_cast<int>(m_appendUndoStack.size()); }

protected:
    // Ends the finder and waits for its worker, which reads the points
    // through the virtual GetPoints: a kind that overrides it calls this
    // first in its destructor.
    void DeleteNearestPointFinder() { m_nearestPoint.DeleteFinder(); }
    void AfterAlignment() override { SyncValueSelections(); }
    // Each passes the task on once for Y and once for X when its data are
    // the selection's.
    void HandleSelectionAdded(ZData::ZSelectionEventArgs& args) override;
    void HandleSelectionUpdated(ZData::ZSelectionUpdatedEventArgs& args) override;
    void HandleSelectionActivated(ZData::ZSelectionEventArgs& args) override;
    void HandleSelectionDeactivated(ZData::ZSelectionEventArgs& args) override;
    void HandleSelectionRemoved(ZData::ZSelectionEventArgs& args) override;
    void HandleInterpolatedValues(ZInterpolationController& controller,
                                  ZData::ZInterpolatedValuesResultArgs& args) override;
    // A prediction set deleted for good can no longer be brought back.
    void OnRecoverableDataSetDeleted(ZRecoverableDataListener& listener,
                                     ZData::ZDataSetDeletedEventArgs& args) override;

private:
    // Rows one point entry appended to one input, as data-set rows.
    struct InputAppend {
        ZDataInput* input = nullptr;
        int firstRow = 0;
        int lastRow = 0;
    };
    struct AppendTransaction {
        QUuid id;
        std::vector<InputAppend> edits;
    };
    // The entry edit of one input: one point or a list of points.
    using EntryEdit = ZDataResultCode (*)(ZDataInput& input, const QVector<ZDataValue>& independent,
                                          const QVector<ZDataValue>& dependent);

    int AppendEntries(const QVector<ZDataValue>& xs, const QVector<ZDataValue>& ys, EntryEdit edit);
    static InputAppend RecordAppend(ZDataInput& input, unsigned countBefore);
    // Deletes the rows one entry appended, newest input first; the first
    // failure is answered.
    static ZDataResultCode RemoveAppended(const std::vector<InputAppend>& edits);
    static int ReadPair(ZDataResultCode xCode, ZDataResultCode yCode);
    ZDataInput* OtherInput(int i) const;
    int ApplyDataOffset(int i, double offset, bool add);
    int CopyInputToSnapshot(ZDataInput& input, QUuid& id, int groupNumber, const QString& name);
    ZDataMeasurement* MeasurementOf(const ZDataInput* input) const;
    // When the owner asks for it: a time X over a Y data set made from a
    // frame (data-group type 8, 9 or 11) gets one zero-offset adapter
    // (1012) taking the frame's start value off.
    void EnsureTimeOffsetAdapter();
    // The set of one half of SetSelectionPair's box, looked up or registered
    // when missing (a selection without id is made first); false when no
    // set results.
    bool FindPairSet(unsigned input, ZSelection& selection, ZSelectionSet*& set);
    // The ends and the middle of a row selection read as points; false
    // (selection emptied) when a point cannot be read.
    bool SummarizeRows(ZDataInput& input, ZSelection& selection, ZSelectionSummary& summary);
    template <class Args>
    void PassOnTask(ZEvent<ZData::IDataBundle&, Args&>& event, Args& args);
    // The input's own set, when a selection adapter follows it.
    ZSelectionSet* OwnSetOf(int i) const;
    // Marks the selections the filter takes over every input, one group of
    // what succeeded.
    int MarkSelections(bool (*takes)(const ZSelection&), ZSelectionEdits::RowMark mark, bool containsExcluded);
    using RangeCollector = void (ZDataBundle::*)(ZDataInput& input, std::vector<ZBundleIndexRange>& ranges,
                                                 bool internalOnly) const;
    int DeleteCollected(RangeCollector collect);

    ZDataInput* m_xInput = nullptr;
    ZDataInput* m_yInput = nullptr;
    int m_collectionOption = 0;
    QList<QUuid> m_deletedPredictionSets;
    std::vector<std::unique_ptr<AppendTransaction>> m_appendUndoStack;
    ZBundleEditUndo m_edits;
    // Last, so its worker has ended before anything it reads goes.
    ZBundleNearestPointSearch m_nearestPoint{*this, NearestPointFound};
};
