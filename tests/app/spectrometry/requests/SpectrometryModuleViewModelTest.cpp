// The spectrometry module view model over the real libraries, the simulated
// spectrometer and a page that collects the events: request codes, the
// module's start, reset and listener ids, the failure forms of the codes
// whose work comes later, and the workbook.
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/requests/SpectrometryViewModelFactory.h"
#include "app/spectrometry/support/SpectrometryRig.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZNamespaceFactory.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"

#include <QtCore/QDir>
#include <QtXml/QDomDocument>

namespace {

// The null id in the braced form that the replies use, without JSON quotes. Comparisons with the
// text of a member add the quotes themselves.
const std::string kNullId = "{00000000-0000-0000-0000-000000000000}";

// Tests compare whole replies as JSON text, so an unexpected extra member fails them as surely as
// a wrong value does.
std::string Text(const JsonValue& value)
{
    std::string text;
    WriteJson(value, text);
    return text;
}

// Nothing is started here: a test begins without a controller and plugs in a spectrometer itself
// when it needs one. That lets the tests cover the replies given before the module's start.
class SpectrometryModuleViewModelTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    // The reply of one request; params without the braces.
    JsonValue Ask(const std::string& members)
    {
        JsonValue params;
        EXPECT_EQ(ReadJson("{" + members + "}", params), JsonReadError::None) << members;
        JSONRPCResponse reply;
        // The preset result stands in for the registry's. A request the view model does not answer
        // leaves it untouched, so the text "true" in a test means "not handled".
        reply.result = true;
        m_viewModel.HandleRequest(params.AsObject(), reply);
        return reply.result;
    }
    std::string AskText(const std::string& members) { return Text(Ask(members)); }

    // Without this folder the start request answers "started":false and makes no controller.
    // CreateStagingSubfolders brings the folder back.
    void RemoveDataFolder() { ASSERT_TRUE(QDir(m_staging.PathOf(QStringLiteral("data"))).removeRecursively()); }
    // Returns the member as JSON text, so a string keeps its quotes and a flag reads true or
    // false. "<missing>" is not valid JSON and therefore cannot be mistaken for a member's value.
    static std::string Member(const JsonValue& reply, const std::string& key)
    {
        if (!reply.IsObject() || reply.AsObject().count(key) == 0)
            return "<missing>";
        return Text(reply.AsObject().at(key));
    }

    SpectrometryModuleViewModel m_viewModel{QUuid::createUuid()};
};

TEST_F(SpectrometryModuleViewModelTest, ARequestWithoutAUsableFunctionKeepsTheRegistrysResult)
{
    // The values are a missing code, wrong types, and numbers outside the codes: 55 is one past
    // the last code, 54, -1 lies below the first, and 1e300 fits no integer.
    for (const char* members : {"", R"("Function":"1")", R"("Function":55)", R"("Function":-1)",
                                R"("Function":1e300)", R"("Function":true)", R"("Function":null)"}) {
        EXPECT_EQ(AskText(members), "true") << members;
    }
    // None of these requests may start the module as a side effect.
    EXPECT_EQ(m_viewModel.GetController(), nullptr);
    EXPECT_EQ(m_viewModel.GetType(), 23532);
}

TEST_F(SpectrometryModuleViewModelTest, AFractionalFunctionIsCutToItsCode)
{
    EXPECT_EQ(AskText(R"("Function":4.5)"), R"({"listenerID":")" + kNullId + R"("})");
    EXPECT_EQ(AskText(R"("Function":18.9,"runNumber":6)"), R"({"runNumber":6})");
    // Rounding up to code 1 would start the module and answer "started":true, so this reply shows
    // the cut to 0.
    EXPECT_EQ(AskText(R"("Function":0.99)"), R"({"started":false})");
}

