#pragma once

#include "data/datasets/IDataInfo.h"
#include "data/values/ZDataToken.h"

namespace AdapterTests {

// A data set that is nothing but its collection state: every other answer is
// the neutral one (false, 0, null, empty).
class FakeDataInfo final : public ZData::IDataInfo {
public:
    bool live = false;

    bool IsLive() const override { return live; }

    QUuid GetDataSetID() const override { return {}; }
    QString GetName() const override { return {}; }
    void SetName(const QString&) override {}
    void SetStartTime(const QDateTime&) override {}
    QDateTime GetStartTime() const override { return {}; }
    QDateTime GetStopTime() const override { return {}; }
    bool IsReadOnly() const override { return false; }
    bool IsRunDataSet() const override { return false; }
    bool IsDataAvailable() const override { return false; }
    ZData::IDataMeasurement* GetDataMeasurement() override { return nullptr; }
    ZData::IDataRead* GetDataRead() override { return nullptr; }
    ZData::IDataReadFilter* GetDataReadFilter() override { return nullptr; }
    ZDataToken GetDataToken() const override { return {}; }
    bool MatchesToken(const ZDataToken&) const override { return false; }
    ColorValue GetSymbolColor() override { return kNoColor; }
    void SetSymbol(const ZDataSymbol&) override {}
    ZDataSymbol* GetSymbol() override { return nullptr; }
    qint32 GetIndependentVariableType() const override { return 0; }
    bool HasUniformIndependentInterval() const override { return false; }
    bool HasOrderedIndependentValues() const override { return false; }
    double GetIndependentInterval() const override { return 0.0; }
    bool AreDependentValuesAscending() const override { return false; }
    bool HasUniformDependentInterval() const override { return false; }
    double GetDependentInterval() const override { return 0.0; }
    bool QueryOwnerFlag() const override { return false; }
    double GetOwnerValue() const override { return 0.0; }
    bool IsMonitoring() const override { return false; }
    bool IsReplayLimited() const override { return false; }
    bool IsCollectingPending() const override { return false; }
    qint32 GetDataGroupType() const override { return 0; }
    qint32 GetDataGroupNumber() const override { return 0; }
    quint64 GetFillCount() const override { return 0; }
    bool HasData() const override { return false; }
    bool HasDeletedBlocks() const override { return false; }
    bool HasExcludedValues() const override { return false; }
    bool HasExcludedInRange(unsigned, unsigned) const override { return false; }
    bool HasIncludedInRange(unsigned, unsigned) const override { return false; }
    bool HasTransactions() const override { return false; }
    bool HasOffsetTransactions() const override { return false; }
    qint32 GetRunMode() const override { return 0; }
    bool IndependentSupportsDataOffset() const override { return false; }
    bool DependentSupportsDataOffset() const override { return false; }
    double GetIndependentDataOffset() const override { return 0.0; }
    double GetDependentDataOffset() const override { return 0.0; }
    bool IsRegularDataSet() const override { return false; }
    ZAggregateDataSet* AsAggregateDataSet() override { return nullptr; }
};

}  // namespace AdapterTests
