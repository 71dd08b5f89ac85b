/*
 * Tests how numbered object IDs are handed out, released, reclaimed and saved, and how name
 * factories turn an ID into a display name. The numbers live in process-wide registries, one per
 * namespace, so tests that change them use the NumberedNames fixture, which empties the registries
 * around each test. Factory tests that build IDs directly from a namespace and a number need no
 * registry and use plain TEST. The installed factory and the name query are process-wide too, and
 * the tests that set them put them back before they end.
 */
#include <QtCore/QTextStream>
#include <QtCore/QUuid>
#include <gtest/gtest.h>

#include "data/values/NamespaceKeys.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "data/values/ZNamespaceFactory.h"
#include "data/values/ZNumberedObjectID.h"
#include "data/values/ZRestoredSensorList.h"
#include "support/LogCapture.h"

#include <QtXml/QDomDocument>

namespace NumberedNamesTests {

namespace {

using Namespaces::ZNamespaceFactory;
using IDList = QList<int>;

class NumberedNames : public testing::Test {
protected:
    // Resetting on both sides keeps numbers left by earlier code out of this test, and this test's
    // numbers out of whatever runs next.
    void SetUp() override { ZNumberedObjectID::ResetRegistries(); }
    void TearDown() override { ZNumberedObjectID::ResetRegistries(); }
};

// One step of a registry scenario in "Trial" and the lists it must leave.
struct RegistryStep {
    enum Operation { Create, ReleaseKeep, ReleaseDrop, Reclaim } operation;
    int number;  // the number Create must give, or the number acted on
    IDList inUse;
    IDList released;
    bool released2;  // IsReleased of number 2 afterwards
};

// Runs one scenario as a chain: every step starts from the registries that the step before left,
// so steps cannot be reordered or removed alone. Create gives one more than the largest number in
// use. With 1 and 3 in use and 2 kept aside it gives 4, and once 4 is released it gives 4 again.
TEST_F(NumberedNames, CreateReleaseKeepAndReclaimFollowTheRegistries)
{
    const QString trial = Namespaces::Key::Trial;
    // Repeated steps check that nothing is entered twice: a second ReleaseKeep of 2 leaves one
    // released entry, and a second Reclaim of 2 leaves one in use. ReleaseDrop takes the number
    // out of use without putting it on the released list.
    const RegistryStep steps[] = {
        {RegistryStep::Create, 1, {1}, {}, false},
        {RegistryStep::Create, 2, {1, 2}, {}, false},
        {RegistryStep::Create, 3, {1, 2, 3}, {}, false},
        {RegistryStep::ReleaseKeep, 2, {1, 3}, {2}, true},
        // A number kept aside is not reused by Create.
        {RegistryStep::Create, 4, {1, 3, 4}, {2}, true},
        {RegistryStep::ReleaseKeep, 2, {1, 3, 4}, {2}, true},
        {RegistryStep::Reclaim, 2, {1, 2, 3, 4}, {}, false},
        {RegistryStep::Reclaim, 2, {1, 2, 3, 4}, {}, false},
        {RegistryStep::ReleaseDrop, 2, {1, 3, 4}, {}, false},
        // Releasing the last number makes Create give it again and take it
        // off the released list.
        {RegistryStep::ReleaseKeep, 4, {1, 3}, {4}, false},
        {RegistryStep::Create, 4, {1, 3, 4}, {}, false},
        {RegistryStep::ReleaseKeep, 1, {3, 4}, {1}, false},
        {RegistryStep::Reclaim, 1, {1, 3, 4}, {}, false},
    };
    int stepIndex = 0;
    for (const RegistryStep& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << stepIndex++);
        ZNumberedObjectID id(trial, step.number);
        switch (step.operation) {
        case RegistryStep::Create:
            // NextNumber must only look ahead. If it took the number, the Create that follows
            // would give the one after it.
            EXPECT_EQ(ZNumberedObjectID::NextNumber(trial), step.number);
            id = ZNumberedObjectID::Create(trial);
            EXPECT_EQ(id, ZNumberedObjectID(trial, step.number));
            break;
        case RegistryStep::ReleaseKeep: id.Release(true); break;
        case RegistryStep::ReleaseDrop: id.Release(false); break;
        case RegistryStep::Reclaim: id.Reclaim(); break;
        }
        EXPECT_EQ(ZNumberedObjectID::NumbersInUse(trial), step.inUse);
        EXPECT_EQ(ZNumberedObjectID::ReleasedNumbers(trial), step.released);
        // Asking through a newly built ID shows that the released state belongs to the registry
        // and not to the object that was released.
        EXPECT_EQ(ZNumberedObjectID(trial, 2).IsReleased(), step.released2);
    }
}

TEST_F(NumberedNames, NamespacesNumberApart)
{
    ZNumberedObjectID::Create(Namespaces::Key::Run);
    ZNumberedObjectID::Create(Namespaces::Key::Run);
    // Two numbers are already taken in Run, yet Set starts at 1. The last check below shows that
    // equal numbers in different namespaces are different IDs.
    EXPECT_EQ(ZNumberedObjectID::Create(Namespaces::Key::Set), ZNumberedObjectID(Namespaces::Key::Set, 1));
    EXPECT_EQ(ZNumberedObjectID::NextNumber(Namespaces::Key::Run), 3);
    EXPECT_NE(ZNumberedObjectID(Namespaces::Key::Run, 1), ZNumberedObjectID(Namespaces::Key::Set, 1));
}

TEST_F(NumberedNames, DefaultIdIsZeroInNone)
{
    EXPECT_EQ(ZNumberedObjectID(), ZNumberedObjectID("None", 0));
}

TEST_F(NumberedNames, ReleasingAnIdThatCreateNeverGaveLogsAndChangesNothing)
{
    ZNumberedObjectID::Create(Namespaces::Key::Run);
    const QString line = "In NameFactory, line 250: ZNumberedObjectID was not created by Create()";
    // Both ways to miss are tried with each value of keep: number 7 in a namespace that has a
    // registry, and number 1 in one that has none. Each logs the same debug line, hence two per
    // pass.
    for (bool keep : {true, false}) {
        TestSupport::LogCapture log;
        ZNumberedObjectID(Namespaces::Key::Run, 7).Release(keep);
        ZNumberedObjectID(Namespaces::Key::Trial, 1).Release(keep);
        EXPECT_EQ(log.Messages(QtDebugMsg), QStringList({line, line})) << "keep " << keep;
    }
    // Trial is not queried here, because NumbersInUse itself enters an unknown namespace with an
    // empty list, and the count of saved namespaces below would then be 2.
    EXPECT_EQ(ZNumberedObjectID::NumbersInUse(Namespaces::Key::Run), IDList({1}));
    EXPECT_EQ(ZNumberedObjectID::ReleasedNumbers(Namespaces::Key::Run), IDList());

    // A namespace only named by a failed release must not appear in the saved
    // registry.
    QDomDocument document;
    QDomElement node = document.createElement("Registry");
    ZNumberedObjectID::SaveRegistry(node);
    EXPECT_EQ(node.elementsByTagName("namespace").count(), 1);
}

QString Compact(const QDomNode& node)
{
    QString text;
    QTextStream stream(&text);
    // An indent of -1 makes Qt write the XML without added whitespace or line breaks, so it can be
    // compared as one string.
    node.save(stream, -1);
    return text;
}

TEST_F(NumberedNames, RegistryXmlRoundTripKeepsNumbersInUseOnly)
{
    ZNumberedObjectID::Create(Namespaces::Key::Trial);
    for (int i = 0; i < 3; ++i)
        ZNumberedObjectID::Create(Namespaces::Key::Run);
    // Number 2 is dropped and 3 is kept aside. Neither is in use any more, so the saved XML lists
    // only 1 for Run.
    ZNumberedObjectID(Namespaces::Key::Run, 2).Release(false);
    ZNumberedObjectID(Namespaces::Key::Run, 3).Release(true);
    ZNumberedObjectID::NumbersInUse(Namespaces::Key::CalcConstant);  // an empty list is saved too

    QDomDocument document;
    QDomElement node = document.createElement("NumberedNames");
    document.appendChild(node);
    ZNumberedObjectID::SaveRegistry(node);
    // The namespaces come out sorted by name, although Trial was created first and CalcConstant
    // entered last.
    EXPECT_EQ(Compact(node),
              "<NumberedNames>"
              "<namespace name=\"CalcConstant\"/>"
              "<namespace name=\"Run\"><nameID value=\"1\"/></namespace>"
              "<namespace name=\"Trial\"><nameID value=\"1\"/></namespace>"
              "</NumberedNames>");

    // Set gets a number after the save. Its empty list after loading shows that LoadRegistry
    // replaces the registries and does not merge into them.
    ZNumberedObjectID::Create(Namespaces::Key::Set);
    ZNumberedObjectID::LoadRegistry(node);
    EXPECT_EQ(ZNumberedObjectID::NumbersInUse(Namespaces::Key::Run), IDList({1}));
    EXPECT_EQ(ZNumberedObjectID::NumbersInUse(Namespaces::Key::Trial), IDList({1}));
    EXPECT_EQ(ZNumberedObjectID::NumbersInUse(Namespaces::Key::CalcConstant), IDList());
    EXPECT_EQ(ZNumberedObjectID::ReleasedNumbers(Namespaces::Key::Run), IDList());
    EXPECT_EQ(ZNumberedObjectID::NumbersInUse(Namespaces::Key::Set), IDList());
    // The released 3 was not saved, so it no longer counts, and the number after 1 is 2 again.
    EXPECT_EQ(ZNumberedObjectID::NextNumber(Namespaces::Key::Run), 2);
}

TEST_F(NumberedNames, LoadRegistryReadsTheNamespacesOfTheExpectedTag)
{
    QDomDocument document;
    // The note element inside Run and the other element beside it must both be skipped, while Page
    // counts as a namespace even without numbers. The root tag differs from the one in the
    // round-trip test and does not matter to the load.
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<Names>"
        "<namespace name=\"Run\"><nameID value=\"2\"/><note value=\"9\"/>"
        "<nameID value=\"5\"/></namespace>"
        "<other name=\"Trial\"><nameID value=\"1\"/></other>"
        "<namespace name=\"Page\"/>"
        "</Names>")));
    ZNumberedObjectID::LoadRegistry(document.documentElement());
    EXPECT_EQ(ZNumberedObjectID::NumbersInUse("Run"), IDList({2, 5}));
    EXPECT_EQ(ZNumberedObjectID::NumbersInUse("Page"), IDList());
    QDomDocument saved;
    QDomElement node = saved.createElement("Names");
    ZNumberedObjectID::SaveRegistry(node);
    // Run and Page make 2. The saved XML is counted because asking NumbersInUse for Trial would
    // enter that namespace.
    EXPECT_EQ(node.elementsByTagName("namespace").count(), 2) << "Trial stood under another tag";
}

