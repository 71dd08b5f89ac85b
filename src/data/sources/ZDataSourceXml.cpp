/*
 * Writes a column's state to an XML element and reads it back. SaveToXml puts scalar settings in
 * attributes and the number formatter and relationships in further XML; LoadFromXml reads the same
 * names, with its own rule for each value that is absent. Names are restored only if
 * KeepsSavedNames allows it or the sensor column is marked virtual. Accuracy has its own pair,
 * SaveAccuracy and LoadAccuracy, because the accuracy type decides what the minimum and maximum
 * attributes contain. Loading goes partly through setters, which can raise events, and partly
 * straight into fields.
 */
#include "data/sources/ZDataSource.h"

#include "core/support/XmlAttributes.h"
#include "core/text/ZLocaleSettings.h"
#include "core/text/ZNumberFormatterXml.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/UnitIds.h"

namespace {

// Attribute and element names of the column's XML element.
const QString kMeasurementName = QStringLiteral("MeasurementName");
// These texts are the saved format. After a change to one, elements written earlier read as if the
// attribute were absent.
const QString kLongName = QStringLiteral("LongName");
const QString kShortName = QStringLiteral("ShortName");
const QString kSymbolName = QStringLiteral("SymbolName");
const QString kShowMeasurementSymbol = QStringLiteral("ShowMeasurementSymbol");
const QString kBaseUnit = QStringLiteral("BaseUnit");
const QString kDefaultUnit = QStringLiteral("DefaultUnit");
const QString kNamingConvention = QStringLiteral("NamingConvention");
const QString kEUID = QStringLiteral("EUID");
const QString kGenericType = QStringLiteral("GenericType");
const QString kCustomGenericTypeString = QStringLiteral("CustomGenMeasTypeString");
const QString kVisible = QStringLiteral("Visible");
const QString kCustomUnitString = QStringLiteral("CustomUnitString");
const QString kShowUnits = QStringLiteral("ShowUnits");
const QString kDefaultMinimumDisplayValue = QStringLiteral("DefaultMinimumDisplayValue");
const QString kDefaultMaximumDisplayValue = QStringLiteral("DefaultMaximumDisplayValue");
const QString kDefaultAccuracy = QStringLiteral("DefaultAccuracy");
const QString kUsePreferredColor = QStringLiteral("UsePreferredColor");
const QString kPreferredColor = QStringLiteral("PreferredColor");
const QString kAccuracyType = QStringLiteral("AccuracyType");
const QString kMinAccuracy = QStringLiteral("MinAccuracy");
const QString kMaxAccuracy = QStringLiteral("MaxAccuracy");
// LoadFromXml looks at this attribute for sensor measurements only; SaveToXml does not write it.
const QString kMeasurementIsVirtual = QStringLiteral("MeasurementIsVirtual");
const QString kRelationship = QStringLiteral("DataSourceRelationship");
const QString kRelationshipType = QStringLiteral("RelationshipType");
const QString kRelationshipDataSourceType = QStringLiteral("RelationshipDataSourceType");
const QString kRelationshipDataSourceID = QStringLiteral("RelationshipDataSourceID");

// Accuracy type whose errors come from the two reference columns.
constexpr int kAccuracyFromReferences = 3;
// A generic type of older workbooks and the one that replaced it.
constexpr int kRetiredGenericType = 71;
// A column loaded with generic type 71 holds 34 from then on, and so is saved as 34.
constexpr int kReplacingGenericType = 34;

// The attribute's value; the fallback when it is absent or not a number of
// its kind.
int IntOr(const QDomElement& element, const QString& name, int fallback)
{
    // The reader overwrites its last argument only on success, so the local copy of the fallback
    // doubles as the result.
    ReadIntAttribute(element, name, fallback);
    return fallback;
}

bool BoolOr(const QDomElement& element, const QString& name, bool fallback)
{
    ReadBoolAttribute(element, name, fallback);
    return fallback;
}

// A text that is not a number reads 0, as an absent one does.
double DoubleOrZero(const QDomElement& element, const QString& name)
{
    double value = 0.0;
    ReadDoubleAttribute(element, name, value);
    return value;
}

// The reference a saved EUID stands for: the column as a whole, no unit.
ZDataToken ReferenceToColumn(const QString& euidText)
{
    // QUuid turns text it cannot parse, including an empty one, into the null id, so a missing
    // attribute gives a reference with a null EUID rather than an error.
    return ZDataToken(QUuid(euidText), QUuid(), 0, UnitIds::NoUnit);
}

}  // namespace