TEST_F(SpectrometryModuleViewModelTest, EveryCodeAnswersOneObjectInItsFailureFormWithoutAController)
{
    // Codes 1 and 2 would otherwise make a controller early in the loop, and the codes after them
    // would no longer answer in the form they have without one.
    RemoveDataFolder();
    // Holds only the codes whose failure form differs from {"success":false}. A code that is
    // absent here is expected to give that plain form, so a new form needs an entry.
    std::map<int, std::string> forms = {
        {0, R"({"started":false})"},
        {1, R"({"started":false})"},
        {2, R"({"started":false})"},
        {4, R"({"listenerID":")" + kNullId + R"("})"},
        {5, R"({"connected":false})"},
        {6, R"({"started":false})"},
        {7, "{}"},
        {11, R"({"hasRuns":false,"solnRunID":0,"success":false})"},
        {12, R"({"lastKey":-1,"success":false})"},
        {14, R"({"value":-1})"},
        {18, R"({"runNumber":0})"},
        {19, R"({"runNumber":0})"},
        {20, R"({"runNumber":0})"},
        {23, R"({"value":0})"},
        {27, R"({"value":0})"},
        {30, R"({"runNumber":0})"},
        {53, "{}"},
    };
    // Codes 0 to 54 are sent without arguments, so each default value in the forms is also the
    // answer to a missing argument.
    for (int code = 0; code <= 54; ++code) {
        const JsonValue reply = Ask(R"("Function":)" + std::to_string(code));
        EXPECT_TRUE(reply.IsObject()) << code;
        const auto form = forms.find(code);
        EXPECT_EQ(Text(reply), form != forms.end() ? form->second : R"({"success":false})") << code;
    }
    // The whole loop, with its start and reset codes, must have left the module without a
    // controller, or the run checks below would turn out the other way.
    EXPECT_EQ(m_viewModel.GetController(), nullptr);

    // The run the page asked about comes back where the form says so.
    EXPECT_EQ(AskText(R"("Function":18,"runNumber":7)"), R"({"runNumber":7})");
    EXPECT_EQ(AskText(R"("Function":19,"solutionRunNumber":5)"), R"({"runNumber":5})");
    // Code 20 answers 0 even though run 7 was asked for, while code 18 above gives the 7 back.
    EXPECT_EQ(AskText(R"("Function":20,"runNumber":7)"), R"({"runNumber":0})");
}

TEST_F(SpectrometryModuleViewModelTest, TheRunFormsTurnAroundOnceAControllerExists)
{
    ASSERT_EQ(Member(Ask(R"("Function":1)"), "started"), "true");
    // No run has been made, yet the answers are the reverse of those without a controller: code 18
    // now gives 0 and code 20 returns the 7 it was asked about.
    EXPECT_EQ(AskText(R"("Function":18,"runNumber":7)"), R"({"runNumber":0})");
    EXPECT_EQ(AskText(R"("Function":20,"runNumber":7)"), R"({"runNumber":7})");
    // With no run in the request, code 20 has nothing to return and gives 0 even with a
    // controller.
    EXPECT_EQ(AskText(R"("Function":20)"), R"({"runNumber":0})");
}

TEST_F(SpectrometryModuleViewModelTest, TheModuleStartsOnlyWithAnOpenExperimentAndThenReportsItsStatus)
{
    // Taking the folder away first lets one test see both outcomes of the same start request,
    // refused and then accepted.
    RemoveDataFolder();
    EXPECT_EQ(AskText(R"("Function":1)"), R"({"started":false})");
    EXPECT_EQ(m_viewModel.GetController(), nullptr);

    CreateStagingSubfolders();
    const JsonValue started = Ask(R"("Function":1,"concMeasName":"Concentration of dye")");
    SpectrometerController* controller = m_viewModel.GetController();
    ASSERT_NE(controller, nullptr);
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    // The ids are new for each controller and the symbols come from the resources, so the expected
    // values are read from both instead of being written out here.
    const JsonObject expected = {
        {"started", true},
        {"dataReady", true},
        {"listenerID", HandlerParams::EuidText(controller->GetListenerId())},
        {"concVsTimeMeasEUID", HandlerParams::EuidText(controller->GetConcentrationVsTimeId())},
        {"absorbanceSymbol", resources.TranslateSymbol(QStringLiteral("A")).toStdString()},
        {"transmittanceSymbol", resources.TranslateSymbol(QStringLiteral("Transmittance")).toStdString()},
        {"intensitySymbol", resources.TranslateSymbol(QStringLiteral("IntensityLight")).toStdString()},
        {"wavelengthUnit", resources.GetUnitName(1288).toStdString()},
    };
    EXPECT_EQ(Text(started), Text(expected));
    // The expected reply takes its ids from the controller, so the comparison above would also
    // hold if they were null. These two checks rule that out.
    EXPECT_FALSE(controller->GetListenerId().isNull());
    EXPECT_FALSE(controller->GetConcentrationVsTimeId().isNull());
    EXPECT_FALSE(controller->IsLoading());
    EXPECT_EQ(controller->GetCurrentPage(), 1);
    // Follows the name given as concMeasName to the concentration column that the start created.
    EXPECT_EQ(ZData::IRepository::Instance()->GetDataSource(controller->GetConcentrationId())->GetLongName(),
              QStringLiteral("Concentration of dye"));
    // The controller's first event went out before it had its listener id.
    const auto cleared = Events("SpectrometerCalibrationCleared");
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].sender, kNullId);

    // Status and a second start keep the controller and its listener.
    EXPECT_EQ(Text(Ask(R"("Function":0)")), Text(expected));
    // The second start asks for another name but must give the same reply, with the same listener
    // and column ids, and the next line checks that the controller object is the same one.
    EXPECT_EQ(Text(Ask(R"("Function":1,"concMeasName":"Other")")), Text(expected));
    EXPECT_EQ(m_viewModel.GetController(), controller);
}

