/*
 * Maps page and tab types to member names of the module state, and reads numbers and measurements
 * for the import steps. ImportGraphTools finds the graph configuration through it, and the tool
 * readers reach a measurement through it before they look up a data set. The functions keep no
 * state of their own, so they need no order of calls.
 */
#include "app/spectrometry/files/SpectrometryImportNames.h"

#include "app/spectrometry/controller/SpectrometryTypes.h"
#include "core/support/XmlAttributes.h"
#include "core/text/ZNumberFormatter.h"
#include "data/repository/IRepository.h"

namespace SpectrometryImportNames {

const char* PageStateName(int pageType)
{
    switch (pageType) {
    case Spectrometry::LightPage:
        return "analyzeLightPageState";
    case Spectrometry::SolutionPage:
        return "analyzeSolutionPageState";
    case Spectrometry::ConcentrationPage:
        return "analyzeConcentrationPageState";
    case Spectrometry::TimePage:
        return "analyzeTimePageState";
    default:
        return "";
    }
}

const char* GraphConfigName(int pageType, int tabType)
{
    // The light page has one graph configuration whatever the tab, and an unlisted tab falls back
    // to the same name. On the solution page the absorbance tab gives graphConfigAT here but
    // tableConfigAbs in TableConfigName.
    if (pageType != Spectrometry::LightPage) {
        switch (tabType) {
        case Spectrometry::AbsorbanceTab:
            return "graphConfigAT";
        case Spectrometry::FirstExcitationTab:
            return "graphConfigFV";
        case Spectrometry::SecondExcitationTab:
            return "graphConfigFG";
        default:
            break;
        }
    }
    return "graphConfig";
}

const char* TableConfigName(int pageType, int tabType)
{
    if (pageType != Spectrometry::LightPage) {
        if (tabType == Spectrometry::FirstExcitationTab)
            return "tableConfigFV";
        if (tabType == Spectrometry::SecondExcitationTab)
            return "tableConfigFG";
    }
    return "tableConfigAbs";
}

double ParsePointDecimal(const QString& text)
{
    bool plain = false;
    const double value = text.toDouble(&plain);
    return plain ? value : ZNumberFormatter::ParseNumber(text, QStringLiteral("."));
}

int IntegerAttribute(const QDomElement& element, const QString& name)
{
    int value = 0;
    ReadIntAttribute(element, name, value);
    return value;
}

ZData::IDataMeasurement* RepositoryMeasurement(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository != nullptr && !euid.isNull() ? repository->GetSourceWithDataSets(euid) : nullptr;
}

}  // namespace SpectrometryImportNames
