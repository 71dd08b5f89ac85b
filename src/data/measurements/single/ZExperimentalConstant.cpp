#include "data/measurements/single/ZExperimentalConstant.h"

#include "core/support/XmlAttributes.h"
#include "data/values/DataSourceTypes.h"

namespace {
const QString kConstantTypeAttribute = QStringLiteral("ConstantType");
const QString kIsUserDefinedAttribute = QStringLiteral("IsUserDefined");
}  // namespace

ZExperimentalConstant::ZExperimentalConstant() = default;

ZExperimentalConstant::ZExperimentalConstant(const QUuid& euid, bool userDefined)
    : ZSingleValueDataSourceFace<ZData::IExperimentalConstant>(euid), m_userDefined(userDefined)
{
}

ZExperimentalConstant::~ZExperimentalConstant()
{
    AnnounceDestruction();
}

int ZExperimentalConstant::GetDataSourceType() const
{
    return ZDataSourceType::ExperimentalConstant;
}

void ZExperimentalConstant::SaveToXml(QDomElement& element) const
{
    ZSingleValueDataSource::SaveToXml(element);
    WriteIntAttribute(element, kConstantTypeAttribute, m_constantType);
    WriteBoolAttribute(element, kIsUserDefinedAttribute, m_userDefined);
}

bool ZExperimentalConstant::LoadFromXml(const QDomElement& element)
{
    if (!ZSingleValueDataSource::LoadFromXml(element))
        return false;
    ReadBoolAttribute(element, kIsUserDefinedAttribute, m_userDefined);
    m_constantType = 0;
    ReadIntAttribute(element, kConstantTypeAttribute, m_constantType);
    return true;
}
