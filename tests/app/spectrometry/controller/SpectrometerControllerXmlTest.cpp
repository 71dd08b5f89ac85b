// The controller's "Controller" element: both directions over the real
// repository, parameter manager and hardware manager, the defaults of a file
// that lacks or garbles attributes, the reset before a load and the
// import's clean-ups.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/bridge/JSONRPCInterface.h"
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"
#include "app/spectrometry/support/SpectrometryRig.h"
#include "core/text/ZNumberFormatter.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/ISpectrometerSettings.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "support/LogCapture.h"

#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

namespace {

// Kept as a char array because the case tables below hold const char* values. The braces and
// lower-case form match what QUuid::toString() writes, so it can be compared directly with a saved
// attribute.
const char kNullUuidLiteral[] = "{00000000-0000-0000-0000-000000000000}";
// The same text as a QString, for comparing with the attribute maps and for replacing an attribute
// through FullControllerWith.
const QString kNullUuidText = QString::fromLatin1(kNullUuidLiteral);

// A file's controller with every attribute and both maps, as a workbook
// saved after a recording keeps it.
const char kFullController[] = R"(<Controller LastCalIntgrnTime="12000" NextRunColorIndex="5"
 ConcentrationID="{10000000-0000-0000-0000-000000000001}"
 UnknownConcentrationID="{10000000-0000-0000-0000-000000000002}"
 ConcentrationVsTimeID="{10000000-0000-0000-0000-000000000003}"
 IntensityAbsorbanceID="{10000000-0000-0000-0000-000000000004}"
 UnknownAbsorbanceID="{10000000-0000-0000-0000-000000000005}"
 UnknownTransmittanceID="{10000000-0000-0000-0000-000000000006}"
 MeasurementTypeID="{20000000-0000-0000-0000-000000000001}" RunTypeID="{20000000-0000-0000-0000-000000000002}"
 RunNumberID="{20000000-0000-0000-0000-000000000003}" SolnRunNumberID="{20000000-0000-0000-0000-000000000004}"
 ConcRunNumberID="{20000000-0000-0000-0000-000000000005}" ConcGroupNumberID="{20000000-0000-0000-0000-000000000006}"
 WavelengthID="{20000000-0000-0000-0000-000000000007}" WavelengthStrID="{20000000-0000-0000-0000-000000000008}"
 IntegrationTimeID="{20000000-0000-0000-0000-000000000009}" NumScansToAvgID="{20000000-0000-0000-0000-00000000000a}"
 SmoothAmountID="{20000000-0000-0000-0000-00000000000b}" SGSmoothingID="{20000000-0000-0000-0000-00000000000c}"
 SGSmoothLockID="{20000000-0000-0000-0000-00000000000d}" BandwidthID="{20000000-0000-0000-0000-00000000000e}"
 CurrentPage="2" CurrentTab="1" XCSettings1ID="7" XCSettings2ID="8" XCSettings3ID="4294967295"
 OrigSpecDevID="20" RecentSpecDevID="0" RecentSpecDevName="" RecordedSpecDevID="27" RecordedSpecDevName="Bench unit">
 <SolutionRunInfoMap>
  <SolutionRunInfo RunNumber="2" Slope="0.1" Intercept="-0.25" Source="1">
   <Entry RunNumber="3" ID="{30000000-0000-0000-0000-000000000003}"/>
   <Entry RunNumber="5" ID="{30000000-0000-0000-0000-000000000005}"/>
  </SolutionRunInfo>
  <SolutionRunInfo RunNumber="4" Slope="2.5" Intercept="0" Source="-1"/>
 </SolutionRunInfoMap>
 <GraphAxisScalesMap>
  <GraphAxisScalesMapElement GraphAxisScalesRunNumber="2" GraphAxisScalesDataSource1="{40000000-0000-0000-0000-000000000001}"
   GraphAxisScalesXMin1="380" GraphAxisScalesXMax1="780.5" GraphAxisScalesYMin1="-0.1" GraphAxisScalesYMax1="1.2"
   GraphAxisScalesDataSource2="{40000000-0000-0000-0000-000000000002}" GraphAxisScalesXMin2="0.125"
   GraphAxisScalesXMax2="10" GraphAxisScalesYMin2="0" GraphAxisScalesYMax2="100"/>
 </GraphAxisScalesMap>
</Controller>)";

using Attributes = std::map<QString, QString>;

// Copies an element's attributes into a map sorted by name, so two elements compare equal whatever
// order their attributes were written in. A null element gives an empty map; a later at() on it
// throws std::out_of_range and so fails the test that expected the element.
Attributes AttributesOf(const QDomElement& element)
{
    Attributes attributes;
    const QDomNamedNodeMap nodes = element.attributes();
    for (int index = 0; index < nodes.count(); ++index)
        attributes[nodes.item(index).nodeName()] = nodes.item(index).nodeValue();
    return attributes;
}

// Each test gets one controller on top of the rig's surroundings. Load and Save wrap its two XML
// directions in a throw-away view-model element, so a test only spells out the children it cares
// about. Tests that need an untouched controller per case build their own local one instead of
// using m_controller.
class SpectrometerControllerXmlTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    void SetUp() override
    {
        // The rig has to be up before the controller is constructed, since the controller works on
        // the repository and managers. TearDown runs the other way round.
        SpectrometryRig::SetUp();
        m_controller = std::make_unique<SpectrometerController>(nullptr, QString());
    }
    void TearDown() override
    {
        // The controller is destroyed while the rig still stands, so nothing its destructor does
        // can meet a repository or hardware manager that is already torn down.
        m_controller.reset();
        SpectrometryRig::TearDown();
    }

    // The children as a view model's element, in a document of the test.
    QDomElement ViewModelElement(const QString& children)
    {
        // The document stays owned by the fixture, because the returned element is only a handle
        // into it and SavedText later asks that element for its ownerDocument(). The children text
        // may hold several siblings, such as a "Controller" followed by a "PageManager". Text that
        // is not well-formed XML is reported by the expectation.
        m_documents.push_back(std::make_unique<QDomDocument>());
        EXPECT_TRUE(m_documents.back()->setContent(QStringLiteral("<ViewModel>%1</ViewModel>").arg(children)));
        return m_documents.back()->documentElement();
    }
    bool Load(SpectrometerController& controller, const QString& children)
    {
        // The result is LoadFromXml's own: true when the view-model element has a direct
        // "Controller" child, false otherwise. Tests assert it so that later expectations do not
        // run on a controller that read nothing.
        return controller.LoadFromXml(ViewModelElement(children));
    }
    // The controller saved into an empty view-model element: that element.
    QDomElement Save(const SpectrometerController& controller)
    {
        // Each save goes into a new empty element, so nothing from an earlier save can be mistaken
        // for output of this one. QDomElement is a shared handle, so the child that SaveToXml
        // appends is visible through the returned copy. The controller is const here, yet saving
        // still clears its modified state, as SaveAndLoadClearModified checks.
        QDomElement element = ViewModelElement(QString());
        controller.SaveToXml(element);
        return element;
    }
    QString SavedText(const SpectrometerController& controller)
    {
        // Prints the whole document, so comparing two such texts also covers nested elements and
        // their order, which AttributesOf does not look at.
        return Save(controller).ownerDocument().toString();
    }
    // A "Controller" element with the attributes of the full one but those
    // named replaced (an empty value leaves the attribute out).
    static QString FullControllerWith(const Attributes& changes)
    {
        // Parses the full element afresh on each call and edits only its top-level attributes;
        // both nested maps stay as they are. For example {"NextRunColorIndex", "24"} turns the 5
        // into 24, and {"WavelengthStrID", ""} drops that attribute. An attribute that is present
        // but empty can therefore not be produced with this helper.
        QDomDocument document;
        document.setContent(QString::fromLatin1(kFullController));
        QDomElement controller = document.documentElement();
        for (const auto& [name, value] : changes) {
            if (value.isEmpty())
                controller.removeAttribute(name);
            else
                controller.setAttribute(name, value);
        }
        return document.toString();
    }

    std::unique_ptr<SpectrometerController> m_controller;
    // Holds the documents behind the elements handed out by ViewModelElement until the fixture
    // itself is destroyed, after TearDown.
    std::vector<std::unique_ptr<QDomDocument>> m_documents;
};

