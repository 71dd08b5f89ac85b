#pragma once

#include "core/text/ZNumberFormatter.h"
#include "data/adapters/ZDataAdapter.h"
#include "data/values/ZUnitConverter.h"

// Presents a column in the unit the consumer shows (the converter unit)
// while the values upstream stay in the unit they are stored in (the base
// unit). Dependent values read are converted from the base unit; values and
// texts written, and the values searched by, are converted to it, always in
// a copy. Independent values and text reads pass unconverted.
class ZUnitConverterAdapter : public ZDataAdapter {
public:
    // Rank 50, both units unset, value type 0.
    ZUnitConverterAdapter();

    // The bundle sets the units here when it binds an input or changes its unit.
    ZUnitConverter& GetConverter() { return m_converter; }
    const ZUnitConverter& GetConverter() const { return m_converter; }
    // The value type of the column's data source; text edits are converted
    // only for the numeric types 0, 1 and 3.
    qint32 GetValueType() const { return m_valueType; }
    void SetValueType(qint32 valueType) { m_valueType = valueType; }

    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    ZDataResultCode GetLastStoredValue(ZDataValue& value) const override;
    ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const override;
    // The value searched is converted to the base unit.
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    void TransformValue(ZDataValue& value) const override;

    ZDataResultCode WritePoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode AppendPoint(const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode InsertPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode SetPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent) override;
    ZDataResultCode AppendPoints(const QVector<ZDataValue>& independent, const QVector<ZDataValue>& dependent) override;
    ZDataResultCode InsertPoints(unsigned index, const QVector<ZDataValue>& independent,
                                 const QVector<ZDataValue>& dependent) override;
    ZDataResultCode SetPoints(unsigned start, const QVector<ZDataValue>& independent,
                              const QVector<ZDataValue>& dependent) override;
    ZDataResultCode SetDependentValues(unsigned start, const QVector<ZDataValue>& dependent) override;
    // A numeric text is written as the formatted text of the converted number.
    ZDataResultCode WriteStringPoint(unsigned index, const ZDataValue& independent,
                                     const ZStringDataValue& text) override;
    ZDataResultCode AppendStringPoint(const ZDataValue& independent, const ZStringDataValue& text) override;
    ZDataResultCode InsertStringPoint(unsigned index, const ZDataValue& independent,
                                      const ZStringDataValue& text) override;
    ZDataResultCode SetStringPoint(unsigned index, const ZDataValue& independent,
                                   const ZStringDataValue& text) override;

    // The same units and rank; value type 0.
    ZDataAdapter* Clone() const override;
    qint32 GetAdapterType() const override;
    // First the base unit, second the converter unit.
    ZAdapterSettings GetAdapterSettings() const override;

    // The rank, "ConverterBaseUnit" and "ConverterConverterUnit".
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

private:
    // The upstream's answer, with the value converted from the base unit
    // when the answer is NoError.
    ZDataResultCode FromBase(ZDataResultCode code, ZDataValue& value) const;
    ZDataValue ToBase(const ZDataValue& value) const;
    QVector<ZDataValue> ToBase(const QVector<ZDataValue>& values) const;
    // A numeric text converted and formatted anew; other texts unchanged.
    ZStringDataValue ToBase(const ZStringDataValue& text);
    // The formatter of the column's data source, else a plain one.
    ZNumberFormatter TextFormatter();

    ZUnitConverter m_converter;
    qint32 m_valueType = 0;
};
