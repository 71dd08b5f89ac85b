#pragma once

#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/base/ZDataBundle.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "core/text/ZNumberFormatter.h"

// A bundle with its read face: the operations every kind shares, answered by
// the bundle's state, and the raising hooks raising the face's events. The
// kinds derive from it and replace what they do differently.
class ZDataBundleFace : public ZDataBundle, public virtual ZData::IDataBundle {
public:
    explicit ZDataBundleFace(ZData::IDataBundleOwner* owner) : ZDataBundle(owner) {}
    // Tears down and releases the inputs unless the kind did; the inputs'
    // unbinding still raises this face's events.
    ~ZDataBundleFace() override;

    // The face's forms of these are not const: the base's const forms stay
    // callable beside them.
    using ZDataBundle::GetBundleId;
    using ZDataBundle::GetGenericTokenMode;
    using ZDataBundle::GetInputCount;
    using ZDataBundle::IsAlignmentIdle;
    using ZDataBundle::GetBurstMode;
    using ZDataBundle::GetBundleKind;
    using ZDataBundle::HasSelections;

    QUuid GetBundleId() override { return ZDataBundle::GetBundleId(); }
    bool IsEmpty() override { return ZDataBundle::GetInputCount() == 0; }
    int GetAlignmentMode() override { return ZDataBundle::GetAlignmentMode(); }
    void SetAlignmentMode(int mode) override { ZDataBundle::SetAlignmentMode(mode); }
    int GetCommonLengthMode() override { return ZDataBundle::GetCommonLengthMode(); }
    void SetCommonLengthMode(int mode) override { ZDataBundle::SetCommonLengthMode(mode); }
    int GetGenericTokenMode() override { return ZDataBundle::GetGenericTokenMode(); }
    void SetGenericTokenMode(int mode) override { ZDataBundle::SetGenericTokenMode(mode); }
    int SetAllInputsTracking(bool stay) override { return ZDataBundle::SetAllInputsTracking(stay); }
    bool IsAllInputLocked() override { return ZDataBundle::IsAllInputLocked(); }
    bool GetCurrentChangeFlag() override { return ZDataBundle::GetCurrentChangeFlag(); }
    int GetInputValue(int i, int row, ZDataValue& value) override;
    int GetInputValueRun(int i, int firstRow, int count, ZDataValue* values) override;
    int GetInputValueText(int i, int row, ZStringDataValue& text) override;
    int GetAlignedCount() override { return ZDataBundle::GetAlignedCount(); }
    int GetInputSampleCount(int i) override;
    // Only the n-dimensional kind edits its list of inputs.
    void BeginUpdate() override {}
    void EndUpdate(bool) override {}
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
    void CancelUpdateData() override { ZDataBundle::CancelUpdateData(); }
    bool IsAlignmentIdle() override { return ZDataBundle::IsAlignmentIdle(); }
    int GetLastAlignedIndex() override { return ZDataBundle::GetLastAlignedIndex(); }
    void SetBurstMode(int mode) override { ZDataBundle::SetBurstMode(mode); }
    int GetBurstMode() override { return ZDataBundle::GetBurstMode(); }
    int GetBundleKind() override = 0;

