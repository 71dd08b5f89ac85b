// The module's two file requests through its view model, with a controller
// over the real libraries and a simulated spectrometer: the export of runs
// (request 54) writing a real file, and the import of a stand-alone
// experiment (request 52) from the staging workbook folder, with the
// arguments they refuse.
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"

#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/support/SpectrometryRig.h"
#include "app/spectrometry/support/SpectrometryRuns.h"
#include "app/spectrometry/support/StandaloneExperimentFolder.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"

#include <QtCore/QFile>

#include <memory>

namespace SpectrometryFileRequestsTests {
namespace {

using SpectrometryTestSupport::SpectrometryRuns;
using SpectrometryTestSupport::StandaloneExperimentFolder;

// Fixture whose tests start with a simulated spectrometer plugged in and a controller already made
// by the start request. The runs helper is built over that controller, so it must not outlive it.
class SpectrometryFileRequestsTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    // A fatal failure here skips the test body, but TearDown still runs, so TearDown has to work
    // when m_runs was never filled.
    void SetUp() override
    {
        SpectrometryRig::SetUp();
        ASSERT_NE(PlugSpectrometer(SpectrometerModels::Usb2000ProductId), nullptr);
        // The start reply carries "started" rather than "success", so Ask would return an empty
        // object for it. The controller check on the next line is what shows that the start
        // worked.
        Ask(R"("Function":1)");
        ASSERT_NE(m_viewModel.GetController(), nullptr);
    }
    void TearDown() override
    {
        // The helper was constructed from the controller, so it goes first, before the view models
        // and the rig are taken down. Resetting an empty pointer does nothing.
        m_runs.reset();
        // The handler is a shared instance that outlives the fixture, so view models left in it by
        // a test are cleared before the rig goes.
        ViewModelHandler::Instance()->DeleteNonPersistentViewModels();
        SpectrometryRig::TearDown();
    }

    // The reply's "success", or, for any other reply, an empty object.
    JsonValue Ask(const std::string& members)
    {
        JsonValue params;
        // EXPECT is used because a fatal gtest assertion cannot stand in a function that returns a
        // value.
        EXPECT_EQ(ReadJson("{" + members + "}", params), JsonReadError::None) << members;
        JSONRPCResponse reply;
        m_viewModel.HandleRequest(params.AsObject(), reply);
        const JsonObject* object = reply.result.IsObject() ? &reply.result.AsObject() : nullptr;
        // The size check makes an extra member count as a wrong reply. {"success":true} gives
        // true, while {"success":true,"x":1} gives an empty object, which equals neither true nor
        // false and so fails every comparison in the tests.
        if (object != nullptr && object->count("success") != 0 && object->size() == 1)
            return object->at("success");
        return JsonObject{};
    }

    SpectrometerController& Controller() { return *m_viewModel.GetController(); }

    // Runs 1-3 with absorbance and transmittance spectra.
    void AddSpectra()
    {
        // The helper has to exist before AddRun and AddRunData below, and it stays in the fixture
        // after this method returns so that TearDown can release it in order.
        m_runs = std::make_unique<SpectrometryRuns>(Controller());
        QUuid absorbance;
        QUuid transmittance;
        // Source codes 1 and 2 name the two columns that AddRunData fills. Both ids must be found
        // before any run is added.
        ASSERT_TRUE(Controller().GetMeasurementSourceId(1, false, absorbance));
        ASSERT_TRUE(Controller().GetMeasurementSourceId(2, false, transmittance));
        // Three runs with two columns each give six data sets, and each holds the same two points:
        // 0.5 at 400.0 and 0.25 at 401.0.
        for (int i = 0; i < 3; ++i) {
            const unsigned run = m_runs->AddRun();
            for (const QUuid& column : {absorbance, transmittance})
                ASSERT_FALSE(m_runs->AddRunData(column, run, SpectrometryRuns::Wavelengths, {400.0, 401.0},
                                                {0.5, 0.25})
                                 .isNull());
        }
    }

    // Takes the run list as JSON text with its brackets, and the other members without a leading
    // comma. "[1]" gives "Function":54,"runNumbers":[1],"fileName":"...export.csv", followed by
    // rest. The comma after the file name is written here, so rest must hold at least one member.
    std::string ExportRequest(const std::string& runs, const std::string& rest) const
    {
        return R"("Function":54,"runNumbers":)" + runs + R"(,"fileName":")" +
               m_staging.PathOf(QStringLiteral("export.csv")).toStdString() + "\"," + rest;
    }

    SpectrometryModuleViewModel m_viewModel{QUuid::createUuid()};
    std::unique_ptr<SpectrometryRuns> m_runs;
};

// The keys of an accepted export besides the runs and the file name. The measurementEUID is text
// that is no id and the export still succeeds, whereas the refusal cases show that a number in its
// place is turned down.
constexpr char kExportKeys[] =
    R"("measurementEUID":"not an id","exportQCType":0,"specMeasNames":["I"],"metaDataStrings":["Title"],)"
    R"("paramMetaDataNames":["Wavelength"])";

