#pragma once

#include "data/bundles/base/IDataBundle.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

class ZDataValue;
class ZSelection;

namespace ZData {

// The face of a bundle of (x, y) points: X is input 0, Y input 1. Graphs read
// points through it, enter points into prediction data sets and take
// snapshots. A pair read reads X and then Y and answers Y's code only when
// both reads failed; the unreadable value of a half-read pair stays empty.
class IDataBundle2D : public virtual IDataBundle {
public:
    // The smaller of X's and Y's committed sample counts.
    virtual unsigned GetPointCount() = 0;
    virtual int GetPointText(unsigned row, QString& x, QString& y) = 0;
    virtual int GetPoint(unsigned row, ZDataValue& x, ZDataValue& y) = 0;
    // count rows from first, cut to the shorter input; count comes back as
    // the number of pairs read. 2 (InvalidIndex) for a first row past the end.
    virtual int GetPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys) = 0;
    // The point of the last aligned row.
    virtual int GetLastPoint(ZDataValue& x, ZDataValue& y) = 0;
    // Writes a point of one input at a row; 6 for a bad input.
    virtual int SetInputStringAtIndex(unsigned input, unsigned row, const ZDataValue& independent,
                                      const QString& text) = 0;
    virtual int SetInputDataAtIndex(unsigned input, unsigned row, const ZDataValue& independent,
                                    const ZDataValue& dependent) = 0;
    // Read when the repository starts a pre-start collection; 0 at first.
    virtual void SetCollectionOption(int option) = 0;
    virtual int GetCollectionOption() = 0;
    virtual bool IsXLive() = 0;
    // Binds the input without a column to the column the other input's values
    // are plotted against; the index of the input bound, or -1 when both or
    // neither have a column.
    virtual int BindMissingIndependentInput() = 0;
    // Copies what X and Y show into new data sets of group type 9, both under
    // one id; id receives it. 10 (InvalidOperation) when no input is copied.
    virtual int TakeSnapshot(QUuid& id, int groupNumber, const QString& nameTemplate) = 0;
    // False when an input reads a model range, a video-analysis or a
    // data-parameter column, or a data set of data-group type 3.
    virtual bool HasNoSpecialInputs() = 0;
    virtual bool HasNoParameterInputs() = 0;
    // Point entry into prediction data sets (data-group type 12), undone
    // newest first; an empty undo stack answers 0.
    virtual void StartPredictionSet() = 0;
    virtual int AppendPoint(const ZDataValue& x, const ZDataValue& y) = 0;
    virtual int AppendPoints(const QVector<ZDataValue>& xs, const QVector<ZDataValue>& ys) = 0;
    virtual int UndoAppend() = 0;
    // Deletes Y's prediction data set (in every column), recoverably.
    virtual int DeletePredictionSet() = 0;
    virtual void UndoDeletePredictionSet() = 0;
    // The newest stored values while data are collected (states 2 and 4);
    // 5 (ValueNotFound) otherwise, with both values empty.
    virtual int GetLatestPoint(ZDataValue& x, ZDataValue& y) = 0;
    // Exclusion groups and deletion groups, undone newest first: 14
    // (TransactionIDNotFound) when no exclusion is left, 0 when no deletion.
    virtual int IncludeAllData() = 0;
    virtual int UndoExclude() = 0;
    virtual int UndoInclude() = 0;
    virtual int UndoDelete() = 0;
    // Every run of excluded rows of every input but a time or index axis,
    // as one deletion group; 0 when there is none.
    virtual int DeleteExcludedData() = 0;
    // The data offsets are the bundle's (IDataBundle): on a time input they
    // move the other input's data set in time instead of the time column.
    // Asks for Y's values at the X value in data (mode: the interpolation
    // method); the answer comes as InterpolatedValues. Input 0 or 1 only.
    virtual void RequestInterpolation(int mode, const ZDataValue& data, unsigned input) = 0;
    virtual void StopInterpolation() = 0;
    // Searches the aligned point nearest to the target by weighted squared
    // distance; the answer comes as NearestPointFound.
    virtual void FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                                  bool searchDisabled) = 0;
    // Ends the running search; later requests are served.
    virtual void CancelNearestPointSearch() = 0;

    // ---- Selections ----
    // Makes the selection of X cover everything.
    virtual void SelectAll(ZSelection& selection, ZSelection& other) = 0;
    // Value selections of inputs a and b over the bounds, then the box's
    // rows are searched.
    virtual void SelectValueRanges(unsigned a, const ZDataValue& beginA, const ZDataValue& endA,
                                   ZSelection& selectionA, unsigned b, const ZDataValue& beginB,
                                   const ZDataValue& endB, ZSelection& selectionB) = 0;
    // Stores a box (a value range on a, normally X, and on b, normally Y) and
    // has its rows searched when it changed or force is set; an inactive
    // half withdraws the pair.
    virtual void SetSelectionPair(unsigned a, ZSelection& selectionA, unsigned b, ZSelection& selectionB,
                                  bool force) = 0;
    virtual void RemoveSelectionPair(const QUuid& idA, const QUuid& idB) = 0;
    virtual void RaiseSelectionActivation(const ZSelection& selection) = 0;
    // Exclusion, inclusion and deletion of what the inputs' own selections
    // hold, each as one undo group; time and index inputs are left alone.
    // Excludes the rows of every row selection.
    virtual int ExcludeSelectedData() = 0;
    // Includes the rows of every internal selection.
    virtual int IncludeSelectedData() = 0;
    // A row selection covers a row that is not excluded.
    virtual bool HasIncludedSelectedData() = 0;
    // A selection of an input's own set holds excluded rows.
    virtual bool HasExcludedSelection() = 0;
    // Deletes the rows that are not excluded, or those that are, inside
    // the internal selections; 0 when there are none.
    virtual int DeleteSelectedData() = 0;
    virtual int DeleteExcludedSelectedData() = 0;

    // ---- Reads by value ----
    // Y's value at the independent value x; 10 (InvalidOperation) while Y
    // is read through the bundle's aligned output.
    virtual int GetYValueAt(const ZDataValue& x, ZDataValue& y) = 0;
    // X's first value when X is live (IsXLive), its rows stepping from it.
    virtual double GetXLiveStartValue() const = 0;
};

}  // namespace ZData