// ---- both directions ----

// What a file holds comes back when saved, and a second controller loading
// that writes the very same text.
TEST_F(SpectrometerControllerXmlTest, SaveOfALoadedFileWritesWhatTheFileHeld)
{
    ASSERT_TRUE(Load(*m_controller, QString::fromLatin1(kFullController)));
    const QDomElement saved = Save(*m_controller).firstChildElement(QStringLiteral("Controller"));
    QDomDocument file;
    file.setContent(QString::fromLatin1(kFullController));
    // The two maps can match exactly because no spectrometer is plugged in here: the save then
    // writes a RecentSpecDevID of 0, an empty RecentSpecDevName and no RecentWavelengthOffset,
    // which is just what the full file holds.
    EXPECT_EQ(AttributesOf(saved), AttributesOf(file.documentElement()));

    // Runs are expected in ascending order, 2 before 4, and the entries of run 2 likewise, 3
    // before 5. The checks walk from sibling to sibling and so depend on that order.
    const QDomElement firstLine = saved.firstChildElement(QStringLiteral("SolutionRunInfoMap")).firstChildElement();
    EXPECT_EQ(AttributesOf(firstLine), (Attributes{{"RunNumber", "2"}, {"Slope", "0.1"}, {"Intercept", "-0.25"},
                                                   {"Source", "1"}}));
    const QDomElement entry = firstLine.firstChildElement(QStringLiteral("Entry"));
    EXPECT_EQ(AttributesOf(entry), (Attributes{{"RunNumber", "3"}, {"ID", "{30000000-0000-0000-0000-000000000003}"}}));
    EXPECT_EQ(AttributesOf(entry.nextSiblingElement()).at("RunNumber"), "5");
    EXPECT_EQ(AttributesOf(firstLine.nextSiblingElement()).at("RunNumber"), "4");
    const QDomElement limits = saved.firstChildElement(QStringLiteral("GraphAxisScalesMap")).firstChildElement();
    EXPECT_EQ(limits.tagName(), QStringLiteral("GraphAxisScalesMapElement"));
    // The whole limits record is compared with the file's, including fractions such as 0.125 and
    // 780.5, so a limit stored under the wrong axis or data source would show up.
    EXPECT_EQ(AttributesOf(limits),
              AttributesOf(file.documentElement().firstChildElement(QStringLiteral("GraphAxisScalesMap")).firstChildElement()));

    const QString text = SavedText(*m_controller);
    SpectrometerController second(nullptr, QString());
    // The second controller reads what the first one wrote, not the constant. Equal texts
    // therefore show that a save loses nothing a load needs and that saving does not drift from
    // one generation to the next.
    ASSERT_TRUE(second.LoadFromXml(Save(*m_controller)));
    EXPECT_EQ(SavedText(second), text);
}

// A started module with its spectrometer, saved by its view model, loaded
// by a new one and saved again: the same text, with the module's ids, page
// and settings sets back.
TEST_F(SpectrometerControllerXmlTest, ModuleSavedLoadedAndSavedAgainWritesTheSameText)
{
    // The spectrometer is plugged in before the view model exists, so that it is there to be
    // selected when the request below is handled.
    ASSERT_NE(PlugSpectrometer(SpectrometerModels::Usb2000ProductId), nullptr);
    SpectrometryModuleViewModel started(QUuid::createUuid());
    JSONRPCResponse reply;
    // The rest of the test relies on this request leaving the view model with a controller that
    // has a spectrometer selected; the two assertions after it check both.
    started.HandleRequest(JsonObject{{"Function", 1}}, reply);
    SpectrometerController* controller = started.GetController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetSpectrometerSettings(), nullptr);
    QDomElement first = ViewModelElement(QString());
    started.SaveToXml(first);
    const QDomElement written = first.firstChildElement(QStringLiteral("Controller"));
    ASSERT_FALSE(written.isNull());
    // Both attributes are written only under a condition: the smoothing id when it is not null,
    // the offset when a spectrometer is attached. Checking them first keeps the text comparison
    // below from passing merely because both saves left them out.
    EXPECT_TRUE(written.hasAttribute(QStringLiteral("SGSmoothingID")));
    EXPECT_TRUE(written.hasAttribute(QStringLiteral("RecentWavelengthOffset")));

    SpectrometryModuleViewModel loaded(QUuid::createUuid());
    // No request is sent to this view model. Loading alone has to leave it with a controller and
    // with the plugged-in spectrometer, otherwise its save would lack RecentWavelengthOffset and
    // the texts would differ.
    loaded.LoadFromXml(first);
    SpectrometerController* reloaded = loaded.GetController();
    ASSERT_NE(reloaded, nullptr);
    QDomElement second = ViewModelElement(QString());
    loaded.SaveToXml(second);
    EXPECT_EQ(second.ownerDocument().toString(), first.ownerDocument().toString());
    // The ids are compared as well as the text, since this is what the running module uses: a
    // reloaded module has to find its existing columns and parameters under the ids it had before.
    EXPECT_EQ(reloaded->GetRunParameterIds(), controller->GetRunParameterIds());
    EXPECT_EQ(reloaded->GetConcentrationId(), controller->GetConcentrationId());
    EXPECT_EQ(reloaded->GetExperimentSettingsIds(), controller->GetExperimentSettingsIds());
    EXPECT_EQ(reloaded->GetCurrentPage(), Spectrometry::SolutionPage);
    EXPECT_EQ(reloaded->GetCurrentTab(), Spectrometry::AbsorbanceTab);
    EXPECT_TRUE(reloaded->IsLoadedFromFile());
}

