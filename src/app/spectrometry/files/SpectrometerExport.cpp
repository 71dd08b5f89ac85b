// The export of the current page's runs: the page's columns, the header
// lines and the runs' metadata, written by the data library's exporter.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "core/text/ZNumberFormatter.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/repository/export/ZDataExport.h"
#include "data/values/DataGroupTypes.h"
#include "data/values/UnitIds.h"
#include "hardware/manager/ZHWResourceInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <limits>

namespace {

using namespace Spectrometry;

constexpr int kInverseQuickCalc = 4;
constexpr int kNaturalLogQuickCalc = 7;
constexpr int kExportWavelengthUnit = 1288;
constexpr int kExportValueDecimals = 3;
constexpr int kConcentrationGroupBase = 10000;
constexpr int kSolutionRunNumberParameter = 3;

// Positions in the column headings the page sends.
enum HeadingName : int {
    IntensitySpectrumName = 0,
    AbsorbanceName = 1,
    TransmittanceName = 2,
    FirstExcitationName = 3,
    SecondExcitationName = 4,
    OtherColumnName = 5,
    UnknownSampleFormat = 6,
};
// How many headings each kind of page needs before it uses them.
constexpr int kSpectrumPageHeadings = 6;
constexpr int kConcentrationPageHeadings = 7;

// Positions in the metadata titles the page sends.
enum MetadataName : int {
    WavelengthTitle = 0,
    IntegrationTimeTitle = 1,
    ScansTitle = 2,
    SmoothingTitle = 3,
    SlopeTitle = 4,
    InterceptTitle = 5,
    SampleRateTitle = 6,
    BandwidthTitle = 7,
    ValueWithUnitFormat = 8,
};

// Positions in the header texts the page sends.
enum HeaderText : int { FirstLine = 0, ThirdLine = 1, FourthLineBase = 2, DateTimeFormat = 3 };

// The heading of the measured column a tab shows first.
int MeasuredHeadingOfTab(int tab)
{
    switch (tab) {
    case AbsorbanceTab:
        return AbsorbanceName;
    case FirstExcitationTab:
        return FirstExcitationName;
    case SecondExcitationTab:
        return SecondExcitationName;
    default:
        return OtherColumnName;
    }
}

ExportColumnItem MakeColumn(const QUuid& source, const QUuid& dataSet, int flags)
{
    return ExportColumnItem{source, dataSet, flags, QString()};
}

void GiveHeading(ExportColumnItem& column, const QString& heading)
{
    column.Flags |= ExportColumnItem::GivenNameFlag;
    column.Text = heading;
}

ZData::IDataInfo* ExportedDataSet(const QUuid& source, const QUuid& dataSet)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* measurement =
        repository != nullptr && !source.isNull() ? repository->GetSourceWithDataSets(source) : nullptr;
    return measurement != nullptr ? measurement->GetDataSet(dataSet) : nullptr;
}

QUuid GroupDataSetId(const QUuid& source, int groupType, int groupNumber)
{
    const ZData::IDataInfo* dataSet = SpectrometerController::FindRunDataSet(source, groupType, groupNumber);
    return dataSet != nullptr ? dataSet->GetDataSetID() : QUuid();
}

// The page's format filled with a value and its unit; empty without a format.
QString ValueWithUnit(const QString& format, const QString& value, const QString& unit)
{
    return format.isEmpty() ? QString() : format.arg(value, unit);
}

QString ThreeDecimals(double value)
{
    return ZNumberFormatter::FormatDouble(value, false, kExportValueDecimals, false, false);
}

QString WavelengthUnitName()
{
    return ZHWResourceInfo::Instance().GetUnitName(kExportWavelengthUnit);
}

// The column to repeat as the quick calculation's, chosen from the first
// run's group; -1 when the group has no such column.
int QuickCalcColumnIndex(const QList<std::pair<QUuid, QUuid>>& firstGroup, const QUuid& measurementId, int tab)
{
    int index = 1;
    if (!firstGroup.isEmpty() && firstGroup[0].first == measurementId)
        index = 0;
    else if (tab == AbsorbanceTab)
        index = firstGroup.size() > 1 && firstGroup[1].first == measurementId ? 1 : 2;
    return index < firstGroup.size() ? index : -1;
}

}  // namespace

