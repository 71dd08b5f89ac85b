#pragma once

#include "data/datasets/IDataInfo.h"

#include <QtCore/QtGlobal>

// The answers that a data set nobody collects into shares with every other
// such data set: no read filter, no owner value, no monitoring, replay limit
// or pending collection, no fills, no deleted blocks, exclusions,
// transactions or offsets, no run mode and no aggregate. Interface is
// IDataInfo or a face derived from it; the rest is the deriving class's.
template <class Interface = ZData::IDataInfo>
class ZDataInfoDefaults : public Interface {
public:
    ZData::IDataReadFilter* GetDataReadFilter() override { return nullptr; }
    bool QueryOwnerFlag() const override { return false; }
    double GetOwnerValue() const override { return 0.0; }
    bool IsMonitoring() const override { return false; }
    bool IsReplayLimited() const override { return false; }
    bool IsCollectingPending() const override { return false; }
    quint64 GetFillCount() const override { return 0; }
    bool HasDeletedBlocks() const override { return false; }
    bool HasExcludedValues() const override { return false; }
    bool HasExcludedInRange(unsigned, unsigned) const override { return false; }
    bool HasTransactions() const override { return false; }
    bool HasOffsetTransactions() const override { return false; }
    qint32 GetRunMode() const override { return 0; }
    bool IndependentSupportsDataOffset() const override { return false; }
    bool DependentSupportsDataOffset() const override { return false; }
    double GetIndependentDataOffset() const override { return 0.0; }
    double GetDependentDataOffset() const override { return 0.0; }
    ZAggregateDataSet* AsAggregateDataSet() override { return nullptr; }
};
