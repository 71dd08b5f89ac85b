#pragma once

#include "core/events/ZEvent.h"
#include "data/bundles/IAlignedRowSource.h"
#include "data/bundles/ZBundleEventArgs.h"

#include <QtCore/QUuid>

class ZDataInput;
class ZDataToken;
class ZDataValue;
class ZStringDataValue;

namespace ZData {

// The face of a bundle of aligned inputs that its holders use: displays,
// calculated columns, analyses, conditions and the exporter. Per-input
// operations answer an index not below the input count with false, 0, the
// empty token or 6 (InputIndexInvalid); setters then do nothing.
class IDataBundle : public IAlignedRowSource {
public:
    virtual ~IDataBundle() = default;

    // Aligned rows were added, changed or dropped.
    ZEvent<IDataBundle&, ZBundleDataChangedEventArgs&> DataChanged;
    // Progress of a complete alignment.
    ZEvent<IDataBundle&, ZProgressEventArgs&> Progress;

    virtual QUuid GetBundleId() = 0;
    virtual bool IsEmpty() = 0;
    virtual int GetAlignmentMode() = 0;
    virtual void SetAlignmentMode(int mode) = 0;
    virtual int GetCommonLengthMode() = 0;
    virtual void SetCommonLengthMode(int mode) = 0;
    virtual int GetGenericTokenMode() = 0;
    virtual void SetGenericTokenMode(int mode) = 0;
    // Tracking 0 (true) or 3 (false) for new and existing inputs; answers the
    // input count.
    virtual int SetAllInputsTracking(bool stay) = 0;
    virtual bool IsAllInputLocked() = 0;
    virtual bool GetCurrentChangeFlag() = 0;
    // GetInputValue and GetAlignedCount come from IAlignedRowSource.
    virtual int GetInputValueText(int i, int row, ZStringDataValue& text) = 0;
    virtual int GetInputSampleCount(int i) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate(bool quiet) = 0;
    // The new input's index, or -1.
    virtual int AddInput(const ZDataToken& token) = 0;
    virtual void RemoveInput(int i) = 0;
    virtual int GetInputCount() = 0;
    virtual void SetInputSource(int i, const ZDataToken& token) = 0;
    virtual void ClearInputSource(int i) = 0;
    virtual void RebindInput(int i, const QUuid& dataSetId) = 0;
    virtual bool InputHasNoSource(int i) = 0;
    virtual bool IsInputSourceReady(int i) = 0;
    virtual void UnlockInput(int i) = 0;
    virtual void LockInput(int i) = 0;
    virtual bool IsInputLocked(int i) = 0;
    virtual void SetInputTrackingMode(int i, int mode) = 0;
    virtual int GetInputTrackingMode(int i) = 0;
    virtual int SetAllInputTrackingMode(int mode) = 0;
    virtual int GetAllInputTrackingMode() = 0;
    virtual bool InputHasSource(int i) = 0;
    virtual bool InputHasDataSetSource(int i) = 0;
    virtual ZDataToken GetInputToken(int i) = 0;
    virtual int GetInputUnitID(int i) = 0;
    virtual int GetInputSourceType(int i) = 0;
    virtual void SetUpdatePending() = 0;
    virtual void ClearUpdatePending() = 0;
    // Over the inputs, m = min(n, the input's upstream count): the largest and
    // the sum; answers whether the mode in force is not alignment by index.
    virtual bool GetSampleCountLimits(int n, int& largest, int& sum) = 0;
    // Aligns every row up to limit at once.
    virtual void UpdateData(int limit, bool showProgress) = 0;
    virtual bool IsAlignmentIdle() = 0;
    virtual int GetLastAlignedIndex() = 0;
    virtual void SetBurstMode(int mode) = 0;
    virtual int GetBurstMode() = 0;
    virtual int GetBundleKind() = 0;
};

}  // namespace ZData
