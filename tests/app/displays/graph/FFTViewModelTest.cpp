// The FFT view on the real engine: its spectra as FFT bundles, the
// normalization switch, the period request, what it changes of the scope's
// trigger handling, its workbook element, the spectrum's simple anchor's
// answers and the fixed-margin X column.
#include "app/displays/graph/ScopeTestSupport.h"

#include "data/bundles/kinds/IDataBundleFFT.h"

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <vector>

namespace {

using namespace ScopeTestSupport;
using ViewModelTestSupport::JsonOf;

// Each test starts with an FFT view made through the page. Requests go out by fftId, as the page
// would send them, while the fft pointer is for reading and calling the view directly; the tests
// make those direct calls inside OnEngine.
class FFTTest : public ScopeOverEngine {
protected:
    void SetUp() override
    {
        ScopeOverEngine::SetUp();
        fftId = CreateThroughPage(FFTViewModel::ViewModelType);
        fft = Find<FFTViewModel>(fftId);
        // A fatal failure in SetUp keeps the test body from running, so the tests use fft without
        // checking it again.
        ASSERT_NE(fft, nullptr);
    }
    // A spectrum of a typed column on a Y axis of the view; its interface id.
    std::string ConnectTypedColumn(const std::string& id, const QString& name)
    {
        // The column goes onto a Y axis under its own unit, and run 1 is then connected to the
        // axis that made. The callers show an X column on the same view first.
        const QUuid column = UserColumn(name);
        const std::string axisId = ShowOnYAxis(id, column, ColumnUnit(column));
        return ConnectRun1(id, axisId, column);
    }
    // Takes the base view type so that the comparison with the scope can use it for both kinds of
    // view. The pointer is borrowed from the view and is looked up afresh for each use.
    ZData::IDataBundle2D* Interface(ScopeViewModel& view, const std::string& interfaceId)
    {
        return view.GetDataInterface(QUuid::fromString(QString::fromStdString(interfaceId)));
    }
    // The normalization of each spectrum, in the order given.
    std::vector<bool> Normalization(const std::vector<std::string>& interfaceIds)
    {
        std::vector<bool> flags;
        OnEngine([&] {
            for (const std::string& interfaceId : interfaceIds) {
                // The cast gives null both for an id the view doesn't know and for a bundle that
                // is not a spectrum. The assertion leaves only the lambda, so flags then stays
                // shorter than the list asked for and the caller's comparison of whole vectors
                // fails as well.
                auto* spectrum = dynamic_cast<ZData::IDataBundleFFT*>(Interface(*fft, interfaceId));
                ASSERT_NE(spectrum, nullptr) << interfaceId;
                flags.push_back(spectrum->GetNormalization());
            }
        });
        return flags;
    }

