#include "data/measurements/single/ZImmediateCalculation.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/repository/IRepository.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/DataSourceTypes.h"

using ZCalculationSupport::ICalculationExpression;
using ZCalculationSupport::ZImmediateCalculationValueChangedEventArgs;

namespace {
using ValueChangedDelegate = ZTwoArgDelegate<ZImmediateCalculation, ZImmediateCalculation, ICalculationExpression&,
                                             ZImmediateCalculationValueChangedEventArgs&>;
using DestroyedDelegate = ZOneArgDelegate<ZImmediateCalculation, ZImmediateCalculation, ICalculationExpression&>;
}  // namespace

ZImmediateCalculation::ZImmediateCalculation(const QUuid& euid)
    : ZSingleValueDataSourceFace<ZData::IImmediateCalculation>(euid)
{
}

ZImmediateCalculation::~ZImmediateCalculation()
{
    if (m_expression != nullptr)
        SubscribeExpression(*m_expression, false);
    AnnounceDestruction();
}

int ZImmediateCalculation::GetDataSourceType() const
{
    return ZDataSourceType::ImmediateCalculation;
}

ZDataResultCode ZImmediateCalculation::SetValue(const ZDataValue&)
{
    return ZDataResultCode::DataIsReadOnly;
}

ZDataResultCode ZImmediateCalculation::SetValueInDefaultUnits(const ZDataValue&)
{
    return ZDataResultCode::DataIsReadOnly;
}

ZDataResultCode ZImmediateCalculation::SetValueInUnit(const ZDataValue&, int)
{
    return ZDataResultCode::DataIsReadOnly;
}

void ZImmediateCalculation::SetExpression(ICalculationExpression* expression, bool, bool)
{
    if (m_expression != nullptr)
        SubscribeExpression(*m_expression, false);
    m_expression = expression;
    if (expression != nullptr) {
        bool valid = false;
        ZDataValue value;
        expression->GetConstantValue(valid, value);
        ZSingleValueDataSource::SetValue(value);
        ZNumberFormatter formatter = GetNumberFormatter();
        if (expression->GetPrecisionFormatter(formatter))
            StoreNumberFormatter(formatter);
        SubscribeExpression(*expression, true);
    }
    if (ZCalculationExpressionChanged.HandlerCount() > 0)
        ZCalculationExpressionChanged.Raise(*this);
    if (ZImmediateCalculationChanged.HandlerCount() > 0)
        ZImmediateCalculationChanged.Raise(*this);
}

void ZImmediateCalculation::NotifyInputTypeChanging(const QUuid& sourceId, bool flag)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* source = repository != nullptr ? repository->GetDataSource(sourceId) : nullptr;
    if (source == nullptr)
        return;
    const int type = source->GetDataSourceType();
    ZData::ZDataSourceTypeChangingArgs args(type, source->GetDataToken(), flag);
    args.token.SetDataSourceType(type);
    if (DataSourceTypeChanging.HandlerCount() > 0)
        RaiseDataSourceTypeChanging(args);
}

void ZImmediateCalculation::NotifyCalculationChanged()
{
    if (ZCalculationChanged.HandlerCount() > 0)
        ZCalculationChanged.Raise(*this);
}

void ZImmediateCalculation::SubscribeExpression(ICalculationExpression& expression, bool subscribe)
{
    SetSubscribed(expression.ImmediateCalculationValueChanged,
                  ValueChangedDelegate(this, &ZImmediateCalculation::OnExpressionValueChanged), subscribe);
    SetSubscribed(expression.ExpressionDestroyed,
                  DestroyedDelegate(this, &ZImmediateCalculation::OnExpressionDestroyed), subscribe);
}

void ZImmediateCalculation::OnExpressionValueChanged(ICalculationExpression&,
                                                     ZImmediateCalculationValueChangedEventArgs& args)
{
    ZSingleValueDataSource::SetValue(args.newValue);
}

void ZImmediateCalculation::OnExpressionDestroyed(ICalculationExpression& expression)
{
    // The formula's events go with it, and the subscriptions with them.
    if (&expression == m_expression)
        m_expression = nullptr;
}