TEST_F(NumberedNames, RegistryWithUnsortedOrRepeatedNumbersStillHandsOutUnusedOnes)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<Names><namespace name=\"Run\">"
        "<nameID value=\"7\"/><nameID value=\"2\"/><nameID value=\"7\"/><nameID value=\"3\"/>"
        "</namespace></Names>")));
    ZNumberedObjectID::LoadRegistry(document.documentElement());
    // The loaded 7, 2, 7, 3 must end up sorted and without the repeat. Going by the last number
    // read, 3, Create would give 4 and a few calls later hand out 7 a second time.
    EXPECT_EQ(ZNumberedObjectID::NumbersInUse("Run"), IDList({2, 3, 7}));

    const ZNumberedObjectID created = ZNumberedObjectID::Create("Run");
    EXPECT_EQ(created.GetNumber(), 8);
    ZNumberedObjectID(QStringLiteral("Run"), 3).Release(true);
    ZNumberedObjectID(QStringLiteral("Run"), 3).Reclaim();
    EXPECT_EQ(ZNumberedObjectID::NumbersInUse("Run"), IDList({2, 3, 7, 8}));
}

// Numbers a registry cannot hand a successor to: refused on load, so that a
// workbook cannot make Create overflow or a save write a negative number.
TEST_F(NumberedNames, RegistryNumbersWithoutASuccessorAreRefusedOnLoad)
{
    QDomDocument document;
    // Only 4 can stay. 2147483647 is the largest int and has no successor, 2147483648 and
    // 4294967295 would turn negative in 32 bits, and 99999999999 does not fit in 32 bits at all.
    // Each refused number logs one warning.
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<Names><namespace name=\"Run\">"
        "<nameID value=\"4\"/><nameID value=\"2147483647\"/><nameID value=\"2147483648\"/>"
        "<nameID value=\"4294967295\"/><nameID value=\"99999999999\"/>"
        "</namespace></Names>")));
    TestSupport::LogCapture log;
    ZNumberedObjectID::LoadRegistry(document.documentElement());
    EXPECT_EQ(ZNumberedObjectID::NumbersInUse("Run"), IDList({4}));
    EXPECT_EQ(log.Messages(QtWarningMsg).size(), 4);
    EXPECT_TRUE(log.Contains("ZNumberedObjectID::LoadRegistry: refused number 2147483647 of the namespace Run"));
    EXPECT_EQ(ZNumberedObjectID::Create("Run").GetNumber(), 5);

    QDomDocument saved;
    QDomElement node = saved.createElement("Names");
    ZNumberedObjectID::SaveRegistry(node);
    QStringList values;
    // Walks the nameID elements of the first namespace element, which is enough because Run is the
    // only namespace in this registry.
    for (QDomElement id = node.firstChildElement().firstChildElement(); !id.isNull(); id = id.nextSiblingElement())
        values << id.attribute("value");
    EXPECT_EQ(values, QStringList({"4", "5"}));
}