TEST_F(SpectrometryModuleViewModelTest, RunNameFormatsApplyOnlyWhenAllThreeAreTexts)
{
    Namespaces::ZNamespaceFactory& names = *Namespaces::ZNamespaceFactory::Instance();
    // Builds the name of number 2 in a namespace, which shows the format in force: "L%1" gives
    // "L2".
    const auto name = [&names](const char* space) { return names.MakeName(ZNumberedObjectID(space, 2)); };
    EXPECT_EQ(AskText(R"("Function":3,"srcRunFmtString":"L%1","slnRunFmtString":"S%1","stdRunFmtString":"R%1")"),
              R"({"success":true})");
    EXPECT_EQ(name("SourceRun"), QStringLiteral("L2"));
    EXPECT_EQ(name("SolutionRun"), QStringLiteral("S2"));
    EXPECT_EQ(name("StandardRun"), QStringLiteral("R2"));
    // The formats took effect through the shared name factory without the module being started.
    EXPECT_EQ(m_viewModel.GetController(), nullptr);

    // Two formats are usable and the third is a number, so all are refused. The source name
    // staying "L2" instead of "X2" shows that none is applied before all three have been checked.
    EXPECT_EQ(AskText(R"("Function":3,"srcRunFmtString":"X%1","slnRunFmtString":"Y%1","stdRunFmtString":4)"),
              R"({"success":false})");
    EXPECT_EQ(name("SourceRun"), QStringLiteral("L2"));

    // A start applies them after the controller's defaults, and a later
    // start only when all three come.
    Ask(R"("Function":1,"srcRunFmtString":"A%1","slnRunFmtString":"B%1","stdRunFmtString":"C%1")");
    EXPECT_EQ(name("SourceRun"), QStringLiteral("A2"));
    // The standard format is left out, so the source name must stay "A2". The next start brings
    // all three and changes it to "D2".
    Ask(R"("Function":1,"srcRunFmtString":"D%1","slnRunFmtString":"E%1")");
    EXPECT_EQ(name("SourceRun"), QStringLiteral("A2"));
    Ask(R"("Function":1,"srcRunFmtString":"D%1","slnRunFmtString":"E%1","stdRunFmtString":"F%1")");
    EXPECT_EQ(name("SourceRun"), QStringLiteral("D2"));
    EXPECT_EQ(name("StandardRun"), QStringLiteral("F2"));
}

TEST_F(SpectrometryModuleViewModelTest, OpeningKeepsTheControllerLoadingUntilThePageAsksForItsIds)
{
    Ask(R"("Function":1,"opening":true)");
    SpectrometerController* controller = m_viewModel.GetController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->IsLoading());
    // The listener id is cleared so that request 53 has to make a new one. With the old id still
    // in place, the checks below could not tell whether it does.
    controller->SetListenerId(QUuid());
    const JsonValue ids = Ask(R"("Function":53)");
    EXPECT_FALSE(controller->IsLoading());
    EXPECT_FALSE(controller->GetListenerId().isNull());
    // The expected ids are read after the request, so they include the listener id made while
    // answering it.
    EXPECT_EQ(Text(ids), Text(JsonObject{
                             {"listenerID", HandlerParams::EuidText(controller->GetListenerId())},
                             {"concVsTimeMeasEUID", HandlerParams::EuidText(controller->GetConcentrationVsTimeId())},
                         }));
    // The id made there is kept.
    EXPECT_EQ(Member(Ask(R"("Function":0)"), "listenerID"), Member(ids, "listenerID"));
    EXPECT_EQ(Member(Ask(R"("Function":53)"), "listenerID"), Member(ids, "listenerID"));
}

