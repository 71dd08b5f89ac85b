/*
 * Answers printer questions by walking from the repository to a column or data set and copying out
 * one fact. Repository() is asked again on each call, so the process-wide object follows whatever
 * repository exists at that moment. When a link of the walk is null the look-up returns false and
 * leaves the output argument as the caller set it.
 */
#include "data/calculator/printers/RepositoryPrintLookups.h"

#include "core/text/ZNumberFormatter.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"

bool RepositoryPrintLookups::GetCompatibleUnits(const QUuid& euid, QList<UnitWithName>& units) const
{
    ZData::IDataSource* source = Repository() ? Repository()->GetDataSource(euid) : nullptr;
    if (!source)
        return false;
    units = source->GetCompatibleUnits();
    return true;
}

bool RepositoryPrintLookups::GetDataSetDisplayName(const QUuid& euid, int dataGroupType, int dataGroupNumber,
                                                   QString& name) const
{
    // Data sets hang on the measurement that owns the EUID, not on the data source the other two
    // look-ups use.
    ZData::IDataMeasurement* measurement = Repository() ? Repository()->GetSourceWithDataSets(euid) : nullptr;
    ZData::IDataInfo* dataSet = measurement ? measurement->FindDataSetByGroup(dataGroupType, dataGroupNumber)
                                            : nullptr;
    if (!dataSet)
        return false;
    name = dataSet->GetName();
    return true;
}

bool RepositoryPrintLookups::FormatValueLikeSource(const QUuid& euid, double value, QString& text) const
{
    ZData::IDataSource* source = Repository() ? Repository()->GetDataSource(euid) : nullptr;
    if (!source)
        return false;
    // A copy, so that the column's one-entry text cache is left alone.
    ZNumberFormatter formatter = source->GetNumberFormatter();
    text = formatter.GetText(value);
    return true;
}

const RepositoryPrintLookups& RepositoryPrintLookups::OfProcess()
{
    // Built once, on first use. It stores just the flag and no repository pointer, so it cannot
    // hold on to one that has since been replaced.
    static const RepositoryPrintLookups lookups = [] {
        RepositoryPrintLookups process;
        process.m_ofProcess = true;
        return process;
    }();
    return lookups;
}

const ZData::IRepository* RepositoryPrintLookups::Repository() const
{
    // The flag wins: m_repository is read only for an object made over a given repository.
    return m_ofProcess ? ZData::IRepository::Instance() : m_repository;
}

QString RepositoryPrintLookups::GetDisplayText(int key) const
{
    // An object over a given repository gets no manager here, so its display texts are empty even
    // when the process has a manager.
    const ZCalcManager* manager = m_ofProcess ? ZCalcManager::Instance() : nullptr;
    return manager ? manager->GetDisplayText(key) : QString();
}