TEST_F(NumberedNames, CreateAnswersNumberZeroWhenTheNumbersRunOut)
{
    QDomDocument document;
    // One number is left after 2147483645, namely LargestNumber, which is 2147483646. The first
    // Create uses it up, and from then on 0 stands for no number.
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<Names><namespace name=\"Trial\"><nameID value=\"2147483645\"/></namespace></Names>")));
    ZNumberedObjectID::LoadRegistry(document.documentElement());
    EXPECT_EQ(ZNumberedObjectID::Create("Trial").GetNumber(), ZNumberedObjectID::LargestNumber);
    EXPECT_EQ(ZNumberedObjectID::NextNumber("Trial"), 0);
    // The capture starts after the successful Create, so the full list of messages can be compared
    // with the one line of the failure.
    TestSupport::LogCapture log;
    const ZNumberedObjectID failed = ZNumberedObjectID::Create("Trial");
    EXPECT_EQ(failed.GetNumber(), 0);
    EXPECT_EQ(failed.GetNamespace(), QStringLiteral("Trial"));
    EXPECT_EQ(log.Messages(), QStringList("ZNumberedObjectID::Create: the namespace Trial has no number left"));
    // The failed Create must not enter its 0 in the registry.
    EXPECT_EQ(ZNumberedObjectID::NumbersInUse("Trial"), IDList({2147483645, ZNumberedObjectID::LargestNumber}));
}

