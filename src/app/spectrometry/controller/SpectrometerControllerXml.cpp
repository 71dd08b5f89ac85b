// The controller's "Controller" element in the workbook, the reset that
// precedes a load or an import, and the clean-ups an import runs after it.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/spectrometry/recording/SpectrometryReferenceSpectra.h"
#include "core/support/XmlAttributes.h"
#include "core/support/ZExperimentUIDManager.h"
#include "core/text/ZNumberFormatter.h"
#include "data/measurements/base/IConfigurableMeasurement.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/ISpectrometerSettings.h"
#include "hardware/manager/ZHWResourceInfo.h"

#include <QtCore/QtGlobal>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <array>

namespace {

// The names shared by saving and loading stand here once, so that both sides keep using the same
// text. PageManager, RefSpectraIDMap and LinearFitShownMap are only read by the functions below,
// none of which writes them.
const QString kControllerTag = QStringLiteral("Controller");
const QString kPageManagerTag = QStringLiteral("PageManager");
const QString kSolutionRunInfoMapTag = QStringLiteral("SolutionRunInfoMap");
const QString kSolutionRunInfoTag = QStringLiteral("SolutionRunInfo");
const QString kEntryTag = QStringLiteral("Entry");
const QString kGraphAxisScalesMapTag = QStringLiteral("GraphAxisScalesMap");
const QString kGraphAxisScalesElementTag = QStringLiteral("GraphAxisScalesMapElement");
const QString kRefSpectraMapTag = QStringLiteral("RefSpectraIDMap");
const QString kLinearFitShownMapTag = QStringLiteral("LinearFitShownMap");
const QString kRunNumber = QStringLiteral("RunNumber");
const QString kRecordedSpecDevId = QStringLiteral("RecordedSpecDevID");
const QString kRecentWavelengthOffset = QStringLiteral("RecentWavelengthOffset");

// The attribute of each run parameter's id, in the order of the id array;
// the smoothing pair is left out while its id is null (and so made anew when
// a file's is null or no id), and three are made anew when a file lacks them.
struct RunParameterAttribute {
    const char* name;
    // False leaves the attribute out of the file while its id is null; true writes a null id as
    // text like any other.
    bool writtenWhenNull;
    // True lets a load register a new id when the attribute is absent; with false, an absent
    // attribute simply loads as a null id.
    bool madeWhenMissing;
};
// An entry's position is also its index into m_runParameterIds, in SaveToXml and LoadFromXml
// alike, so no entry may be moved, inserted or dropped without the same change to the id array.
// WavelengthStrID, for example, is entry 7 counted from 0: it is written even when null and made
// when the attribute is missing, but one that is present and null stays null.
constexpr std::array<RunParameterAttribute, 14> kRunParameterAttributes = {{
    {"MeasurementTypeID", true, false},
    {"RunTypeID", true, false},
    {"RunNumberID", true, false},
    {"SolnRunNumberID", true, false},
    {"ConcRunNumberID", true, false},
    {"ConcGroupNumberID", true, false},
    {"WavelengthID", true, false},
    {"WavelengthStrID", true, true},
    {"IntegrationTimeID", true, false},
    {"NumScansToAvgID", true, false},
    {"SmoothAmountID", true, false},
    {"SGSmoothingID", false, true},
    {"SGSmoothLockID", false, true},
    {"BandwidthID", true, false},
}};

// The limits of one graph's source, in the attributes' order.
struct AxisLimitAttributes {
    // Plain literals let the two tables below be constexpr; WriteAxisLimits and ReadAxisLimits
    // turn them into QString at each use.
    const char* source;
    const char* xMin;
    const char* xMax;
    const char* yMin;
    const char* yMax;
};
// Both graphs' limits lie in one element and are told apart only by the digit that ends each
// attribute name.
constexpr AxisLimitAttributes kFirstGraphAttributes = {"GraphAxisScalesDataSource1", "GraphAxisScalesXMin1",
                                                       "GraphAxisScalesXMax1", "GraphAxisScalesYMin1",
                                                       "GraphAxisScalesYMax1"};
constexpr AxisLimitAttributes kSecondGraphAttributes = {"GraphAxisScalesDataSource2", "GraphAxisScalesXMin2",
                                                        "GraphAxisScalesXMax2", "GraphAxisScalesYMin2",
                                                        "GraphAxisScalesYMax2"};

// ---- reading: missing and unparsable numbers read as 0, ids as null ----

QUuid ReadIdAttribute(const QDomElement& element, const QString& name)
{
    // For a missing attribute QDomElement gives an empty text, from which QUuid builds a null id,
    // so an absent id and a malformed one look the same to the caller.
    return QUuid(element.attribute(name));
}

// A caller that must tell a stored 0 from a missing attribute has to ask hasAttribute first, as
// LoadSelectedSolutionRuns does.
int ReadIntOrZero(const QDomElement& element, const QString& name)
{
    return element.attribute(name).toInt();
}

// A negative number does not convert to unsigned, so "-3" reads as 0 and not as a huge run number.
unsigned ReadUIntOrZero(const QDomElement& element, const QString& name)
{
    return element.attribute(name).toUInt();
}

// The fallback only when the attribute is missing; present text that does
// not convert reads as 0.
double ReadDoubleOr(const QDomElement& element, const QString& name, double missing)
{
    return element.hasAttribute(name) ? element.attribute(name).toDouble() : missing;
}

// ---- writing ----

void WriteIdAttribute(QDomElement& element, const QString& name, const QUuid& id)
{
    // The text that toString gives is one the QUuid constructor in ReadIdAttribute takes back, and
    // a null id comes back as null.
    element.setAttribute(name, id.toString());
}

void WriteUIntAttribute(QDomElement& element, const QString& name, unsigned value)
{
    element.setAttribute(name, QString::number(value));
}

// ---- the solution runs' lines ----

void SaveSolutionRunInfo(QDomElement& controller, const Spectrometry::SolutionRunInfoMap& infos)
{
    // With no runs the map element is left out altogether, which LoadSolutionRunInfo reads as an
    // empty map.
    if (infos.empty())
        return;
    QDomElement map = AppendChildElement(controller, kSolutionRunInfoMapTag);
    // RunNumber is used on two levels: the solution run on the outer element, the standard run on
    // each Entry. Run 3 with calculations for standard runs 5 and 6 becomes one SolutionRunInfo
    // with RunNumber 3 and two Entry children with RunNumber 5 and 6.
    for (const auto& [run, info] : infos) {
        QDomElement element = AppendChildElement(map, kSolutionRunInfoTag);
        WriteUIntAttribute(element, kRunNumber, run);
        WriteDoubleAttribute(element, QStringLiteral("Slope"), info.slope);
        WriteDoubleAttribute(element, QStringLiteral("Intercept"), info.intercept);
        WriteIntAttribute(element, QStringLiteral("Source"), info.source);
        for (const auto& [standardRun, calculation] : info.entries) {
            QDomElement entry = AppendChildElement(element, kEntryTag);
            WriteUIntAttribute(entry, kRunNumber, standardRun);
            WriteIdAttribute(entry, QStringLiteral("ID"), calculation);
        }
    }
}

// A number outside the range from NeverSet to TypedIn becomes NeverSet, so that later code meets
// only sources it knows. A missing or unreadable Source arrives here as 0 and passes through the
// same test.
int ReadLineSource(const QDomElement& element)
{
    const int source = ReadIntOrZero(element, QStringLiteral("Source"));
    return source < Spectrometry::SolutionRunInfo::NeverSet || source > Spectrometry::SolutionRunInfo::TypedIn
               ? Spectrometry::SolutionRunInfo::NeverSet
               : source;
}

void LoadSolutionRunInfo(const QDomElement& controller, Spectrometry::SolutionRunInfoMap& infos)
{
    // When the file has no such map this is a null element, whose children are null too, so the
    // loop ends before its first turn and needs no test of its own.
    const QDomElement map = controller.firstChildElement(kSolutionRunInfoMapTag);
    for (QDomElement element = map.firstChildElement(kSolutionRunInfoTag); !element.isNull();
         element = element.nextSiblingElement(kSolutionRunInfoTag)) {
        const unsigned run = ReadUIntOrZero(element, kRunNumber);
        // No line belongs to run 0, and 0 is also what a missing or unreadable number gives, so
        // such an element is dropped with its entries.
        if (run == 0)
            continue;
        Spectrometry::SolutionRunInfo info;
        // Missing attributes give the line y = x, slope 1 and intercept 0. A Slope that is present
        // but no number reads as 0 instead, since the fallback covers absence only.
        info.slope = ReadDoubleOr(element, QStringLiteral("Slope"), 1.0);
        info.intercept = ReadDoubleOr(element, QStringLiteral("Intercept"), 0.0);
        info.source = ReadLineSource(element);
        for (QDomElement entry = element.firstChildElement(kEntryTag); !entry.isNull();
             entry = entry.nextSiblingElement(kEntryTag)) {
            const unsigned standardRun = ReadUIntOrZero(entry, kRunNumber);
            const QUuid calculation = ReadIdAttribute(entry, QStringLiteral("ID"));
            // An entry needs both a standard run and a readable id. One that lacks either is
            // passed over alone; the run's line and its other entries are still loaded.
            if (standardRun != 0 && !calculation.isNull())
                info.entries[standardRun] = calculation;
        }
        // Assigning replaces whatever an earlier element with the same RunNumber stored, its
        // entries included; nothing is merged. The map is not emptied here, so runs already in it
        // stay beside the loaded ones.
        infos[run] = std::move(info);
    }
}

// ---- the solution graphs' axis limits ----

void WriteAxisLimits(QDomElement& element, const AxisLimitAttributes& names, const QUuid& source, double xMin,
                     double xMax, double yMin, double yMax)
{
    // The four doubles have one type, so a call that swaps them still compiles. The order xMin,
    // xMax, yMin, yMax has to be the same here, in ReadAxisLimits and in their callers.
    WriteIdAttribute(element, QString::fromLatin1(names.source), source);
    WriteDoubleAttribute(element, QString::fromLatin1(names.xMin), xMin);
    WriteDoubleAttribute(element, QString::fromLatin1(names.xMax), xMax);
    WriteDoubleAttribute(element, QString::fromLatin1(names.yMin), yMin);
    WriteDoubleAttribute(element, QString::fromLatin1(names.yMax), yMax);
}

void ReadAxisLimits(const QDomElement& element, const AxisLimitAttributes& names, QUuid& source, double& xMin,
                    double& xMax, double& yMin, double& yMax)
{
    // All five outputs are overwritten. An element without the second graph's attributes therefore
    // loads with a null second source and limits of 0, which is the state of a graph that has no
    // second source yet.
    source = ReadIdAttribute(element, QString::fromLatin1(names.source));
    xMin = ReadDoubleOr(element, QString::fromLatin1(names.xMin), 0.0);
    xMax = ReadDoubleOr(element, QString::fromLatin1(names.xMax), 0.0);
    yMin = ReadDoubleOr(element, QString::fromLatin1(names.yMin), 0.0);
    yMax = ReadDoubleOr(element, QString::fromLatin1(names.yMax), 0.0);
}

// Both graphs are written for every run, even when the second has no source. Its null id survives
// the round trip, and SetGraphAxisScales takes a null second source as a free place.
void SaveGraphAxisScales(QDomElement& controller, const Spectrometry::GraphAxisScalesMap& scales)
{
    if (scales.empty())
        return;
    QDomElement map = AppendChildElement(controller, kGraphAxisScalesMapTag);
    for (const auto& [run, limits] : scales) {
        QDomElement element = AppendChildElement(map, kGraphAxisScalesElementTag);
        WriteUIntAttribute(element, QStringLiteral("GraphAxisScalesRunNumber"), run);
        WriteAxisLimits(element, kFirstGraphAttributes, limits.dataSource1, limits.xMin1, limits.xMax1, limits.yMin1,
                        limits.yMax1);
        WriteAxisLimits(element, kSecondGraphAttributes, limits.dataSource2, limits.xMin2, limits.xMax2, limits.yMin2,
                        limits.yMax2);
    }
}

// Every element counts, run number 0 too.
void LoadGraphAxisScales(const QDomElement& controller, Spectrometry::GraphAxisScalesMap& scales)
{
    const QDomElement map = controller.firstChildElement(kGraphAxisScalesMapTag);
    for (QDomElement element = map.firstChildElement(kGraphAxisScalesElementTag); !element.isNull();
         element = element.nextSiblingElement(kGraphAxisScalesElementTag)) {
        Spectrometry::GraphAxisScales limits;
        ReadAxisLimits(element, kFirstGraphAttributes, limits.dataSource1, limits.xMin1, limits.xMax1, limits.yMin1,
                       limits.yMax1);
        ReadAxisLimits(element, kSecondGraphAttributes, limits.dataSource2, limits.xMin2, limits.xMax2, limits.yMin2,
                       limits.yMax2);
        // The last of several elements with the same run number wins. An element without a
        // readable number lands under key 0, a run for which SetGraphAxisScales stores nothing.
        scales[ReadUIntOrZero(element, QStringLiteral("GraphAxisScalesRunNumber"))] = limits;
    }
}

// The solution run each tab showed, as the stand-alone experiment's page
// manager kept it.
void LoadSelectedSolutionRuns(const QDomElement& pageManager, QMap<int, int>& selected)
{
    // Two attributes can name the run. SolutionRunNumber is taken whatever the page's type and
    // hides the other one; SelectedRunNumber counts only when PageType is the solution page. A
    // page of another type that has just SelectedRunNumber="4" changes nothing.
    const QString solutionRunNumber = QStringLiteral("SolutionRunNumber");
    const QString selectedRunNumber = QStringLiteral("SelectedRunNumber");
    for (QDomElement page = pageManager.firstChildElement(QStringLiteral("Page")); !page.isNull();
         page = page.nextSiblingElement(QStringLiteral("Page"))) {
        // A page without TabType counts for tab 0, and a later page for the same tab overwrites
        // the earlier one's run. Run numbers are stored unfiltered; GetSelectedSolutionRunForTab
        // turns 0 and negative ones into "no run".
        const int tab = ReadIntOrZero(page, QStringLiteral("TabType"));
        if (page.hasAttribute(solutionRunNumber))
            selected[tab] = ReadIntOrZero(page, solutionRunNumber);
        else if (page.hasAttribute(selectedRunNumber) &&
                 ReadIntOrZero(page, QStringLiteral("PageType")) == Spectrometry::SolutionPage)
            selected[tab] = ReadIntOrZero(page, selectedRunNumber);
    }
}

// A reference-spectra column that a file names goes, so that the built-in
// spectra replace it; an id of any other column is left alone.
void DeleteNamedReferenceSpectraColumn(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || euid.isNull())
        return;
    // dynamic_cast passes a null pointer through, so a lookup that finds nothing and a source of
    // another type end alike: nothing is deleted.
    const auto* column = dynamic_cast<const ZData::IConfigurableMeasurement*>(repository->GetSourceWithDataSets(euid));
    // The id alone does not settle what the column is, because a file can carry any id. The
    // column's long name decides, and a mismatch leaves the column in place.
    if (column != nullptr && column->GetLongName() == QLatin1String(Spectrometry::kReferenceSpectraColumnName))
        repository->DeleteDataSource(euid, false);
}

