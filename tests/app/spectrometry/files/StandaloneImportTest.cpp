// The import of a stand-alone spectrometer experiment over real files in the
// staging workbook folder, the real XML loader, JSON reader and writer and
// the real view-model registry: the page steps on the module state, the
// rewritten main document, the view models it declares, and the damaged or
// refused files that must leave everything as it was.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"
#include "app/spectrometry/support/SpectrometryRig.h"
#include "app/spectrometry/requests/SpectrometryViewModelFactory.h"
#include "app/spectrometry/support/SpectrometerControllerProbe.h"
#include "app/spectrometry/support/JsonTexts.h"
#include "app/spectrometry/support/StandaloneExperimentFolder.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "app/spectrometry/recording/SpectrometryReferenceSpectra.h"
#include "core/support/XmlDocumentLoader.h"
#include "data/repository/IRepository.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtXml/QDomDocument>

#include <memory>

namespace StandaloneImportTests {
namespace {

using SpectrometryTestSupport::JsonText;
using SpectrometryTestSupport::ParsedJson;
using SpectrometryTestSupport::StandaloneExperimentFolder;

// The document's text with the attributes of every tag in name order: the
// DOM writes them in the order of its hash.
std::string SortedAttributes(const QByteArray& text)
{
    // Matches only tags that carry at least one attribute, each written as one space, a name and a
    // double-quoted value. Closing tags, bare tags and the XML declaration, whose name starts with
    // a question mark, pass through untouched, so the expected texts must have the declaration's
    // attributes in the order the writer gives them.
    static const QRegularExpression tag(QStringLiteral("<(\\w+)((?: \\w+=\"[^\"]*\")+)(/?)>"));
    static const QRegularExpression attribute(QStringLiteral(" \\w+=\"[^\"]*\""));
    QString sorted = QString::fromUtf8(text);
    QRegularExpressionMatch match;
    // The search resumes behind the tag just rewritten. Sorting only reorders the attributes, so a
    // sorted tag still matches the pattern, and starting again from its beginning would find it
    // for ever.
    for (int from = 0; (match = tag.match(sorted, from)).hasMatch();) {
        QStringList attributes;
        // Each captured piece keeps its leading space. That is why the pieces can be joined with
        // an empty separator below and the tag keeps its length: b="2" a="1" becomes a="1" b="2"
        // with the same spacing.
        for (auto it = attribute.globalMatch(match.captured(2)); it.hasNext();)
            attributes << it.next().captured(0);
        attributes.sort();
        const QString replaced = QLatin1Char('<') + match.captured(1) + attributes.join(QString()) + match.captured(3) +
                                 QLatin1Char('>');
        sorted.replace(match.capturedStart(), match.capturedLength(), replaced);
        from = match.capturedStart() + replaced.size();
    }
    return sorted.toStdString();
}

// Gives each test its own staging folder, a controller already set up as a new module, and a
// module id. A test writes main.xml and the module state into the folder, runs the import and then
// reads both files, the controller, the repository or the view-model registry. GoogleTest builds a
// new fixture object for each test, so the id differs from test to test, while the registry and
// the repository are reached through Instance() and are shared.
class StandaloneImportTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    void SetUp() override
    {
        SpectrometryRig::SetUp();
        m_folder = std::make_unique<StandaloneExperimentFolder>();
        m_controller = std::make_unique<SpectrometerController>(nullptr, QString());
        // The set-up creates the reference-spectra and concentration columns whose ids the
        // controller hands out. The tests on replaced and kept columns start from these.
        m_controller->InitializeNewModule();
    }
    void TearDown() override
    {
        // The registry is a singleton and outlives the fixture, so view models that an import or a
        // test made have to go here, while the controller still exists. Left behind, they would
        // still be registered when a later test compares the view-model count.
        ViewModelHandler::Instance()->DeleteNonPersistentViewModels();
        m_controller.reset();
        m_folder.reset();
        SpectrometryRig::TearDown();
    }

    // The folder, the state file's name and the module id are fixed here. Tests that need another
    // folder or file name call the controller directly.
    bool Import(const QStringList& names = {})
    {
        return m_controller->ImportSpectrometerExperiment(m_folder->Folder(), StandaloneExperimentFolder::kStateFileName,
                                                          names, m_moduleId);
    }

