#pragma once

#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/bundles/search/ZBundleNearestPointSearch.h"
#include "data/bundles/base/ZDataBundleFace.h"

class ZDataInput;

// A bundle of exactly one input, made with it and keeping it for life; the
// input's column and data set change through binding. Selections play no
// part: the bundle reports none.
class ZDataBundle1D : public ZDataBundleFace, public ZData::IDataBundle1D {
public:
    explicit ZDataBundle1D(ZData::IDataBundleOwner* owner);
    ~ZDataBundle1D() override;

    // The single input; null when the bundle did not end up with one.
    ZDataInput* GetTheInput() const { return m_input; }

    int GetBundleKind() const override { return 0; }
    int GetBundleKind() override { return 0; }
    using ZDataBundleFace::HasSelections;
    bool HasSelections() const override { return false; }
    void SetSelectionScope(const QUuid&) override {}
    void UpdateSelection(int, ZSelection&, int) override {}
    void DeleteSelection(int, const QUuid&) override {}
    bool InputHasActiveSelection(int) override { return false; }
    ZSelection GetInputSelection(int) override { return ZSelection(); }
    ZSelection GetInputSelection(int, const ZDataValue&, const ZDataValue&) override { return ZSelection(); }
    ZSelection GetInputSelection(int, int, int) override { return ZSelection(); }
    std::vector<ZSelection> GetInputSelections(int) override { return {}; }
    int GetInputSelectionCount(int) override { return 0; }

    unsigned GetSampleCount() override;
    int GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) override;
    int GetLastValueText(QString& text) override;
    int GetLastValue(ZDataValue& value) override;
    void SetInputValueOffset(unsigned input, double offset) override;
    void FindNearestPoint(double, double, double, double, bool) override {}
    void CancelNearestPointSearch() override { m_nearestPoint.Cancel(); }
    // Null before the first cancel.
    ZNearestDataPoint* GetNearestPointFinder() const { return m_nearestPoint.FindFinder(); }
    // The input's statistics entries; a bad i leaves the list.
    void GetInputStatisticsList(int i, QList<ZPhysicalQuantity>& list) override
    {
        if (GetInput(i) != nullptr)
            list = GetInputStatistics(i).Quantities;
    }

protected:
    // A private time column the input no longer reads is handed back to the
    // repository: nobody else reads it.
    void OnInputRebound(ZDataInput& input, ZData::IDataSource* oldSource) override;

private:
    void ReadTheInput();
    // A time column read by the input is the bundle's own; it gets its first
    // data set when it holds none yet.
    void EnsureTimeSourceHasDataSet(const ZDataInput& input);

    ZDataInput* m_input = nullptr;
    ZBundleNearestPointSearch m_nearestPoint{*this, OneDimensionalNearestPointFound};
};