    std::string fftId;
    FFTViewModel* fft = nullptr;
};

TEST_F(FFTTest, NormalizingRetellsEverySpectrumAndAValueThatIsNoBoolChangesNothing)
{
    ShowOnXAxis(fftId, UserColumn(QStringLiteral("Index")));
    std::vector<std::string> spectra = {ConnectTypedColumn(fftId, QStringLiteral("Voltage"))};
    ASSERT_FALSE(spectra.front().empty());
    // The steps depend on their order, because a refused value must leave what the step before it
    // set. The string and the number follow "on" and expect true; the missing member follows "off"
    // and expects false.
    const struct {
        const char* name;
        std::string members;
        bool normalized;
    } steps[] = {
        {"on", R"("NormalizeData":true)", true},
        {"a string", R"("NormalizeData":"false")", true},
        {"a number", R"("NormalizeData":0)", true},
        {"off", R"("NormalizeData":false)", false},
        {"missing", R"("Other":true)", false},
        {"on again", R"("NormalizeData":true)", true},
    };
    for (const auto& step : steps) {
        // The answer is the same empty object whether the value was taken or refused, so the flag
        // and the spectra have to be read to see the difference.
        EXPECT_EQ(AskView(fftId, R"("Function":26,)" + step.members), JsonValue(JsonObject{})) << step.name;
        OnEngine([&] { EXPECT_EQ(fft->NormalizeData(), step.normalized) << step.name; });
        EXPECT_EQ(Normalization(spectra), std::vector<bool>(spectra.size(), step.normalized)) << step.name;
        // The second spectrum is connected after the first step, with the flag already on. The
        // next step sends a value that is refused, so the true it finds on that spectrum is the
        // one it was created with.
        if (spectra.size() == 1)
            spectra.push_back(ConnectTypedColumn(fftId, QStringLiteral("Current")));
    }
    // A spectrum made while the flag is on starts normalized, and none joins
    // the graph's selection scope.
    OnEngine([&] {
        for (const std::string& interfaceId : spectra)
            EXPECT_NE(Interface(*fft, interfaceId)->GetSelectionScopeId(), fft->SelectionScopeId()) << interfaceId;
    });
}

TEST_F(FFTTest, TheSpectrumsAnchorAnswersTheGraphsErrorsAndNothingForAnEmptySpectrum)
{
    ShowOnXAxis(fftId, UserColumn(QStringLiteral("Index")));
    const QUuid column = UserColumn(QStringLiteral("Voltage"));
    const std::string axisId = ShowOnYAxis(fftId, column, ColumnUnit(column));
    const std::string interfaceId = ConnectRun1(fftId, axisId, column);
    const QUuid axis = QUuid::fromString(QString::fromStdString(axisId));
    const QUuid spectrum = QUuid::fromString(QString::fromStdString(interfaceId));
    // The reply is preset to true, which none of the expectations below accept, so a call that
    // leaves the reply alone fails the test.
    const auto anchor = [&](const QUuid& a, const QUuid& i) {
        JSONRPCResponse reply;
        reply.result = true;
        OnEngine([&] { fft->GetSpectrumAnchor(a, i, false, reply); });
        return reply.result;
    };
    // For example, error(6) is {"ConnectError":6,"ConnectErrorFunction":11}.
    const auto error = [](int code) {
        return JsonOf(R"({"ConnectError":)" + std::to_string(code) + R"(,"ConnectErrorFunction":11})");
    };
    // Each refusal pairs one bad id with one good one, so the code belongs to the bad id alone: a
    // null axis gives 6, an unknown axis 18, a null interface 1 and an unknown interface 25.
    EXPECT_EQ(anchor(QUuid(), spectrum), error(6));
    EXPECT_EQ(anchor(QUuid::createUuid(), spectrum), error(18));
    EXPECT_EQ(anchor(axis, QUuid()), error(1));
    EXPECT_EQ(anchor(axis, QUuid::createUuid()), error(25));
    // Four typed rows are fewer than a spectrum's window: no points yet.
    int count = -1;
    OnEngine([&] { count = Interface(*fft, interfaceId)->GetAlignedCount(); });
    // The empty answer below is only right for a spectrum without points, so the test stops here
    // if there are any. The count starts at -1, so the 0 must have come from the bundle.
    ASSERT_EQ(count, 0);
    EXPECT_EQ(anchor(axis, spectrum), JsonValue(JsonObject{}));
}

TEST_F(FFTTest, AFixedXColumnTakesMarginsInAxisUnits)
{
    const QUuid index = UserColumn(QStringLiteral("Index"));
    const QString text = QString::fromStdString(IdText(index));
    // Both start as the opposite of what is expected. If the assertion in the lambda fails, it
    // returns before either call and both expectations below fail too.
    bool first = false;
    bool again = true;
    OnEngine([&] {
        ASSERT_FALSE(fft->XAxis().absoluteMargins);
        // The first call changes the column and returns true; the second names the same column and
        // unit, changes nothing and returns false.
        first = fft->SetIndependentAxisColumnFixed(text, ColumnUnit(index));
        again = fft->SetIndependentAxisColumnFixed(text, ColumnUnit(index));
    });
    EXPECT_TRUE(first);
    EXPECT_FALSE(again);
    OnEngine([&] {
        EXPECT_EQ(fft->XAxis().token.GetEUID(), index);
        EXPECT_TRUE(fft->XAxis().absoluteMargins);
    });
}

TEST_F(FFTTest, SpectraNeverBurstAndTheFrameModeRunsInTriggerModeZeroUnlikeTheScope)
{
    const std::string scopeId = CreateThroughPage(ScopeViewModel::ViewModelType);
    ScopeViewModel* scope = Find(scopeId);
    ASSERT_NE(scope, nullptr);
    // Both views get the same request for trigger mode 3 and must end up differently: the scope's
    // bundle with burst 2 and frame mode 3, the spectrum with 0 for both.
    const struct {
        const char* name;
        std::string id;
        ScopeViewModel* view;
        int burst;
        int frameMode;
    } cases[] = {
        {"scope", scopeId, scope, 2, 3},
        {"FFT", fftId, fft, 0, 0},
    };
    for (const auto& c : cases) {
        ShowOnXAxis(c.id, UserColumn(QStringLiteral("Index")));
        const std::string interfaceId = ConnectTypedColumn(c.id, QStringLiteral("Voltage"));
        RequestOptions options;
        options.triggerMode = "3";
        options.lengths = R"({"PreTrigger":0,"PostTrigger":0.7})";
        ASSERT_TRUE(SetTriggerOptions(c.id, options).IsObject()) << c.name;
        OnEngine([&] {
            EXPECT_EQ(Interface(*c.view, interfaceId)->GetBurstMode(), c.burst) << c.name;
            // FrameMode takes no view, so it is read straight after the request of the row it
            // belongs to. With the scope first, the FFT row has to see 0 after the scope row saw
            // 3.
            EXPECT_EQ(FrameMode().frameMode, c.frameMode) << c.name;
            // The scope's bundles share the graph's selection scope.
            EXPECT_EQ(Interface(*c.view, interfaceId)->GetSelectionScopeId() == c.view->SelectionScopeId(),
                      c.view == scope)
                << c.name;
        });
    }
}

TEST_F(FFTTest, ThePeriodOfAColumnIsItsSensorsOrZero)
{
    double soundPeriod = 0.0;
    OnEngine([&] { soundPeriod = Sound()->GetSampleRate(true); });
    // A period of zero would make the sound column look just like the rows that expect 0.
    ASSERT_GT(soundPeriod, 0.0);
    const std::string typed = IdText(UserColumn(QStringLiteral("Voltage")));
    // A string always gets a period, and it is 0 when the string names a typed column, an unknown
    // column or no id at all. A member that is absent or not a string gets plain true instead. The
    // "missing" row differs only in its capital M, since member names are case-sensitive.
    const struct {
        const char* name;
        std::string members;
        JsonValue reply;
    } cases[] = {
        {"the sound column", R"("measurementEUID":")" + IdText(SoundMeasurement()->GetUuid()) + "\"",
         JsonObject{{"Period", soundPeriod}}},
        {"a typed column", R"("measurementEUID":")" + typed + "\"", JsonObject{{"Period", 0.0}}},
        {"an unknown id", R"("measurementEUID":"{5a000000-0000-4000-8000-0000000000ff}")", JsonObject{{"Period", 0.0}}},
        {"no id", R"("measurementEUID":"sound")", JsonObject{{"Period", 0.0}}},
        {"missing", R"("MeasurementEUID":")" + typed + "\"", true},
        {"a number", R"("measurementEUID":5)", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AskView(fftId, R"("Function":34,)" + c.members), c.reply) << c.name;
}

