#pragma once

#include "data/measurements/ISingleValueDataSource.h"
#include "data/measurements/ZSingleValueDataSource.h"
#include "data/sources/ZDataSourceFace.h"

#include <type_traits>

// A single-value column's face over its ZSingleValueDataSource base: the
// column face of ZDataSourceFace, the value operations forwarded to the base,
// and ZSingleValueChanged raised with the face as sender, only when someone
// listens. Interface is ZData::ISingleValueDataSource or an interface derived
// from it.
template <class Interface = ZData::ISingleValueDataSource>
class ZSingleValueDataSourceFace : public ZDataSourceFace<ZSingleValueDataSource, Interface> {
    static_assert(std::is_base_of_v<ZData::ISingleValueDataSource, Interface>);

public:
    using ZDataSourceFace<ZSingleValueDataSource, Interface>::ZDataSourceFace;

    ZDataResultCode SetValue(const ZDataValue& value) override { return ZSingleValueDataSource::SetValue(value); }
    ZDataResultCode GetValue(ZDataValue& out) const override { return ZSingleValueDataSource::GetValue(out); }
    ZData::ISingleValueDataSource* GetSingleValueInterface() override { return this; }
    void RaiseSingleValueChanged(ZData::ZSingleValueChangedEventArgs& args) override
    {
        if (this->ZSingleValueChanged.HandlerCount() > 0)
            this->ZSingleValueChanged.Raise(*this, args);
    }
};
