/*
 * Joins the bundle's state and its abstract interface in one class, so that a caller holding only
 * the interface reaches the state. Most overrides forward straight to the ZDataBundle method of
 * the same name; those that ask a single input are defined out of line, since they must deal with
 * a missing input. The raising hooks run the other way: they turn the base's notifications into
 * events of the interface. Concrete kinds derive from this class and override where they differ.
 */
#pragma once

#include "data/bundles/IDataBundle.h"
#include "data/bundles/ZDataBundle.h"

// A bundle with its read face: the operations every kind shares, answered by
// the bundle's state, and the raising hooks raising the face's events. The
// kinds derive from it and replace what they do differently.
class ZDataBundleFace : public ZDataBundle, public ZData::IDataBundle {
public:
    explicit ZDataBundleFace(ZData::IDataBundleOwner* owner) : ZDataBundle(owner) {}

    // The ZDataBundle qualifier is needed here and in the forwards below: without it the name
    // would resolve to this override, which would call itself without end.
    QUuid GetBundleId() override { return ZDataBundle::GetBundleId(); }
    // Counts through the base directly, so a kind that overrides GetInputCount does not change
    // this answer.
    bool IsEmpty() override { return ZDataBundle::GetInputCount() == 0; }
    int GetAlignmentMode() override { return ZDataBundle::GetAlignmentMode(); }
    void SetAlignmentMode(int mode) override { ZDataBundle::SetAlignmentMode(mode); }
    int GetCommonLengthMode() override { return ZDataBundle::GetCommonLengthMode(); }
    void SetCommonLengthMode(int mode) override { ZDataBundle::SetCommonLengthMode(mode); }
    int GetGenericTokenMode() override { return ZDataBundle::GetGenericTokenMode(); }
    void SetGenericTokenMode(int mode) override { ZDataBundle::SetGenericTokenMode(mode); }
    // Takes a flag, unlike the similarly named SetAllInputTrackingMode below, which takes a mode
    // number; each forwards to its own base method.
    int SetAllInputsTracking(bool stay) override { return ZDataBundle::SetAllInputsTracking(stay); }
    bool IsAllInputLocked() override { return ZDataBundle::IsAllInputLocked(); }
    bool GetCurrentChangeFlag() override { return ZDataBundle::GetCurrentChangeFlag(); }
    int GetInputValue(int i, int row, ZDataValue& value) override;
    int GetInputValueText(int i, int row, ZStringDataValue& text) override;
    int GetAlignedCount() override { return ZDataBundle::GetAlignedCount(); }
    int GetInputSampleCount(int i) override;
    // Only the n-dimensional kind edits its list of inputs.
    void BeginUpdate() override {}
    void EndUpdate(bool) override {}
    // -1 is never a valid index, so a caller can tell that no input was added.
    int AddInput(const ZDataToken&) override { return -1; }
    void RemoveInput(int) override {}
    int GetInputCount() override { return ZDataBundle::GetInputCount(); }
    void SetInputSource(int i, const ZDataToken& token) override { ZDataBundle::SetInputSource(i, token); }
    void ClearInputSource(int i) override { ZDataBundle::ClearInputSource(i); }
    void RebindInput(int i, const QUuid& dataSetId) override { ZDataBundle::RebindInput(i, dataSetId); }
    bool InputHasNoSource(int i) override;
    bool IsInputSourceReady(int i) override;
    void UnlockInput(int i) override { ZDataBundle::UnlockInput(i); }
    void LockInput(int i) override { ZDataBundle::LockInput(i); }
    bool IsInputLocked(int i) override { return ZDataBundle::IsInputLocked(i); }
    void SetInputTrackingMode(int i, int mode) override;
    int GetInputTrackingMode(int i) override;
    int SetAllInputTrackingMode(int mode) override { return ZDataBundle::SetAllInputTrackingMode(mode); }
    int GetAllInputTrackingMode() override { return ZDataBundle::GetAllInputTrackingMode(); }
    bool InputHasSource(int i) override;
    bool InputHasDataSetSource(int i) override;
    ZDataToken GetInputToken(int i) override;
    int GetInputUnitID(int i) override;
    int GetInputSourceType(int i) override;
    void SetUpdatePending() override { ZDataBundle::SetUpdatePending(); }
    void ClearUpdatePending() override { ZDataBundle::ClearUpdatePending(); }
    bool GetSampleCountLimits(int n, int& largest, int& sum) override;
    void UpdateData(int limit, bool showProgress) override { ZDataBundle::UpdateData(limit, showProgress); }
    bool IsAlignmentIdle() override { return ZDataBundle::IsAlignmentIdle(); }
    int GetLastAlignedIndex() override { return ZDataBundle::GetLastAlignedIndex(); }
    void SetBurstMode(int mode) override { ZDataBundle::SetBurstMode(mode); }
    int GetBurstMode() override { return ZDataBundle::GetBurstMode(); }
    // Pure, so this class cannot be instantiated and every concrete kind must give its number;
    // ZDataBundle2D answers 1.
    int GetBundleKind() override = 0;

protected:
    // These two stay protected: raising is for the bundle and its kinds, while listeners attach to
    // the events.
    void RaiseDataChanged(ZData::ZBundleDataChangedEventArgs& args) override;
    void RaiseProgress(ZData::ZProgressEventArgs& args) override;
};
