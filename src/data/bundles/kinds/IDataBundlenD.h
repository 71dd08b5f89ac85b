#pragma once

#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/base/ZBundleIndexRange.h"

#include <QtCore/QList>
#include <QtCore/QString>

class ZDataToken;
class ZDataValue;
class ZSelection;

namespace ZData {

// The face of a bundle of any number of inputs side by side on one aligned
// row axis: tables, bar graphs, maps, calculated columns and the exporter
// read, edit, exclude and delete rows of single inputs through it. A bad
// input index answers 6 (InputIndexInvalid), 0 or false; list operations
// skip entries that name no input.
class IDataBundlenD : public virtual IDataBundle {
public:
    // Over all inputs: their committed counts, or their plain counts.
    virtual unsigned GetMaxSampleCount(bool committed) = 0;
    using IDataBundle::GetInputSampleCount;
    // The input's committed count.
    virtual unsigned GetInputSampleCount(unsigned i) = 0;
    virtual int GetInputLastValueText(unsigned i, QString& text) = 0;
    virtual int GetInputLastValue(unsigned i, ZDataValue& value) = 0;
    virtual int SetInputStringAtIndex(unsigned i, unsigned row, const ZDataValue& independent,
                                      const QString& text) = 0;
    virtual int SetInputDataAtIndex(unsigned i, unsigned row, const ZDataValue& independent,
                                    const ZDataValue& dependent) = 0;
    virtual int InsertInputStringAtIndex(unsigned i, unsigned row, const ZDataValue& independent,
                                         const QString& text) = 0;
    virtual int InsertInputDataAtIndex(unsigned i, unsigned row, const ZDataValue& independent,
                                       const ZDataValue& dependent) = 0;
    virtual int ClearInputDataRange(unsigned i, unsigned first, unsigned last) = 0;
    // Not undoable through UndoDelete.
    virtual int DeleteInputDataRange(unsigned i, unsigned first, unsigned last) = 0;
    // One undo group.
    virtual int DeleteRanges(const QList<ZBundleIndexRange>& ranges) = 0;
    // The input is attached and its data set live.
    virtual bool IsInputLive(unsigned i) = 0;
    // The input's data set was made for manual recording; false out of range.
    virtual bool IsInputKeepSampled(unsigned i) = 0;
    virtual bool IsInputLiveForToken(unsigned i, const ZDataToken& token) = 0;
    // 5 (ValueNotFound) outside data-collection states 2 and 4, tested
    // before the index.
    virtual int GetInputLatestValueText(unsigned i, QString& text) = 0;
    virtual int GetInputLatestValue(unsigned i, ZDataValue& value) = 0;
    // Grouped edits: one undo group of the edits that succeeded; the code
    // of the last entry.
    virtual int ExcludeRanges(const QList<ZBundleIndexRange>& ranges) = 0;
    virtual int IncludeRanges(const QList<ZBundleIndexRange>& ranges) = 0;
    virtual int IncludeInputsData(const QList<int>& inputs) = 0;
    virtual int IncludeAllData() = 0;
    virtual bool IsInputRangeExcluded(int i, int first, int last) = 0;
    virtual bool IsInputRangeIncluded(int i, int first, int last) = 0;
    // Inclusions and exclusions share one stack; 14 when it is empty.
    virtual int UndoExclude() = 0;
    virtual int UndoInclude() = 0;
    // Every run of excluded rows of the listed inputs, as one group.
    virtual int DeleteExcludedData(const QList<int>& inputs) = 0;
    // 0 when there is nothing to undo.
    virtual int UndoDelete() = 0;

    // ---- Selections ----
    // Applies a copy of the selection to input i.
    virtual void ApplyInputSelection(int i, ZSelection& selection) = 0;
    // Excludes the rows of every row selection of the listed inputs' own
    // sets, as one group; the code of the last entry.
    virtual int ExcludeSelectedData(const QList<int>& inputs) = 0;
    // Deletes, as one group, the whole rows of every selection of the listed
    // inputs' sets, or only the excluded rows inside them.
    virtual int DeleteSelectedData(const QList<int>& inputs) = 0;
    virtual int DeleteExcludedSelectedData(const QList<int>& inputs) = 0;

    // ---- Collection state of an input ----
    // The input is attached and its data set is being collected into, or
    // filled by a timer; false for a bad index.
    virtual bool IsInputCollecting(unsigned i) = 0;
    virtual bool IsInputTimedFill(unsigned i) = 0;
    // The input reads a data set that is still being collected.
    virtual bool IsInputDataSetGrowing(int i) = 0;
};

}  // namespace ZData