    // The module state's members after importing the pages into a state of
    // those members.
    std::string ImportedState(const QString& pages, const std::string& members)
    {
        // Both files are written anew before the import, because the import rewrites them in
        // place. The pages are XML placed inside the experiment, and the members are JSON without
        // the braces around them.
        m_folder->WriteMain(StandaloneExperimentFolder::Experiment(pages));
        m_folder->WriteState(StandaloneExperimentFolder::ModuleState(members));
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return without a value
        // and so can't be used in a function that returns a string. After a failed import the text
        // below is still built from whatever the file holds.
        EXPECT_TRUE(Import());
        const JsonValue state = m_folder->State();
        // A file without a usable module state gives a marker text, so the caller's comparison
        // fails with a readable difference instead of an exception from the lookup.
        if (!state.IsObject() || state.AsObject().count("moduleState") == 0)
            return "<no module state>";
        return JsonText(state.AsObject().at("moduleState"));
    }

    // Table-driven tests replace the folder for each case but keep the controller, so one
    // controller goes through several imports in a row.
    std::unique_ptr<StandaloneExperimentFolder> m_folder;
    std::unique_ptr<SpectrometerController> m_controller;
    QUuid m_moduleId = QUuid::createUuid();
};

// One import of pages into a module state. The members are given without their outer braces, while
// the expected text is the whole object, compact and with its keys sorted, because it is compared
// as text.
struct PageCase {
    const char* what;
    const char* pages;
    const char* members;
    const char* expected;
};

TEST_F(StandaloneImportTest, ThePageStepsReplaceOnlyTheMembersAndPairsThatExist)
{
    // A page's state object has to exist already, but plain members such as toolPanelShown are
    // added to it when absent. In the tab maps only an existing pair of the page's tab is changed,
    // and no pair is added. Flags count as set for both TRUE and 1. A bandwidth is divided by ten,
    // so 25 in the page becomes 2.5 in the pair. A live-scan position needs exactly two parts:
    // "0.25,0.75" gives xRatio 0.25 and yRatio 0.75, and with one or three parts even the shown
    // flag stays as it was.
    const PageCase cases[] = {
        {"a page without a type is the light page",
         R"(<Page RefSpectrum="5" PageToolsShown="TRUE"/>)",
         R"("analyzeLightPageState":{"currentRefSpectrum":0})",
         R"({"analyzeLightPageState":{"currentRefSpectrum":5,"toolPanelShown":true}})"},
        {"the reference spectrum belongs to the light page only",
         R"(<Page PageType="1" TabType="0" RefSpectrum="5"/>)",
         R"("analyzeLightPageState":{},"analyzeSolutionPageState":{})",
         R"({"analyzeLightPageState":{},"analyzeSolutionPageState":{}})"},
        {"an empty tool-panel flag is no flag",
         R"(<Page PageType="0" PageToolsShown=""/>)",
         R"("analyzeLightPageState":{"toolPanelShown":true})",
         R"({"analyzeLightPageState":{"toolPanelShown":true}})"},
        {"the concentration page imports no tool panel, only the live scan",
         R"(<Page PageType="2" TabType="0" PageToolsShown="1" LiveScanShown="1" LiveScanPos="0.5,0.125"/>)",
         R"("analyzeConcentrationPageState":{"tabToolPanelShown":{"value":[[0,false]]},)"
         R"("tabBaseLiveScanInfo":{"value":[[0,{"shown":false}]]}})",
         R"({"analyzeConcentrationPageState":{"tabBaseLiveScanInfo":{"value":[[0,{"shown":true,"xRatio":0.5,)"
         R"("yRatio":0.125}]]},"tabToolPanelShown":{"value":[[0,false]]}}})"},
        {"the time page imports tool panel, live scan and bandwidth",
         R"(<Page PageType="3" TabType="1" PageToolsShown="TRUE" LiveScanShown="TRUE" LiveScanPos="0.25,0.75">)"
         R"(<PageToolsInfo PageToolBandwidth="25"/></Page>)",
         R"("analyzeTimePageState":{"tabToolPanelShown":{"value":[[0,false],[1,false]]},)"
         R"("tabBaseLiveScanInfo":{"value":[[1,{"shown":false,"xRatio":0,"yRatio":0}]]},)"
         R"("tabCachedBandwidth":{"value":[[1,5]]}})",
         R"({"analyzeTimePageState":{"tabBaseLiveScanInfo":{"value":[[1,{"shown":true,"xRatio":0.25,)"
         R"("yRatio":0.75}]]},"tabCachedBandwidth":{"value":[[1,2.5]]},)"
         R"("tabToolPanelShown":{"value":[[0,false],[1,true]]}}})"},
        {"a pair whose key has a fraction counts as its whole part",
         R"(<Page PageType="3" TabType="0"><PageToolsInfo PageToolBandwidth="25"/></Page>)",
         R"("analyzeTimePageState":{"tabCachedBandwidth":{"value":["x",[],[0.7,1]]}})",
         R"({"analyzeTimePageState":{"tabCachedBandwidth":{"value":["x",[],[0,2.5]]}}})"},
        {"no pair of the tab: nothing is added",
         R"(<Page PageType="3" TabType="2"><PageToolsInfo PageToolBandwidth="25"/></Page>)",
         R"("analyzeTimePageState":{"tabCachedBandwidth":{"value":[[0,1]]}})",
         R"({"analyzeTimePageState":{"tabCachedBandwidth":{"value":[[0,1]]}}})"},
        {"one part of a live-scan position changes nothing",
         R"(<Page PageType="3" TabType="0" LiveScanShown="TRUE" LiveScanPos="0.25"/>)",
         R"("analyzeTimePageState":{"tabBaseLiveScanInfo":{"value":[[0,{"shown":false}]]}})",
         R"({"analyzeTimePageState":{"tabBaseLiveScanInfo":{"value":[[0,{"shown":false}]]}}})"},
        {"three parts change nothing",
         R"(<Page PageType="3" TabType="0" LiveScanShown="TRUE" LiveScanPos="0.25,0.5,1"/>)",
         R"("analyzeTimePageState":{"tabBaseLiveScanInfo":{"value":[[0,{"shown":false}]]}})",
         R"({"analyzeTimePageState":{"tabBaseLiveScanInfo":{"value":[[0,{"shown":false}]]}}})"},
        {"a live-scan pair whose value is no object changes nothing",
         R"(<Page PageType="3" TabType="0" LiveScanShown="TRUE" LiveScanPos="0.25,0.5"/>)",
         R"("analyzeTimePageState":{"tabBaseLiveScanInfo":{"value":[[0,3],[0]]}})",
         R"({"analyzeTimePageState":{"tabBaseLiveScanInfo":{"value":[[0,3],[0]]}}})"},
        {"a page type outside 0-3 is skipped",
         R"(<Page PageType="7" TabType="0" PageToolsShown="TRUE"/>)",
         R"("analyzeLightPageState":{"toolPanelShown":false})",
         R"({"analyzeLightPageState":{"toolPanelShown":false}})"},
        {"a negative tab is skipped",
         R"(<Page PageType="1" TabType="-1" PageToolsShown="TRUE"/>)",
         R"("analyzeSolutionPageState":{"tabToolPanelShown":{"value":[[-1,false]]}})",
         R"({"analyzeSolutionPageState":{"tabToolPanelShown":{"value":[[-1,false]]}}})"},
        {"a type beyond the integers reads as the light page",
         R"(<Page PageType="99999999999" PageToolsShown="TRUE"/>)",
         R"("analyzeLightPageState":{})",
         R"({"analyzeLightPageState":{"toolPanelShown":true}})"},
        {"page states and tab maps of other kinds are left alone",
         R"(<Page PageType="1" TabType="0" PageToolsShown="TRUE"/><Page PageType="0" RefSpectrum="2"/>)",
         R"("analyzeLightPageState":[1],"analyzeSolutionPageState":{"tabToolPanelShown":"x"})",
         R"({"analyzeLightPageState":[1],"analyzeSolutionPageState":{"tabToolPanelShown":"x"}})"},
        {"the solution page's background flag by tab",
         R"(<Page PageType="1" TabType="1"><PageDisplay PageDisplayType="0"><LineGraph DrawVisibileSpectrum="1"/>)"
         R"(</PageDisplay></Page>)",
         R"("analyzeSolutionPageState":{"tabSpectrumBackgroundShown":{"value":[[1,false]]}})",
         R"({"analyzeSolutionPageState":{"tabSpectrumBackgroundShown":{"value":[[1,true]]}}})"},
    };
    for (const PageCase& c : cases) {
        // A new folder for each case, so that neither file of an earlier import can be read by the
        // next one. The case's text is streamed into the failure message, since the texts alone
        // don't tell which rule broke.
        m_folder = std::make_unique<StandaloneExperimentFolder>();
        EXPECT_EQ(ImportedState(QString::fromUtf8(c.pages), c.members), c.expected) << c.what;
    }
}

TEST_F(StandaloneImportTest, TheHeaderMembersTakeTheModulesIdAndTheControllersPage)
{
    // The %1 in an expected text stands for the module's id, which is random and filled in at the
    // comparison. Only a string id is replaced, and only an object takes the page and tab:
    // pageType 3 and tabType 2 from the file give way to the controller's 1 and 0, while the array
    // [3] stays.
    const struct {
        const char* what;
        const char* members;
        bool nullId;
        const char* expected;
    } cases[] = {
        {"a string id is replaced, the page and tab are the controller's",
         R"("specViewModelID":"old","currentPageTabType":{"pageType":3,"tabType":2})", false,
         R"({"currentPageTabType":{"pageType":1,"tabType":0},"specViewModelID":"%1"})"},
        {"a null id stays", R"("specViewModelID":null,"currentPageTabType":[3])", false,
         R"({"currentPageTabType":[3],"specViewModelID":null})"},
        {"a number stays", R"("specViewModelID":7)", false, R"({"specViewModelID":7})"},
    };
    for (const auto& c : cases) {
        m_folder = std::make_unique<StandaloneExperimentFolder>();
        const std::string state = ImportedState(QString(), c.members);
        // The replacement does nothing for expected texts without the marker, so the cases whose
        // id stays go through the same comparison.
        EXPECT_EQ(state, QString::fromUtf8(c.expected).replace(QStringLiteral("%1"), m_moduleId.toString()).toStdString())
            << c.what;
    }

    // Without an id of its own the module gets a new one, the same in the
    // module state and in the main document.
    m_moduleId = QUuid();
    m_folder = std::make_unique<StandaloneExperimentFolder>();
    // An empty string is still a string, so it is replaced like any other id. With null or a
    // number here the module state would keep its value and there would be no new id to read.
    const JsonValue state = ParsedJson(ImportedState(QString(), R"("specViewModelID":"")"));
    ASSERT_TRUE(state.IsObject());
    const std::string id = state.AsObject().at("specViewModelID").AsString();
    // QUuid turns malformed text into the null id, so this one check covers both the form of the
    // written id and that it is not null.
    EXPECT_FALSE(QUuid(QString::fromStdString(id)).isNull()) << id;
    EXPECT_TRUE(m_folder->MainBytes().contains(("ViewModelID=\"" + id + "\"").c_str())) << m_folder->MainBytes().constData();
}

TEST_F(StandaloneImportTest, TheModuleStateIsWrittenBackCompactWithSortedKeys)
{
    m_folder->WriteMain(StandaloneExperimentFolder::Experiment(QString()));
    // The input has spaces, line breaks, unsorted keys on both levels and an escaped letter. The
    // written file has none of these: the keys are sorted inside moduleState too, and the escape
    // becomes the plain UTF-8 letter. The members beside moduleState, zeta and alpha, have to
    // survive although the import has no use for them.
    m_folder->WriteState("{ \"zeta\": 1,\n  \"moduleState\": { \"b\": [1, 2.5], \"a\": \"\\u00e9\" },\n \"alpha\": null }");
    ASSERT_TRUE(Import());
    EXPECT_EQ(m_folder->StateBytes(), QByteArray(R"({"alpha":null,"moduleState":{"a":"é","b":[1,2.5]},"zeta":1})"));
}

TEST_F(StandaloneImportTest, TheSelectedSolutionsTakeTheControllersSelection)
{
    // Selects run 4 for tab 1, so a pair with key 1 takes the value 4: [1,7] becomes [1,4], while
    // [2,5] belongs to another tab and stays.
    SpectrometerControllerProbe::SelectSolutionRun(*m_controller, 1, 4);
    const struct {
        const char* what;
        const char* before;
        const char* after;
    } cases[] = {
        {"the selected tab's pair", R"({"value":[[1,7],[2,5]]})", R"({"value":[[1,4],[2,5]]})"},
        {"a key with a fraction", R"({"value":[[1.9,3]]})", R"({"value":[[1,4]]})"},
        {"pairs of other shapes stay", R"({"value":[[1],[1,"7"],["1",7],[1,2,3],5,[1e300,1]]})",
         R"({"value":[[1],[1,"7"],["1",7],[1,2,3],5,[1e+300,1]]})"},
    };
    for (const auto& c : cases) {
        // The update works in place on the parsed object, so each case parses its own text. A key
        // of 1.9 is cut to 1 and written back as 1. Pairs with a missing, extra or non-numeric
        // part stay, and so does a key of 1e300, which no integer can hold.
        JsonValue selected = ParsedJson(c.before);
        // True means that there was a list of pairs to go through, not that a pair changed: the
        // case in which all the pairs stay returns true as well.
        EXPECT_TRUE(m_controller->UpdateSelectedSolutions(selected.AsObject())) << c.what;
        EXPECT_EQ(JsonText(selected), c.after) << c.what;
    }
    // Without a list under "value" there is nothing to search, and this is the case that is
    // reported as false.
    JsonObject noPairs{{"value", "x"}};
    EXPECT_FALSE(m_controller->UpdateSelectedSolutions(noPairs));
}

TEST_F(StandaloneImportTest, TheRewrittenMainDocumentDeclaresTheModuleAndItsGraphs)
{
    const QUuid module = QUuid::createUuid();
    // Three sets of ids: a graph with both y axes, one with only the left axis, and one in which
    // all the ids are null. The last is still declared as a view model, with the null id and an
    // empty axis list, because only null axes are left out.
    ImportedGraphIds full;
    full[ImportedGraphIds::ViewModel] = QUuid::createUuid();
    full[ImportedGraphIds::LeftAxis] = QUuid::createUuid();
    full[ImportedGraphIds::RightAxis] = QUuid::createUuid();
    ImportedGraphIds leftOnly;
    leftOnly[ImportedGraphIds::ViewModel] = QUuid::createUuid();
    leftOnly[ImportedGraphIds::LeftAxis] = QUuid::createUuid();
    const ImportedGraphIds none;
    const auto id = [](const QUuid& value) { return value.toString(); };
    // The module's declaration carries the controller's saved state.
    QDomDocument saved;
    QDomElement savedModule = saved.createElement(QStringLiteral("ViewModel"));
    saved.appendChild(savedModule);
    // The expected declaration is built from the controller's own output instead of a fixed text,
    // so the test doesn't have to follow changes in what the controller saves.
    m_controller->SaveToXml(savedModule);
    QString controllerText;
    QTextStream controllerStream(&controllerText);
    savedModule.firstChildElement(QStringLiteral("Controller")).save(controllerStream, 0);
    // Stops here if the controller wrote no such element. The text would then be empty, and the
    // comparisons below would fail in a less obvious way.
    ASSERT_TRUE(controllerText.startsWith(QStringLiteral("<Controller ")));
    // The four spaces are the depth at which the element ends up in the rewritten document, one
    // space for each level below the root. They indent only the first line, so the expected text
    // holds as long as the element is written on a single line. The text brings its own line
    // break, which is why the expected documents have none after %8.
    const QString savedState = QStringLiteral("    ") + QString::fromStdString(SortedAttributes(controllerText.toUtf8()));
    // The Workspace and SnapshotManager elements of an experiment are dropped and its other
    // children are kept, ahead of the new Workbook. This happens only under the
    // SpectrometerExperiment root: with another root nothing is added even if graphs are passed.
    // In the encoding case the single byte e9 is the ISO-8859-1 letter é, which comes out as two
    // bytes in UTF-8.
    const struct {
        const char* what;
        QByteArray main;
        QList<ImportedGraphIds> graphs;
        QString expected;
    } cases[] = {
        {"no graph: only the module",
         "<SpectrometerExperiment><Workspace><Controller/></Workspace></SpectrometerExperiment>",
         {},
         QStringLiteral("<QuarvoSuiteApplication>\n <Workbook>\n  <ViewModels>\n"
                        "   <ViewModel ViewModelID=\"%1\" ViewModelType=\"23532\">\n%8   </ViewModel>\n"
                        "  </ViewModels>\n </Workbook>\n</QuarvoSuiteApplication>\n")
             .arg(id(module))
             .replace(QStringLiteral("%8"), savedState)},
        {"graphs with their y axes, left then right, null axes left out; other children stay ahead",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SpectrometerExperiment><Info a=\"1\"/><Workspace/>"
         "<SnapshotManager><S/></SnapshotManager><Notes>n</Notes></SpectrometerExperiment>",
         {full, leftOnly, none},
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuarvoSuiteApplication>\n <Info a=\"1\"/>\n"
                        " <Notes>n</Notes>\n <Workbook>\n  <ViewModels>\n"
                        "   <ViewModel ViewModelID=\"%1\" ViewModelType=\"23532\">\n%8   </ViewModel>\n"
                        "   <ViewModel ViewModelID=\"%2\" ViewModelType=\"10\">\n    <YAxisList>\n"
                        "     <YAxisItem AxisID=\"%3\"/>\n     <YAxisItem AxisID=\"%4\"/>\n    </YAxisList>\n"
                        "   </ViewModel>\n"
                        "   <ViewModel ViewModelID=\"%5\" ViewModelType=\"10\">\n    <YAxisList>\n"
                        "     <YAxisItem AxisID=\"%6\"/>\n    </YAxisList>\n   </ViewModel>\n"
                        "   <ViewModel ViewModelID=\"%7\" ViewModelType=\"10\">\n    <YAxisList/>\n"
                        "   </ViewModel>\n  </ViewModels>\n </Workbook>\n</QuarvoSuiteApplication>\n")
             .arg(id(module), id(full[ImportedGraphIds::ViewModel]), id(full[ImportedGraphIds::LeftAxis]),
                  id(full[ImportedGraphIds::RightAxis]), id(leftOnly[ImportedGraphIds::ViewModel]),
                  id(leftOnly[ImportedGraphIds::LeftAxis]), id(QUuid()), savedState)},
        {"another root is written back re-indented, nothing added",
         "<QuarvoSuiteApplication><Workspace><A/></Workspace></QuarvoSuiteApplication>",
         {full},
         QStringLiteral("<QuarvoSuiteApplication>\n <Workspace>\n  <A/>\n </Workspace>\n</QuarvoSuiteApplication>\n")},
        {"another declared encoding becomes UTF-8",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Other>\xe9</Other>",
         {},
         QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Other>é</Other>\n")},
    };
    for (const auto& c : cases) {
        // Each case loads a document of its own, so the changes of one rewrite can't show up in
        // the next.
        QDomDocument document;
        ASSERT_TRUE(XmlDocumentLoader::Load(document, c.main, QStringLiteral("main.xml"))) << c.what;
        // Only the rewritten text needs its attributes sorted here. The expected texts are already
        // written with ViewModelID ahead of ViewModelType, and the controller's part was sorted
        // above.
        EXPECT_EQ(SortedAttributes(m_controller->RewriteMainDocument(document, module, c.graphs)),
                  c.expected.toStdString())
            << c.what;
    }
}

// The reference-spectra columns in the repository, by their name and kind,
// in the repository's order.
QList<QUuid> ReferenceSpectraColumns()
{
    // Only the ids are collected, so the list stays usable after an import has removed some of the
    // columns. Comparing two such lists also compares the order of the columns.
    QList<QUuid> found;
    for (const ZDataSource* source : ZData::IRepository::Instance()->GetDataSources()) {
        if (source->GetDataSourceType() == ZDataSourceType::Configurable &&
            source->GetLongName() == QLatin1String(Spectrometry::kReferenceSpectraColumnName))
            found.append(source->GetEUID());
    }
    return found;
}

TEST_F(StandaloneImportTest, AnImportIntoASetUpModuleReplacesTheColumnsTheSetUpMade)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // The ids are read before the import, because afterwards the controller hands out the id of
    // the loaded reference spectra instead.
    const QUuid setUpSpectra = m_controller->GetRefSpectraSourceId();
    const QUuid setUpStandards = m_controller->GetConcentrationId();
    const QUuid setUpUnknowns = m_controller->GetUnknownConcentrationId();
    ASSERT_NE(repository->GetDataSource(setUpSpectra), nullptr);
    ASSERT_NE(repository->GetDataSource(setUpStandards), nullptr);
    // The module's view model is live, as when the page asks for the import,
    // so the import declares no second module; columns of that name that
    // other tests or that module made stay as they are.
    RegisterSpectrometryViewModelFactory();
    // The factory has to be registered before a view model of this type can be created. The view
    // model gets the same id that Import() passes on, and that match is what makes the import find
    // the module already there.
    ASSERT_TRUE(ViewModelHandler::Instance()->CreateViewModel(kSpectrometryModuleViewModelType, m_moduleId));
    const QList<QUuid> spectraBefore = ReferenceSpectraColumns();
    // Taken after the view model was created, so that a column made by it counts as one that was
    // there before. Without the set-up's column in the list, the removal below would silently do
    // nothing.
    ASSERT_TRUE(spectraBefore.contains(setUpSpectra));
    m_folder->WriteMain(StandaloneExperimentFolder::Experiment(QString()));
    m_folder->WriteState(StandaloneExperimentFolder::ModuleState(R"("selectedSolutions":{"value":[]})"));
    ASSERT_TRUE(Import());

