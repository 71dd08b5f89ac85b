#pragma once

#include "data/bundles/kinds/IDataBundleCurveFit.h"
#include "data/bundles/kinds/ZBundleWithoutPointEntry.h"
#include "data/bundles/base/ZDataBundleFace.h"

#include <memory>

class ZCurveFit;

// A curve fit behind the bundle face: it holds no data of its own, hands
// its fit the bundle whose points are fitted, the function and the start
// parameters, and reports the fit's progress and completion as bundle
// events on the data-engine thread. Every operation that reaches the fit
// answers its empty value while there is none.
class ZDataBundleCurveFit : public ZDataBundleFace,
                            public ZData::IDataBundleCurveFit,
                            public ZBundleWithoutPointEntry {
public:
    explicit ZDataBundleCurveFit(ZData::IDataBundleOwner* owner);
    ~ZDataBundleCurveFit() override;

    int GetBundleKind() const override { return 4; }
    int GetBundleKind() override { return 4; }
    ZCurveFit* GetFit() const { return m_fit.get(); }

    // ---- IDataBundleCurveFit ----
    void SetSourceBundle(ZData::IDataBundle* bundle) override;
    QString GetSourceColumnName() override;
    void SetFitFunction(ZData::IDataCurveFitFunction* function) override;
    // The fit stops and forgets its function, which the owner may free at
    // once: a refit on a change of the source must not reach it.
    void LetGoOfBorrowedParts() override;
    void SetParameters(const QVector<ZCurveFitParameter>& parameters) override;
    void SetParametersAndStatus(const QVector<ZCurveFitParameter>& parameters, int status) override;
    QVector<ZCurveFitParameter> GetParameters() override;
    bool GetIgnorePendingValues() override;
    void SetIgnorePendingValues(bool ignore) override;
    void SetFitPatience(int patience) override;
    int GetFitPatience() override;
    int GetFitStatus() override;
    double GetMeanSquaredError() override;
    double GetCorrelation() override;
    int GetParameterCount() override;
    int GetFitFunctionType() override;
    QUuid GetSourceBundleId() override;
    double GetXValueOffset(unsigned input) override;
    void StopFit() override;
    bool IsFitRunning() override;
    void StartFit() override;
    void RaiseFitChanged() override;
    void RaiseFitProgress(int value) override;
    int GetYValueAt(const ZDataValue& x, ZDataValue& y) override;
    // A curve has no stored points to search.
    void FindNearestPoint(double, double, double, double, bool) override {}
    void CancelNearestPointSearch() override {}

    // ---- IDataBundle: a bundle without inputs of its own ----
    bool AreInputSourcesReady() override { return false; }
    bool IsInputLocked(int) override { return false; }
    bool InputHasSource(int) override { return false; }
    bool InputHasDataSetSource(int) override { return false; }
    using ZDataBundleFace::HasSelections;
    bool HasSelections() const override { return false; }
    int GetAlignmentMode() override { return 0; }
    int GetInputTrackingMode(int) override { return 0; }
    int GetAllInputTrackingMode() override { return 0; }
    int GetBurstMode() override { return 0; }
    int SetInputDisplayUnit(int, int) override { return InvalidOperation; }
    int GetInputDataExtent(int, ZDataValue&, ZDataValue&, bool&) override { return InvalidOperation; }
    void SetAlignmentMode(int) override {}
    void SetInputSource(int, const ZDataToken&) override {}
    void ClearInputSource(int) override {}
    void RebindInput(int, const QUuid&) override {}
    void UnlockInput(int) override {}
    void LockInput(int) override {}
    void SetInputTrackingMode(int, int) override {}
    int SetAllInputTrackingMode(int) override { return 0; }
    void SetSelectionScope(const QUuid&) override {}
    void UpdateSelection(int, ZSelection&, int) override {}
    void DeleteSelection(int, const QUuid&) override {}
    void SetBurstMode(int) override {}

    // ---- IDataBundle2D: no points of its own ----
    unsigned GetPointCount() override { return 0; }
    int GetPointText(unsigned, QString&, QString&) override { return InvalidOperation; }
    int GetPoint(unsigned, ZDataValue&, ZDataValue&) override { return InvalidOperation; }
    int GetPoints(unsigned, unsigned&, QVector<ZDataValue>&, QVector<ZDataValue>&) override
    {
        return InvalidOperation;
    }
    int GetLastPoint(ZDataValue&, ZDataValue&) override { return InvalidOperation; }
    // No input to write: 6 (InputIndexInvalid).
    int SetInputStringAtIndex(unsigned, unsigned, const ZDataValue&, const QString&) override;
    int SetInputDataAtIndex(unsigned, unsigned, const ZDataValue&, const ZDataValue&) override;
    bool IsXLive() override { return false; }
    int BindMissingIndependentInput() override { return -1; }
    int TakeSnapshot(QUuid&, int, const QString&) override { return InvalidOperation; }
    int SetInputDataOffset(int i, double offset) override { return ZDataBundle::SetInputDataOffset(i, offset); }
    int AddInputDataOffset(int i, double offset) override { return ZDataBundle::AddInputDataOffset(i, offset); }

    // ---- Persistence: a fit is not stored with the bundles ----
    void SaveToXml(QDomElement&) override {}
    void LoadFromXml(const QDomElement&) override {}

private:
    std::unique_ptr<ZCurveFit> m_fit;
};