bool SpectrometerController::ExportData(const QString& fileName, const QVector<int>& runNumbers,
                                        const QUuid& measurementId, int exportQCType, const QStringList& specMeasNames,
                                        const QStringList& metaDataStrings, const QStringList& paramMetaDataNames)
{
    const QFileInfo target(fileName);
    if (fileName.isEmpty() || target.isDir() || !target.absoluteDir().exists())
        return false;
    SpectrometryExportColumns found;
    bool collected = false;
    switch (m_currentPage) {
    case LightPage:
        collected = CollectLightPageColumns(runNumbers, specMeasNames, found);
        break;
    case SolutionPage:
        collected = CollectSpectrumColumns(runNumbers, measurementId, 0, specMeasNames, found);
        break;
    case ConcentrationPage:
        collected = CollectConcentrationPageColumns(runNumbers, specMeasNames, found);
        break;
    case TimePage:
        collected = CollectSpectrumColumns(runNumbers, measurementId, exportQCType, specMeasNames, found);
        break;
    default:
        return false;
    }
    if (!collected)
        return false;

    QStringList headerLines{metaDataStrings.value(FirstLine),
                            QDateTime::currentDateTime().toString(metaDataStrings.value(DateTimeFormat)),
                            metaDataStrings.value(ThirdLine)};
    if (!metaDataStrings.value(FourthLineBase).isEmpty()) {
        QString fourthLine = metaDataStrings.value(FourthLineBase);
        unsigned solutionRun = 0;
        QString solutionName;
        if ((m_currentPage == ConcentrationPage || m_currentPage == TimePage) &&
            GetSelectedSolutionRunName(solutionRun, solutionName))
            fourthLine += QLatin1Char(' ') + solutionName;
        headerLines << fourthLine;
    }

    ExportMetadataTable metadata;
    metadata.NoMetadata = true;
    BuildRunMetadata(found.columnsPerRun, found.columns, metadata, paramMetaDataNames);

    QList<ExportColumnItem*> items;
    for (ExportColumnItem& column : found.columns)
        items << &column;
    ZDataExport exporter;
    return exporter.ExportSpectra(fileName, ZDataExport::CsvKind, found.mode, items, headerLines, metadata);
}

bool SpectrometerController::GetSelectedSolutionRunName(unsigned& solutionRun, QString& name)
{
    const int selected = m_selectedSolutionRuns[m_currentTab];
    int type = 0;
    if (!MeasurementTypeForTab(m_currentTab, false, type) || selected <= 0)
        return false;
    solutionRun = static_cast<unsigned>(selected);
    return GetMatchingRunName(solutionRun, type, SolutionRun, name);
}

QList<QList<std::pair<QUuid, QUuid>>> SpectrometerController::CollectRunDataSets(const QVector<int>& runNumbers,
                                                                                 const QUuid& firstSource,
                                                                                 const QUuid& secondSource)
{
    QList<QList<std::pair<QUuid, QUuid>>> groups;
    unsigned solutionRun = 0;
    const bool withConcentration = m_currentPage == TimePage && !runNumbers.isEmpty() && runNumbers.first() > 0 &&
                                   FindSolutionRunOfRun(static_cast<unsigned>(runNumbers.first()), solutionRun);
    for (const int run : runNumbers) {
        if (run <= 0)
            continue;
        const auto number = static_cast<unsigned>(run);
        QList<std::pair<QUuid, QUuid>> group;
        QString missing;
        for (const QUuid* source : {&firstSource, &secondSource}) {
            if (source->isNull())
                continue;
            const QUuid dataSet = GetSourceRunToken(*source, number).GetDataSetID();
            if (dataSet.isNull()) {
                missing = QStringLiteral("no data set of column ") + source->toString();
                break;
            }
            group.append({*source, dataSet});
        }
        QUuid calculation;
        QUuid calculationSet;
        if (missing.isEmpty() && withConcentration) {
            if (GetConcentrationCalcDataSet(solutionRun, number, calculation, calculationSet))
                group.append({calculation, calculationSet});
            else
                missing = QStringLiteral("no concentration column");
        }
        // The user asked for this run: say why the file lacks it.
        if (!missing.isEmpty())
            qWarning().noquote() << QStringLiteral("SpectrometerController::CollectRunDataSets: run %1 left out: %2")
                                        .arg(number)
                                        .arg(missing);
        else if (!group.isEmpty())
            groups.append(group);
    }
    return groups;
}