// Without a repository, or when it returns no column for the id, this does nothing, so
// ApplyMeasurementSymbols can pass its ids without testing them.
void SetColumnSymbol(const QUuid& euid, const QString& symbol)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (ZData::IDataSource* column = repository ? repository->GetDataSource(euid) : nullptr)
        column->SetSymbolName(symbol);
}

}  // namespace

// ---- saving ----

void SpectrometerController::SaveToXml(QDomElement& element) const
{
    // The state counts as saved from here on. Setting the flag in a const method works only while
    // m_modified is declared mutable.
    m_modified = false;
    if (element.isNull())
        return;
    QDomElement controller = AppendChildElement(element, kControllerTag);
    // These attribute names are the file format. LoadFromXml looks for the same text, and a name
    // changed on one side only would load as 0 or as a null id without any error.
    WriteIntAttribute(controller, QStringLiteral("LastCalIntgrnTime"), m_lastCalIntegrationTime);
    WriteIntAttribute(controller, QStringLiteral("NextRunColorIndex"), m_nextRunColorIndex);
    WriteIdAttribute(controller, QStringLiteral("ConcentrationID"), m_concentrationId);
    WriteIdAttribute(controller, QStringLiteral("UnknownConcentrationID"), m_unknownConcentrationId);
    WriteIdAttribute(controller, QStringLiteral("ConcentrationVsTimeID"), m_concentrationVsTimeId);
    // The attribute's name differs from the member's: it holds the unknown sample's intensity id,
    // and LoadFromXml reads it back into the same member.
    WriteIdAttribute(controller, QStringLiteral("IntensityAbsorbanceID"), m_unknownIntensityId);
    WriteIdAttribute(controller, QStringLiteral("UnknownAbsorbanceID"), m_unknownAbsorbanceId);
    WriteIdAttribute(controller, QStringLiteral("UnknownTransmittanceID"), m_unknownTransmittanceId);
    for (std::size_t index = 0; index < kRunParameterAttributes.size(); ++index) {
        const RunParameterAttribute& attribute = kRunParameterAttributes[index];
        if (attribute.writtenWhenNull || !m_runParameterIds[index].isNull())
            WriteIdAttribute(controller, QString::fromLatin1(attribute.name), m_runParameterIds[index]);
    }
    WriteIntAttribute(controller, QStringLiteral("CurrentPage"), m_currentPage);
    WriteIntAttribute(controller, QStringLiteral("CurrentTab"), m_currentTab);
    // The attribute names count from 1, the array from 0.
    WriteUIntAttribute(controller, QStringLiteral("XCSettings1ID"), m_settingsIds[0]);
    WriteUIntAttribute(controller, QStringLiteral("XCSettings2ID"), m_settingsIds[1]);
    WriteUIntAttribute(controller, QStringLiteral("XCSettings3ID"), m_settingsIds[2]);
    WriteIntAttribute(controller, QStringLiteral("OrigSpecDevID"), m_origSpecDevId);
    // Type and name are taken from the interface in use now, not from m_recentSpecDevName; without
    // an interface the type is 0. LoadFromXml takes back the name and does not read the type.
    WriteIntAttribute(controller, QStringLiteral("RecentSpecDevID"),
                      m_spectrometerInterface ? m_spectrometerInterface->GetType() : 0);
    controller.setAttribute(QStringLiteral("RecentSpecDevName"), GetInterfaceDisplayName(m_spectrometerInterface));
    // The offset belongs to the settings object and has no copy in the controller, so without
    // settings there is nothing to write.
    if (m_spectrometerSettings != nullptr)
        WriteDoubleAttribute(controller, kRecentWavelengthOffset, m_spectrometerSettings->GetWavelengthOffset());
    // A recorded device id of 0 means that there is none. Id and name are written together or not
    // at all, and LoadFromXml looks at the name only when the id is there.
    if (m_recordedSpecDevId != 0) {
        WriteIntAttribute(controller, kRecordedSpecDevId, m_recordedSpecDevId);
        controller.setAttribute(QStringLiteral("RecordedSpecDevName"), m_recordedSpecDevName);
    }
    SaveSolutionRunInfo(controller, m_solutionRunInfos);
    SaveGraphAxisScales(controller, m_graphAxisScales);
}