    // One reference-spectra column, the loaded one; the file brings its own
    // concentration tables, so the set-up's are gone.
    QList<QUuid> loaded = spectraBefore;
    // The expected list is the old one without the set-up's column and with the loaded one at its
    // end: columns A, S, B become A, B, L, where S is the set-up's and L the loaded one.
    loaded.removeAll(setUpSpectra);
    loaded.append(m_controller->GetRefSpectraSourceId());
    EXPECT_EQ(ReferenceSpectraColumns(), loaded);
    EXPECT_EQ(repository->GetDataSource(setUpSpectra), nullptr);
    EXPECT_NE(repository->GetDataSource(m_controller->GetRefSpectraSourceId()), nullptr);
    for (const QUuid& column : {setUpStandards, setUpUnknowns})
        EXPECT_EQ(repository->GetDataSource(column), nullptr);
}

TEST_F(StandaloneImportTest, AnImportKeepsConcentrationColumnsThatHoldMoreThanTheSetUpTable)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const QUuid standards = m_controller->GetConcentrationId();
    const QUuid unknowns = m_controller->GetUnknownConcentrationId();
    // A solution run's tables beside the set-up's.
    const unsigned group = m_controller->CreateStandardsTable(10007).second;
    // A group of 0 means that no standards table was made. The unknowns table is created for this
    // same group, so that the run has both of its tables.
    ASSERT_NE(group, 0u);
    ASSERT_FALSE(m_controller->CreateUnknownsTable(group).isNull());
    m_folder->WriteMain(StandaloneExperimentFolder::Experiment(QString()));
    m_folder->WriteState(StandaloneExperimentFolder::ModuleState(R"("selectedSolutions":{"value":[]})"));
    ASSERT_TRUE(Import());
    // The same import removes these columns in the test above, where they hold nothing but the
    // set-up's table. Here the run's tables share the columns, and removing them would take the
    // run's data along.
    for (const QUuid& column : {standards, unknowns})
        EXPECT_NE(repository->GetDataSource(column), nullptr);
}