bool SpectrometerController::GetConcentrationCalcDataSet(unsigned solutionRun, unsigned run, QUuid& column,
                                                         QUuid& dataSet)
{
    const auto info = m_solutionRunInfos.find(solutionRun);
    if (info == m_solutionRunInfos.end())
        return false;
    const auto entry = info->second.entries.find(run);
    if (entry == info->second.entries.end())
        return false;
    const QUuid found = GroupDataSetId(entry->second, ZDataGroupType::SingleOutput, 1);
    if (found.isNull())
        return false;
    column = entry->second;
    dataSet = found;
    return true;
}

bool SpectrometerController::CollectLightPageColumns(const QVector<int>& runNumbers, const QStringList& specMeasNames,
                                                     SpectrometryExportColumns& found)
{
    found = SpectrometryExportColumns();
    for (const auto& group : CollectRunDataSets(runNumbers, m_intensitySpectrumId, QUuid())) {
        ExportColumnItem column = MakeColumn(group[0].first, group[0].second, SpectrometryExportColumns::SpectrumPageFlags);
        if (!specMeasNames.isEmpty())
            GiveHeading(column, specMeasNames[IntensitySpectrumName]);
        found.columns << column;
    }
    return !found.columns.isEmpty();
}

bool SpectrometerController::CollectSpectrumColumns(const QVector<int>& runNumbers, const QUuid& measurementId,
                                                    int quickCalcType, const QStringList& specMeasNames,
                                                    SpectrometryExportColumns& found)
{
    found = SpectrometryExportColumns();
    const bool timePage = m_currentPage == TimePage;
    const bool absorbanceTab = m_currentTab == AbsorbanceTab;
    QUuid first;
    QUuid second;
    if (timePage) {
        first = absorbanceTab ? m_absorbanceId : m_intensityId;
        second = absorbanceTab ? m_transmittanceId : QUuid();
    } else {
        first = absorbanceTab ? m_absorbanceSpectrumId : m_intensitySpectrumId;
        second = absorbanceTab ? m_transmittanceSpectrumId : QUuid();
    }
    const int flags = timePage ? SpectrometryExportColumns::TimePageFlags : SpectrometryExportColumns::SpectrumPageFlags;
    found.mode = timePage ? 2 : 1;
    const QList<QList<std::pair<QUuid, QUuid>>> groups = CollectRunDataSets(runNumbers, first, second);
    if (groups.isEmpty())
        return false;
    found.columnsPerRun = groups.first().size();

    const bool headings = specMeasNames.size() >= kSpectrumPageHeadings;
    const auto headingOf = [&](const QUuid& source) {
        if (source == first)
            return specMeasNames.value(MeasuredHeadingOfTab(m_currentTab));
        return specMeasNames.value(source == second ? TransmittanceName : OtherColumnName);
    };
    const int quickCalcFlag = quickCalcType == kInverseQuickCalc      ? ExportColumnItem::InverseFlag
                              : quickCalcType == kNaturalLogQuickCalc ? ExportColumnItem::NaturalLogFlag
                                                                      : 0;
    const int repeated = timePage && quickCalcFlag != 0 && !measurementId.isNull()
                             ? QuickCalcColumnIndex(groups.first(), measurementId, m_currentTab)
                             : -1;
    const QUuid shownSource = GetPageMeasurementToken(m_currentPage, m_currentTab, false).GetEUID();
    for (const auto& group : groups) {
        QList<ExportColumnItem> columns;
        for (const auto& [source, dataSet] : group) {
            ExportColumnItem column = MakeColumn(source, dataSet, flags);
            // With a quick calculation only the excitation tabs name the
            // column the page shows.
            const bool named = repeated < 0 ? headings
                                            : headings && IsExcitationTab(m_currentTab) && source == shownSource;
            if (named)
                GiveHeading(column, headingOf(source));
            columns << column;
        }
        if (repeated >= 0) {
            ExportColumnItem extra = columns[repeated];
            extra.Flags |= quickCalcFlag;
            columns << extra;
        }
        found.columns << columns;
    }
    if (repeated >= 0)
        ++found.columnsPerRun;
    return true;
}