// The loaded state itself, as the rest of the module reads it.
TEST_F(SpectrometerControllerXmlTest, LoadSetsTheMembers)
{
    ASSERT_TRUE(Load(*m_controller, QString::fromLatin1(kFullController)));
    EXPECT_EQ(m_controller->GetCurrentPage(), 2);
    EXPECT_EQ(m_controller->GetCurrentTab(), 1);
    EXPECT_EQ(m_controller->GetNextRunColorIndex(), 5);
    EXPECT_EQ(m_controller->GetLastCalIntgrnTime(), 12000);
    EXPECT_EQ(m_controller->GetOrigSpecDevID(), 20);
    // 4294967295 is the largest 32-bit unsigned value. It comes back only if these ids are parsed
    // as unsigned; a signed conversion would reject it and give 0.
    EXPECT_EQ(m_controller->GetExperimentSettingsIds(), (std::array<unsigned, 3>{7, 8, 4294967295u}));
    EXPECT_EQ(m_controller->GetConcentrationVsTimeId(), QUuid("{10000000-0000-0000-0000-000000000003}"));
    // The fourteen run-parameter ids follow the order of the attributes from MeasurementTypeID to
    // BandwidthID, so index 13 is the last one. A slip anywhere in that order would put another id
    // here.
    EXPECT_EQ(m_controller->GetRunParameterIds()[13], QUuid("{20000000-0000-0000-0000-00000000000e}"));
    const Spectrometry::SolutionRunInfoMap& lines = m_controller->GetSolutionRunInfoMap();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines.at(2).slope, 0.1);
    EXPECT_DOUBLE_EQ(lines.at(2).intercept, -0.25);
    // The stored Source number is the enumerator's value: 1 reads as TypedIn here, and run 4's -1
    // reads as NeverSet below.
    EXPECT_EQ(lines.at(2).source, Spectrometry::SolutionRunInfo::TypedIn);
    EXPECT_EQ(lines.at(2).entries.size(), 2u);
    EXPECT_EQ(lines.at(4).source, Spectrometry::SolutionRunInfo::NeverSet);
    const Spectrometry::GraphAxisScales& limits = m_controller->GetGraphAxisScalesMap().at(2);
    EXPECT_DOUBLE_EQ(limits.xMax1, 780.5);
    EXPECT_DOUBLE_EQ(limits.xMin2, 0.125);
    EXPECT_EQ(limits.dataSource2, QUuid("{40000000-0000-0000-0000-000000000002}"));
    // A load marks the controller as coming from a file but not as modified: taking over a file's
    // values is not an edit that would need saving.
    EXPECT_TRUE(m_controller->IsLoadedFromFile());
    EXPECT_FALSE(m_controller->IsModified());
}

// Doubles are written in their shortest exact form; the 17-digit text older
// files carry reads as the same value.
TEST_F(SpectrometerControllerXmlTest, DoublesRoundTripInTheirShortestText)
{
    // 0.10000000000000001 is the same double as 0.1, so the shortest exact text is "0.1".
    // 3.0000000000000004 is the next double above 3 and needs all its digits; written with fewer
    // it would read back as 3.
    ASSERT_TRUE(Load(*m_controller, QStringLiteral(
                                        "<Controller><SolutionRunInfoMap><SolutionRunInfo RunNumber=\"1\" "
                                        "Slope=\"0.10000000000000001\" Intercept=\"3.0000000000000004\"/>"
                                        "</SolutionRunInfoMap></Controller>")));
    // This comparison tolerates a few units in the last place. The exactness is settled by the two
    // text comparisons further down.
    EXPECT_DOUBLE_EQ(m_controller->GetSolutionRunInfoMap().at(1).slope, 0.1);
    const QDomElement line = Save(*m_controller)
                                 .firstChildElement(QStringLiteral("Controller"))
                                 .firstChildElement(QStringLiteral("SolutionRunInfoMap"))
                                 .firstChildElement();
    EXPECT_EQ(line.attribute(QStringLiteral("Slope")), QStringLiteral("0.1"));
    EXPECT_EQ(line.attribute(QStringLiteral("Intercept")), QStringLiteral("3.0000000000000004"));
}

// ---- what is written when ----

// A controller with nothing yet: no spectrometer, no runs, no smoothing
// parameters.
TEST_F(SpectrometerControllerXmlTest, NewControllerWritesOnlyTheAlwaysWrittenAttributes)
{
    const QDomElement saved = Save(*m_controller).firstChildElement(QStringLiteral("Controller"));
    ASSERT_FALSE(saved.isNull());
    const Attributes attributes = AttributesOf(saved);
    // With no spectrometer attached the recent one is still written, as 0 and an empty name, while
    // its offset is left out.
    EXPECT_EQ(attributes.at("RecentSpecDevID"), "0");
    EXPECT_EQ(attributes.at("RecentSpecDevName"), "");
    // An id that is still null is normally written as the null id. The two smoothing ids are the
    // exception and are left out, as the loop below expects.
    EXPECT_EQ(attributes.at("WavelengthStrID"), kNullUuidText);
    // -1 stands until a load or a reset sets the page. A load does not take -1 over:
    // PageAndTabAreCheckedTogether expects -1/-1 to end on page 1.
    EXPECT_EQ(attributes.at("CurrentPage"), "-1");
    for (const char* absent : {"RecentWavelengthOffset", "RecordedSpecDevID", "RecordedSpecDevName", "SGSmoothingID",
                               "SGSmoothLockID"})
        EXPECT_EQ(attributes.count(absent), 0u) << absent;
    // The full file has 32 attributes. Without the two smoothing ids and the recorded
    // spectrometer's id and name, 28 remain. An attribute added to the save unconditionally has to
    // be counted here too.
    EXPECT_EQ(attributes.size(), 28u);
    // Empty maps write no container element at all, not an empty one.
    EXPECT_TRUE(saved.firstChildElement().isNull());
}

