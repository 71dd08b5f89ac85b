#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtXml/QDomElement>

namespace ZData {
class IDataMeasurement;
}  // namespace ZData

// The names the import of a stand-alone experiment reads and writes (its
// files, the XML of the stand-alone program and the members of the page's
// module state), and the small readers its steps share.
namespace SpectrometryImportNames {

inline constexpr char kMainDocumentName[] = "main.xml";
inline constexpr char kExperimentRoot[] = "SpectrometerExperiment";
inline constexpr char kWorkbookRoot[] = "QuarvoSuiteApplication";
inline constexpr char kWorkspace[] = "Workspace";
inline constexpr char kPageManager[] = "PageManager";
inline constexpr char kPage[] = "Page";

inline constexpr char kModuleState[] = "moduleState";
inline constexpr char kSpecViewModelId[] = "specViewModelID";
inline constexpr char kCurrentPageTabType[] = "currentPageTabType";
inline constexpr char kPageTypeMember[] = "pageType";
inline constexpr char kTabTypeMember[] = "tabType";
inline constexpr char kSelectedSolutions[] = "selectedSolutions";

// "PageDisplayType".
inline constexpr int kLineGraphDisplay = 0;
inline constexpr int kTableDisplay = 1;

// The module state's member of a page type 0-3; empty for another.
const char* PageStateName(int pageType);
// The page state's graph and table configurations of a page and tab.
const char* GraphConfigName(int pageType, int tabType);
const char* TableConfigName(int pageType, int tabType);
// A number the stand-alone program wrote with "." as the decimal point:
// plain decimal texts exactly, other forms as the number parser reads them.
double ParsePointDecimal(const QString& text);
// The attribute as a decimal integer; 0 when it is missing or not one.
int IntegerAttribute(const QDomElement& element, const QString& name);
// The repository's measurement of the EUID; null for none.
ZData::IDataMeasurement* RepositoryMeasurement(const QUuid& euid);

}  // namespace SpectrometryImportNames
