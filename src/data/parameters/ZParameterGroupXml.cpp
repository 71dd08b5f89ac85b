#include "data/parameters/ZParameterGroup.h"

#include "core/support/XmlAttributes.h"
#include "data/parameters/ParameterCodes.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/parameters/ZParameterValueCodec.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QDateTime>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <limits>
#include <span>

// How a built-in parameter's value is written in a row. Outside the anonymous
// namespace, as ParameterGroupXmlNames, which the group's header names, holds
// a span of fields.
enum class ValueForm { UnsignedNumber, Text, Time, Rates, Integer };

struct ValueField {
    QUuid parameterID;
    const char* attribute;
    ValueForm form;
};

namespace {
const QString kPresetTag = QStringLiteral("ParameterPreset");
const QString kValueTag = QStringLiteral("ParameterValue");
const QString kValueAttribute = QStringLiteral("Value");
const QString kValueTypeAttribute = QStringLiteral("ValueType");
const QString kSampleRatesTag = QStringLiteral("SampleRates");
const QString kSensorIDAttribute = QStringLiteral("SensorID");
const QString kPeriodAttribute = QStringLiteral("Period");

const ValueField kRunFields[] = {
    {RunNumberParameterID, "RunNumber", ValueForm::UnsignedNumber},
    {RunNameParameterID, "RunName", ValueForm::Text},
    {StartTimeParameterID, "RunStartTime", ValueForm::Time},
    {StopTimeParameterID, "RunStopTime", ValueForm::Time},
    {RecordingStartParameterID, "RecordingStartTime", ValueForm::Time},
    {RatesParameterID, nullptr, ValueForm::Rates},
    {ModeParameterID, "SamplingMode", ValueForm::Integer},
    {TrialIDParameterID, "TrialID", ValueForm::Text},
    {RunCommentParameterID, "RunComment", ValueForm::Text},
};
const ValueField kTrialFields[] = {
    {TrialNumberParameterID, "TrialNumber", ValueForm::UnsignedNumber},
    {TrialNameParameterID, "TrialName", ValueForm::Text},
};

// Seconds whose milliseconds still fit the 64 bits QDateTime counts in.
constexpr qint64 kLargestSeconds = std::numeric_limits<qint64>::max() / 1000;

const ValueField* FindField(std::span<const ValueField> fields, const QUuid& parameterID)
{
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [&parameterID](const ValueField& field) { return field.parameterID == parameterID; });
    return found != fields.end() ? &*found : nullptr;
}

void WriteRates(QDomElement& element, const QVariant& value)
{
    const QVariantMap periods = value.toMap();
    for (auto it = periods.cbegin(); it != periods.cend(); ++it) {
        QDomElement rate = AppendChildElement(element, kSampleRatesTag);
        rate.setAttribute(kSensorIDAttribute, it.key());
        WriteDoubleAttribute(rate, kPeriodAttribute, it.value().toDouble());
    }
}

QVariant ReadRates(const QDomElement& element)
{
    QVariantMap periods;
    for (QDomElement rate = element.firstChildElement(kSampleRatesTag); !rate.isNull();
         rate = rate.nextSiblingElement(kSampleRatesTag)) {
        double period = 0.0;
        ReadDoubleAttribute(rate, kPeriodAttribute, period);
        periods.insert(rate.attribute(kSensorIDAttribute), period);
    }
    return periods;
}

// Times are whole seconds since 1970 UTC, signed, so times before 1970 and
// after 2106 come back; a run without the time writes none and reads none.
void WriteTime(QDomElement& element, const QString& attribute, const QVariant& value)
{
    const QDateTime time = value.toDateTime();
    if (time.isValid())
        element.setAttribute(attribute, QString::number(time.toSecsSinceEpoch()));
}

QVariant ReadTime(const QDomElement& element, const QString& attribute)
{
    bool converted = false;
    const qint64 seconds = element.attribute(attribute).toLongLong(&converted);
    if (!converted || seconds > kLargestSeconds || seconds < -kLargestSeconds)
        return QVariant();
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds);
    return time.isValid() ? QVariant(time) : QVariant();
}