TEST_F(SpectrometryFileRequestsTest, AnExportTakesTheRunNumbersCutToIntegers)
{
    AddSpectra();
    // 2.7 becomes run 2. Rounding would ask for run 3 twice, and the check for "Run 2" in the
    // heading would then fail.
    EXPECT_EQ(Ask(ExportRequest("[2.7,3]", kExportKeys)), JsonValue(true));
    QFile file(m_staging.PathOf(QStringLiteral("export.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first line of the export is the heading that names the runs, so it is enough to tell
    // which ones were written.
    const QByteArray firstLine = file.readLine();
    EXPECT_TRUE(firstLine.contains("Run 2") && firstLine.contains("Run 3")) << firstLine.constData();
    // Run 1 exists with the same spectra, so its absence shows that the request's list chose the
    // runs.
    EXPECT_FALSE(firstLine.contains("Run 1")) << firstLine.constData();
}

TEST_F(SpectrometryFileRequestsTest, AnExportWithAMissingOrWronglyTypedKeyWritesNoFile)
{
    // The spectra are added so that a refusal comes from the arguments and not from a lack of runs
    // to export.
    AddSpectra();
    // Each request departs from a full set of keys in one respect. The number 1e300 is valid JSON
    // but fits no integer, and [1,"2"] shows that one wrong element refuses the whole list
    // although run 1 exists. The last case is put together by hand because ExportRequest always
    // adds a file name.
    const struct {
        const char* what;
        std::string request;
    } cases[] = {
        {"no paramMetaDataNames",
         ExportRequest("[1]", R"("measurementEUID":"","exportQCType":0,"specMeasNames":["I"],"metaDataStrings":["T"])")},
        {"empty metaDataStrings", ExportRequest("[1]", R"("measurementEUID":"","exportQCType":0,"specMeasNames":["I"],)"
                                                       R"("metaDataStrings":[],"paramMetaDataNames":["W"])")},
        {"a string exportQCType", ExportRequest("[1]", R"("measurementEUID":"","exportQCType":"7","specMeasNames":["I"],)"
                                                       R"("metaDataStrings":["T"],"paramMetaDataNames":["W"])")},
        {"an exportQCType beyond the integers",
         ExportRequest("[1]", R"("measurementEUID":"","exportQCType":1e300,"specMeasNames":["I"],)"
                              R"("metaDataStrings":["T"],"paramMetaDataNames":["W"])")},
        {"no runs", ExportRequest("[]", kExportKeys)},
        {"a run that is no number", ExportRequest(R"([1,"2"])", kExportKeys)},
        {"a number measurementEUID", ExportRequest("[1]", R"("measurementEUID":5,"exportQCType":0,"specMeasNames":["I"],)"
                                                          R"("metaDataStrings":["T"],"paramMetaDataNames":["W"])")},
        {"a heading that is no string", ExportRequest("[1]", R"("measurementEUID":"","exportQCType":0,"specMeasNames":[1],)"
                                                             R"("metaDataStrings":["T"],"paramMetaDataNames":["W"])")},
        {"no fileName", std::string(R"("Function":54,"runNumbers":[1],)") + kExportKeys},
    };
    // All cases share one path and nothing removes the file between them, so a file written by one
    // case would also fail the cases after it. The first label reported is the one to look at.
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(c.request), JsonValue(false)) << c.what;
        EXPECT_FALSE(QFile::exists(m_staging.PathOf(QStringLiteral("export.csv")))) << c.what;
    }
}

TEST_F(SpectrometryFileRequestsTest, AnImportRaisesTheLoadingFlagOnlyWhileItRuns)
{
    // The folder has to hold both the main file and the module state before the requests run,
    // because the last case imports them.
    StandaloneExperimentFolder folder;
    folder.WriteMain(StandaloneExperimentFolder::Experiment(QString()));
    folder.WriteState(StandaloneExperimentFolder::ModuleState(R"("specViewModelID":"")"));
    const std::string folderName = folder.Folder().toStdString();
    // The first three cases fail on their arguments. "a failing import" has well-formed arguments
    // but names a file that was not written, so it gets past the reading of the arguments. The
    // successful import comes last because the state checked at the end is the one it leaves.
    const struct {
        const char* what;
        std::string request;
        bool imported;
    } cases[] = {
        {"no names", R"("folderName":")" + folderName + R"(","fileName":"SpectrometryModule.json","specMeasNames":[])",
         false},
        {"a folder that is no string", R"("folderName":1,"fileName":"SpectrometryModule.json","specMeasNames":["I"])",
         false},
        {"no file name", R"("folderName":")" + folderName + R"(","specMeasNames":["I"])", false},
        {"a failing import", R"("folderName":")" + folderName + R"(","fileName":"missing.json","specMeasNames":["I"])",
         false},
        {"an import", R"("folderName":")" + folderName + R"(","fileName":"SpectrometryModule.json","specMeasNames":["I"])",
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(R"("Function":52,)" + c.request), JsonValue(c.imported)) << c.what;
        // The flag is read after the reply has come back, so this checks that it is down again
        // after a refusal, a failure and a success alike.
        EXPECT_FALSE(Controller().IsLoading()) << c.what;
    }
    // The module state names the module's own view model.
    const JsonValue state = folder.State();
    // The lookups below take the value as an object, so the test stops here if the state could not
    // be read as one.
    ASSERT_TRUE(state.IsObject());
    EXPECT_EQ(state.AsObject().at("moduleState").AsObject().at("specViewModelID"),
              JsonValue(m_viewModel.GetID().toString().toStdString()));
}

}  // namespace
}  // namespace SpectrometryFileRequestsTests