// With a spectrometer attached its type, name and wavelength offset are
// written; a file's offset goes to the attached spectrometer.
TEST_F(SpectrometerControllerXmlTest, AttachedSpectrometerIsNamedAndTakesTheFilesOffset)
{
    // The interface is kept because the expected type and name are asked of it below, so the test
    // holds no copy of the model's own values.
    Drosk::IInterface* interface = PlugSpectrometer(SpectrometerModels::Usb2000ProductId);
    ASSERT_NE(interface, nullptr);
    ASSERT_TRUE(m_controller->SelectSpectrometer(false));
    Drosk::ISpectrometerSettings* settings = m_controller->GetSpectrometerSettings();
    ASSERT_NE(settings, nullptr);
    // 0.75, like the -1.5 loaded later, is exact in binary, so its shortest text is predictable
    // and the comparison needs no tolerance.
    ASSERT_TRUE(settings->SetWavelengthOffset(0.75));

    const Attributes saved = AttributesOf(Save(*m_controller).firstChildElement(QStringLiteral("Controller")));
    EXPECT_EQ(saved.at("RecentSpecDevID"), QString::number(interface->GetType()));
    EXPECT_EQ(saved.at("RecentSpecDevName"), SpectrometerController::GetInterfaceDisplayName(interface));
    EXPECT_EQ(saved.at("RecentWavelengthOffset"), "0.75");

    // The 99 must not be taken over: the next save names the attached spectrometer by its real
    // type, whatever the file said. Only the offset is used from this element.
    ASSERT_TRUE(Load(*m_controller, QStringLiteral("<Controller RecentWavelengthOffset=\"-1.5\" RecentSpecDevID=\"99\"/>")));
    // The settings pointer was fetched before the load and is read after it, so the check also
    // relies on the load writing to the same attached device and not selecting another.
    EXPECT_DOUBLE_EQ(settings->GetWavelengthOffset(), -1.5);
    EXPECT_EQ(AttributesOf(Save(*m_controller).firstChildElement(QStringLiteral("Controller"))).at("RecentSpecDevID"),
              QString::number(interface->GetType()));
}

