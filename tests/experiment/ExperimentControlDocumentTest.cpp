// The controller's saved element: the current run, the monitor run's name
// and the settings sets, and the peek at the active set's recording mode.
#include "core/events/ZDelegate.h"
#include "core/support/XmlDocumentLoader.h"
#include "experiment/ExperimentFixture.h"
#include "support/CanonicalXml.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;

namespace {

// A text that does not parse is recorded as a failure but does not stop the test. The caller
// passes the document in because the returned root element lives in it.
QDomElement ParsedControlElement(QDomDocument& document, const QString& text)
{
    EXPECT_TRUE(XmlDocumentLoader::Load(document, text, QStringLiteral("test")));
    return document.documentElement();
}

class ControlDocumentTest : public ExperimentFixture {
protected:
    // Saves the controller into the root of an empty document. A test that saves twice passes a
    // second document, since the root of the first is already taken.
    QDomElement Saved(QDomDocument& document)
    {
        QDomElement element = document.createElement(QStringLiteral("ExperimentControl"));
        document.appendChild(element);
        control->SaveToXml(element);
        return element;
    }
    void Load(const QString& text)
    {
        QDomDocument document;
        control->LoadFromXml(ParsedControlElement(document, text));
    }
    // Probes the ids 0 to 9, so sets in a test need ids in that range to be seen. The result is
    // ascending by construction and shows which sets exist, not the order in which they are kept.
    QList<int> SettingsIds() const
    {
        QList<int> ids;
        for (int id = 0; id < 10; ++id)
            if (control->HasExperimentSettings(id))
                ids << id;
        return ids;
    }
};

TEST_F(ControlDocumentTest, WithoutSetsOnlyTheRunsAreWritten)
{
    control->SetCurrentRun(ZNumberedObjectID(RunNamespaceName, -4));
    QDomDocument document;
    const QDomElement element = Saved(document);
    EXPECT_EQ(element.childNodes().count(), 1);
    const QDomElement runs = element.firstChildElement(QStringLiteral("Runs"));
    // The id is written as an unsigned 32-bit number: -4 becomes 4294967296 - 4 = 4294967292, and
    // loading has to turn it back into -4.
    EXPECT_EQ(runs.attribute(QStringLiteral("CurrentRunId")), QStringLiteral("4294967292"));
    // Cleared first, so that the -4 found after the load can only come from the element.
    control->SetCurrentRun(ZNumberedObjectID());
    control->LoadFromXml(element);
    EXPECT_EQ(control->GetCurrentRunId().GetNumber(), -4);
}

TEST_F(ControlDocumentTest, TheSetsRoundTripInIdOrderWithTheActiveId)
{
    const ZNumberedObjectID run = CreateRecordedRun();
    // The sets are added as 7 and then 3, so a saved order of 3, 7 shows that saving goes by id
    // and not by the order of adding. Set 3 is added last and is therefore the active one.
    ZExperimentSettings& seven = AddActiveSettings(7);
    seven.SetRecordingMode(RecordingModeManual);
    ZExperimentSettings& three = AddActiveSettings(3);
    // A set saved without a played run plays the last live run once loaded.
    seven.SetPlaybackRun(run, true);
    three.SetPlaybackRun(run, true);
    control->SetCurrentRun(run);
    QDomDocument document;
    const QDomElement element = Saved(document);
    const QDomElement collection = element.firstChildElement(QStringLiteral("ExperimentSettingsCollection"));
    EXPECT_EQ(collection.attribute(QStringLiteral("ActiveSettingsId")), QStringLiteral("3"));
    EXPECT_EQ(collection.firstChildElement().attribute(QStringLiteral("SettingsId")), QStringLiteral("3"));
    EXPECT_EQ(collection.lastChildElement().attribute(QStringLiteral("SettingsId")), QStringLiteral("7"));
    // Kept as canonical text, so that the comparison after the reload is about content and does
    // not depend on the order in which attributes happen to be written.
    const std::string first = TestSupport::CanonicalText(element).toStdString();

    int opened = 0;
    // One handler serves both file events and counts them together.
    struct Counter : ZEventHandlerHost {
        int* count;
        void On(IExperimentControl&, ZEventArgs&) { ++*count; }
    } counter;
    counter.count = &opened;
    using Delegate = ZTwoArgDelegate<Counter, Counter, IExperimentControl&, ZEventArgs&>;
    control->FileOpenStarted.AddHandler(Delegate(&counter, &Counter::On));
    control->FileOpenComplete.AddHandler(Delegate(&counter, &Counter::On));
    control->LoadFromXml(element);
    // One call for the start and one for the completion of the load. The total does not tell which
    // came first.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(SettingsIds(), QList<int>({3, 7}));
    EXPECT_EQ(control->GetActiveExperimentSettings().GetId(), 3);
    // The set is fetched by id again after the load; the reference taken before it is not used any
    // more.
    EXPECT_EQ(control->GetExperimentSettings(7).GetRecordingMode(), RecordingModeManual);
    QDomDocument again;
    // Saving what was loaded must give the same content as the first save, which also covers parts
    // that are not checked one by one above.
    EXPECT_EQ(TestSupport::CanonicalText(Saved(again)).toStdString(), first);
}

TEST_F(ControlDocumentTest, MissingPartsTakeTheirDefaults)
{
    const ZNumberedObjectID live = CreateRecordedRun();
    Load(QStringLiteral("<ExperimentControl><Runs MonitorRunName=\"Watch\"/></ExperimentControl>"));
    // This second load has no Runs element. The monitor name from the first load must outlast it,
    // as the check on Watch below shows.
    Load(QStringLiteral("<ExperimentControl><ExperimentSettingsCollection ActiveSettingsId=\"\">"
                        "<ExperimentSettings SettingsId=\"7\"/><ExperimentSettings SettingsId=\"3\"/>"
                        "</ExperimentSettingsCollection></ExperimentControl>"));
    EXPECT_EQ(control->GetCurrentRunId(), live);
    EXPECT_EQ(SettingsIds(), QList<int>({3, 7}));
    // The active id is empty in the text, and set 3 ends up active although 7 is listed first.
    EXPECT_EQ(control->GetActiveExperimentSettings().GetId(), 3);
    QDomDocument document;
    EXPECT_EQ(Saved(document).firstChildElement(QStringLiteral("Runs")).attribute(QStringLiteral("MonitorRunName")),
              QStringLiteral("Watch"));

    // Without a collection every set goes and the active id stays.
    Load(QStringLiteral("<ExperimentControl><Runs CurrentRunId=\"abc\"/></ExperimentControl>"));
    EXPECT_TRUE(SettingsIds().isEmpty());
    // A run id that is no number reads as 0, unlike a missing one, which above left the recorded
    // run as the current one.
    EXPECT_EQ(control->GetCurrentRunId().GetNumber(), 0);
    QDomDocument emptied;
    // With no sets left, the collection element is omitted altogether and not written empty.
    EXPECT_TRUE(Saved(emptied).firstChildElement(QStringLiteral("ExperimentSettingsCollection")).isNull());
}

TEST_F(ControlDocumentTest, TheActiveSetsRecordingModeIsReadWithoutLoading)
{
    // The mode is 1 when none can be found. A named mode gives its number, Manual being 2, a
    // numeric text such as 7 is taken as it is, and abc gives 0. Ids must match as texts: 01 does
    // not match 1, so the last mode in the collection, Manual, is used. The root element's name
    // does not matter.
    const struct {
        const char* what;
        const char* text;
        int mode;
    } cases[] = {
        {"no collection", "<ExperimentControl/>", 1},
        {"named mode", R"(<a><ExperimentSettingsCollection ActiveSettingsId="2"><ExperimentSettings SettingsId="1">)"
                       R"(<RecordingMode Value="FastMonitor"/></ExperimentSettings><ExperimentSettings SettingsId="2">)"
                       R"(<RecordingMode Value="Manual"/></ExperimentSettings></ExperimentSettingsCollection></a>)",
         2},
        {"a number", R"(<a><ExperimentSettingsCollection ActiveSettingsId="1"><ExperimentSettings SettingsId="1">)"
                     R"(<RecordingMode Value="7"/></ExperimentSettings></ExperimentSettingsCollection></a>)",
         7},
        {"no number", R"(<a><ExperimentSettingsCollection ActiveSettingsId="1"><ExperimentSettings SettingsId="1">)"
                      R"(<RecordingMode Value="abc"/></ExperimentSettings></ExperimentSettingsCollection></a>)",
         0},
        {"ids compared as texts: the last mode", R"(<a><ExperimentSettingsCollection ActiveSettingsId="01">)"
                                                 R"(<ExperimentSettings SettingsId="1"><RecordingMode Value="PreStart"/>)"
                                                 R"(</ExperimentSettings><ExperimentSettings SettingsId="2">)"
                                                 R"(<RecordingMode Value="Manual"/></ExperimentSettings>)"
                                                 R"(</ExperimentSettingsCollection></a>)",
         2},
        {"no mode anywhere", R"(<a><ExperimentSettingsCollection><ExperimentSettings SettingsId="1"/>)"
                             R"(</ExperimentSettingsCollection></a>)",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDomDocument document;
        EXPECT_EQ(control->GetRecordingModeFromXml(ParsedControlElement(document, QString::fromUtf8(c.text))), c.mode);
    }
    // Reading the mode created no settings sets in the controller, although most of the texts
    // contain some.
    EXPECT_TRUE(SettingsIds().isEmpty());
}

}  // namespace