bool SpectrometerController::CollectConcentrationPageColumns(const QVector<int>& runNumbers,
                                                             const QStringList& specMeasNames,
                                                             SpectrometryExportColumns& found)
{
    found = SpectrometryExportColumns();
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    if (runNumbers.isEmpty() || runNumbers.first() <= 0 || parameters == nullptr)
        return false;
    const auto run = static_cast<unsigned>(runNumbers.first());
    QVariant value;
    if (parameters->GetRunParameterValue(value, parameters->GetRunIDForRunNumber(run),
                                         m_runParameterIds[kSolutionRunNumberParameter]) != 0)
        return false;
    bool isInteger = false;
    const int solutionRun = value.toInt(&isInteger);
    if (!isInteger || solutionRun > std::numeric_limits<int>::max() - kConcentrationGroupBase)
        return false;
    const int group = kConcentrationGroupBase + solutionRun;
    const QUuid concentrationSet = GroupDataSetId(m_concentrationId, ZUserEnteredDataMeasurement::FreeGroupType, group);
    const QUuid unknownSet = GroupDataSetId(m_unknownConcentrationId, ZUserEnteredDataMeasurement::FreeGroupType, group);
    const bool excitationTab = IsExcitationTab(m_currentTab);
    if (concentrationSet.isNull() || unknownSet.isNull() || (!excitationTab && m_currentTab != AbsorbanceTab))
        return false;
    const QUuid measured = excitationTab ? m_intensityId : m_absorbanceId;
    const QUuid runSet = GetSourceRunToken(measured, run).GetDataSetID();
    if (runSet.isNull())
        return false;

    const bool headings = specMeasNames.size() >= kConcentrationPageHeadings;
    const QString concentrationName = specMeasNames.value(OtherColumnName);
    const auto unknownName = [&specMeasNames, headings](const QString& measuredName) {
        return headings ? specMeasNames.value(UnknownSampleFormat).arg(measuredName) : QString();
    };
    struct Planned {
        QUuid source;
        QUuid dataSet;
        int flags;
        QString heading;
    };
    QList<Planned> planned{{m_concentrationId, concentrationSet, SpectrometryExportColumns::ConcentrationValueFlags,
                            concentrationName}};
    const QString measuredName = specMeasNames.value(MeasuredHeadingOfTab(m_currentTab));
    if (excitationTab) {
        planned << Planned{measured, runSet, SpectrometryExportColumns::ConcentrationValueFlags, measuredName}
                << Planned{m_unknownConcentrationId, unknownSet, SpectrometryExportColumns::ConcentrationValueFlags,
                           unknownName(concentrationName)}
                << Planned{m_unknownIntensityId, runSet, SpectrometryExportColumns::UnknownSampleFlags,
                           unknownName(measuredName)};
    } else {
        const QString transmittanceName = specMeasNames.value(TransmittanceName);
        found.columnsPerRun = 2;
        planned << Planned{measured, runSet, SpectrometryExportColumns::ConcentrationValueFlags, measuredName}
                << Planned{m_transmittanceId, runSet, SpectrometryExportColumns::ConcentrationValueFlags,
                           transmittanceName}
                << Planned{m_unknownConcentrationId, unknownSet, SpectrometryExportColumns::ConcentrationValueFlags,
                           unknownName(concentrationName)}
                << Planned{m_unknownAbsorbanceId, runSet, SpectrometryExportColumns::UnknownSampleFlags,
                           unknownName(measuredName)}
                << Planned{m_unknownTransmittanceId, runSet, SpectrometryExportColumns::UnknownSampleFlags,
                           unknownName(transmittanceName)};
    }
    for (const Planned& column : planned) {
        ExportColumnItem item = MakeColumn(column.source, column.dataSet, column.flags);
        if (headings)
            GiveHeading(item, column.heading);
        found.columns << item;
    }
    return true;
}

