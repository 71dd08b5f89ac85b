#pragma once

#include "data/adapters/ZDataAdapter.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

#include <memory>

struct ConditionTesterLink;

// The adapter in a start or stop condition's private bundle: each change of
// the watched data set is tested value by value, and the first value that
// passes fires the condition with its sample's time. Values that cannot be
// compared (excluded, empty, imaginary, invalid, NaN) are skipped. Nothing
// is passed further down the chain.
class ConditionTesterAdapter final : public ZDataAdapter {
public:
    static constexpr qint32 Rank = 45;

    explicit ConditionTesterAdapter(std::shared_ptr<ConditionTesterLink> link);

    qint32 GetAdapterType() const override;
    void RaiseDataChanged(ZData::ZDataChangedEventArgs& args) override;

private:
    std::shared_ptr<ConditionTesterLink> m_link;
    // Reused from change to change.
    QVector<ZDataValue> m_values;
};
