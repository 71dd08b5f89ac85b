/*
 * Restores the repository from a saved XML element: the run parameters first, then the built-in
 * columns, the data source elements, the selections, the constant definitions and last the current
 * trial. A data source element is either loaded into a column that is already registered or turned
 * into a new column, which is loaded first and registered after that. Elements that could not be
 * restored are collected in m_unrestoredSourceElements for the next save. Loading in place can
 * change a column's EUID, so the source index is invalidated after it and before the next lookup.
 */
#include "data/repository/ZDataRepository.h"

#include "core/support/XmlAttributes.h"
#include "core/text/ZLocaleSettings.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculated/ZDataParameterCalculationMeasurement.h"
#include "data/calculated/ZModelRangeMeasurement.h"
#include "data/measurements/clocks/ZClockTimerMeasurement.h"
#include "data/measurements/base/ZConfigurableMeasurement.h"
#include "data/measurements/single/ZExperimentalConstant.h"
#include "data/measurements/single/ZImmediateCalculation.h"
#include "data/measurements/independent/ZIndependentMeasurement.h"
#include "data/measurements/independent/ZIndexMeasurement.h"
#include "data/measurements/entered/ZSenseAndControlMeasurement.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/measurements/video/ZSnapshotMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/measurements/video/ZVideoAnalysisMeasurement.h"
#include "data/measurements/video/ZVideoDataSource.h"
#include "data/measurements/video/ZVideoSnapshotDataSource.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/parameters/ZDataParameterMeasurement.h"
#include "data/repository/RepositoryXmlNames.h"
#include "data/repository/SourceIndex.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QDebug>
#include <QtCore/QUuid>

#include <initializer_list>

namespace {

// Passed to GetDataSetsForGroups when sensor columns report the run numbers that LoadDataSources
// later hands to BuildAliases.
constexpr int RunDataSetsFilter = 1;

// An empty column of a kind that is made from its element and then loaded;
// null for the codes that are skipped. Video sources keep the element's
// EUID, which their video measurements refer to.
ZDataSource* MakeColumnToLoad(int type, const QDomElement& element)
{
    // The caller owns the new column until AddDataSourceObject accepts it. A SensorMeasurement
    // would end in the default here, but LoadDataSourceElement branches off to LoadSensorElement
    // before it gets this far.
    switch (type) {
    case ZDataSourceType::ExperimentalConstant:
        return new ZExperimentalConstant();
    case ZDataSourceType::Video:
        return new ZVideoDataSource(QUuid(element.attribute(RepositoryXml::Euid)));
    case ZDataSourceType::VideoSnapshot:
        return new ZVideoSnapshotDataSource(QUuid(element.attribute(RepositoryXml::Euid)));
    case ZDataSourceType::VideoAnalysis:
        return new ZVideoAnalysisMeasurement();
    case ZDataSourceType::Snapshot:
        return new ZSnapshotMeasurement();
    case ZDataSourceType::ImmediateCalculation:
        return new ZImmediateCalculation(QUuid());
    case ZDataSourceType::UserEnteredData:
        return new ZUserEnteredDataMeasurement();
    case ZDataSourceType::ClockTimer:
        return new ZClockTimerMeasurement();
    case ZDataSourceType::Configurable:
        return new ZConfigurableMeasurement();
    case ZDataSourceType::SenseAndControl:
        return new ZSenseAndControlMeasurement();
    case ZDataSourceType::RunDataParameter:
    case ZDataSourceType::TrialDataParameter:
        return new ZDataParameterMeasurement();
    case ZDataSourceType::ModelRange:
        return new ZModelRangeMeasurement(QUuid());
    case ZDataSourceType::Calculation:
        return new ZCalculationMeasurement(QUuid());
    case ZDataSourceType::RunParameterCalculation:
    case ZDataSourceType::TrialParameterCalculation:
        return new ZDataParameterCalculationMeasurement();
    default:
        return nullptr;
    }
}

// Begins or ends the batch mode of these independent columns, in the order
// given.
void SetBatchUpdate(std::initializer_list<ZDataSource*> sources, bool begin)
{
    // The two classes each have their own batch methods, so each needs its own cast. A null
    // pointer, or a source of another kind, fails both casts and is passed over, so a master
    // column may be missing.
    for (ZDataSource* source : sources) {
        if (auto* column = dynamic_cast<ZIndependentMeasurement*>(source))
            begin ? column->BeginBatchUpdate() : column->EndBatchUpdate();
        else if (auto* index = dynamic_cast<ZIndexMeasurement*>(source))
            begin ? index->BeginBatchUpdate() : index->EndBatchUpdate();
    }
}

bool IsVideoSource(int type)
{
    // VideoAnalysis and Snapshot answer false: they are measurements, not sources, and are made
    // new from their element without a lookup for a live object.
    return type == ZDataSourceType::Video || type == ZDataSourceType::VideoSnapshot;
}

bool RegistersMissingRuns(int type)
{
    // LoadDataSourceElement casts the columns of these types to ZUserEnteredDataMeasurement with a
    // static_cast. A type may be added here only if MakeColumnToLoad gives it that class or one
    // derived from it.
    return type == ZDataSourceType::UserEnteredData || type == ZDataSourceType::SenseAndControl;
}

// The null id means "no source" and matches every other null id, so no
// column may live under it. Nothing can refer to a column by the null id,
// and its data sets take their tokens from the column when it is loaded: a
// column saved without an id (or with the null one) is loaded from a copy of
// its element under a fresh id, and two such columns never match.
QDomElement WithUsableEuid(const QDomElement& element, int type)
{
    // QUuid reads a missing attribute, or text that is no id, as the null id, so both cases go on
    // to the copy.
    if (!QUuid(element.attribute(RepositoryXml::Euid)).isNull())
        return element;
    // QDomElement objects share their node, so setting the attribute on the element itself would
    // change the caller's document. The deep clone brings the children along, which the load
    // needs.
    QDomElement copy = element.cloneNode(true).toElement();
    const QUuid fresh = QUuid::createUuid();
    copy.setAttribute(RepositoryXml::Euid, fresh.toString());
    qWarning().noquote() << QStringLiteral("ZDataRepository::LoadDataSources: the column \"%1\" of type %2 has no "
                                           "EUID; it takes the fresh id %3")
                                .arg(element.attribute(RepositoryXml::LongName))
                                .arg(type)
                                .arg(fresh.toString());
    // If the column can't be loaded afterwards, it is this copy, with its fresh id, that is kept
    // for the next save.
    return copy;
}

}  // namespace