TEST_F(StandaloneImportTest, AnImportWithoutPagesDeclaresOnlyTheModuleAndLoadsNothingNew)
{
    RegisterSpectrometryViewModelFactory();
    ViewModelHandler& handler = *ViewModelHandler::Instance();
    // The module's own view model is live, as when the page asks for the
    // import.
    ASSERT_TRUE(handler.CreateViewModel(kSpectrometryModuleViewModelType, m_moduleId));
    ViewModelBase* live = handler.FindViewModel(m_moduleId);
    ASSERT_NE(live, nullptr);
    // Counted after the module's own view model was created, so the comparison at the end sees
    // only what the import adds.
    const int liveCount = handler.GetViewModelCount();
    m_folder->WriteMain(StandaloneExperimentFolder::Experiment(QString(), QStringLiteral("<Kept/>")));
    m_folder->WriteState(StandaloneExperimentFolder::ModuleState(R"("selectedSolutions":{"value":[[0,9]]})"));
    // Selects 2 for tab 0, the very tab that has a pair in the file. Had the selection reached the
    // file, the pair would read [0,2] instead of [0,9].
    SpectrometerControllerProbe::SelectSolutionRun(*m_controller, 0, 2);
    ASSERT_TRUE(Import());
    // The reset forgot the selection, and without pages it is not looked at.
    EXPECT_EQ(JsonText(m_folder->State()), R"({"moduleState":{"selectedSolutions":{"value":[[0,9]]}}})");
    QDomDocument document;
    ASSERT_TRUE(XmlDocumentLoader::Load(document, m_folder->MainBytes(), QStringLiteral("main.xml")));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("QuarvoSuiteApplication"));
    EXPECT_FALSE(root.firstChildElement(QStringLiteral("Kept")).isNull());
    EXPECT_TRUE(root.firstChildElement(QStringLiteral("Workspace")).isNull());
    const QDomElement viewModels = ViewModelHandler::FindViewModelsElement(document);
    // Exactly one declaration, the module's: an experiment without pages has no graph to declare.
    ASSERT_EQ(viewModels.childNodes().size(), 1);
    EXPECT_EQ(viewModels.firstChildElement().attribute(QStringLiteral("ViewModelType")), QStringLiteral("23532"));
    // The module's declaration makes no new view model.
    EXPECT_EQ(handler.FindViewModel(m_moduleId), live);
    // The pointer shows that the live view model was not replaced, and the count shows that none
    // was added beside it under another id.
    EXPECT_EQ(handler.GetViewModelCount(), liveCount);
}

