// The import of an experiment saved by the stand-alone spectrometer
// program: the checks of the staged files, the controller's load, the module
// state's page steps, the replacement of both files and the load of the
// view models the new main document declares.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/bridge/workbook/WorkbookStaging.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/files/SpectrometryImportNames.h"
#include "app/spectrometry/files/SpectrometryJsonMembers.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "core/files/StagingFileResolver.h"
#include "core/files/ZAtomicFileWriter.h"
#include "core/support/XmlAttributes.h"
#include "core/support/XmlDocumentLoader.h"
#include "core/support/ZExperimentUIDManager.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>

#include <optional>

namespace {

using namespace SpectrometryJsonMembers;
using namespace SpectrometryImportNames;

// Far above any experiment the stand-alone program saves.
constexpr qint64 kMaxStagedFileBytes = 64 * 1024 * 1024;

// Shared by the refusals that come before the controller is touched: the main document logs it
// alone, the module state adds a detail of its own.
const char kOpenError[] = "Error opening main.xml";

// The staged files of the experiment, or why they are refused.
struct StagedExperiment {
    // Both paths stay empty when the name or the folder is refused, but are filled when a link is,
    // so a non-empty path does not mean acceptance.
    QString mainPath;
    QString statePath;
    // Null means the experiment is accepted. Test it before using either path.
    const char* refusal = nullptr;
};

// Checks the plain name first, then the folder, then the links. The paths are built from the
// canonical staging folder and not from the text of the caller's folder, so another spelling of
// the same folder leads to the same two files.
StagedExperiment LocateStagedExperiment(const QString& folder, const QString& fileName)
{
    StagedExperiment staged;
    if (const char* refusal = StagingFileResolver::RefusalOfPlainName(fileName)) {
        staged.refusal = refusal;
        return staged;
    }
    // canonicalFilePath() resolves links and dot segments, and gives an empty string for a path
    // that does not exist. The test for an empty staging folder below is therefore needed: without
    // it, two missing folders would compare equal.
    const QString stagingFolder =
        QFileInfo(WorkbookStaging::ConfigFolder(WorkbookStaging::WorkbookFolderName())).canonicalFilePath();
    if (folder.isEmpty() || stagingFolder.isEmpty() || QFileInfo(folder).canonicalFilePath() != stagingFolder) {
        staged.refusal = "the folder is not the staging workbook's";
        return staged;
    }
    staged.mainPath = stagingFolder + QLatin1Char('/') + QLatin1String(kMainDocumentName);
    staged.statePath = stagingFolder + QLatin1Char('/') + fileName;
    // A link would let the import read or replace a file elsewhere.
    if (QFileInfo(staged.mainPath).isSymLink() || QFileInfo(staged.statePath).isSymLink())
        staged.refusal = "a staged file is a link";
    return staged;
}

// The size is tested before anything is read, so an oversized file costs no memory. The limit
// itself is allowed: 64 * 1024 * 1024 = 67108864 bytes pass, one byte more is refused.
bool ReadStagedFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxStagedFileBytes)
        return false;
    bytes = file.readAll();
    // readAll() has no failure result of its own and may return only part of the file, so the
    // error state of the file decides. On false the content of bytes must not be used.
    return file.error() == QFileDevice::NoError;
}

// Commit() is reached only when opening and writing both succeeded; after any earlier failure the
// writer goes out of scope without a commit.
bool ReplaceStagedFile(const QString& path, const QByteArray& bytes)
{
    ZAtomicFileWriter writer(path);
    if (!writer.Open() || !writer.Write(bytes))
        return false;
    return writer.Commit();
}

// Returns a pointer into the document, so the edits made through it land in the document itself
// and it is valid only while that document lives. The import calls this once as a check before the
// controller is reset and again in ImportModuleState to get the object to edit.
JsonObject* ModuleStateOf(JsonValue& document)
{
    return document.IsObject() ? ObjectMember(document.AsObject(), kModuleState) : nullptr;
}

