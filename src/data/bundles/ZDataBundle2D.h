#pragma once

#include "data/bundles/IDataBundle2D.h"
#include "data/bundles/ZBundleEditUndo.h"
#include "data/bundles/ZBundleNearestPointSearch.h"
#include "data/bundles/ZDataBundleFace.h"
#include "data/values/ZDataResultCode.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <memory>
#include <vector>

class ZDataInput;
class ZDataMeasurement;
class ZInterpolationController;
class ZNearestDataPoint;

namespace ZData {
class ZInterpolatedValuesResultArgs;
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
    bool IsXLive() override;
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
    int UndoDelete() override { return UndoLastDeletion(); }
    int DeleteExcludedData() override;
    int SetInputDataOffset(int i, double offset) override;
    int AddInputDataOffset(int i, double offset) override;
    double GetInputDataOffset(int i) override;
    void RequestInterpolation(int mode, const ZDataValue& data, unsigned input) override;
    void StopInterpolation() override;
    void FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                          bool searchDisabled) override;
    void CancelNearestPointSearch() override { m_nearestPoint.Cancel(); }
    // Null before the first search or cancel.
    ZNearestDataPoint* GetNearestPointFinder() const { return m_nearestPoint.FindFinder(); }

    // The ids of the prediction data sets deleted so far, newest last.
    const QList<QUuid>& GetDeletedPredictionSets() const { return m_deletedPredictionSets; }
    int GetAppendUndoDepth() const { return static_cast<int>(m_appendUndoStack.size()); }

protected:
    void HandleInterpolatedValues(ZInterpolationController& controller,
                                  ZData::ZInterpolatedValuesResultArgs& args) override;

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

    ZDataInput* m_xInput = nullptr;
    ZDataInput* m_yInput = nullptr;
    int m_collectionOption = 0;
    QList<QUuid> m_deletedPredictionSets;
    std::vector<std::unique_ptr<AppendTransaction>> m_appendUndoStack;
    ZBundleEditUndo m_edits;
    // Last, so its worker has ended before anything it reads goes.
    ZBundleNearestPointSearch m_nearestPoint{*this, NearestPointFound};
};