// The recorded spectrometer is read only with its id; a name alone is
// ignored and an id without a name clears the name.
TEST_F(SpectrometerControllerXmlTest, RecordedSpectrometerTravelsWithItsId)
{
    struct Case {
        const char* attributes;
        const char* id;    // as written next; null when not written
        const char* name;
    };
    // Each row is loaded over the full file, whose recorded spectrometer is 27, "Bench unit". A
    // name without an id changes nothing, so both stay. Id 12 without a name replaces the id and
    // empties the name. Id 0 means that none was recorded, so neither attribute is written, even
    // though the file gave a name.
    const Case cases[] = {
        {"RecordedSpecDevName=\"Other\"", "27", "Bench unit"},
        {"RecordedSpecDevID=\"12\"", "12", ""},
        {"RecordedSpecDevID=\"0\" RecordedSpecDevName=\"Gone\"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        SpectrometerController controller(nullptr, QString());
        ASSERT_TRUE(Load(controller, QString::fromLatin1(kFullController)));
        // The second load on the same controller is the point: on a fresh one, "kept" and "never
        // set" could not be told apart.
        ASSERT_TRUE(Load(controller, QStringLiteral("<Controller %1/>").arg(QString::fromLatin1(c.attributes))));
        const Attributes saved = AttributesOf(Save(controller).firstChildElement(QStringLiteral("Controller")));
        if (c.id == nullptr) {
            EXPECT_EQ(saved.count("RecordedSpecDevID"), 0u);
            EXPECT_EQ(saved.count("RecordedSpecDevName"), 0u);
        } else {
            EXPECT_EQ(saved.at("RecordedSpecDevID"), c.id);
            EXPECT_EQ(saved.at("RecordedSpecDevName"), c.name);
        }
    }
}

// ---- a file with attributes missing or garbled ----

// Each attribute's value as the next save writes it.
TEST_F(SpectrometerControllerXmlTest, MissingAndBadAttributesTakeTheirDefaults)
{
    struct Case {
        const char* attribute;
        const char* stored;  // empty: left out of the file
        const char* written;
    };
    // The colour index wraps into 0 to 23: 24 becomes 0, 30 becomes 6 and -1 becomes 23, where
    // C++'s plain % would leave -1. Numbers that do not parse read as 0, among them -3 for an
    // unsigned id and 12.5 for an integer. An id without braces is accepted and written back with
    // them.
    const Case cases[] = {
        {"LastCalIntgrnTime", "", "0"},
        {"LastCalIntgrnTime", "fast", "0"},
        {"NextRunColorIndex", "", "0"},
        {"NextRunColorIndex", "23", "23"},
        {"NextRunColorIndex", "24", "0"},
        {"NextRunColorIndex", "30", "6"},
        {"NextRunColorIndex", "-1", "23"},
        {"ConcentrationID", "", kNullUuidLiteral},
        {"ConcentrationID", "not an id", kNullUuidLiteral},
        {"UnknownTransmittanceID", "", kNullUuidLiteral},
        {"BandwidthID", "", kNullUuidLiteral},
        {"RunTypeID", "20000000-0000-0000-0000-000000000002", "{20000000-0000-0000-0000-000000000002}"},
        {"XCSettings2ID", "", "0"},
        {"XCSettings2ID", "-3", "0"},
        {"OrigSpecDevID", "", "0"},
        {"OrigSpecDevID", "12.5", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attribute << "=\"" << c.stored << "\"");
        SpectrometerController controller(nullptr, QString());
        // One attribute is changed per case and the rest of the full file stays valid, so a wrong
        // result can only come from the attribute named in the trace.
        ASSERT_TRUE(Load(controller, FullControllerWith({{c.attribute, QString::fromLatin1(c.stored)}})));
        const Attributes saved = AttributesOf(Save(controller).firstChildElement(QStringLiteral("Controller")));
        // at() requires the attribute to be in the save, so the table can only list attributes
        // that are written even when they hold their default.
        EXPECT_EQ(saved.at(c.attribute), QString::fromLatin1(c.written));
    }
}

// A solution run's line without its numbers, and the sources that exist.
TEST_F(SpectrometerControllerXmlTest, SolutionRunLineDefaults)
{
    struct Case {
        const char* attributes;
        double slope;
        double intercept;
        int source;
    };
    // A missing number and an unreadable one differ: without Slope the line keeps a new record's
    // 1, but "steep" reads as 0. For Source only -1, 0 and 1 exist; 2 and -7 fall back to -1,
    // while "fitted" fails to parse and gives 0, which is itself a valid source.
    const Case cases[] = {
        {"", 1.0, 0.0, 0},
        {"Slope=\"2\" Intercept=\"0.5\"", 2.0, 0.5, 0},
        {"Slope=\"steep\"", 0.0, 0.0, 0},
        {"Source=\"-1\"", 1.0, 0.0, -1},
        {"Source=\"1\"", 1.0, 0.0, 1},
        {"Source=\"2\"", 1.0, 0.0, -1},
        {"Source=\"-7\"", 1.0, 0.0, -1},
        {"Source=\"fitted\"", 1.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        SpectrometerController controller(nullptr, QString());
        ASSERT_TRUE(Load(controller, QStringLiteral("<Controller><SolutionRunInfoMap><SolutionRunInfo RunNumber=\"6\" "
                                                    "%1/></SolutionRunInfoMap></Controller>")
                                         .arg(QString::fromLatin1(c.attributes))));
        // Run 6 has to be in the map for each row, even the one with no numbers at all: a run
        // number is enough for a line to be kept.
        const Spectrometry::SolutionRunInfo& line = controller.GetSolutionRunInfoMap().at(6);
        EXPECT_DOUBLE_EQ(line.slope, c.slope);
        EXPECT_DOUBLE_EQ(line.intercept, c.intercept);
        EXPECT_EQ(line.source, c.source);
    }
}

// Run number 0 names no run: such lines and entries, and entries without a
// calculation, are skipped; axis limits are kept whatever their run.
TEST_F(SpectrometerControllerXmlTest, RunZeroAndEmptyCalculationsAreSkipped)
{
    ASSERT_TRUE(Load(*m_controller, QStringLiteral(R"(<Controller>
        <SolutionRunInfoMap>
          <SolutionRunInfo Slope="3"/>
          <SolutionRunInfo RunNumber="0" Slope="4"/>
          <SolutionRunInfo RunNumber="8">
            <Entry RunNumber="0" ID="{30000000-0000-0000-0000-000000000001}"/>
            <Entry RunNumber="9" ID=""/>
            <Entry RunNumber="10" ID="{00000000-0000-0000-0000-000000000000}"/>
            <Entry RunNumber="11"/>
            <Entry RunNumber="12" ID="{30000000-0000-0000-0000-000000000012}"/>
          </SolutionRunInfo>
        </SolutionRunInfoMap>
        <GraphAxisScalesMap>
          <GraphAxisScalesMapElement GraphAxisScalesXMax1="50"/>
        </GraphAxisScalesMap></Controller>)")));
    const Spectrometry::SolutionRunInfoMap& lines = m_controller->GetSolutionRunInfoMap();
    // The line without a RunNumber counts as run 0, like the one that says so, and both are
    // dropped. Only run 8 is left.
    ASSERT_EQ(lines.size(), 1u);
    // Of the five entries, run 0 names no run, and 9, 10 and 11 have an empty, a null and a
    // missing ID. Only run 12 passes both tests.
    EXPECT_EQ(lines.at(8).entries,
              (std::map<unsigned, QUuid>{{12, QUuid("{30000000-0000-0000-0000-000000000012}")}}));
    const Spectrometry::GraphAxisScalesMap& scales = m_controller->GetGraphAxisScalesMap();
    ASSERT_EQ(scales.size(), 1u);
    // The element has no run number and is stored under 0. The same missing number would drop a
    // solution run's line.
    const Spectrometry::GraphAxisScales& limits = scales.at(0);
    EXPECT_DOUBLE_EQ(limits.xMax1, 50.0);
    // Missing limits read as 0, not as a new record's 100.
    EXPECT_DOUBLE_EQ(limits.yMax1, 0.0);
    EXPECT_DOUBLE_EQ(limits.xMax2, 0.0);
    EXPECT_TRUE(limits.dataSource1.isNull());
}

// A second load adds to the maps and replaces a run's record whole, its
// entries with it.
TEST_F(SpectrometerControllerXmlTest, LoadReplacesARunsRecordAndKeepsTheOthers)
{
    ASSERT_TRUE(Load(*m_controller, QString::fromLatin1(kFullController)));
    // This file names runs 2 and 9 and has no axis limits. Together with the runs 2 and 4 of the
    // first load that makes three runs: 2 replaced, 4 untouched, 9 new.
    ASSERT_TRUE(Load(*m_controller, QStringLiteral("<Controller><SolutionRunInfoMap>"
                                                   "<SolutionRunInfo RunNumber=\"2\" Slope=\"7\"/>"
                                                   "<SolutionRunInfo RunNumber=\"9\"/></SolutionRunInfoMap></Controller>")));
    const Spectrometry::SolutionRunInfoMap& lines = m_controller->GetSolutionRunInfoMap();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines.at(2).slope, 7.0);
    // Run 2 had entries for runs 3 and 5. They must not survive under the new record, because they
    // belong to the line that was replaced.
    EXPECT_TRUE(lines.at(2).entries.empty());
    EXPECT_DOUBLE_EQ(lines.at(4).slope, 2.5);
    // A file without a "GraphAxisScalesMap" leaves the map alone. A caller that wants a clean
    // start has to call ResetAnalysisState before loading.
    EXPECT_EQ(m_controller->GetGraphAxisScalesMap().size(), 1u);
}

// A file of an older module lacks three run parameters: each gets a new id
// and a run parameter of its name, and the next save writes them.
TEST_F(SpectrometerControllerXmlTest, MissingRunParametersAreMadeAnew)
{
    const QString file = FullControllerWith({{"WavelengthStrID", ""}, {"SGSmoothingID", ""}, {"SGSmoothLockID", ""}});
    ASSERT_TRUE(Load(*m_controller, file));
    const std::array<QUuid, 14>& ids = m_controller->GetRunParameterIds();
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    // Each pair is the parameter's index in the id array and the name it is registered under,
    // which is the attribute's name without the trailing "ID".
    const std::pair<std::size_t, const char*> made[] = {{7, "WavelengthStr"}, {11, "SGSmoothing"}, {12, "SGSmoothLock"}};
    for (const auto& [index, name] : made) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(ids[index].isNull());
        QString registered;
        parameters->GetDataParameterName(ids[index], registered);
        EXPECT_EQ(registered, QString::fromLatin1(name));
    }
    // The neighbour just before a missing id keeps the file's value, so making a new one does not
    // shift or overwrite the others.
    EXPECT_EQ(ids[6], QUuid("{20000000-0000-0000-0000-000000000007}"));
    const Attributes saved = AttributesOf(Save(*m_controller).firstChildElement(QStringLiteral("Controller")));
    // The generated id has to reach the file. If it did not, the next load would make yet another
    // one and data recorded under this id would lose its parameter.
    EXPECT_EQ(saved.at("WavelengthStrID"), ids[7].toString());
    EXPECT_EQ(saved.at("SGSmoothingID"), ids[11].toString());
    EXPECT_EQ(saved.at("SGSmoothLockID"), ids[12].toString());

    // An id written as null stays null: only a missing one is made.
    SpectrometerController other(nullptr, QString());
    // WavelengthStrID is written even when null, so a null here is something a save can produce,
    // and it survives a round trip unchanged. The smoothing pair is treated differently, see the
    // next test.
    ASSERT_TRUE(Load(other, FullControllerWith({{"WavelengthStrID", kNullUuidText}})));
    EXPECT_TRUE(other.GetRunParameterIds()[7].isNull());
}

// The smoothing pair is left out of a save while null, so a value there that
// is no id (or the null id) would read as null, be left out and be made anew
// by the next load: it is made at once and logged, and a second save writes
// the first one's text.
TEST_F(SpectrometerControllerXmlTest, SmoothingIdsThatAreNoIdsAreMadeAtOnceAndSavedTheSameTwice)
{
    // The "@" makes the first value unparseable, "smooth" is no id at all, and the null id is well
    // formed but counts the same. All three end up as a newly made id.
    const std::pair<const char*, QString> cases[] = {
        {"SGSmoothLockID", QStringLiteral("{20000000-0000-0000-0000-00000000000@d}")},
        {"SGSmoothingID", kNullUuidText},
        {"SGSmoothingID", QStringLiteral("smooth")},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name + (" = " + value.toStdString()));
        // The capture starts before the load, because the message it looks for is logged during
        // the load. A new one per case keeps an earlier case's message from satisfying a later
        // one.
        TestSupport::LogCapture log;
        SpectrometerController first(nullptr, QString());
        ASSERT_TRUE(Load(first, FullControllerWith({{QString::fromLatin1(name), value}})));
        const QDomElement saved = Save(first);
        const QString firstSave = saved.ownerDocument().toString();
        EXPECT_FALSE(QUuid(saved.firstChildElement(QStringLiteral("Controller")).attribute(QString::fromLatin1(name)))
                         .isNull());
        EXPECT_TRUE(log.Contains(QStringLiteral("SpectrometerController::LoadFromXml: %1 is no id").arg(name)));

        SpectrometerController second(nullptr, QString());
        ASSERT_TRUE(second.LoadFromXml(saved));
        // New ids are random, so equal texts are only possible if the second load found a usable
        // id in the file and made none of its own.
        EXPECT_EQ(SavedText(second), firstSave);
    }
}

// Without a concentration-versus-time id every load makes a new one.
TEST_F(SpectrometerControllerXmlTest, MissingConcentrationVsTimeIdIsNewOnEveryLoad)
{
    const QString file = FullControllerWith({{"ConcentrationVsTimeID", ""}});
    ASSERT_TRUE(Load(*m_controller, file));
    const QUuid first = m_controller->GetConcentrationVsTimeId();
    // The same controller loads the same file again. The id it already holds is not reused: the
    // missing attribute counts, not the controller's current state.
    ASSERT_TRUE(Load(*m_controller, file));
    EXPECT_FALSE(first.isNull());
    EXPECT_FALSE(m_controller->GetConcentrationVsTimeId().isNull());
    EXPECT_NE(m_controller->GetConcentrationVsTimeId(), first);
}

// Only pairs the front end can show are taken; otherwise the solution page
// with the tab as it was.
TEST_F(SpectrometerControllerXmlTest, PageAndTabAreCheckedTogether)
{
    struct Case {
        const char* page;
        const char* tab;
        int expectedPage;
        int expectedTab;
    };
    // Accepted here are 0/3, 2/1 and 3/2. A refused pair gives page 1 and the tab from the first
    // load, which is 1; so 0/1 ends as 1/1 although tab 1 exists. Even 1/3 is refused: the page
    // looks unchanged, but tab 3 is not taken. Two empty strings leave both attributes out and are
    // treated as a refused pair.
    const Case cases[] = {
        {"0", "3", 0, 3}, {"2", "1", 2, 1}, {"3", "2", 3, 2}, {"0", "1", 1, 1 /* kept */},
        {"0", "0", 1, 1}, {"4", "0", 1, 1}, {"1", "3", 1, 1}, {"", "", 1, 1},
        {"-1", "-1", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << "/" << c.tab);
        SpectrometerController controller(nullptr, QString());
        // Loading the full file first gives a known tab to keep and a page that differs from the
        // fallback, so "refused" and "nothing happened" have different results.
        ASSERT_TRUE(Load(controller, QString::fromLatin1(kFullController)));  // page 2, tab 1
        ASSERT_TRUE(Load(controller, FullControllerWith({{"CurrentPage", QString::fromLatin1(c.page)},
                                                          {"CurrentTab", QString::fromLatin1(c.tab)}})));
        EXPECT_EQ(controller.GetCurrentPage(), c.expectedPage);
        EXPECT_EQ(controller.GetCurrentTab(), c.expectedTab);
    }
}

// The stand-alone experiment's page manager names the solution run of each
// tab; a selected run counts only on the solution page.
TEST_F(SpectrometerControllerXmlTest, PageManagerSelectsEachTabsSolutionRun)
{
    ASSERT_TRUE(Load(*m_controller, QStringLiteral(R"(<Controller/><PageManager>
        <Page PageType="2" TabType="0" SolutionRunNumber="4" SelectedRunNumber="9"/>
        <Page PageType="1" TabType="1" SelectedRunNumber="6"/>
        <Page PageType="2" TabType="2" SelectedRunNumber="7"/>
        <Page PageType="1" TabType="3"/></PageManager>)")));
    // Tab 0 takes its SolutionRunNumber 4 and ignores the selected 9, as its page is 2. Tab 1 is
    // on page 1, so the selected 6 counts. Tab 2 has only a selected run on page 2, and tab 3
    // names no run, so neither gets an entry, not even a 0.
    EXPECT_EQ(m_controller->GetSelectedSolutionRuns(), (QMap<int, int>{{0, 4}, {1, 6}}));
}

// Without a "Controller" child nothing is read, the page manager neither.
TEST_F(SpectrometerControllerXmlTest, ElementWithoutControllerChangesNothing)
{
    ASSERT_TRUE(Load(*m_controller, QString::fromLatin1(kFullController)));
    const QString before = SavedText(*m_controller);
    // A successful load would build new reference spectra and so change this id. Comparing it
    // afterwards shows that the load stopped before touching the repository.
    const QUuid spectra = m_controller->GetRefSpectraSourceId();
    // This "Controller" sits one level too deep. Only a direct child of the view-model element
    // counts, so it is not found, and the page manager beside it is skipped with it.
    EXPECT_FALSE(Load(*m_controller, QStringLiteral("<Other><Controller CurrentPage=\"0\" CurrentTab=\"3\"/></Other>"
                                                    "<PageManager><Page TabType=\"0\" SolutionRunNumber=\"3\"/>"
                                                    "</PageManager>")));
    EXPECT_EQ(SavedText(*m_controller), before);
    EXPECT_EQ(m_controller->GetRefSpectraSourceId(), spectra);
    EXPECT_TRUE(m_controller->GetSelectedSolutionRuns().isEmpty());

    SpectrometerController fresh(nullptr, QString());
    // A null element is a valid argument: the call returns false and leaves the new controller as
    // it was.
    EXPECT_FALSE(fresh.LoadFromXml(QDomElement()));
    EXPECT_FALSE(fresh.IsLoadedFromFile());
    EXPECT_TRUE(fresh.GetRefSpectraSourceId().isNull());
}

// ---- what a load does to the repository ----

// The unknown-sample columns a file names show three fixed decimals.
TEST_F(SpectrometerControllerXmlTest, UnknownSampleColumnsGetThreeDecimals)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const QUuid column = repository->CreateUserEnteredMeasurement(QStringLiteral("A"), 1, false, QUuid()).GetEUID();
    ZData::IDataSource* source = repository->GetDataSource(column);
    ASSERT_NE(source, nullptr);
    ZNumberFormatter formatter = source->GetNumberFormatter();
    // The column starts with five decimals, so the 3 expected below can only come from the load.
    // The formatter is a local copy and takes effect only once it is handed back to the source.
    formatter.SetFixedDecimals(5);
    source->SetNumberFormatter(formatter);

    ASSERT_TRUE(Load(*m_controller, FullControllerWith({{"UnknownAbsorbanceID", column.toString()}})));
    EXPECT_EQ(source->GetNumberFormatter().GetOutputFormatMode(), ZNumberFormatter::kFixedDecimals);
    EXPECT_EQ(source->GetNumberFormatter().GetFixedDecimals(), 3);
}

// Every load builds the reference spectra anew; the file's own column goes
// only when it is a reference-spectra column.
TEST_F(SpectrometerControllerXmlTest, FilesReferenceSpectraColumnIsReplaced)
{
    // This module supplies real columns that the files below can name as their own: one holding
    // reference spectra and one that does not.
    SpectrometerController previous(nullptr, QString());
    previous.InitializeNewModule();
    ZData::IRepository* repository = ZData::IRepository::Instance();
    struct Case {
        const char* name;
        QUuid named;
        bool deleted;
    };
    const Case cases[] = {
        {"reference spectra", previous.GetRefSpectraSourceId(), true},
        {"concentration column", previous.GetConcentrationId(), false},
        {"unknown id", QUuid::createUuid(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.named.isNull());
        // Taken before the load, so that the expectation fits all three rows: the reference
        // spectra existed and go, the concentration column existed and stays, and the random id
        // was not there before and is not there afterwards.
        const bool existed = repository->GetDataSource(c.named) != nullptr;
        SpectrometerController controller(nullptr, QString());
        ASSERT_TRUE(Load(controller, QStringLiteral("<Controller><RefSpectraIDMap RefSpectraSrcID=\"%1\"/></Controller>")
                                         .arg(c.named.toString())));
        EXPECT_EQ(repository->GetDataSource(c.named) != nullptr, existed && !c.deleted);
        EXPECT_FALSE(controller.GetRefSpectraSourceId().isNull());
        // Whatever the file named, the controller must not adopt it; it uses the column it has
        // just built.
        EXPECT_NE(controller.GetRefSpectraSourceId(), c.named);
        EXPECT_FALSE(controller.GetReferenceSpectrumToken(9).GetDataSetID().isNull());
    }
    // The reference spectra are never written.
    const QDomElement saved = Save(previous).firstChildElement(QStringLiteral("Controller"));
    EXPECT_TRUE(saved.firstChildElement(QStringLiteral("RefSpectraIDMap")).isNull());
}

// Saving and loading both leave the module unmodified.
TEST_F(SpectrometerControllerXmlTest, SaveAndLoadClearModified)
{
    m_controller->InitializeNewModule();
    ZData::IDataSource* concentration = ZData::IRepository::Instance()->GetDataSource(m_controller->GetConcentrationId());
    ASSERT_NE(concentration, nullptr);
    // The change is made on the column, not on the controller, so IsModified has to notice edits
    // to the data the module owns.
    concentration->SetCustomUnitString(QStringLiteral("mmol/L"), 0);
    ASSERT_TRUE(m_controller->IsModified());
    // Called only for its effect on the modified state; the returned element is not needed.
    Save(*m_controller);
    EXPECT_FALSE(m_controller->IsModified());

    // A different unit from the one set before, so this is a real change that marks the module as
    // modified again after the save.
    concentration->SetCustomUnitString(QStringLiteral("mol/L"), 0);
    ASSERT_TRUE(m_controller->IsModified());
    // Even an element without attributes clears the modified state, so it does not depend on what
    // was read.
    ASSERT_TRUE(Load(*m_controller, QStringLiteral("<Controller/>")));
    EXPECT_FALSE(m_controller->IsModified());
}

// ---- reset and the import's clean-ups ----

// The reset forgets the analysis and deletes nothing.
TEST_F(SpectrometerControllerXmlTest, ResetForgetsTheAnalysisAndDeletesNothing)
{
    m_controller->InitializeNewModule();
    // Remembered before the load, because the full file overwrites the controller's concentration
    // id with its own. This is the id of a column that really exists, which the final check needs.
    const QUuid concentration = m_controller->GetConcentrationId();
    ASSERT_TRUE(Load(*m_controller, QString::fromLatin1(kFullController) +
                                        QStringLiteral("<PageManager><Page TabType=\"0\" SolutionRunNumber=\"2\"/>"
                                                       "</PageManager>")));
    // Read after the load, since each load builds new reference spectra and an id taken earlier
    // would name a different column.
    const QUuid spectra = m_controller->GetRefSpectraSourceId();
    m_controller->ResetAnalysisState();

    // The reset leaves a usable page, 1 with tab 0, unlike a new controller, which reports -1
    // until something sets it.
    EXPECT_EQ(m_controller->GetCurrentPage(), 1);
    EXPECT_EQ(m_controller->GetCurrentTab(), 0);
    EXPECT_TRUE(m_controller->GetSolutionRunInfoMap().empty());
    EXPECT_TRUE(m_controller->GetGraphAxisScalesMap().empty());
    EXPECT_TRUE(m_controller->GetSelectedSolutionRuns().isEmpty());
    EXPECT_TRUE(m_controller->GetConcentrationId().isNull());
    EXPECT_TRUE(m_controller->GetConcentrationVsTimeId().isNull());
    EXPECT_TRUE(m_controller->GetRefSpectraSourceId().isNull());
    EXPECT_TRUE(m_controller->GetReferenceSpectrumToken(1).GetDataSetID().isNull());
    EXPECT_EQ(m_controller->GetNextRunColorIndex(), 0);
    EXPECT_EQ(m_controller->GetOrigSpecDevID(), 0);
    EXPECT_EQ(m_controller->GetConnectionState(), Spectrometry::NotYetConnected);
    EXPECT_FALSE(m_controller->IsLoadedFromFile());
    const Attributes saved = AttributesOf(Save(*m_controller).firstChildElement(QStringLiteral("Controller")));
    // The full file's recorded spectrometer was 27. After the reset it counts as none, so a later
    // save cannot carry it into another experiment.
    EXPECT_EQ(saved.count("RecordedSpecDevID"), 0u);

    ZData::IRepository* repository = ZData::IRepository::Instance();
    // The controller only lets go of its ids. Both columns have to be found in the repository
    // afterwards, so whoever resets a module must delete its data separately.
    EXPECT_NE(repository->GetDataSource(concentration), nullptr);
    EXPECT_NE(repository->GetDataSource(spectra), nullptr);
}

// The stand-alone experiment's absorbance and transmittance columns take
// the program's symbols.
TEST_F(SpectrometerControllerXmlTest, MeasurementSymbolsAreApplied)
{
    ASSERT_NE(PlugSpectrometer(SpectrometerModels::Usb2000ProductId), nullptr);
    m_controller->InitializeNewModule();
    ASSERT_TRUE(m_controller->SelectSpectrometer(false));
    QList<QUuid> columns;
    ASSERT_TRUE(m_controller->GetDataSourceIds(columns));
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // All symbols are overwritten first, so an expected symbol below can only come from
    // ApplyMeasurementSymbols. An id without a data source is passed over.
    for (const QUuid& column : columns) {
        if (ZData::IDataSource* source = repository->GetDataSource(column))
            source->SetSymbolName(QStringLiteral("x"));
    }
    m_controller->ApplyMeasurementSymbols();

    // The expected symbols are asked of the same translation the program uses, so the test holds
    // whatever text is configured for them.
    const QString absorbance = ZHWResourceInfo::Instance().TranslateSymbol(QStringLiteral("A"));
    const QString transmittance = ZHWResourceInfo::Instance().TranslateSymbol(QStringLiteral("Transmittance"));
    // Absorbance and transmittance are covered for the spectrum, the fixed wavelength and the
    // unknown sample. The intensity row is the counter-check: its column keeps the "x", as its
    // symbol is not to be touched.
    const struct {
        int measType;
        bool unknown;
        QString symbol;
    } cases[] = {
        {Spectrometry::AbsorbanceSpectrum, false, absorbance},
        {Spectrometry::AbsorbanceAtWavelength, false, absorbance},
        {Spectrometry::AbsorbanceAtWavelength, true, absorbance},
        {Spectrometry::TransmittanceSpectrum, false, transmittance},
        {Spectrometry::TransmittanceAtWavelength, false, transmittance},
        {Spectrometry::TransmittanceAtWavelength, true, transmittance},
        {Spectrometry::IntensitySpectrum, false, QStringLiteral("x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.measType << (c.unknown ? " unknown" : ""));
        QUuid column;
        ASSERT_TRUE(m_controller->GetMeasurementSourceId(c.measType, c.unknown, column));
        ZData::IDataSource* source = repository->GetDataSource(column);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetSymbolName(), c.symbol);
    }
}

// The workspace's memory of shown fit lines goes into the module state.
TEST_F(SpectrometerControllerXmlTest, LinearFitShownIsImportedIntoTheModuleState)
{
    // Shown is true only for exactly "TRUE" or "1"; lower-case "true" and a missing value are
    // false. A missing or unreadable RunNumber reads as 0, and such an entry is still imported.
    const QString workspace = QStringLiteral(R"(<Controller><LinearFitShownMap>
        <Entry RunNumber="3" Shown="TRUE"/><Entry RunNumber="1" Shown="1"/>
        <Entry RunNumber="4" Shown="true"/><Entry Shown="TRUE"/><Entry RunNumber="x" Shown="FALSE"/><Entry RunNumber="5"/>
        </LinearFitShownMap></Controller>)");
    // The state already holds a pair of run and shown flag, and an unrelated key. Both have to
    // survive, which shows that the import adds to the cache and does not rebuild it.
    JsonObject state{{"cachedLinearFitShownForRun", JsonObject{{"value", JsonArray{JsonValue(JsonArray{9, false})}}}},
                     {"other", 1}};
    ASSERT_TRUE(SpectrometerController::ImportLinearFitShown(ViewModelElement(workspace), state));
    // The existing pair stays in front and the imported ones follow in file order, without sorting
    // or merging: the two entries that read as run 0 both appear, once true and once false.
    const JsonArray expected = {JsonArray{9, false}, JsonArray{3, true}, JsonArray{1, true}, JsonArray{4, false},
                                JsonArray{0, true},  JsonArray{0, false}, JsonArray{5, false}};
    EXPECT_EQ(state.at("cachedLinearFitShownForRun").AsObject().at("value").AsArray(), expected);
    EXPECT_EQ(state.at("other"), JsonValue(1));
}

// Anything missing on either side: false and the state as it was.
TEST_F(SpectrometerControllerXmlTest, LinearFitShownNeedsBothSides)
{
    const QString withMap = QStringLiteral("<Controller><LinearFitShownMap><Entry RunNumber=\"2\" Shown=\"TRUE\"/>"
                                           "</LinearFitShownMap></Controller>");
    // The smallest state the import accepts: the cached key holding an object whose "value" is an
    // array, which may be empty.
    const JsonObject usable{{"cachedLinearFitShownForRun", JsonObject{{"value", JsonArray{}}}}};
    struct Case {
        const char* name;
        QString workspace;  // empty: a null workspace
        JsonObject state;
    };
    // Each row breaks one link of the chain and keeps the other side usable. On the state's side
    // that is the key, its object, the "value" in it and the array; on the workspace's side the
    // element, its "Controller" and the map.
    const Case cases[] = {
        {"null workspace", QString(), usable},
        {"no cached key", withMap, JsonObject{{"value", JsonArray{}}}},
        {"no controller", QStringLiteral("<Other/>"), usable},
        {"cached not an object", withMap, JsonObject{{"cachedLinearFitShownForRun", JsonArray{}}}},
        {"no value", withMap, JsonObject{{"cachedLinearFitShownForRun", JsonObject{}}}},
        {"value not an array", withMap, JsonObject{{"cachedLinearFitShownForRun", JsonObject{{"value", 2}}}}},
        {"no map", QStringLiteral("<Controller/>"), usable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The import changes the state in place, so it works on a copy and the case's own state
        // stays available for the comparison.
        JsonObject state = c.state;
        // An empty text has to become a null element here; passed through ViewModelElement it
        // would be an existing but empty workspace, which is a different case.
        const QDomElement workspace = c.workspace.isEmpty() ? QDomElement() : ViewModelElement(c.workspace);
        EXPECT_FALSE(SpectrometerController::ImportLinearFitShown(workspace, state));
        EXPECT_EQ(state, c.state);
    }
}

}  // namespace