void ZDataSource::SaveToXml(QDomElement& element) const
{
    // Names are saved as the getters answer them, not as the raw fields hold them.
    element.setAttribute(kMeasurementName, GetMeasurementName());
    element.setAttribute(kLongName, GetLongName());
    element.setAttribute(kShortName, GetShortName());
    element.setAttribute(kSymbolName, GetSymbolName());
    WriteBoolAttribute(element, kShowMeasurementSymbol, m_showMeasurementSymbol);
    WriteIntAttribute(element, kBaseUnit, m_baseUnit);
    WriteIntAttribute(element, kDefaultUnit, m_defaultUnit);
    WriteIntAttribute(element, kNamingConvention, m_namingConvention);
    element.setAttribute(kEUID, m_euid.toString());
    WriteIntAttribute(element, kGenericType, m_genericType);
    if (m_genericType == CustomGenericType)
        element.setAttribute(kCustomGenericTypeString, m_customGenericTypeString);
    WriteBoolAttribute(element, kVisible, m_visible);
    // The optional is dereferenced on the next line, so HasCustomUnits must answer true only while
    // it holds a text.
    if (HasCustomUnits())
        element.setAttribute(kCustomUnitString, *m_customUnitString);
    WriteBoolAttribute(element, kShowUnits, m_showUnits);
    WriteDoubleAttribute(element, kDefaultMinimumDisplayValue, m_accuracy.defaultMinimumDisplayValue);
    WriteDoubleAttribute(element, kDefaultMaximumDisplayValue, m_accuracy.defaultMaximumDisplayValue);
    WriteDoubleAttribute(element, kDefaultAccuracy, m_accuracy.defaultAccuracy);
    WriteBoolAttribute(element, kUsePreferredColor, m_usePreferredColor);
    // Written as unsigned decimal digits, the form LoadFromXml parses with toUInt: a value of 255
    // is saved as "255".
    element.setAttribute(kPreferredColor, QString::number(m_preferredColor));
    WriteIntAttribute(element, kAccuracyType, m_accuracy.accuracyType);
    SaveAccuracy(element);
    SaveNumberFormatterToXml(element, QString::fromLatin1(kDataSourceNumberFormatterElement), m_numberFormatter);
    // Relationships parked in m_deletedRelationships are not written, so a column deleted but
    // still restorable is absent from the saved list.
    for (const ZDataSourceRelationship& relationship : m_relationships) {
        QDomElement child = AppendChildElement(element, kRelationship);
        WriteIntAttribute(child, kRelationshipType, relationship.RelationshipType);
        WriteIntAttribute(child, kRelationshipDataSourceType, relationship.RelationshipDataSourceType);
        child.setAttribute(kRelationshipDataSourceID, relationship.RelationshipDataSourceID.toString());
    }
}

void ZDataSource::SaveAccuracy(QDomElement& element) const
{
    const int type = m_accuracy.accuracyType;
    // With type 3 the two attributes hold EUIDs, otherwise numbers. Only the EUID of a reference
    // is saved; its data set and unit are not, and ReferenceToColumn fills them with a null id and
    // no unit on loading.
    if (type == kAccuracyFromReferences) {
        element.setAttribute(kMinAccuracy, m_accuracy.minAccuracyReference.GetEUID().toString());
        element.setAttribute(kMaxAccuracy, m_accuracy.maxAccuracyReference.GetEUID().toString());
        return;
    }
    // With type 0 the minimum written is the default accuracy and the maximum is the current
    // maximum, as the two getters answer that type.
    WriteDoubleAttribute(element, kMinAccuracy, GetMinAccuracy(type));
    WriteDoubleAttribute(element, kMaxAccuracy, GetMaxAccuracy(type));
}

// Decides whether loading may replace the column's present names with the saved ones. Localized
// names always allow it; otherwise sensor columns depend on their error state, and time columns
// and experimental constants refuse.
bool ZDataSource::KeepsSavedNames() const
{
    if (ZLocaleSettings::Instance().UsesLocalizedNames())
        return true;
    const int type = GetDataSourceType();
    if (IsSensorSourceType(type)) {
        bool flag = false;
        // Both the answer and the flag must be true. The && makes sure flag is read after the call
        // has had its chance to set it. The interface pointer is used unchecked, so a column class
        // must supply one.
        return GetDataSourceInterface()->QueryErrorState(flag) && flag;
    }
    return type != ZDataSourceType::Time && type != ZDataSourceType::ExperimentalConstant;
}