// The boolean an attribute holds, when it holds any text.
std::optional<bool> BoolAttribute(const QDomElement& element, const QString& name)
{
    bool value = false;
    // A missing value has to stay apart from false: ImportPageToolsShown, for example, writes
    // false into the state but leaves the state alone on nullopt.
    if (!ReadBoolAttribute(element, name, value))
        return std::nullopt;
    return value;
}

// The graph view models the staging workbook's main document declares,
// made when not yet live.
void LoadDeclaredViewModels()
{
    // The main document is read again from the disk, so this has to run after the file was
    // replaced. A document that cannot be read, has another root or declares no view models ends
    // the function quietly and does not turn the import into a failure.
    QByteArray bytes;
    QDomDocument document;
    const QString path = WorkbookStaging::MainDocumentPath();
    if (!ReadStagedFile(path, bytes))
        return;
    XmlDocumentLoader::Load(document, bytes, path);
    if (document.documentElement().tagName() != QLatin1String(kWorkbookRoot))
        return;
    const QDomElement viewModels = ViewModelHandler::FindViewModelsElement(document);
    if (!viewModels.isNull())
        ViewModelHandler::LoadViewModelsWithInstance(viewModels);
}

}  // namespace

// Works in three stages: check and parse both staged files, load the experiment into the
// controller, then rewrite the files. A false result from the first stage leaves the controller as
// it was; after DiscardSetUpColumns a false result comes with the controller already reset and
// loaded.
bool SpectrometerController::ImportSpectrometerExperiment(const QString& folder, const QString& fileName,
                                                          const QStringList& names, const QUuid& viewModelId)
{
    const StagedExperiment staged = LocateStagedExperiment(folder, fileName);
    if (staged.refusal != nullptr) {
        qWarning("SpectrometerController::ImportSpectrometerExperiment: refused (%s)", staged.refusal);
        return false;
    }
    QByteArray mainBytes;
    QDomDocument document;
    if (!ReadStagedFile(staged.mainPath, mainBytes) ||
        !XmlDocumentLoader::Load(document, mainBytes, QLatin1String(kMainDocumentName))) {
        qDebug("SpectrometerController::ImportSpectrometerExperiment: %s", kOpenError);
        return false;
    }
    // Kept unchanged until the end, because these bytes are what goes back into the state file if
    // the main document cannot be replaced.
    QByteArray stateBytes;
    JsonValue moduleDocument;
    if (!ReadStagedFile(staged.statePath, stateBytes)) {
        qWarning("SpectrometerController::ImportSpectrometerExperiment: %s (the module state cannot be read)",
                 kOpenError);
        return false;
    }
    // The view points into stateBytes without copying and carries the length, so the text does not
    // depend on a terminating null. The second condition makes sure ImportModuleState will find
    // its object later.
    if (ReadJson(std::string_view(stateBytes.constData(), static_cast<std::size_t>(stateBytes.size())),
                 moduleDocument) != JsonReadError::None ||
        ModuleStateOf(moduleDocument) == nullptr) {
        qWarning("SpectrometerController::ImportSpectrometerExperiment: %s (the module state is no object with "
                 "an object \"moduleState\")",
                 kOpenError);
        return false;
    }

    // A lookup on a null element gives another null element, so a document without these elements
    // yields a null workspace instead of an error. ImportModuleState then finds no page manager
    // and imports no pages.
    const QDomElement workspace =
        document.firstChildElement(QLatin1String(kExperimentRoot)).firstChildElement(QLatin1String(kWorkspace));
    // The old set-up and analysis state go before the load. The whole block has to precede
    // ImportModuleState, which reads the current page and tab, the selected solution runs and the
    // repository's measurements.
    DiscardSetUpColumns();
    ResetAnalysisState();
    LoadFromXml(workspace);
    SelectSpectrometer(true);
    ApplyMeasurementSymbols();

    // A copy, since ImportModuleState replaces a null id with a new one. RewriteMainDocument must
    // get that same id, or the two files would name different view models.
    QUuid moduleId = viewModelId;
    QList<ImportedGraphIds> graphs;
    // The result needs no test: false is returned only without a "moduleState" object, and that
    // was ruled out before the load.
    ImportModuleState(workspace, moduleDocument, names, moduleId, graphs);
    std::string stateText;
    if (!WriteJson(moduleDocument, stateText)) {
        qWarning("SpectrometerController::ImportSpectrometerExperiment: the module state cannot be written");
        return false;
    }
    // Takes the ids that ImportModuleState has just put into the module state, so it cannot run
    // before that call.
    const QByteArray mainText = RewriteMainDocument(document, moduleId, graphs);
    // Both documents are whole before either file changes; a failed main
    // document puts the old module state back, so the two still agree.
    if (!ReplaceStagedFile(staged.statePath, QByteArray::fromStdString(stateText))) {
        qWarning("SpectrometerController::ImportSpectrometerExperiment: the module state cannot be replaced");
        return false;
    }
    if (!ReplaceStagedFile(staged.mainPath, mainText)) {
        ReplaceStagedFile(staged.statePath, stateBytes);
        qWarning("SpectrometerController::ImportSpectrometerExperiment: main.xml cannot be replaced");
        return false;
    }
    // Only now does the main document on the disk hold the new ids that the view models are made
    // from.
    LoadDeclaredViewModels();
    return true;
}