void ZDataRepository::LoadFromXml(const QDomElement& element)
{
    // Elements kept from an earlier load must not get into the next save of this document.
    m_unrestoredSourceElements.Clear();
    RemoveDefinitionConstants();
    // An absent child reaches the manager as a null element, whereas a built-in column below is
    // left as it is when its child is absent.
    if (ZDataParameterManager* manager = GetDataParameterManager())
        manager->LoadFromXml(element.firstChildElement(RepositoryXml::RunParameters));
    for (const auto& [tag, column] : SavedBuiltInColumns()) {
        const QDomElement child = element.firstChildElement(tag);
        if (column != nullptr && !child.isNull())
            column->LoadFromXml(child);
    }
    // Loading a registered column in place may give it another EUID.
    m_sourceIndex->Invalidate();
    // The independent columns rebuild their associations once, at the end.
    SetBatchUpdate({m_masterTime, m_masterDateTime, m_masterIndex, m_masterWavelength}, true);
    LoadDataSources(element);
    // Ends the batches in another order than they began: the date-time column comes before the
    // time column here. SetBatchUpdate works through the list from left to right, so the order
    // written here is the order in which the columns rebuild.
    SetBatchUpdate({m_masterDateTime, m_masterTime, m_masterIndex, m_masterWavelength}, false);
    if (ZSelectionManager* manager = ZSelectionManager::Instance())
        manager->LoadFromXml(element.firstChildElement(RepositoryXml::SelectionManager));
    // Must follow LoadDataSources, because only then is it known which constants the workbook
    // brought and which definitions are still missing.
    InstantiateConstantDefinitions();
    if (element.hasAttribute(RepositoryXml::CurrentTrialId)) {
        // An attribute that is present decides even if its text is no valid id: the current trial
        // is then the null id, not trial 1.
        m_currentTrialId = QUuid(element.attribute(RepositoryXml::CurrentTrialId));
    } else {
        const ZDataParameterManager* manager = GetDataParameterManager();
        m_currentTrialId = manager != nullptr ? manager->GetTrialIDForTrialNumber(1) : QUuid();
    }
}

void ZDataRepository::RemoveDefinitionConstants()
{
    // Constants that are not the user's come from the definitions; the
    // workbook's own copies and then the missing definitions replace them.
    QList<QUuid> euids;
    // The ids are collected first, since deleting inside this loop could change m_dataSources
    // while it is being walked.
    for (const ZDataSource* source : m_dataSources) {
        if (IsDefinitionConstant(source))
            euids.append(source->GetEUID());
    }
    for (const QUuid& euid : euids)
        MarkDataSourceDeleted(euid, false);
}

void ZDataRepository::LoadDataSources(const QDomElement& element)
{
    // Filled by the sensor elements and used only when all elements are read, because a
    // user-entered column may stand before the sensors whose runs it needs for its aliases.
    QVector<int> sensorRunNumbers;
    for (QDomElement child = element.firstChildElement(RepositoryXml::DataSource); !child.isNull();
         child = child.nextSiblingElement(RepositoryXml::DataSource))
        LoadDataSourceElement(child, sensorRunNumbers);
    // Walks all registered columns, so one that was there before this load gets its aliases
    // rebuilt too.
    for (ZDataSource* source : m_dataSources) {
        auto* column = dynamic_cast<ZUserEnteredDataMeasurement*>(source);
        if (column != nullptr && column->TracksRuns())
            column->BuildAliases(sensorRunNumbers);
    }
}