bool ZDataSource::LoadFromXml(const QDomElement& element)
{
    // The one case that fails, and it leaves the column untouched. Any other element returns true,
    // even with attributes missing.
    if (element.isNull())
        return false;

    const bool isVirtual = GetDataSourceType() == ZDataSourceType::SensorMeasurement &&
                           BoolOr(element, kMeasurementIsVirtual, false);
    if (isVirtual || KeepsSavedNames())
        LoadNames(element);

    const int genericType = IntOr(element, kGenericType, 0);
    // The type is assigned directly instead of through SetGenericTypeAndBaseUnit, so
    // NoteNamesChanged is called by hand afterwards.
    m_genericType = genericType == kRetiredGenericType ? kReplacingGenericType : genericType;
    NoteNamesChanged();
    if (m_genericType == CustomGenericType && element.hasAttribute(kCustomGenericTypeString))
        m_customGenericTypeString = element.attribute(kCustomGenericTypeString);

    // A missing or malformed EUID leaves the column with the null id.
    m_euid = QUuid(element.attribute(kEUID));

    // An absent attribute clears the optional, which keeps "no custom unit" apart from a custom
    // unit with an empty text.
    if (element.hasAttribute(kCustomUnitString))
        m_customUnitString = element.attribute(kCustomUnitString);
    else
        m_customUnitString.reset();

    SetShowMeasurementSymbol(BoolOr(element, kShowMeasurementSymbol, false));
    // Absent values are treated differently from here on: visibility and base unit keep what the
    // column has, while the default unit and naming convention become 0 and the show flags become
    // false.
    bool visible = true;
    if (ReadBoolAttribute(element, kVisible, visible))
        SetVisible(visible);
    m_baseUnit = IntOr(element, kBaseUnit, m_baseUnit);
    SetDefaultUnit(IntOr(element, kDefaultUnit, 0));
    SetNamingConvention(IntOr(element, kNamingConvention, 0));
    SetShowUnits(BoolOr(element, kShowUnits, false));

    // "DefaultPrecision" of older workbooks is not used any more.
    SetDefaultMinimumDisplayValue(DoubleOrZero(element, kDefaultMinimumDisplayValue));
    SetDefaultMaximumDisplayValue(DoubleOrZero(element, kDefaultMaximumDisplayValue));
    // Unlike the display limits, which fall back to 0, an absent or unreadable default accuracy
    // leaves the present one in place.
    double accuracy = 0.0;
    if (ReadDoubleAttribute(element, kDefaultAccuracy, accuracy))
        SetDefaultAccuracy(accuracy);
    LoadAccuracy(element);

    // Loading starts from a fresh formatter, so settings the XML does not supply come from the
    // defaults and not from the column's previous formatter.
    ZNumberFormatter formatter;
    LoadNumberFormatterFromXml(element, QString::fromLatin1(kDataSourceNumberFormatterElement), formatter);
    SetNumberFormatter(formatter);

    m_usePreferredColor = BoolOr(element, kUsePreferredColor, false);
    // Set before parsing, so absent, negative or non-decimal text ends as kNoColor. The separate
    // isColor flag is needed because toUInt answers 0 on failure, and "0" is also a valid value.
    m_preferredColor = kNoColor;
    bool isColor = false;
    const ColorValue color = element.attribute(kPreferredColor).toUInt(&isColor);
    if (isColor)
        m_preferredColor = color;

    // Appended directly, not through AddRelationship: the related column need not be in the
    // repository yet, and no handler is attached to its deletion event here.
    for (QDomElement child = element.firstChildElement(kRelationship); !child.isNull();
         child = child.nextSiblingElement(kRelationship)) {
        if (!child.hasAttribute(kRelationshipDataSourceID))
            continue;
        // Starts with both types at -1, which stay when their attributes are absent or unreadable;
        // only a child without the related id is skipped.
        ZDataSourceRelationship relationship;
        ReadIntAttribute(child, kRelationshipType, relationship.RelationshipType);
        ReadIntAttribute(child, kRelationshipDataSourceType, relationship.RelationshipDataSourceType);
        relationship.RelationshipDataSourceID = QUuid(child.attribute(kRelationshipDataSourceID));
        m_relationships.append(relationship);
    }
    return true;
}

void ZDataSource::LoadNames(const QDomElement& element)
{
    // An absent name attribute reads as an empty text and is passed on, so it replaces the present
    // name rather than keeping it.
    SetLongName(element.attribute(kLongName));
    SetShortName(element.attribute(kShortName));
    SetSymbolName(element.attribute(kSymbolName));
    m_measurementName = element.attribute(kMeasurementName);
}

void ZDataSource::LoadAccuracy(const QDomElement& element)
{
    int type = 0;
    // Without a readable accuracy type the minimum and maximum attributes are ignored, since
    // nothing tells whether they hold numbers or EUIDs.
    if (!ReadIntAttribute(element, kAccuracyType, type))
        return;
    SetAccuracyType(type);
    if (type == kAccuracyFromReferences) {
        SetMaxAccuracyReference(ReferenceToColumn(element.attribute(kMaxAccuracy)));
        SetMinAccuracyReference(ReferenceToColumn(element.attribute(kMinAccuracy)));
        return;
    }
    // The type just read also picks the slot: type 1 with MinAccuracy 0.5 sets both the type 1
    // minimum and the current minimum to 0.5. Each setter notifies on its own, so one load can
    // raise several events.
    SetMaxAccuracy(DoubleOrZero(element, kMaxAccuracy), type);
    SetMinAccuracy(DoubleOrZero(element, kMinAccuracy), type);
}
