#pragma once

#include "data/measurements/single/ISingleValueDataSource.h"
#include "data/measurements/single/ZSingleValueDataSource.h"
#include "data/sources/ZDataSourceFace.h"

#include <type_traits>

// A single-value column's face over its ZSingleValueDataSource base: the
// column face of ZDataSourceFace, the value and symbol operations forwarded
// to the base, and ZSingleValueChanged and ZDataSymbolChanged raised with
// the face as sender, only when someone listens. Interface is
// ZData::ISingleValueDataSource or an interface derived from it.
template <class Interface = ZData::ISingleValueDataSource>
class ZSingleValueDataSourceFace : public ZDataSourceFace<ZSingleValueDataSource, Interface> {
    static_assert(std::is_base_of_v<ZData::ISingleValueDataSource, Interface>);

public:
    using ZDataSourceFace<ZSingleValueDataSource, Interface>::ZDataSourceFace;

    ZDataResultCode SetValue(const ZDataValue& value) override { return ZSingleValueDataSource::SetValue(value); }
    ZDataResultCode SetValueInDefaultUnits(const ZDataValue& value) override
    {
        return ZSingleValueDataSource::SetValueInDefaultUnits(value);
    }
    ZDataResultCode SetValueInUnit(const ZDataValue& value, int unit) override
    {
        return ZSingleValueDataSource::SetValueInUnit(value, unit);
    }
    ZDataResultCode GetValue(ZDataValue& out) const override { return ZSingleValueDataSource::GetValue(out); }
    ZDataResultCode GetValueInDefaultUnits(ZDataValue& out) const override
    {
        return ZSingleValueDataSource::GetValueInDefaultUnits(out);
    }
    ZDataResultCode GetValueInUnit(ZDataValue& out, int unit) const override
    {
        return ZSingleValueDataSource::GetValueInUnit(out, unit);
    }
    void SetDataSymbol(const ZDataSymbol& symbol) override { ZSingleValueDataSource::SetDataSymbol(symbol); }
    const ZDataSymbol& GetDataSymbol() override { return ZSingleValueDataSource::GetDataSymbol(); }

    ZConstantDataAdapter* CreateConstantAdapter() override { return ZSingleValueDataSource::CreateConstantAdapter(); }
    ZData::ISingleValueDataSource* GetSingleValueInterface() override { return this; }
    void RaiseSingleValueChanged(ZData::ZSingleValueChangedEventArgs& args) override
    {
        if (this->ZSingleValueChanged.HandlerCount() > 0)
            this->ZSingleValueChanged.Raise(*this, args);
    }
    void RaiseDataSymbolChanged(ZData::ZDataSymbolChangedEventArgs& args) override
    {
        if (this->ZDataSymbolChanged.HandlerCount() > 0)
            this->ZDataSymbolChanged.Raise(*this, args);
    }
};
