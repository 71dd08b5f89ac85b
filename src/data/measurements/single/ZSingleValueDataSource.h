#pragma once

#include "data/sources/ZDataSource.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataSymbol.h"
#include "data/values/ZDataValue.h"

#include <QtXml/QDomElement>

class ZConstantDataAdapter;

namespace ZData {
class IDataSource;
class ISingleValueDataSource;
class ZDataSymbolChangedEventArgs;
class ZSingleValueChangedEventArgs;
}  // namespace ZData

// The implementation base of the columns that hold one value instead of data
// sets: experimental constants and immediate calculations. The value is
// empty until the first SetValue; once a number is held it is never empty
// again. A column class derives from it and from its
// ZData::ISingleValueDataSource face (ZSingleValueDataSourceFace does the
// forwarding); its destructor raises DataSourceDeleted first, so that the
// constant adapters over it let go of it.
class ZSingleValueDataSource : public ZDataSource {
public:
    // Ignores a value that is no usable number (NaN, empty, imaginary or
    // marked invalid) and one whose number equals the held one exactly;
    // otherwise stores it, resets the accuracy defaults to it and announces
    // the old and the new value through RaiseSingleValueChanged. Always
    // NoError.
    virtual ZDataResultCode SetValue(const ZDataValue& value);
    ZDataResultCode SetValueInDefaultUnits(const ZDataValue& value);
    ZDataResultCode SetValueInUnit(const ZDataValue& value, int unit);
    // Copies the value held; always NoError.
    virtual ZDataResultCode GetValue(ZDataValue& out) const;
    ZDataResultCode GetValueInDefaultUnits(ZDataValue& out) const;
    ZDataResultCode GetValueInUnit(ZDataValue& out, int unit) const;
    void SetDataSymbol(const ZDataSymbol& symbol);
    const ZDataSymbol& GetDataSymbol();

    // The column's single-value face; null for a column that has none.
    virtual ZData::ISingleValueDataSource* GetSingleValueInterface() = 0;
    // A new, unlinked constant adapter over this column; the caller inserts
    // it into a chain, which then owns it.
    virtual ZConstantDataAdapter* CreateConstantAdapter();
    // Raise the face's ZSingleValueChanged and ZDataSymbolChanged.
    virtual void RaiseSingleValueChanged(ZData::ZSingleValueChangedEventArgs& args) = 0;
    virtual void RaiseDataSymbolChanged(ZData::ZDataSymbolChangedEventArgs& args) = 0;

    // The display range shrinks to the value (NaN for an imaginary one) and
    // the default accuracy becomes 0; the other accuracy settings stay.
    void ResetAccuracyDefaults() override;

    // The column attributes, then "Value" and a "DataSymbol" child.
    void SaveToXml(QDomElement& element) const override;
    // A missing "Value" reads as 0.0, a saved NaN as a real NaN; a
    // "DataSymbol" child assigns the symbol. No event.
    bool LoadFromXml(const QDomElement& element) override;

protected:
    explicit ZSingleValueDataSource(const QUuid& euid = QUuid());

    // For the concrete destructors, which announce the deletion while the
    // face can still raise it.
    void AnnounceDestruction();

private:
    // Converts value from unit to the base unit (toBase) or back; false
    // when the two units do not convert, value then unchanged.
    bool ConvertBetween(ZDataValue& value, int unit, bool toBase) const;

    ZDataValue m_value;
    ZDataSymbol m_dataSymbol;
    bool m_symbolAssigned = false;
};