TEST_F(StandaloneImportTest, DamagedOrRefusedFilesLeaveFilesAndControllerAsTheyWere)
{
    const QByteArray goodMain = StandaloneExperimentFolder::Experiment(QStringLiteral("<Page PageType=\"0\"/>"));
    const QByteArray goodState = StandaloneExperimentFolder::ModuleState(R"("specViewModelID":"old")");
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += "[";
    QByteArray deepXml;
    for (int i = 0; i < 5000; ++i)
        deepXml += "<a>";
    // No value for a file means that it isn't written at all, which differs from an empty value,
    // where the file exists with no bytes. The cases with a refused name or folder use good
    // content in both files, so only the name or the folder can be the reason for the refusal.
    const struct {
        const char* what;
        std::optional<QByteArray> main;
        std::optional<QByteArray> state;
        const char* fileName;
        bool otherFolder;
    } cases[] = {
        {"main.xml missing", std::nullopt, goodState, StandaloneExperimentFolder::kStateFileName, false},
        {"main.xml not well-formed", QByteArray("<SpectrometerExperiment><Workspace>"), goodState,
         StandaloneExperimentFolder::kStateFileName, false},
        {"main.xml nested too deep", deepXml, goodState, StandaloneExperimentFolder::kStateFileName, false},
        {"main.xml empty", QByteArray(), goodState, StandaloneExperimentFolder::kStateFileName, false},
        {"module state missing", goodMain, std::nullopt, StandaloneExperimentFolder::kStateFileName, false},
        {"module state not JSON", goodMain, QByteArray("{\"moduleState\":"), StandaloneExperimentFolder::kStateFileName,
         false},
        {"module state an array", goodMain, QByteArray("[1]"), StandaloneExperimentFolder::kStateFileName, false},
        {"moduleState not an object", goodMain, QByteArray("{\"moduleState\":[]}"),
         StandaloneExperimentFolder::kStateFileName, false},
        {"no moduleState", goodMain, QByteArray("{\"other\":{}}"), StandaloneExperimentFolder::kStateFileName, false},
        {"module state nested too deep", goodMain, deep, StandaloneExperimentFolder::kStateFileName, false},
        {"a name with a folder", goodMain, goodState, "../SpectrometryModule.json", false},
        {"an absolute name", goodMain, goodState, "/etc/passwd", false},
        {"an empty name", goodMain, goodState, "", false},
        {"a folder outside staging", goodMain, goodState, StandaloneExperimentFolder::kStateFileName, true},
    };
    QTemporaryDir elsewhere;
    for (const auto& c : cases) {
        m_folder = std::make_unique<StandaloneExperimentFolder>();
        if (c.main)
            m_folder->WriteMain(*c.main);
        if (c.state)
            m_folder->WriteState(*c.state);
        QString folder = m_folder->Folder();
        if (c.otherFolder) {
            folder = elsewhere.path();
            // The copies are good files under the usual names, so the folder's place alone
            // decides. The originals stay in the staging folder and are compared below like those
            // of the other cases.
            ASSERT_TRUE(QFile::copy(m_folder->MainPath(), folder + QStringLiteral("/main.xml")));
            ASSERT_TRUE(QFile::copy(m_folder->StatePath(), folder + QLatin1Char('/') +
                                                               QLatin1String(StandaloneExperimentFolder::kStateFileName)));
        }
        // Page 3 and tab 2 are set again for each case because they differ from the page 1 and tab
        // 0 that a reset controller has, as the header test shows. A reset before the refusal
        // would therefore be seen.
        SpectrometerControllerProbe::ShowPage(*m_controller, 3, 2);
        EXPECT_FALSE(m_controller->ImportSpectrometerExperiment(folder, QString::fromUtf8(c.fileName), {}, m_moduleId))
            << c.what;
        // A file that was never written reads as the marker for a missing one, so these two checks
        // also show that a refused import creates no file.
        EXPECT_EQ(m_folder->MainBytes(), c.main.value_or("<missing>")) << c.what;
        EXPECT_EQ(m_folder->StateBytes(), c.state.value_or("<missing>")) << c.what;
        // The controller was not reset.
        EXPECT_EQ(m_controller->GetCurrentPage(), 3) << c.what;
        EXPECT_EQ(m_controller->GetCurrentTab(), 2) << c.what;
        if (c.otherFolder) {
            // QFile::copy doesn't overwrite an existing file, and the outside folder is shared by
            // the whole loop. Without the removal the copies of a second case of this kind would
            // fail.
            QFile::remove(folder + QStringLiteral("/main.xml"));
            QFile::remove(folder + QLatin1Char('/') + QLatin1String(StandaloneExperimentFolder::kStateFileName));
        }
    }
}

TEST_F(StandaloneImportTest, AStagedFileThatIsALinkIsRefused)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/users-own.json");
    // The link's target holds a well-formed module state, so the import could read it through the
    // link. The link itself is the only thing left to refuse.
    ASSERT_TRUE(TestSupport::StagingFolder::Write(outside, StandaloneExperimentFolder::ModuleState("")));
    m_folder->WriteMain(StandaloneExperimentFolder::Experiment(QString()));
    ASSERT_TRUE(QFile::link(outside, m_folder->StatePath()));
    EXPECT_FALSE(Import());
    // Writing through the link would change the file outside the staging folder, so the target is
    // compared as well. The main document is untouched too, which means that the refusal comes
    // before either file is written.
    EXPECT_EQ(TestSupport::StagingFolder::Bytes(outside), StandaloneExperimentFolder::ModuleState(""));
    EXPECT_EQ(m_folder->MainBytes(), StandaloneExperimentFolder::Experiment(QString()));
}

}  // namespace
}  // namespace StandaloneImportTests