bool SpectrometerController::BuildRunMetadata(int columnsPerRun, const QList<ExportColumnItem>& columns,
                                              ExportMetadataTable& metadata, const QStringList& paramMetaDataNames)
{
    const int page = m_currentPage;
    if (columns.isEmpty() || columnsPerRun <= 0 || page < LightPage || page > TimePage)
        return false;
    const bool spectraPage = page == LightPage || page == SolutionPage;
    const bool analysisPage = page == ConcentrationPage || page == TimePage;
    const auto title = [&paramMetaDataNames](int index) { return paramMetaDataNames.value(index); };
    metadata.RowLabels.clear();
    metadata.ColumnNames.clear();
    metadata.Columns.clear();
    if (page != LightPage)
        metadata.RowLabels << title(WavelengthTitle);
    if (spectraPage)
        metadata.RowLabels << title(IntegrationTimeTitle) << title(ScansTitle) << title(SmoothingTitle);
    if (analysisPage)
        metadata.RowLabels << title(SlopeTitle) << title(InterceptTitle);
    if (page == TimePage)
        metadata.RowLabels << title(SampleRateTitle) << title(BandwidthTitle);

    const QString withUnit = title(ValueWithUnitFormat);
    unsigned selected = 0;
    QString selectedName;
    if (analysisPage)
        GetSelectedSolutionRunName(selected, selectedName);
    const int step = page == ConcentrationPage ? columns.size() : columnsPerRun;
    for (int start = 0; start < columns.size(); start += step) {
        unsigned run = selected;
        QString name = selectedName;
        if (page != ConcentrationPage) {
            ZData::IDataInfo* dataSet = ExportedDataSet(columns[start].SourceId, columns[start].DataSetId);
            run = dataSet != nullptr && dataSet->GetDataGroupNumber() > 0
                      ? static_cast<unsigned>(dataSet->GetDataGroupNumber())
                      : 0;
            name = dataSet != nullptr ? dataSet->GetName() : QString();
        }
        const unsigned parameterRun = analysisPage ? selected : run;
        QStringList values;
        if (run != 0) {
            if (page != LightPage) {
                double wavelength = 0.0;
                values << (GetRunWavelength(parameterRun, wavelength)
                               ? ValueWithUnit(withUnit, ThreeDecimals(wavelength), WavelengthUnitName())
                               : QString());
            }
            if (spectraPage) {
                double wavelength = 0.0;
                int time = -1;
                int scans = -1;
                int amount = -1;
                int smoothing = -1;
                GetRunSpectrometerSettings(run, wavelength, time, scans, amount, smoothing);
                values << (time >= 0 ? ValueWithUnit(withUnit, ZNumberFormatter::FormatInteger(time, false, false),
                                                        ZHWResourceInfo::Instance().GetUnitName(UnitIds::Milliseconds))
                                     : QString())
                       << (scans >= 0 ? QString::number(scans) : QString())
                       << (smoothing >= 0 ? QString::number(smoothing) : QString());
            }
            if (analysisPage) {
                double slope = 0.0;
                double intercept = 0.0;
                int source = 0;
                const bool hasLine = GetSolutionRunInfo(parameterRun, slope, intercept, source);
                values << (hasLine ? ThreeDecimals(slope) : QString()) << (hasLine ? ThreeDecimals(intercept) : QString());
            }
            if (page == TimePage) {
                double period = -1.0;
                double bandwidth = -1.0;
                GetRunSamplePeriodAndBandwidth(run, period, bandwidth);
                int rate = 0;
                QString rateUnit;
                FormatSamplePeriod(period, rate, rateUnit);
                values << (period > 0.0 ? ValueWithUnit(withUnit, QString::number(rate), rateUnit) : QString())
                       << (bandwidth >= 0.0 ? ValueWithUnit(withUnit, ThreeDecimals(bandwidth), WavelengthUnitName()) : QString());
            }
        }
        metadata.ColumnNames << name;
        metadata.Columns << values;
    }
    metadata.NoMetadata = false;
    return true;
}