struct NameCase {
    const char* nameSpace;
    int number;
    const char* plainName;
    const char* applicationName;
};

// The plain factory has no templates and gives an empty name for every case. The application
// factory puts the number into the template of the namespace, and its name stays empty for
// TextEntry and FFTSnapshot. Numbers are not checked, so -3 gives a name as well.
TEST(NameFactory, MakeNameFillsTheNamespaceTemplate)
{
    const NameCase cases[] = {
        {"Run", 2, "", "!Run 2!"},
        {"Set", 10, "", "!Set 10!"},
        {"Trial", 3, "", "Trial #3"},
        {"Calculation", 3, "", "Calc3"},
        {"Calculation", 4, "", "Calc4"},
        {"CalcConstant", 1, "", "Constant1"},
        {"ModelRange", 2, "", "ModelRange2"},
        {"RunParameter", 1, "", "Run Parameter #1"},
        {"TrialParameter", 2, "", "Trial Parameter #2"},
        {"WorkbookPage", 2, "", "Page #2"},
        {"UserEnteredData", 1, "", "!User Data 1!"},
        {"TextEntry", 5, "", ""},
        {"HistogramSnapshot", 1, "", "Histogram Snapshot1"},
        {"SGFreqExp", 1, "", "FreqOut1"},
        {"SGPhaseExp", 1, "", "PhaseOut1"},
        {"SGAmplExp", 1, "", "AmpOut1"},
        {"SGDCVExp", 1, "", "DCOut1"},
        {"SGSwitchExp", 1, "", "SwitchOut1"},
        {"TrackedObject", 7, "", "Object #7"},
        {"CalibrationRun", 1, "", "Calibration Run #1"},
        {"FFTSnapshot", 1, "", ""},
        {"Run", -3, "", "!Run -3!"},
    };
    const ZNamespaceFactory plain;
    const QuarvoSuiteNameFactory application;
    for (const NameCase& c : cases) {
        const ZNumberedObjectID id(c.nameSpace, c.number);
        EXPECT_EQ(plain.MakeName(id), c.plainName) << c.nameSpace;
        EXPECT_EQ(application.MakeName(id), c.applicationName) << c.nameSpace;
    }
}