// ---- loading ----

bool SpectrometerController::LoadFromXml(const QDomElement& element)
{
    // Without a Controller element the method returns false before it has changed any member. Past
    // this point it expects ResetAnalysisState to have run: an absent RecentSpecDevName or
    // RecordedSpecDevID leaves the old value standing, and the maps are added to, not replaced.
    const QDomElement controller = element.firstChildElement(kControllerTag);
    if (controller.isNull())
        return false;
    m_lastCalIntegrationTime = ReadIntOrZero(controller, QStringLiteral("LastCalIntgrnTime"));
    // The index picks one of the run colours; a stored one out of range
    // starts again within them.
    const int colors = static_cast<int>(kRunColors.size());
    // The remainder keeps the sign of the stored number, so adding the count and taking it again
    // is needed for negative ones. With 8 colours, -3 % 8 is -3, plus 8 is 5, and the index is 5;
    // a stored 10 gives 2, then 10, then 2.
    m_nextRunColorIndex = (ReadIntOrZero(controller, QStringLiteral("NextRunColorIndex")) % colors + colors) % colors;
    m_concentrationId = ReadIdAttribute(controller, QStringLiteral("ConcentrationID"));
    m_unknownConcentrationId = ReadIdAttribute(controller, QStringLiteral("UnknownConcentrationID"));
    // A new id is created only when the attribute is missing; one that is present but unreadable
    // loads as null.
    m_concentrationVsTimeId = controller.hasAttribute(QStringLiteral("ConcentrationVsTimeID"))
                                  ? ReadIdAttribute(controller, QStringLiteral("ConcentrationVsTimeID"))
                                  : ZExperimentUIDManager::Instance().CreateUID();
    m_unknownIntensityId = ReadIdAttribute(controller, QStringLiteral("IntensityAbsorbanceID"));
    m_unknownAbsorbanceId = ReadIdAttribute(controller, QStringLiteral("UnknownAbsorbanceID"));
    m_unknownTransmittanceId = ReadIdAttribute(controller, QStringLiteral("UnknownTransmittanceID"));
    // This has to follow the three reads above, as it works from the ids just loaded. Ids that are
    // null or have no column are passed over in SetThreeDecimalFormat.
    for (const QUuid& unknownSample : {m_unknownIntensityId, m_unknownAbsorbanceId, m_unknownTransmittanceId})
        SetThreeDecimalFormat(unknownSample);
    for (std::size_t index = 0; index < kRunParameterAttributes.size(); ++index) {
        const RunParameterAttribute& attribute = kRunParameterAttributes[index];
        const QString name = QString::fromLatin1(attribute.name);
        // The continue matters: the read below would put a null id, the reading of a missing
        // attribute, over the one just registered.
        if (attribute.madeWhenMissing && !controller.hasAttribute(name)) {
            RegisterRunParameter(index);
            continue;
        }
        m_runParameterIds[index] = ReadIdAttribute(controller, name);
        // A save leaves such an id out while it is null, and the next load
        // would make it: made now, the saves of this load stay the same.
        if (attribute.madeWhenMissing && !attribute.writtenWhenNull && m_runParameterIds[index].isNull()) {
            qWarning("SpectrometerController::LoadFromXml: %s is no id, made anew", attribute.name);
            RegisterRunParameter(index);
        }
    }
    const int page = ReadIntOrZero(controller, QStringLiteral("CurrentPage"));
    const int tab = ReadIntOrZero(controller, QStringLiteral("CurrentTab"));
    // Page and tab are accepted only as a pair. When they are refused, the solution page is shown
    // and m_currentTab stays as it was, which after ResetAnalysisState is the absorbance tab.
    if (Spectrometry::IsValidPageAndTab(page, tab)) {
        m_currentPage = page;
        m_currentTab = tab;
    } else {
        m_currentPage = Spectrometry::SolutionPage;
    }
    m_settingsIds[0] = ReadUIntOrZero(controller, QStringLiteral("XCSettings1ID"));
    m_settingsIds[1] = ReadUIntOrZero(controller, QStringLiteral("XCSettings2ID"));
    m_settingsIds[2] = ReadUIntOrZero(controller, QStringLiteral("XCSettings3ID"));
    m_origSpecDevId = ReadIntOrZero(controller, QStringLiteral("OrigSpecDevID"));
    if (controller.hasAttribute(QStringLiteral("RecentSpecDevName")))
        m_recentSpecDevName = controller.attribute(QStringLiteral("RecentSpecDevName"));
    if (controller.hasAttribute(kRecentWavelengthOffset) && m_spectrometerSettings != nullptr)
        m_spectrometerSettings->SetWavelengthOffset(controller.attribute(kRecentWavelengthOffset).toDouble());
    if (controller.hasAttribute(kRecordedSpecDevId)) {
        m_recordedSpecDevId = ReadIntOrZero(controller, kRecordedSpecDevId);
        m_recordedSpecDevName = controller.attribute(QStringLiteral("RecordedSpecDevName"));
    }
    m_modified = false;
    const QDomElement fileSpectra = controller.firstChildElement(kRefSpectraMapTag);
    // The file's column has to go before CreateReferenceSpectra runs, which would otherwise start
    // with that column still in the repository.
    if (!fileSpectra.isNull())
        DeleteNamedReferenceSpectraColumn(ReadIdAttribute(fileSpectra, QStringLiteral("RefSpectraSrcID")));
    CreateReferenceSpectra();
    LoadSolutionRunInfo(controller, m_solutionRunInfos);
    LoadGraphAxisScales(controller, m_graphAxisScales);
    // PageManager stands beside Controller and not inside it, so the search starts from the outer
    // element.
    LoadSelectedSolutionRuns(element.firstChildElement(kPageManagerTag), m_selectedSolutionRuns);
    // Set only after everything is read; the early return above leaves the flag as
    // ResetAnalysisState put it.
    m_loadedFromFile = true;
    return true;
}