    bool AreInputSourcesReady() override;
    bool HasInputForToken(const ZDataToken& token, int flags) override;
    bool InputSourceTracksRuns(int i) override;
    bool IsInputSourceEditable(int i) override;
    bool IsInputSingleValueSource(int i) override;
    bool IsInputMeasurementOrEmpty(int i) override;
    bool IsInputDateTime(int i) override;
    ZData::IDataSource* GetInputDataSource(int i) override;
    ZData::IDataRead* GetInputUpstream(int i) override;
    int AddInputAdapter(int i, ZDataAdapter* adapter) override;
    bool SetInputAdapterSettings(int i, const ZAdapterSettings& settings) override
    {
        return ZDataBundle::SetInputAdapterSettings(i, settings);
    }
    bool GetInputAdapterSettings(int i, int type, ZAdapterSettings& settings) override;
    int GetInputSmoothPoints(int i) override;
    double GetInputTimeOffset(int i) override;
    int SetInputDataOffset(int i, double offset) override { return ZDataBundle::SetInputDataOffset(i, offset); }
    int AddInputDataOffset(int i, double offset) override { return ZDataBundle::AddInputDataOffset(i, offset); }
    double GetInputDataOffset(int i) override { return ZDataBundle::GetInputDataOffset(i); }
    int SetInputDisplayUnit(int i, int unit) override { return ZDataBundle::SetInputDisplayUnit(i, unit); }
    void SetInputsDetached(bool detached) override { ZDataBundle::SetInputsDetached(detached); }
    bool AreInputsDetached() override { return ZDataBundle::AreInputsDetached(); }
    void SetPreviewLength(int length) override { ZDataBundle::SetPreviewLength(length); }
    int GetPreviewLength() override { return ZDataBundle::GetPreviewLength(); }
    void SetPreviewEnabled(bool enabled) override { ZDataBundle::SetPreviewEnabled(enabled); }
    bool IsPreviewEnabled() override { return ZDataBundle::IsPreviewEnabled(); }
    void SetPreviewAlways(bool always) override { ZDataBundle::SetPreviewAlways(always); }
    bool GetPreviewAlways() override { return ZDataBundle::GetPreviewAlways(); }
    bool ArePreviewsReset() override { return ZDataBundle::ArePreviewsReset(); }
    int FindNearestValue(int i, const ZDataValue& target, bool upward, ZDataValue& value, ZStringDataValue& text,
                         int& row, bool& more) override
    {
        return ZDataBundle::FindNearestValue(i, target, upward, value, text, row, more);
    }

    void SetSelectionScope(const QUuid& scopeId) override { ZDataBundle::SetSelectionScope(scopeId); }
    void UpdateSelection(int i, ZSelection& selection, int updateKind) override
    {
        ZDataBundle::UpdateSelection(i, selection, updateKind);
    }
    void DeleteSelection(int i, const QUuid& selectionId) override { ZDataBundle::DeleteSelection(i, selectionId); }
    bool InputHasActiveSelection(int i) override { return ZDataBundle::InputHasActiveSelection(i); }
    bool IndicesInSameSelection(const ZDataToken& token, const QUuid& setId, int a, int b) override
    {
        return ZDataBundle::IndicesInSameSelection(token, setId, a, b);
    }
    ZSelection GetInputSelection(int i) override;
    ZSelection GetInputSelection(int i, const ZDataValue& begin, const ZDataValue& end) override;
    ZSelection GetInputSelection(int i, int begin, int end) override;
    std::vector<ZSelection> GetInputSelections(int i) override { return ZDataBundle::GetInputSelections(i); }
    int GetInputSelectionCount(int i) override { return ZDataBundle::GetInputSelectionCount(i); }
    bool IsInputSelectionActive(const QUuid& selectionId, int i) override
    {
        return ZDataBundle::IsInputSelectionActive(selectionId, i);
    }
    bool ApplySelection(const ZSelection& selection) override { return ZDataBundle::ApplySelection(selection); }
    int SelectRange(const ZDataToken& token, const QUuid& selectionId, int first, int last) override
    {
        return ZDataBundle::SelectRange(token, selectionId, first, last);
    }
    int RefreshSelections() override { return ZDataBundle::RefreshSelections(); }
    bool IsAnyInputGrowing() override { return ZDataBundle::AnyInputDataSetGrowing(); }

    void SetLiveData(bool live) override { m_liveData = live; }
    bool IsLiveData() override { return m_liveData; }
    void SetRefreshMode(int mode) override { m_holderOptions.refreshMode = mode; }
    int GetRefreshMode() override { return m_holderOptions.refreshMode; }
    void SetRefreshOverride(bool refreshOverride) override { m_holderOptions.refreshOverride = refreshOverride; }
    bool GetRefreshOverride() override { return m_holderOptions.refreshOverride; }
    void SetUserEnteredMode(bool enabled) override { m_holderOptions.userEnteredMode = enabled; }
    bool GetUserEnteredMode() override { return m_holderOptions.userEnteredMode; }
    void SetUserEnteredRowCount(int rows) override { m_holderOptions.userEnteredRowCount = rows; }
    int GetUserEnteredRowCount() override { return m_holderOptions.userEnteredRowCount; }
    void SetUserEnteredTimeOption(bool option) override { m_holderOptions.userEnteredTimeOption = option; }
    bool GetUserEnteredTimeOption() override { return m_holderOptions.userEnteredTimeOption; }
    void DetachAllInputs() override { ZDataBundle::DetachAllInputs(); }