struct SpecialNameCase {
    const char* nameSpace;
    const char* undefined;
    const char* none;
    const char* monitor;
};

// Takes the interface by reference, so the same checks reach the overrides of either factory.
void ExpectSpecialNames(const Namespaces::INamespaceFactory& factory, const SpecialNameCase& c)
{
    EXPECT_EQ(factory.GetUndefinedName(c.nameSpace), c.undefined) << c.nameSpace;
    EXPECT_EQ(factory.GetNoneName(c.nameSpace), c.none) << c.nameSpace;
    EXPECT_EQ(factory.GetMonitorName(c.nameSpace), c.monitor) << c.nameSpace;
}

TEST(NameFactory, SpecialNamesOfRunsBelongToTheApplicationFactory)
{
    const SpecialNameCase plainCases[] = {
        {"Run", "Bad namespace type", "*", "*"},
        {"Trial", "Bad namespace type", "*", "*"},
    };
    // Only Run has names of its own, and its undefined and none names are the same. Trial and an
    // unknown namespace fall back to the answers of the plain factory.
    const SpecialNameCase applicationCases[] = {
        {"Run", "?No Run?", "?No Run?", "?Monitor Run?"},
        {"Trial", "Bad namespace type", "*", "*"},
        {"Unknown", "Bad namespace type", "*", "*"},
    };
    for (const SpecialNameCase& c : plainCases)
        ExpectSpecialNames(ZNamespaceFactory(), c);
    for (const SpecialNameCase& c : applicationCases)
        ExpectSpecialNames(QuarvoSuiteNameFactory(), c);
}

// The last argument permits adding a namespace. Without it the call fails for an unknown one and
// leaves MakeName empty, but it still replaces a template that exists, as the final step shows.
TEST(NameFactory, SetNameTemplateAddsANamespaceOnlyWhenAsked)
{
    ZNamespaceFactory factory;
    const ZNumberedObjectID id("Spectrum", 4);
    EXPECT_FALSE(factory.SetNameTemplate("Spectrum", "!Source %1!", false));
    EXPECT_EQ(factory.MakeName(id), "");
    EXPECT_TRUE(factory.SetNameTemplate("Spectrum", "!Source %1!", true));
    EXPECT_EQ(factory.MakeName(id), "!Source 4!");
    EXPECT_TRUE(factory.SetNameTemplate("Spectrum", "Spectrum %1", false));
    EXPECT_EQ(factory.MakeName(id), "Spectrum 4");
}

TEST(NameFactory, ReplaceNameTemplateChangesExistingNamespacesOnly)
{
    QuarvoSuiteNameFactory factory;
    EXPECT_TRUE(factory.ReplaceNameTemplate("Run", "Run %1"));
    EXPECT_EQ(factory.MakeName(ZNumberedObjectID("Run", 2)), "Run 2");
    // TextEntry is known to the application factory although its name was empty, so replacing its
    // template succeeds. Spectrum is unknown, so the call returns false and adds nothing.
    EXPECT_TRUE(factory.ReplaceNameTemplate("TextEntry", "Text %1"));
    EXPECT_EQ(factory.MakeName(ZNumberedObjectID("TextEntry", 1)), "Text 1");
    EXPECT_FALSE(factory.ReplaceNameTemplate("Spectrum", "S%1"));
    EXPECT_EQ(factory.MakeName(ZNumberedObjectID("Spectrum", 1)), "");
}