void SpectrometerController::SetThreeDecimalFormat(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // A null id is sorted out before the repository is asked, and a missing column ends the method
    // quietly.
    ZData::IDataSource* column = repository && !euid.isNull() ? repository->GetDataSource(euid) : nullptr;
    if (column == nullptr)
        return;
    // The formatter is a local copy, so the change reaches the column only through
    // SetNumberFormatter. Starting from the column's own formatter and not from a new one keeps
    // its other settings. A value of 0.12345 then shows as 0.123.
    ZNumberFormatter formatter = column->GetNumberFormatter();
    formatter.SetOutputFormatMode(ZNumberFormatter::kFixedDecimals);
    formatter.SetFixedDecimals(3);
    column->SetNumberFormatter(formatter);
}

// ---- reset and the import's clean-ups ----

void SpectrometerController::ResetAnalysisState()
{
    // Members are reset and the repository is not touched: the columns behind the forgotten ids
    // stay. The run parameter ids and the unknown sample's intensity, absorbance and transmittance
    // ids are not reset here; LoadFromXml overwrites them.
    m_currentPage = Spectrometry::SolutionPage;
    m_currentTab = Spectrometry::AbsorbanceTab;
    m_currentRunNumber = 0;
    m_continuationRunNumber = 0;
    m_spectrometerInterface = nullptr;
    m_pendingInterface = nullptr;
    m_candidateInterface = nullptr;
    // The settings go together with the interface, so that code which tests them for null, such as
    // ApplyRunIntegrationTime, does not go on with the former device.
    m_spectrometerSettings = nullptr;
    // DiscardSetUpColumns works from these two concentration ids and the reference spectra's
    // source id, so it finds nothing to delete until they are set again.
    m_concentrationId = QUuid();
    m_unknownConcentrationId = QUuid();
    m_concentrationVsTimeId = QUuid();
    m_refSpectraSourceId = QUuid();
    m_refSpectraIds.clear();
    // The selection, the lines and the axis limits must be emptied because the load functions only
    // add to them. A run number left over from the former workbook would otherwise be taken for a
    // run of the new one.
    m_selectedSolutionRuns.clear();
    m_deletedSolutionRuns.clear();
    m_solutionRunInfos.clear();
    m_graphAxisScales.clear();
    m_modified = false;
    m_recording = false;
    m_continueRun = false;
    m_origSpecDevId = 0;
    // An id of 0 also keeps SaveToXml from writing the recorded device.
    m_recordedSpecDevId = 0;
    m_recordedSpecDevName.clear();
    m_nextRunColorIndex = 0;
    m_connected = false;
    m_connectionState = Spectrometry::NotYetConnected;
    m_calibrating = false;
    m_recentSpecDevName.clear();
    m_loadedFromFile = false;
}