// Edits the document in place and hands back the ids the main document needs. Members the saved
// state lacks are skipped rather than created, and only a missing "moduleState" object gives
// false.
bool SpectrometerController::ImportModuleState(const QDomElement& workspace, JsonValue& document,
                                               const QStringList& names, QUuid& viewModelId,
                                               QList<ImportedGraphIds>& graphs)
{
    JsonObject* moduleState = ModuleStateOf(document);
    if (moduleState == nullptr)
        return false;
    const auto viewModel = moduleState->find(kSpecViewModelId);
    // A new id is made only if the state has a text member to hold it. Without one, a null
    // viewModelId goes back to the caller still null.
    if (viewModel != moduleState->end() && viewModel->second.IsString()) {
        if (viewModelId.isNull())
            viewModelId = ZExperimentUIDManager::Instance().CreateUID();
        SetStringMember(*moduleState, kSpecViewModelId, HandlerParams::EuidText(viewModelId));
    }
    if (JsonObject* pageAndTab = ObjectMember(*moduleState, kCurrentPageTabType)) {
        // These come from the controller and not from the XML, so they are the page and tab in
        // effect after the load.
        SetNumberMember(*pageAndTab, kPageTypeMember, m_currentPage);
        SetNumberMember(*pageAndTab, kTabTypeMember, m_currentTab);
    }
    // Stands before the page manager test, so it also runs for a workspace without pages.
    ImportLinearFitShown(workspace, *moduleState);

    const QDomElement pageManager = workspace.firstChildElement(QLatin1String(kPageManager));
    // Not a failure: the ids and the current page are already set. The selected solutions then
    // keep their saved runs.
    if (pageManager.isNull())
        return true;
    for (QDomElement page = pageManager.firstChildElement(QLatin1String(kPage)); !page.isNull();
         page = page.nextSiblingElement(QLatin1String(kPage)))
        ImportPage(page, *moduleState, names, graphs);
    if (JsonObject* selected = ObjectMember(*moduleState, kSelectedSolutions))
        UpdateSelectedSolutions(*selected);
    return true;
}

