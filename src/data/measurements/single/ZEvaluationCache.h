#pragma once

#include "data/storage/IDataStorage.h"

#include <QtXml/QDomElement>

namespace ZCalculationSupport {
class ICalculationExpression;
}

// A value storage that stores nothing: a calculated column over a model
// range reads its values by evaluating its formula at each independent
// value (Evaluate). As a storage it is empty and cannot be changed: counts
// 0, searches NoIndex, reads and writes InvalidOperation. The formula is
// borrowed from the column, which outlives its data sets.
class ZEvaluationCache final : public IDataStorage {
public:
    static constexpr double DefaultEpsilon = 1e-7;
    // What loading takes when "CacheEpsilon" is absent.
    static constexpr double LoadedDefaultEpsilon = 1e-8;

    explicit ZEvaluationCache(ZCalculationSupport::ICalculationExpression* evaluator = nullptr);

    // out is cleared first; NoDataConnection without a formula, InvalidValue
    // when the formula fails at the value.
    ZDataResultCode Evaluate(const ZDataValue& independent, ZDataValue& out) const;

    int GetStorageType() const override { return EvaluationCacheType; }
    bool IsImplicit() const override { return true; }
    bool IsTextStorage() const override { return false; }
    bool HasFixedInterval() const override { return false; }
    double GetInterval() const override { return 0.0; }
    bool IsAscending() const override { return false; }
    void CommitPending(unsigned& first, unsigned& last) override;
    void RemovePending(unsigned& first, unsigned& last) override;

    double GetEpsilon() const override { return m_epsilon; }
    void SetEpsilon(double epsilon) override { m_epsilon = epsilon; }

    // DefaultEpsilon and no formula, whatever this storage has.
    std::unique_ptr<IDataStorage> Clone() const override;
    void Clear() override {}
    void SetCount(unsigned) override {}
    unsigned GetCount() const override { return 0; }
    unsigned GetCommittedCount() const override { return 0; }

    ZDataResultCode GetStringValue(unsigned index, ZStringDataValue& out) const override;
    ZDataResultCode GetValue(unsigned index, ZDataValue& out) const override;
    ZDataResultCode GetStringValues(unsigned first, unsigned& count, QVector<ZStringDataValue>& out) const override;
    ZDataResultCode GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const override;

    unsigned FindString(const ZStringDataValue&) const override { return NoIndex; }
    unsigned FindValue(const ZDataValue&) const override { return NoIndex; }
    unsigned FindStringUnbounded(const ZStringDataValue&) const override { return NoIndex; }
    unsigned FindValueUnbounded(const ZDataValue&) const override { return NoIndex; }
    unsigned FindNearestIndex(const ZDataValue&, bool, bool) const override { return NoIndex; }
    unsigned BinarySearch(const ZDataValue& value, bool& found) const override;

    ZDataResultCode AppendString(const ZStringDataValue& value) override;
    ZDataResultCode AppendValue(const ZDataValue& value) override;
    ZDataResultCode AppendStrings(const QVector<ZStringDataValue>& values) override;
    ZDataResultCode AppendValues(const QVector<ZDataValue>& values) override;
    ZDataResultCode AppendDoubles(const double* first, const double* last, unsigned count, int stride,
                                  unsigned attributes) override;
    ZDataResultCode InsertString(unsigned index, const ZStringDataValue& value) override;
    ZDataResultCode InsertValue(unsigned index, const ZDataValue& value) override;
    ZDataResultCode InsertStrings(unsigned index, const QVector<ZStringDataValue>& values) override;
    ZDataResultCode InsertValues(unsigned index, const QVector<ZDataValue>& values) override;
    ZDataResultCode ExtendToValue(const ZDataValue& value, bool markPending) override;
    ZDataResultCode SetString(unsigned index, const ZStringDataValue& value) override;
    ZDataResultCode SetValue(unsigned index, const ZDataValue& value) override;
    ZDataResultCode SetStrings(unsigned index, const QVector<ZStringDataValue>& values) override;
    ZDataResultCode SetValues(unsigned index, const QVector<ZDataValue>& values) override;

    void SetDataOffset(double) override {}
    bool SupportsDataOffset() const override { return false; }
    double GetDataOffset() const override { return 0.0; }

    ZDataResultCode RemoveValue(unsigned index) override;
    ZDataResultCode RemoveRange(unsigned first, unsigned last) override;
    ZDataResultCode Reserved() override;
    ZDataResultCode ExcludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) override;
    ZDataResultCode IncludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) override;
    bool HasExcludedValues() const override { return false; }
    bool HasExcludedInRange(unsigned, unsigned) const override { return false; }
    bool HasIncludedInRange(unsigned, unsigned) const override { return false; }

    // "CacheEpsilon".
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

private:
    ZCalculationSupport::ICalculationExpression* m_evaluator;
    double m_epsilon = DefaultEpsilon;
};
