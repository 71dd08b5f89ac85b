/*
 * Saves the repository into an XML element: selections, built-in columns, the remaining data
 * sources, elements kept from the last load, run parameters and the current trial id. The written
 * mark on each column ties the steps together: it is set as a column is saved, makes
 * SaveDataSources pass over that column, and is cleared at the end for the next save.
 */
#include "data/repository/ZDataRepository.h"

#include "core/support/XmlAttributes.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/measurements/clocks/ZDataTimer.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/RepositoryXmlNames.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"

#include <QtXml/QDomDocument>

#include <algorithm>

namespace {

// A sensor column that shows another sensor column's hardware measurement.
bool IsVirtualSensorColumn(const ZDataSource* source)
{
    // The cast gives null for a column of any other class, which then counts as not virtual.
    const auto* sensor = dynamic_cast<const ZSensorMeasurement*>(source);
    return sensor != nullptr && !sensor->GetRealSensorMeasurementID().isNull();
}

}  // namespace

void ZDataRepository::SaveToXml(QDomElement& element)
{
    if (element.isNull())
        return;
    QDomDocument document = element.ownerDocument();
    QDomElement selections = document.createElement(RepositoryXml::SelectionManager);
    // The selections element is appended even without a manager, and is then empty; the run
    // parameters below work the same way.
    if (ZSelectionManager* manager = ZSelectionManager::Instance())
        manager->SaveToXml(selections);
    element.appendChild(selections);
    for (const auto& [tag, column] : SavedBuiltInColumns()) {
        if (column == nullptr)
            continue;
        QDomElement child = document.createElement(tag);
        column->SaveToXml(child);
        // Keeps SaveDataSources from writing this column a second time if it is also in
        // m_dataSources.
        column->SetWritten(true);
        element.appendChild(child);
    }
    SaveDataSources(element);
    // Must come after SaveDataSources, which reads the marks. A mark left standing would drop the
    // column from the next save.
    for (ZDataSource* source : m_dataSources)
        if (!source->IsDeleted())
            source->SetWritten(false);
    // What the last load could not restore goes back as it came, unless its
    // column came meanwhile and was written above.
    for (const QDomElement& unrestored : m_unrestoredSourceElements)
        if (!HoldsLiveColumnOf(unrestored))
            element.appendChild(document.importNode(unrestored, true));
    QDomElement parameters = document.createElement(RepositoryXml::RunParameters);
    if (ZDataParameterManager* manager = GetDataParameterManager())
        manager->SaveToXml(parameters);
    element.appendChild(parameters);
    element.setAttribute(RepositoryXml::CurrentTrialId, m_currentTrialId.toString());
}

// The element's own column, not one of another kind that shares its EUID
// (a sensor that was not plugged in stays in the workbook beside it).
bool ZDataRepository::HoldsLiveColumnOf(const QDomElement& unrestored) const
{
    const QUuid euid(unrestored.attribute(RepositoryXml::Euid));
    int type = 0;
    ReadIntAttribute(unrestored, RepositoryXml::SourceType, type);
    // Id and type must both match. An element of type 1 beside a live column with the same id but
    // type 3 finds no match and is written back; a deleted column never matches.
    return std::any_of(m_dataSources.cbegin(), m_dataSources.cend(), [&euid, type](const ZDataSource* source) {
        return !source->IsDeleted() && source->GetEUID() == euid &&
               source->GetDataSourceType() == type;
    });
}

QList<QPair<QString, ZDataSource*>> ZDataRepository::SavedBuiltInColumns() const
{
    // Pairs are saved in this order. A column may be null here, since SaveToXml skips those.
    return {{RepositoryXml::MasterTime, m_masterTime},
            {RepositoryXml::MasterDateTime, m_masterDateTime},
            {RepositoryXml::DataTimer, static_cast<ZDataSource*>(GetDataTimerObject())}};
}

void ZDataRepository::SaveDataSources(QDomElement& element)
{
    QDomDocument document = element.ownerDocument();
    for (ZDataSource* source : m_dataSources) {
        if (source->IsDeleted() || !source->IsPersistent() || source->IsWritten())
            continue;
        // The master index and wavelength columns are made anew at start-up.
        if (source == m_masterIndex || source == m_masterWavelength)
            continue;
        QDomElement child = document.createElement(RepositoryXml::DataSource);
        // HoldsLiveColumnOf compares this attribute if the element comes back as one that could
        // not be restored.
        WriteIntAttribute(child, RepositoryXml::SourceType, source->GetDataSourceType());
        WriteBoolAttribute(child, RepositoryXml::IsVirtual, IsVirtualSensorColumn(source));
        source->SaveToXml(child);
        source->SetWritten(true);
        element.appendChild(child);
    }
}
