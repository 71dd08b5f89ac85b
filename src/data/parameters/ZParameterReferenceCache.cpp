#include "data/parameters/ZParameterReferenceCache.h"

#include <QtXml/QDomElement>

#include "core/support/XmlAttributes.h"

namespace {

const QString kEuidAttribute = QStringLiteral("EUID");
const QString kSourceTypeAttribute = QStringLiteral("DataMeasSourceType");
const QString kCacheTypeAttribute = QStringLiteral("DataParamCacheType");

}  // namespace

ZParameterReferenceCache::ZParameterReferenceCache() = default;

void ZParameterReferenceCache::SaveToXml(QDomElement& element) const
{
    // The file-backed attributes only: a reference cache has no data offset.
    ZStorageCacheBase::SaveToXml(element);
    element.setAttribute(kEuidAttribute, m_euid.toString());
    WriteIntAttribute(element, kSourceTypeAttribute, m_sourceType);
    WriteIntAttribute(element, kCacheTypeAttribute, m_cacheType);
}

bool ZParameterReferenceCache::LoadFromXml(const QDomElement& element)
{
    const bool loaded = ZDataCache::LoadFromXml(element);
    m_euid = QUuid(element.attribute(kEuidAttribute));
    m_sourceType = 0;
    ReadIntAttribute(element, kSourceTypeAttribute, m_sourceType);
    m_cacheType = 0;
    ReadIntAttribute(element, kCacheTypeAttribute, m_cacheType);
    return loaded;
}

QUuid ZParameterReferenceCache::GetReferencedID() const
{
    return m_euid;
}

std::unique_ptr<ZStorageCacheBase> ZParameterReferenceCache::CreateEmpty() const
{
    auto empty = std::make_unique<ZParameterReferenceCache>();
    empty->m_euid = m_euid;
    empty->m_sourceType = m_sourceType;
    empty->m_cacheType = m_cacheType;
    return empty;
}