// Carries one XML page into the module state. The flags of the page come first, then its displays;
// a graph or table only replaces values in a configuration the state already has for that page and
// tab.
void SpectrometerController::ImportPage(const QDomElement& page, JsonObject& moduleState, const QStringList& names,
                                        QList<ImportedGraphIds>& graphs)
{
    const int pageType = IntegerAttribute(page, QStringLiteral("PageType"));
    const int tabType = IntegerAttribute(page, QStringLiteral("TabType"));
    // No page state belongs to another page type, and no tab is negative.
    if (pageType < Spectrometry::LightPage || pageType > Spectrometry::TimePage || tabType < 0)
        return;
    if (pageType == Spectrometry::LightPage && page.hasAttribute(QStringLiteral("RefSpectrum"))) {
        if (JsonObject* light = ObjectMember(moduleState, PageStateName(Spectrometry::LightPage)))
            SetNumberMember(*light, "currentRefSpectrum", IntegerAttribute(page, QStringLiteral("RefSpectrum")));
    }
    // The concentration page has live scan data but no tool panel flag. Page types up to the
    // solution page have only the flag, and the later ones have both.
    if (pageType == Spectrometry::ConcentrationPage) {
        ImportLiveScanInfo(pageType, tabType, page, moduleState);
    } else {
        ImportPageToolsShown(pageType, tabType, page, moduleState);
        if (pageType > Spectrometry::SolutionPage)
            ImportLiveScanInfo(pageType, tabType, page, moduleState);
    }
    if (pageType == Spectrometry::TimePage)
        ImportCachedBandwidth(tabType, page, moduleState);

    // The steps above look up their own page state in moduleState, so a missing state here stops
    // only the displays.
    JsonObject* pageState = ObjectMember(moduleState, PageStateName(pageType));
    if (pageState == nullptr)
        return;
    for (QDomElement display = page.firstChildElement(QStringLiteral("PageDisplay")); !display.isNull();
         display = display.nextSiblingElement(QStringLiteral("PageDisplay"))) {
        const int displayType = IntegerAttribute(display, QStringLiteral("PageDisplayType"));
        if (displayType == kLineGraphDisplay) {
            const QDomElement lineGraph = display.firstChildElement(QStringLiteral("LineGraph"));
            if (lineGraph.isNull())
                continue;
            // Fresh for each line graph and filled step by step: ImportGraphConfig sets the ids
            // and the data set, ImportRunLegend uses the left axis measurement from ids and fills
            // visibility, and ImportGraphTools takes all three. Changing this order would hand
            // empty values to the later steps.
            ImportedGraphIds ids;
            QUuid dataSetId;
            QMap<int, bool> visibility;
            ImportGraphConfig(pageType, tabType, lineGraph, *pageState, names, ids, dataSetId);
            if (BoolAttribute(lineGraph, QStringLiteral("SecondAxisEnabled")).value_or(false))
                ImportSecondAxisConfig(lineGraph, *pageState, names, ids);
            if (pageType == Spectrometry::LightPage || pageType == Spectrometry::SolutionPage)
                ImportSpectrumBackground(pageType, tabType, lineGraph, moduleState);
            ImportRunLegend(pageType, tabType, page, ids, *pageState, visibility);
            ImportGraphTools(pageType, tabType, lineGraph, ids, dataSetId, *pageState, visibility);
            // Appended whatever the steps above returned, so graphs holds one entry for each
            // LineGraph element, in document order.
            graphs.append(ids);
        } else if (displayType == kTableDisplay) {
            // A display without a Table element passes a null element, which ImportTableConfig
            // refuses.
            ImportTableConfig(pageType, tabType, display.firstChildElement(QStringLiteral("Table")), *pageState, names);
        }
    }
}

bool SpectrometerController::ImportPageToolsShown(int pageType, int tabType, const QDomElement& page,
                                                  JsonObject& moduleState)
{
    const std::optional<bool> shown = BoolAttribute(page, QStringLiteral("PageToolsShown"));
    if (!shown || pageType == Spectrometry::ConcentrationPage)
        return false;
    JsonObject* state = ObjectMember(moduleState, PageStateName(pageType));
    if (state == nullptr)
        return false;
    // The light page keeps one flag for the whole page; the other pages keep a map with an entry
    // for each tab.
    if (pageType == Spectrometry::LightPage) {
        SetBoolMember(*state, "toolPanelShown", *shown);
        return true;
    }
    return SetMapEntryBool(*state, "tabToolPanelShown", tabType, *shown);
}