    void SaveToXml(QDomElement& element) override { ZDataBundle::SaveToXml(element); }
    void LoadFromXml(const QDomElement& element) override { ZDataBundle::LoadFromXml(element); }
    void SaveInputToXml(int i, QDomElement& element) override { ZDataBundle::SaveInputToXml(i, element); }
    void LoadInputFromXml(int i, const QDomElement& element) override { ZDataBundle::LoadInputFromXml(i, element); }
    void DescribeBundle(IBundleDescriptionWriter& writer, int index) override;
    void DescribeBundleSet(IBundleDescriptionWriter& writer, const QList<ZData::IDataBundle*>& bundles,
                           const QList<int>& indices) override;

    void SetFollowNewDataSets(bool follow) override { ZDataBundle::SetFollowNewDataSets(follow); }
    bool GetFollowNewDataSets() override { return ZDataBundle::GetFollowNewDataSets(); }
    void SetAppendedAsChanged(bool appended) override { ZDataBundle::SetAppendedAsChanged(appended); }
    bool GetAppendedAsChanged() override { return ZDataBundle::GetAppendedAsChanged(); }
    void SetSpecialGroupOnly(bool only) override { ZDataBundle::SetSpecialGroupOnly(only); }
    void SetForceDataGroup2(bool force) override { ZDataBundle::SetForceDataGroup2(force); }
    bool GetForceDataGroup2() override { return ZDataBundle::GetForceDataGroup2(); }
    bool IsAnyInputCollecting() override;
    bool IsAnyInputTimedFill() override;

    int GetInputValueTexts(int i, int first, int count, QVector<ZStringDataValue>& texts) override;
    int GetInputValues(int i, int first, int count, QVector<ZDataValue>& values) override;
    int QueryInputRow(int i, int row, int count, bool& empty) override;
    bool InputHasOrderedValues(int i) override;
    int GetInputDisplayRange(int i, ZDataValue& low, ZDataValue& high) override;
    int GetInputTypicalRange(int i, ZDataValue& low, ZDataValue& high) override;
    bool GetInputSymbol(int i, ZDataSymbol& symbol) override;

    ZDataToken GetInputTokenIncludingDeleted(int i, bool includeDeleted) override
    {
        return ZDataBundle::GetInputTokenIncludingDeleted(i, includeDeleted);
    }
    ZDataToken GetInputGenericToken(int i) override;
    ZDataToken GetInputSourceToken(int i) override;
    int GetUnitForToken(ZDataToken& token) override;
    void SetInputSourceById(int i, const QUuid& euid) override { ZDataBundle::SetInputSourceById(i, euid); }
    void GetInputUnitName(int i, QString& name) override;
    QString GetInputDisplayName(int i, int form, int flags) override;
    QString DecorateInputName(int i, const QString& text, int flags) override;
    QString GetInputUnitText(int i, int flags) override;

    void SetInputNumberFormatter(int i, const ZNumberFormatter& formatter) override;
    ZNumberFormatter GetInputNumberFormatter(int i) override;
    ZNumberFormatter GetSourceNumberFormatter(int i) override;
    void UseSourceNumberFormatter(int i) override;
    bool IsUsingSourceNumberFormatter(int i) override;
    ZNumberFormatter GetInputNumberFormatterFor(int i, int which) override;
    ZNumberFormatter GetInputEffectiveNumberFormatter(int i) override;
    void SetInputErrorNumberFormatter(int i, const ZNumberFormatter& formatter) override;

    int RefreshInputAccuracy(int i) override;
    double GetInputErrorValue(int i, int row, int which) override;
    double GetInputAccuracyBound(int i, int which, int type) override;
    double GetInputAccuracyValue(int i, int which) override;
    void SetInputAccuracyLimit(int i, int which, double value) override;
    ZDataToken GetInputErrorDataSetToken(int i, int which) override;
    void SetInputErrorDataSet(int i, int which, const ZDataToken& token) override;
    ZDataToken GetInputAccuracyToken(int i, int which) override;
    int GetInputAccuracyDefault(int i) override;
    int GetInputAccuracyType(int i) override;
    void SetInputAccuracyType(int i, int type) override;
    int SetInputUseGlobalAccuracy(int i, bool use) override;
    bool GetInputUseGlobalAccuracy(int i) override;

    ZDataStatsResult GetInputStatistics(int i) override;
    void PublishInputStatistics(int i) override;
    void RestartInputStatistics(int i) override;
    void SetInputStatisticsMode(int i, int mode) override;
    int GetInputDataExtent(int i, ZDataValue& low, ZDataValue& high, bool& flag) override;
    void GetInputStatisticsList(int, QList<ZPhysicalQuantity>&) override {}