void ZDataRepository::LoadDataSourceElement(const QDomElement& saved, QVector<int>& runNumbers)
{
    int type = 0;
    ReadIntAttribute(saved, RepositoryXml::SourceType, type);
    const QDomElement element = WithUsableEuid(saved, type);
    if (type == ZDataSourceType::SensorMeasurement) {
        if (!LoadSensorElement(element, runNumbers))
            m_unrestoredSourceElements.Append(element);
        return;
    }
    if (IsVideoSource(type)) {
        // The video side may have made the source already.
        if (ZDataSource* live = FindDataSource(QUuid(element.attribute(RepositoryXml::Euid)))) {
            // The live object is reused, so no second source is made under the same EUID and
            // pointers to it stay valid.
            live->LoadFromXml(element);
            m_sourceIndex->Invalidate();
            return;
        }
    }
    ZDataSource* column = MakeColumnToLoad(type, element);
    if (column == nullptr)
        return;
    // The column is loaded before the repository is given it, so a failed load needs no more than
    // a delete.
    if (!column->LoadFromXml(element)) {
        qWarning().noquote() << QStringLiteral(
                                    "ZDataRepository::LoadDataSources: a column of type %1 could not be read; "
                                    "its element is kept for the next save")
                                    .arg(type);
        delete column;
        m_unrestoredSourceElements.Append(element);
        return;
    }
    // Done before registration, so that the constant enters the repository with its names set.
    if (auto* constant = dynamic_cast<ZExperimentalConstant*>(column))
        NameFromDefinition(constant);
    // Ownership passes to the repository only when this answers true; after false the column still
    // has to be deleted here.
    if (!AddDataSourceObject(column)) {
        delete column;
        return;
    }
    if (RegistersMissingRuns(type))
        static_cast<ZUserEnteredDataMeasurement*>(column)->EnsureRunsForDataSets();
}

// Answers true when the element has been dealt with and false when the caller has to keep it for
// the next save. A registered sensor column is loaded in place. Without one, only a virtual sensor
// can be made from its element, because it borrows the hardware measurement of the real sensor it
// names.
bool ZDataRepository::LoadSensorElement(const QDomElement& element, QVector<int>& runNumbers)
{
    // Only a sensor column takes a sensor's element, not another kind that
    // shares its EUID.
    ZDataSource* live = FindDataSource(QUuid(element.attribute(RepositoryXml::Euid)));
    if (live != nullptr && live->GetDataSourceType() == ZDataSourceType::SensorMeasurement) {
        live->LoadFromXml(element);
        m_sourceIndex->Invalidate();
        if (const auto* measurement = dynamic_cast<const ZDataMeasurement*>(live))
            measurement->GetDataSetsForGroups(runNumbers, RunDataSetsFilter);
        return true;
    }
    bool isVirtual = false;
    ReadBoolAttribute(element, RepositoryXml::IsVirtual, isVirtual);
    if (!isVirtual) {
        qDebug().noquote() << QStringLiteral("Unable to find opened Repository sensor measurement ") +
                                  element.attribute(RepositoryXml::LongName) + QStringLiteral(" in the DROSK!");
        return false;
    }
    auto* column = new ZSensorMeasurement();
    // Comes before the lookup below, which needs the real sensor's id from the element.
    column->LoadFromXml(element);
    column->GetDataSetsForGroups(runNumbers, RunDataSetsFilter);
    // The real sensor has to be registered by now, so a virtual sensor can't be attached to one
    // that follows later in the document. An id that isn't found and a column of another kind both
    // give null here.
    const auto* real = dynamic_cast<const ZSensorMeasurement*>(FindDataSource(column->GetRealSensorMeasurementID()));
    if (real == nullptr) {
        qDebug().noquote() << QStringLiteral("Unable to find real measurement in Repository sensor measurements list: ") +
                                  column->GetLongName();
        delete column;
        return false;
    }
    column->AttachHardwareMeasurement(real->GetHardwareMeasurement());
    if (!AddDataSourceObject(column))
        delete column;
    return true;
}

void ZDataRepository::NameFromDefinition(ZExperimentalConstant* constant) const
{
    // A long name that came with the element wins over the definition, and under localized names
    // the constant is left as it was loaded.
    if (!constant->GetLongName().isEmpty() || ZLocaleSettings::Instance().UsesLocalizedNames())
        return;
    // The first definition whose Id equals the constant's type supplies the names; without a match
    // the constant stays unnamed.
    for (const ConstantDefinition& definition : m_constantDefinitions) {
        if (definition.Id != constant->GetConstantType())
            continue;
        constant->SetMeasurementName(definition.Name);
        constant->SetLongName(definition.Name);
        constant->SetSymbolName(definition.Symbol);
        return;
    }
}