TEST_F(SpectrometryModuleViewModelTest, AResetStartsTheAnalysisAfreshAndKeepsTheSpectrometer)
{
    // The spectrometer is plugged in before the module starts, so that the controller connects to
    // it and the reset has a connection to keep.
    ASSERT_NE(PlugSpectrometer(SpectrometerModels::Usb2000ProductId), nullptr);
    // Without a controller the reset starts the module.
    ASSERT_EQ(Member(Ask(R"("Function":2)"), "started"), "true");
    SpectrometerController* controller = m_viewModel.GetController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetSpectrometerInterface(), nullptr);
    // This id is plain text, while the value from Member on the next line has JSON quotes. That is
    // why the comparisons with listener below add quotes and those with first do not.
    const std::string listener = HandlerParams::EuidText(controller->GetListenerId());
    const std::string first = Member(Ask(R"("Function":0)"), "concVsTimeMeasEUID");

    const JsonValue reset = Ask(R"("Function":2)");
    EXPECT_EQ(Member(reset, "started"), "true");
    EXPECT_EQ(Member(reset, "dataReady"), "true");
    EXPECT_EQ(Member(reset, "listenerID"), "\"" + listener + "\"");
    // The reset must give a new column. A null id would differ from the first one too, so the next
    // line excludes it.
    EXPECT_NE(Member(reset, "concVsTimeMeasEUID"), first);
    EXPECT_NE(Member(reset, "concVsTimeMeasEUID"), "\"" + kNullId + "\"");
    EXPECT_EQ(m_viewModel.GetController(), controller);
    EXPECT_NE(controller->GetSpectrometerInterface(), nullptr);
    // The page heard that the calibration is gone at the controller's
    // creation and its first connection, then at the reset's
    // re-initialisation and its connection again.
    const auto cleared = Events("SpectrometerCalibrationCleared");
    ASSERT_EQ(cleared.size(), 4u);
    // The two events at positions 2 and 3 are the reset's. They carry the listener id because the
    // controller kept it through the reset.
    EXPECT_EQ(cleared[2].sender, listener);
    EXPECT_EQ(cleared[3].sender, listener);

    // With "init":false the reset clears the analysis and does not build it again, so the column
    // ids stay null while the spectrometer remains connected.
    const JsonValue kept = Ask(R"("Function":2,"init":false)");
    EXPECT_EQ(Member(kept, "concVsTimeMeasEUID"), "\"" + kNullId + "\"");
    EXPECT_TRUE(controller->GetConcentrationId().isNull());
    EXPECT_NE(controller->GetSpectrometerInterface(), nullptr);
}

TEST_F(SpectrometryModuleViewModelTest, AModuleWithoutControllerSavesNothingAndALoadMakesOne)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("ViewModel"));
    document.appendChild(element);
    // The element must come out with no children and no attributes. The same empty element is then
    // loaded below, so the load has to make a controller without any saved state.
    m_viewModel.SaveToXml(element);
    EXPECT_FALSE(element.hasChildNodes());
    EXPECT_EQ(element.attributes().count(), 0);

    // Plugged in before the load, so that the controller made there finds a spectrometer to
    // connect to.
    ASSERT_NE(PlugSpectrometer(SpectrometerModels::Usb2000ProductId), nullptr);
    m_viewModel.LoadFromXml(element);
    SpectrometerController* controller = m_viewModel.GetController();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->IsLoading());
    EXPECT_NE(controller->GetSpectrometerInterface(), nullptr);
    // A second load keeps the controller.
    m_viewModel.LoadFromXml(element);
    EXPECT_EQ(m_viewModel.GetController(), controller);
}

TEST_F(SpectrometryModuleViewModelTest, TheRegisteredFactoryMakesTheModuleForItsType)
{
    // Registering twice is deliberate: the second call must leave the factory working.
    RegisterSpectrometryViewModelFactory();
    RegisterSpectrometryViewModelFactory();
    QUuid id = QUuid::createUuid();
    ViewModelBase* made = ViewModelHandler::Instance()->CreateViewModel(23532, id);
    ASSERT_NE(made, nullptr);
    // The type number alone would not prove which class was made, so the object itself is checked.
    EXPECT_NE(dynamic_cast<SpectrometryModuleViewModel*>(made), nullptr);
    EXPECT_EQ(made->GetID(), id);
    EXPECT_EQ(made->GetType(), 23532);
    // The handler is deleted last, after the final use of the view model it made.
    ViewModelHandler::DeleteInstance();
}

}  // namespace