    bool IsInputDirectlyEditable(int i) override;
    // Whether a quick calculation, smoothing or user offset lies upstream
    // of the input: its values are then not the data set's own.
    static bool HasReshapingAdapter(ZDataInput& input);

    ZDataMeasurement* GetInputSensorMeasurement(int i) override;
    ZDataMeasurement* GetInputCalculation(int i) override;
    ZDataMeasurement* GetInputUserEntered(int i) override;
    ZDataMeasurement* GetInputMeasurementObject(int i) override;
    ZSingleValueDataSource* GetInputSingleValueObject(int i) override;

    // The kind's own answer, when it has one.
    bool HasSelections() override { return static_cast<const ZDataBundle&>(*this).HasSelections(); }
    QUuid GetSelectionId() override { return GetSelectionScopeId(); }
    void SetScopedSelections(bool scoped) override { ZDataBundle::SetScopedSelections(scoped); }
    bool GetScopedSelections() override { return ZDataBundle::GetScopedSelections(); }
    QUuid GetSelectionScopeId() override { return ZDataBundle::GetSelectionScopeId(); }

    // ---- IBundleDetail ----
    ZData::IDataBundle* GetDataBundle() override { return this; }

protected:
    // The data set of an attached input i; null for a bad index.
    const ZData::IDataInfo* AttachedDataSet(int i) const;
    // Input i is attached and its data set is recorded into.
    bool IsInputDataSetCollecting(int i) const;
    void RaiseDataChanged(ZData::ZBundleDataChangedEventArgs& args) override;
    void RaiseProgress(ZData::ZProgressEventArgs& args) override;
    void RaiseInputDisplayUnitChanged(ZData::ZInputUnitChangedEventArgs& args) override;
    void RaiseInputDataSourceSet(ZData::ZInputDataSourceChangedEventArgs& args) override;
    void RaiseInputDataSourceRemoved(ZData::ZInputDataSourceChangedEventArgs& args) override;
    void RaiseInputDataSetSet(ZData::ZInputDataSetChangedEventArgs& args) override;
    void RaiseInputDataSetRemoved(ZData::ZInputDataSetChangedEventArgs& args) override;
    void RaiseInputDataSourceChanged(ZData::ZInputDataSourceChangedEventArgs& args) override;
    void RaiseInputDataSourceReplaced(ZData::ZInputDataSourceReplacedEventArgs& args) override;
    void RaiseInputDataSetChanged(ZData::ZInputDataSetChangedEventArgs& args) override;
    void RaiseInputAdapterChanged(ZData::ZInputAdapterChangedEventArgs& args) override;
    void RaiseInputSourceUnitChanged(ZData::ZInputUnitChangedEventArgs& args) override;
    void RaiseInputDataSetReplaced(ZData::ZInputDataSetChangedEventArgs& args) override;
    void RaiseInputDataSetRestored(ZData::ZInputDataSetChangedEventArgs& args) override;
    void RaiseInputDataSetDeleted(ZData::ZInputDataSetDeletedEventArgs& args) override;
    void RaiseInputDataSourceDeleted(ZData::ZInputDataSourceDeletedEventArgs& args) override;
    void RaiseInputSourceRestored(ZData::ZInputDataSourceChangedEventArgs& args) override;
    void RaiseInputDataSourceTypeChanging(ZData::ZInputDataSourceTypeChangingEventArgs& args) override;
    void RaiseStatistics(ZData::ZDataStatsEventArgs& args) override;
    void RaiseInputNumberFormatChanged(ZData::ZInputNumberFormatterChangedEventArgs& args) override;
    void RaiseErrorOptionsChanged(ZData::ZErrorOptionsChangedEventArgs& args) override;

private:
    // The measurement object of input i when its column is of that type.
    ZDataMeasurement* MeasurementOfType(int i, int sourceType);
    // The name decorated for the input's quick calculation under flags bit 4.
    QString DecorateForQuickCalculation(int i, const QString& text, int flags, bool unitForm);

    // Options only the holder reads.
    struct HolderOptions {
        int refreshMode = 1;
        bool refreshOverride = false;
        bool userEnteredMode = false;
        int userEnteredRowCount = 0;
        bool userEnteredTimeOption = false;
    };

    bool m_liveData = false;
    HolderOptions m_holderOptions;
};
