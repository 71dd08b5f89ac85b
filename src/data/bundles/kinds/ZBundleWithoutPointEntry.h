/*
 * Supplies fixed, stateless answers for the part of the two-dimensional bundle interface that has
 * no meaning when points are computed, so a concrete bundle that mixes it in is left with only the
 * remaining methods to write. Nothing here reads an input or keeps a field, so the calls may come
 * in any order. The virtual base lets a class join this with another implementation of the same
 * interface without holding that interface twice.
 */
#pragma once

#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

// The answers of a two-dimensional face whose points are computed, not
// entered or edited (histograms, fitted curves): every entry, exclusion and
// deletion operation answers 10 (InvalidOperation), the collection option is
// never set, no input counts as special, and interpolation requests are not
// taken, and selections are neither shown nor edited.
class ZBundleWithoutPointEntry : public virtual ZData::IDataBundle2D {
public:
    static constexpr int InvalidOperation = 10;

    void SetCollectionOption(int) override {}
    int GetCollectionOption() override { return 0; }
    bool HasNoSpecialInputs() override { return false; }
    bool HasNoParameterInputs() override { return false; }
    void StartPredictionSet() override {}
    int AppendPoint(const ZDataValue&, const ZDataValue&) override { return InvalidOperation; }
    int AppendPoints(const QVector<ZDataValue>&, const QVector<ZDataValue>&) override { return InvalidOperation; }
    int UndoAppend() override { return InvalidOperation; }
    int DeletePredictionSet() override { return InvalidOperation; }
    // Returns nothing and does nothing: DeletePredictionSet refuses, so there is never a deleted
    // set to bring back.
    void UndoDeletePredictionSet() override {}
    // Both outputs are cleared before the refusal, so values left from an earlier call do not pass
    // for a point.
    int GetLatestPoint(ZDataValue& x, ZDataValue& y) override
    {
        x.Clear();
        y.Clear();
        return InvalidOperation;
    }
    int IncludeAllData() override { return InvalidOperation; }
    int UndoExclude() override { return InvalidOperation; }
    int UndoInclude() override { return InvalidOperation; }
    int UndoDelete() override { return InvalidOperation; }
    int DeleteExcludedData() override { return InvalidOperation; }
    // The request is dropped without a code, so a caller must not wait for a result from here.
    void RequestInterpolation(int, const ZDataValue&, unsigned) override {}
    void StopInterpolation() override {}
    int GetYValueAt(const ZDataValue& x, ZDataValue& y) override
    {
        (void)x;
        y.Clear();
        return InvalidOperation;
    }
    double GetXLiveStartValue() const override { return 0.0; }
    void SelectAll(ZSelection&, ZSelection&) override {}
    void SelectValueRanges(unsigned, const ZDataValue&, const ZDataValue&, ZSelection&, unsigned,
                           const ZDataValue&, const ZDataValue&, ZSelection&) override
    {
    }
    void SetSelectionPair(unsigned, ZSelection&, unsigned, ZSelection&, bool) override {}
    void RemoveSelectionPair(const QUuid&, const QUuid&) override {}
    void RaiseSelectionActivation(const ZSelection&) override {}
    int ExcludeSelectedData() override { return InvalidOperation; }
    int IncludeSelectedData() override { return InvalidOperation; }
    // This and HasExcludedSelection both answer false, so neither may be taken as the negation of
    // the other.
    bool HasIncludedSelectedData() override { return false; }
    bool HasExcludedSelection() override { return false; }
    int DeleteSelectedData() override { return InvalidOperation; }
    int DeleteExcludedSelectedData() override { return InvalidOperation; }
};
