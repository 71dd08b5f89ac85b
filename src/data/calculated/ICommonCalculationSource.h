#pragma once

#include "core/events/ZEvent.h"
#include "data/calculator/expressions/ICalculationExpression.h"

#include <QtCore/QUuid>

namespace ZData {

// The face that every column driven by a formula shares (immediate and
// calculated columns, model ranges). The calculator attaches and detaches
// the formula through it; the column never owns the formula.
class ICommonCalculationSource {
public:
    virtual ~ICommonCalculationSource() = default;

    // Attaches or replaces the formula (null detaches); what rebuild and
    // keepEdited ask is the column kind's business.
    virtual void SetExpression(ZCalculationSupport::ICalculationExpression* expression, bool rebuild,
                               bool keepEdited) = 0;
    // The attached formula; null while none is attached.
    virtual ZCalculationSupport::ICalculationExpression* GetExpression() const = 0;
    // The formula moves to the column of sourceId: when the repository knows
    // that column, the column's DataSourceTypeChanging is raised with its
    // token and the flag.
    virtual void NotifyInputTypeChanging(const QUuid& sourceId, bool flag) = 0;
    // Raises ZCalculationChanged; the calculator calls it after reworking
    // the formula.
    virtual void NotifyCalculationChanged() = 0;
    // A setting only the calculator reads; the column stores it.
    virtual void SetCalculationFlag(bool flag) = 0;
    virtual bool GetCalculationFlag() const = 0;

    // Raised, with this face as sender, when a formula is attached or
    // detached, and by NotifyCalculationChanged.
    ZEvent<ICommonCalculationSource&, ZNullTypelist> ZCalculationExpressionChanged;
    ZEvent<ICommonCalculationSource&, ZNullTypelist> ZCalculationChanged;

protected:
    ICommonCalculationSource() = default;
};

}  // namespace ZData
