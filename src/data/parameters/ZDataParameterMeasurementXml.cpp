#include "data/parameters/ZDataParameterMeasurement.h"

#include "data/parameters/ParameterCodes.h"
#include "data/parameters/ParameterColumnNames.h"
#include "data/parameters/ZDataParameterManager.h"

#include <QtXml/QDomElement>

void ZDataParameterMeasurement::SaveToXml(QDomElement& element) const
{
    // The parameter's values live in the parameter store; the column keeps
    // only its own settings, the symbols of its rows and its aggregates.
    ZDataSource::SaveToXml(element);
    element.setAttribute(ParameterColumnNames::DataGroup, QString::number(GetDataGroup()));
    element.setAttribute(ParameterColumnNames::SourceType, QString::number(m_sourceType));
    element.setAttribute(ParameterColumnNames::AutoDetectNumberFormat,
                         m_autoDetectNumberFormat ? ParameterColumnNames::True : ParameterColumnNames::False);
    if (IsTrialColumn())
        m_trialInfos.SaveToXml(element);
    else
        m_runInfos.SaveToXml(element);
    SaveAggregates(element);
}

bool ZDataParameterMeasurement::LoadFromXml(const QDomElement& element)
{
    if (!ZDataSource::LoadFromXml(element))
        return false;
    SetDataGroup(element.attribute(ParameterColumnNames::DataGroup).toInt());
    bool known = false;
    const int sourceType = element.attribute(ParameterColumnNames::SourceType).toInt(&known);
    m_sourceType = known && sourceType == TrialParameterType ? TrialParameterType : RunParameterType;
    SyncInfos();
    if (IsTrialColumn())
        m_trialInfos.LoadFromXml(element);
    else
        m_runInfos.LoadFromXml(element);
    const QString autoDetect = element.attribute(ParameterColumnNames::AutoDetectNumberFormat);
    m_autoDetectNumberFormat =
        autoDetect.isNull() || autoDetect == ParameterColumnNames::True || autoDetect == QLatin1String("1");
    MakeAcrossDataSets();
    int attributes = 0;
    ZDataParameterManager* manager = ZDataParameterManager::Current();
    if (manager != nullptr && manager->GetDataParameterAttributes(GetEUID(), attributes) == 0) {
        m_isUserEditable = (attributes & UserDefinedAttribute) != 0;
        const QString reserved = manager->GetReservedParameterName(GetEUID());
        if (!m_isUserEditable && !reserved.isEmpty())
            ZDataMeasurement::SetLongName(reserved);
    }
    SubscribeToParameterEvents();
    UpdateValueType(QVariant(), 0);
    EnsureTrialDataSets();
    LoadAggregates(element);
    return true;
}