TEST_F(FFTTest, TheFlagIsSavedAfterTheAxesAndTheTriggerAndReadBackAsTheWorkbookSays)
{
    // The flag is switched on before saving so that the element's value has to be 1.
    AskView(fftId, R"("Function":26,"NormalizeData":true)");
    QDomDocument document;
    QDomElement saved = document.createElement(QStringLiteral("ViewModel"));
    document.appendChild(saved);
    OnEngine([&] { fft->SaveToXml(saved); });
    std::vector<QString> children;
    for (QDomElement child = saved.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children.push_back(child.tagName());
    EXPECT_EQ(children, (std::vector<QString>{"YAxisList", "Trigger", "FFTNormalizeData"}));
    EXPECT_EQ(saved.firstChildElement(QStringLiteral("FFTNormalizeData")).attribute(QStringLiteral("FFTNormalizeData")),
              QStringLiteral("1"));

    // The before flag is set ahead of the load. Where the element must switch the flag, before is
    // the opposite of after, so the result can't be a leftover; where there is no element, the
    // flag must stay as it was in both states.
    const struct {
        const char* name;
        const char* element;
        bool before;
        bool after;
    } cases[] = {
        {"1", R"(<FFTNormalizeData FFTNormalizeData="1"/>)", false, true},
        {"TRUE", R"(<FFTNormalizeData FFTNormalizeData="TRUE"/>)", false, true},
        {"true is not TRUE", R"(<FFTNormalizeData FFTNormalizeData="true"/>)", false, false},
        {"0", R"(<FFTNormalizeData FFTNormalizeData="0"/>)", true, false},
        {"no attribute", "<FFTNormalizeData/>", true, false},
        {"no element, off", "", false, false},
        {"no element, on", "", true, true},
    };
    for (const auto& c : cases) {
        // A new view for each row keeps the flag and trigger mode of one row out of the next.
        const std::string id = CreateThroughPage(FFTViewModel::ViewModelType);
        auto* loaded = Find<FFTViewModel>(id);
        ASSERT_NE(loaded, nullptr);
        if (c.before)
            AskView(id, R"("Function":26,"NormalizeData":true)");
        QDomDocument workbook;
        workbook.setContent(QStringLiteral("<ViewModel><YAxisList/><Trigger TriggerMode=\"2\"/>%1</ViewModel>")
                                .arg(QString::fromUtf8(c.element)));
        // Marks where the load's scripts begin, so that anything sent by creating the view or by
        // the request above isn't counted.
        const std::size_t from = ScriptCount();
        OnEngine([&] { loaded->LoadFromXml(workbook.documentElement()); });
        Flush();
        OnEngine([&] {
            EXPECT_EQ(loaded->NormalizeData(), c.after) << c.name;
            EXPECT_EQ(loaded->TriggerOptions().TriggerMode, 2) << c.name;
        });
        // The fixture's view and those of earlier rows are still there, hence the check of the
        // sender. Exactly one update is expected for each load, whether or not the flag changes.
        std::size_t updates = 0;
        for (const auto& event : Events(from))
            updates += event.sender == id && event.name == "TriggerOptionsUpdated" ? 1 : 0;
        EXPECT_EQ(updates, 1u) << c.name;
    }
}

}  // namespace