// Columns are deleted here, but the members that hold their ids are not cleared by this method, so
// later users of those ids must allow for a lookup that finds nothing.
void SpectrometerController::DiscardSetUpColumns()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return;
    DeleteNamedReferenceSpectraColumn(m_refSpectraSourceId);
    for (const QUuid& column : {m_concentrationId, m_unknownConcentrationId}) {
        ZData::IDataMeasurement* measurement = column.isNull() ? nullptr : repository->GetSourceWithDataSets(column);
        // A concentration column goes only when it holds exactly one data set and that one is the
        // free table of the first concentration group. With a second data set, or a single one of
        // another group, the column stays.
        const bool onlySetUpTable =
            measurement != nullptr && measurement->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter) == 1 &&
            measurement->FindDataSetByGroup(ZUserEnteredDataMeasurement::FreeGroupType,
                                            static_cast<int>(kFirstConcentrationGroup)) != nullptr;
        if (onlySetUpTable)
            repository->DeleteDataSource(column, false);
    }
}

// Each symbol is translated once and then set on three columns, the unknown sample's among them.
// The columns must exist by now, since an id without one is skipped and not remembered for later.
void SpectrometerController::ApplyMeasurementSymbols()
{
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    const QString absorbance = resources.TranslateSymbol(QStringLiteral("A"));
    const QString transmittance = resources.TranslateSymbol(QStringLiteral("Transmittance"));
    for (const QUuid& column : {m_absorbanceSpectrumId, m_absorbanceId, m_unknownAbsorbanceId})
        SetColumnSymbol(column, absorbance);
    for (const QUuid& column : {m_transmittanceSpectrumId, m_transmittanceId, m_unknownTransmittanceId})
        SetColumnSymbol(column, transmittance);
}