// Stands in for the repository: it holds the single name Temperature and records the kind it was
// last asked for.
class FakeRepository : public INameInUseQuery {
public:
    bool IsNameInUse(const QString& name, int kind) const override
    {
        askedKind = kind;
        return name == "Temperature";
    }
    // Mutable because IsNameInUse is const. The -1 means that no question has come yet.
    mutable int askedKind = -1;
};

TEST(NameFactory, ApplicationFactoryOffersOnlyNamesTheRepositoryDoesNotHold)
{
    QuarvoSuiteNameFactory factory;
    EXPECT_TRUE(factory.IsNameAvailable("Temperature")) << "no repository yet";
    FakeRepository repository;
    // The query is static, so it also takes effect in the factory built before it was set. The
    // plain factory ignores it and still offers Temperature.
    QuarvoSuiteNameFactory::SetNameInUseQuery(&repository);
    EXPECT_FALSE(factory.IsNameAvailable("Temperature"));
    EXPECT_EQ(repository.askedKind, 2);
    EXPECT_TRUE(factory.IsNameAvailable("Pressure"));
    EXPECT_TRUE(ZNamespaceFactory().IsNameAvailable("Temperature"));
    // The query points at a local object, so it has to be taken out before repository goes out of
    // scope, or a later name check would use a dangling pointer.
    QuarvoSuiteNameFactory::SetNameInUseQuery(nullptr);
    EXPECT_TRUE(factory.IsNameAvailable("Temperature"));
}

TEST_F(NumberedNames, ProcessFactoryIsPlainUntilTheApplicationInstallsItsOwn)
{
    // Passing null removes the installed factory. The next call of Instance then makes a plain one
    // and keeps it, so the second call returns the same pointer.
    ZNamespaceFactory::SetInstance(nullptr);
    EXPECT_FALSE(ZNamespaceFactory::HasInstance());
    ZNamespaceFactory* plain = ZNamespaceFactory::Instance();
    EXPECT_TRUE(ZNamespaceFactory::HasInstance());
    EXPECT_EQ(ZNamespaceFactory::Instance(), plain);
    EXPECT_EQ(plain->MakeName(ZNumberedObjectID("Run", 1)), "");

    // SetInstance takes ownership and replaces the plain factory, so the pointer plain must not be
    // used from here on.
    ZNamespaceFactory::SetInstance(std::make_unique<QuarvoSuiteNameFactory>());
    EXPECT_EQ(ZNamespaceFactory::Instance()->MakeName(ZNumberedObjectID("Run", 1)), "!Run 1!");

    ZNumberedObjectID::Create("Run");
    // Reset on the factory also clears the number registries, so Run starts at 1 again.
    ZNamespaceFactory::Instance()->Reset();
    EXPECT_EQ(ZNumberedObjectID::NextNumber("Run"), 1);
    // Leaves the process without an installed factory, as it was at the start of this test.
    ZNamespaceFactory::SetInstance(nullptr);
}

TEST(RestoredSensorList, RemembersAddedNamesExactly)
{
    ZRestoredSensorList& list = ZRestoredSensorList::Instance();
    EXPECT_EQ(&list, &ZRestoredSensorList::Instance());
    // The list is process-wide and never shrinks: use a name no other run added.
    const QString name = "Gas Pressure " + QUuid::createUuid().toString();
    EXPECT_FALSE(list.Contains(name));
    list.Add(name);
    // Adding a name twice must do no harm.
    list.Add(name);
    EXPECT_TRUE(list.Contains(name));
    // The UUID part is already lower case, so this name differs only in the capitals of Gas
    // Pressure, and the lookup must tell them apart.
    EXPECT_FALSE(list.Contains(name.toLower()));
}

}  // namespace

}  // namespace NumberedNamesTests
