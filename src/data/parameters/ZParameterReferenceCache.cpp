#include "data/parameters/ZParameterReferenceCache.h"

#include <QtCore/QVariant>
#include <QtXml/QDomElement>

#include <limits>

#include "core/support/XmlAttributes.h"
#include "core/text/ZNumberFormatter.h"
#include "data/parameters/ParameterCodes.h"
#include "data/parameters/ReferenceCacheNames.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

namespace {

// A null value is empty, a double is taken as it is, anything else is read
// as locale number text.
ZDataResultCode ToDataValue(const QVariant& value, ZDataValue& out)
{
    out.Clear();
    if (value.isNull() || !value.isValid())
        return ZDataResultCode::NoError;
    if (value.userType() == QMetaType::Double) {
        out = value.toDouble();
        return ZDataResultCode::NoError;
    }
    bool error = false;
    const double number = ZNumberFormatter::ParseNumberLocal(value.toString(), &error);
    if (error)
        return ZDataResultCode::InvalidValue;
    out = number;
    return ZDataResultCode::NoError;
}

QVariant FromDataValue(const ZDataValue& value)
{
    if (!value.IsPresent())
        return QVariant();
    return value.IsImaginary() ? std::numeric_limits<double>::quiet_NaN() : value.GetStoredValue();
}

QVariant FromText(const ZStringDataValue& text)
{
    return text.IsPresent() ? QVariant(text.GetText()) : QVariant();
}

}  // namespace

ZParameterReferenceCache::ZParameterReferenceCache() = default;

ZParameterReferenceCache::ZParameterReferenceCache(const QUuid& euid, int sourceType, int cacheType)
    : m_euid(euid), m_sourceType(sourceType), m_cacheType(cacheType)
{
}

void ZParameterReferenceCache::SaveToXml(QDomElement& element) const
{
    // The file-backed attributes only: a reference cache has no data offset.
    ZStorageCacheBase::SaveToXml(element);
    element.setAttribute(ReferenceCacheNames::Euid, m_euid.toString());
    WriteIntAttribute(element, ReferenceCacheNames::SourceType, m_sourceType);
    WriteIntAttribute(element, ReferenceCacheNames::CacheType, m_cacheType);
}

bool ZParameterReferenceCache::LoadFromXml(const QDomElement& element)
{
    const bool loaded = ZBaseReferenceCache::LoadFromXml(element);
    m_euid = QUuid(element.attribute(ReferenceCacheNames::Euid));
    m_sourceType = 0;
    ReadIntAttribute(element, ReferenceCacheNames::SourceType, m_sourceType);
    m_cacheType = 0;
    ReadIntAttribute(element, ReferenceCacheNames::CacheType, m_cacheType);
    return loaded;
}

QUuid ZParameterReferenceCache::GetReferencedID() const
{
    return m_euid;
}

bool ZParameterReferenceCache::ReadsStoredReferences() const
{
    return m_cacheType == 2;
}

bool ZParameterReferenceCache::IsRunDataReference() const
{
    return false;
}

ZDataResultCode ZParameterReferenceCache::LookUpRow(int number, QVariant& value) const
{
    ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (manager == nullptr || manager->GetParameterValueByNumber(m_euid, static_cast<uint>(number), value) != 0)
        return ZDataResultCode::UndefinedResult;
    return ZDataResultCode::NoError;
}

ZDataResultCode ZParameterReferenceCache::LookUpPreset(int trialNumber, QVariant& preset) const
{
    const ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (manager == nullptr)
        return ZDataResultCode::UndefinedResult;
    const int result =
        manager->GetParameterPreset(m_euid, manager->GetTrialIDForTrialNumber(static_cast<uint>(trialNumber)), preset);
    if (result == kNoPreset) {
        preset = QVariant();
        return ZDataResultCode::NoError;
    }
    return result == 0 ? ZDataResultCode::NoError : ZDataResultCode::UndefinedResult;
}

ZDataResultCode ZParameterReferenceCache::GetValueForNumber(int number, ZDataValue& out) const
{
    out.Clear();
    QVariant value;
    const ZDataResultCode result = LookUpRow(number, value);
    return result == ZDataResultCode::NoError ? ToDataValue(value, out) : result;
}

ZDataResultCode ZParameterReferenceCache::GetTextForNumber(int number, ZStringDataValue& out) const
{
    out.Clear();
    QVariant value;
    const ZDataResultCode result = LookUpRow(number, value);
    if (result == ZDataResultCode::NoError)
        out = value.toString();
    return result;
}

ZDataResultCode ZParameterReferenceCache::GetValueForTrial(int trialNumber, ZDataValue& out) const
{
    out.Clear();
    QVariant preset;
    const ZDataResultCode result = LookUpPreset(trialNumber, preset);
    return result == ZDataResultCode::NoError ? ToDataValue(preset, out) : result;
}

ZDataResultCode ZParameterReferenceCache::GetTextForTrial(int trialNumber, ZStringDataValue& out) const
{
    out.Clear();
    QVariant preset;
    const ZDataResultCode result = LookUpPreset(trialNumber, preset);
    if (result == ZDataResultCode::NoError && preset.isValid())
        out = preset.toString();
    return result;
}

ZDataResultCode ZParameterReferenceCache::SetValueForNumber(int number, const ZDataValue& value)
{
    ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (manager == nullptr ||
        manager->SetParameterValueByNumberDeferred(static_cast<uint>(number), m_euid, FromDataValue(value)) != 0)
        return ZDataResultCode::UndefinedResult;
    return ZDataResultCode::NoError;
}

ZDataResultCode ZParameterReferenceCache::SetTextForNumber(int number, const ZStringDataValue& text)
{
    ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (manager == nullptr ||
        manager->SetParameterValueByNumberDeferred(static_cast<uint>(number), m_euid, FromText(text)) != 0)
        return ZDataResultCode::UndefinedResult;
    return ZDataResultCode::NoError;
}

ZDataResultCode ZParameterReferenceCache::SetValueForTrial(int trialNumber, const ZDataValue& value)
{
    return SetPreset(trialNumber, FromDataValue(value));
}

ZDataResultCode ZParameterReferenceCache::SetTextForTrial(int trialNumber, const ZStringDataValue& text)
{
    return SetPreset(trialNumber, FromText(text));
}

ZDataResultCode ZParameterReferenceCache::SetPreset(int trialNumber, const QVariant& value)
{
    ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (manager == nullptr)
        return ZDataResultCode::UndefinedResult;
    const QUuid trialID = manager->GetTrialIDForTrialNumber(static_cast<uint>(trialNumber));
    return manager->SetParameterPresetDeferred(m_euid, trialID, value) == 0 ? ZDataResultCode::NoError
                                                                            : ZDataResultCode::UndefinedResult;
}

ZDataResultCode ZParameterReferenceCache::WriteThroughValue(unsigned index, const ZDataValue& value)
{
    if (m_cacheType != 0)
        return ZBaseReferenceCache::WriteThroughValue(index, value);
    ZDataValue current;
    const ZDataResultCode read = GetValue(index, current);
    if (read != ZDataResultCode::NoError)
        return read;
    return ZDataCache::SetValue(index, value);
}

std::unique_ptr<ZStorageCacheBase> ZParameterReferenceCache::CreateEmpty() const
{
    return std::make_unique<ZParameterReferenceCache>(m_euid, m_sourceType, m_cacheType);
}