void WriteValue(QDomElement& element, const ParameterDefinition& definition, const QVariant& value,
                std::span<const ValueField> fields)
{
    if ((definition.attributes & ParameterDefinition::UserDefined) != 0) {
        element.setAttribute(kValueAttribute, ZParameterValueCodec::EncodeUserValue(value));
        return;
    }
    const ValueField* field = FindField(fields, definition.id);
    if (field == nullptr)
        return;
    const QString attribute = QString::fromLatin1(field->attribute);
    switch (field->form) {
    case ValueForm::UnsignedNumber:
        element.setAttribute(attribute, QString::number(value.toUInt()));
        break;
    case ValueForm::Text:
        element.setAttribute(attribute, value.toString());
        break;
    case ValueForm::Time:
        WriteTime(element, attribute, value);
        break;
    case ValueForm::Rates:
        WriteRates(element, value);
        break;
    case ValueForm::Integer:
        element.setAttribute(attribute, QString::number(value.toInt()));
        break;
    }
}

// Unparsable numbers read as 0, absent texts as empty.
QVariant ReadValue(const QDomElement& element, const ParameterDefinition& definition,
                   std::span<const ValueField> fields)
{
    const ValueField* field = FindField(fields, definition.id);
    if ((definition.attributes & ParameterDefinition::UserDefined) != 0 || field == nullptr)
        return ZParameterValueCodec::DecodeUserValue(element.attribute(kValueAttribute));
    const QString attribute = QString::fromLatin1(field->attribute);
    switch (field->form) {
    case ValueForm::UnsignedNumber:
        return element.attribute(attribute).toUInt();
    case ValueForm::Text:
        return element.attribute(attribute);
    case ValueForm::Time:
        return ReadTime(element, attribute);
    case ValueForm::Rates:
        return ReadRates(element);
    case ValueForm::Integer:
        return element.attribute(attribute).toInt();
    }
    return QVariant();
}
}  // namespace

// The element and attribute names of one group in a workbook, with the
// forms of its built-in values.
struct ParameterGroupXmlNames {
    QString definitionTag;
    QString definitionIDAttribute;
    QString definitionAttributesAttribute;
    QString definitionNameAttribute;
    QString rowTag;
    QString rowIDAttribute;
    QUuid numberParameterID;
    std::span<const ValueField> fields;
};

namespace {
const ParameterGroupXmlNames& RunNames()
{
    static const ParameterGroupXmlNames names{QStringLiteral("RunParameterDefinition"),
                                              QStringLiteral("RunParameterID"),
                                              QStringLiteral("RunParameterAttributes"),
                                              QStringLiteral("RunParameterName"),
                                              QStringLiteral("RunParameterSet"),
                                              QStringLiteral("RunParameterID"),
                                              RunNumberParameterID,
                                              kRunFields};
    return names;
}

const ParameterGroupXmlNames& TrialNames()
{
    static const ParameterGroupXmlNames names{QStringLiteral("DataParameterDefinition"),
                                              QStringLiteral("DataParameterID"),
                                              QStringLiteral("DataParameterAttributes"),
                                              QStringLiteral("DataParameterName"),
                                              QStringLiteral("DataParameterSet"),
                                              QStringLiteral("DataParameterID"),
                                              TrialNumberParameterID,
                                              kTrialFields};
    return names;
}
}  // namespace

void ZParameterGroup::SaveToXml(QDomElement& element) const
{
    SaveGroupToXml(element, RunNames());
}

bool ZParameterGroup::LoadFromXml(const QDomElement& element)
{
    LoadGroupFromXml(element, RunNames());
    return true;
}

void ZParameterGroup::SaveTrialGroupToXml(QDomElement& element) const
{
    SaveGroupToXml(element, TrialNames());
}

void ZParameterGroup::LoadTrialGroupFromXml(const QDomElement& element)
{
    LoadGroupFromXml(element, TrialNames());
}

void ZParameterGroup::WriteDefinitions(QDomElement& element, const QString& definitionTag, const QString& idName,
                                       const QString& attributesName, const QString& nameName) const
{
    for (const auto& definition : m_definitions) {
        QDomElement written = AppendChildElement(element, definitionTag);
        written.setAttribute(idName, definition->id.toString());
        written.setAttribute(attributesName, QString::number(static_cast<uint>(definition->attributes)));
        written.setAttribute(nameName, definition->name);
        for (auto it = definition->presets.cbegin(); it != definition->presets.cend(); ++it) {
            if (!it.value().isValid())
                continue;
            QDomElement preset = AppendChildElement(written, kPresetTag);
            preset.setAttribute(kIDAttribute, it.key().toString());
            preset.setAttribute(kValueAttribute, it.value().toString());
            // Beside the text, so that older readers still find the text and
            // a number comes back a number.
            const QString typeName = ZParameterValueCodec::PresetTypeName(it.value());
            if (!typeName.isEmpty())
                preset.setAttribute(kValueTypeAttribute, typeName);
        }
    }
}