// Appends one pair of run number and flag for each Entry to the "value" list of the cached state.
// Every false is returned before moduleState is changed; true means that the map element was
// found, even when it has no entries.
bool SpectrometerController::ImportLinearFitShown(const QDomElement& workspace, JsonObject& moduleState)
{
    const auto cached = moduleState.find("cachedLinearFitShownForRun");
    if (workspace.isNull() || cached == moduleState.end())
        return false;
    const QDomElement controller = workspace.firstChildElement(kControllerTag);
    if (controller.isNull() || !cached->second.IsObject())
        return false;
    JsonObject& fit = cached->second.AsObject();
    const auto values = fit.find("value");
    if (values == fit.end() || !values->second.IsArray())
        return false;
    const QDomElement shownMap = controller.firstChildElement(kLinearFitShownMapTag);
    if (shownMap.isNull())
        return false;
    // Pairs already in the list stay in front and are not compared with the new ones, so a run
    // that occurs twice gets two pairs.
    JsonArray& pairs = values->second.AsArray();
    for (QDomElement entry = shownMap.firstChildElement(kEntryTag); !entry.isNull();
         entry = entry.nextSiblingElement(kEntryTag)) {
        // The preset gives the flag a defined value before ReadBoolAttribute is asked, and it is
        // renewed for each entry so that none inherits the flag of the one before.
        bool shown = false;
        ReadBoolAttribute(entry, QStringLiteral("Shown"), shown);
        // Built in place: gcc 12 warns falsely on a braced array moved into
        // the list.
        JsonArray& pair = pairs.emplace_back(JsonArray()).AsArray();
        // The order within the pair is fixed, number first and flag second: an entry for run 2
        // with its fit shown becomes [2, true].
        pair.emplace_back(ReadIntOrZero(entry, kRunNumber));
        pair.emplace_back(shown);
    }
    return true;
}