// Needs both the flag and the position, and writes nothing unless the state already has an entry
// for the tab.
bool SpectrometerController::ImportLiveScanInfo(int pageType, int tabType, const QDomElement& page,
                                                JsonObject& moduleState)
{
    const std::optional<bool> shown = BoolAttribute(page, QStringLiteral("LiveScanShown"));
    if (!shown || !page.hasAttribute(QStringLiteral("LiveScanPos")))
        return false;
    // The comma separates the two ratios, so the decimals must use a point: "0.25,0.5" gives 0.25
    // and 0.5, while "0,25,0,5" splits into four parts and is refused.
    const QStringList parts = page.attribute(QStringLiteral("LiveScanPos")).split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    JsonObject* state = ObjectMember(
        moduleState, PageStateName(pageType == Spectrometry::ConcentrationPage ? Spectrometry::ConcentrationPage
                                                                               : Spectrometry::TimePage));
    // A map is stored as an array of pairs, so the entry found is [tab, info] and the data is in
    // its second element. Size and type are tested before it is indexed.
    JsonArray* pair = state != nullptr ? FindMapEntry(*state, "tabBaseLiveScanInfo", tabType) : nullptr;
    if (pair == nullptr || pair->size() < 2 || !(*pair)[1].IsObject())
        return false;
    JsonObject& info = (*pair)[1].AsObject();
    SetBoolMember(info, "shown", *shown);
    SetNumberMember(info, "xRatio", ParsePointDecimal(parts[0]));
    SetNumberMember(info, "yRatio", ParsePointDecimal(parts[1]));
    return true;
}

// As with the tool panel, the light page has a single flag and the solution page one for each tab.
// Any type other than the light page is written to the solution page's state, so the caller passes
// just these two.
bool SpectrometerController::ImportSpectrumBackground(int pageType, int tabType, const QDomElement& lineGraph,
                                                      JsonObject& moduleState)
{
    const std::optional<bool> shown = BoolAttribute(lineGraph, QStringLiteral("DrawVisibileSpectrum"));
    if (!shown)
        return false;
    if (pageType == Spectrometry::LightPage) {
        JsonObject* light = ObjectMember(moduleState, PageStateName(Spectrometry::LightPage));
        if (light != nullptr)
            SetBoolMember(*light, "spectrumBackgroundShown", *shown);
        return light != nullptr;
    }
    JsonObject* solution = ObjectMember(moduleState, PageStateName(Spectrometry::SolutionPage));
    return solution != nullptr && SetMapEntryBool(*solution, "tabSpectrumBackgroundShown", tabType, *shown);
}

bool SpectrometerController::ImportCachedBandwidth(int tabType, const QDomElement& page, JsonObject& moduleState)
{
    const QDomElement tools = page.firstChildElement(QStringLiteral("PageToolsInfo"));
    JsonObject* time = ObjectMember(moduleState, PageStateName(Spectrometry::TimePage));
    if (time == nullptr || tools.isNull() || !tools.hasAttribute(QStringLiteral("PageToolBandwidth")))
        return false;
    // The attribute counts tenths: 25 becomes 2.5. Dividing by 10.0 and not by 10 keeps the
    // fraction.
    const int tenths = IntegerAttribute(tools, QStringLiteral("PageToolBandwidth"));
    return SetMapEntryNumber(*time, "tabCachedBandwidth", tabType, tenths / 10.0);
}

// Goes over the saved pairs [key, run] and replaces the run where the controller has one for that
// key. With run 7 held for key 2, [2, 1] becomes [2, 7]. Pairs with unknown keys stay as they are,
// and no pairs are added.
bool SpectrometerController::UpdateSelectedSolutions(JsonObject& selectedSolutions)
{
    JsonArray* pairs = ArrayMember(selectedSolutions, "value");
    if (pairs == nullptr)
        return false;
    for (JsonValue& element : *pairs) {
        if (!element.IsArray() || element.AsArray().size() != 2)
            continue;
        const JsonArray& pair = element.AsArray();
        // Both elements must be numbers, though only the key is converted; a pair that fails this
        // is left untouched.
        const std::optional<int> key =
            pair[0].IsNumber() && pair[1].IsNumber() ? HandlerParams::TruncateToInt(pair[0].AsNumber()) : std::nullopt;
        if (!key)
            continue;
        const auto selected = m_selectedSolutionRuns.constFind(*key);
        // This assignment destroys the array that pair refers to, so pair must not be used after
        // it. The key and the run come from outside the array.
        if (selected != m_selectedSolutionRuns.constEnd())
            element = JsonArray{JsonValue(*key), JsonValue(selected.value())};
    }
    return true;
}