void ZParameterGroup::SaveGroupToXml(QDomElement& element, const ParameterGroupXmlNames& names) const
{
    WriteDefinitions(element, names.definitionTag, names.definitionIDAttribute, names.definitionAttributesAttribute,
                     names.definitionNameAttribute);
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        QDomElement written = AppendChildElement(element, names.rowTag);
        written.setAttribute(names.rowIDAttribute, row.key().toString());
        for (const auto& definition : m_definitions) {
            QDomElement value = AppendChildElement(written, kValueTag);
            value.setAttribute(kIDAttribute, definition->id.toString());
            WriteValue(value, *definition, row.value()->value(definition->id), names.fields);
        }
    }
}

void ZParameterGroup::LoadGroupFromXml(const QDomElement& element, const ParameterGroupXmlNames& names)
{
    for (QDomElement definition = element.firstChildElement(names.definitionTag); !definition.isNull();
         definition = definition.nextSiblingElement(names.definitionTag))
        ReadDefinition(definition, names);
    if (!m_definitions.isEmpty()) {
        for (QDomElement row = element.firstChildElement(names.rowTag); !row.isNull();
             row = row.nextSiblingElement(names.rowTag))
            ReadRow(row, names);
    }
    RebuildAltKeyIndex(names.numberParameterID);
}

void ZParameterGroup::ReadDefinition(const QDomElement& element, const ParameterGroupXmlNames& names)
{
    const QUuid id(element.attribute(names.definitionIDAttribute));
    const int attributes = static_cast<int>(element.attribute(names.definitionAttributesAttribute).toUInt());
    const bool userDefined = (attributes & ParameterDefinition::UserDefined) != 0;
    // A reserved parameter that is not the user's has its reserved name,
    // whatever the file says, so it reads back as it was saved.
    const ZDataParameterManager* manager = ZDataParameterManager::Current();
    const QString reserved =
        userDefined || manager == nullptr ? QString() : manager->GetReservedParameterName(id);
    ParameterDefinition* definition = Definition(id);
    if (definition != nullptr) {
        definition->attributes = attributes;
        // A parameter that is neither the user's nor reserved has only the
        // file's name: a repeated element that took the user's flag away
        // keeps the name it had, and it comes back on the next open.
        if (userDefined)
            definition->name = element.attribute(names.definitionNameAttribute);
        else if (!reserved.isEmpty())
            definition->name = reserved;
    } else {
        definition = &MakeDefinition(id, reserved.isEmpty() ? element.attribute(names.definitionNameAttribute) : reserved,
                                     attributes);
    }
    for (QDomElement preset = element.firstChildElement(kPresetTag); !preset.isNull();
         preset = preset.nextSiblingElement(kPresetTag))
        definition->presets.insert(QUuid(preset.attribute(kIDAttribute)),
                                   ZParameterValueCodec::DecodePreset(preset.attribute(kValueAttribute),
                                                                      preset.attribute(kValueTypeAttribute)));
}

void ZParameterGroup::ReadRow(const QDomElement& element, const ParameterGroupXmlNames& names)
{
    auto row = std::make_shared<ParameterRow>();
    for (auto it = m_definitions.cbegin(); it != m_definitions.cend(); ++it)
        row->insert(it.key(), QVariant());
    for (QDomElement value = element.firstChildElement(kValueTag); !value.isNull();
         value = value.nextSiblingElement(kValueTag)) {
        const QUuid parameterID(value.attribute(kIDAttribute));
        const ParameterDefinition* definition = Definition(parameterID);
        row->insert(parameterID, definition != nullptr ? ReadValue(value, *definition, names.fields) : QVariant());
    }
    const QUuid rowID(element.attribute(names.rowIDAttribute));
    if (m_rows.contains(rowID))
        DeleteRow(rowID, false);
    m_rows.insert(rowID, row);
}

void ZParameterGroup::RebuildAltKeyIndex(const QUuid& parameterID)
{
    m_altKeys.remove(parameterID);
    if (!m_definitions.contains(parameterID))
        return;
    m_altKeys.insert(parameterID, std::make_shared<AltKeyIndex>());
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        UpdateAltKey(parameterID, it.key());
}
