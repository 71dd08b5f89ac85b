/*
 * Checks the tree the repository builds when it walks a definition, itself a tree of numeric
 * kinds, over its columns, sensors, parameters and video objects. Helpers add columns, Walk builds
 * the tree into a summary shared by the test, and Dump flattens it to indented text lines, which
 * are mostly compared whole so that order counts as well as content. Hardware is a local object of
 * the test: it is set on the repository before the walk and taken off again before it goes out of
 * scope. The last tests refresh item collections and repeat the summary operations through the
 * repository's interface.
 */
#include <gtest/gtest.h>

#include "data/analysis/ZDataSummary.h"
#include "data/calculator/expressions/NeutralCalculationExpression.h"
#include "data/measurements/single/ZExperimentalConstant.h"
#include "data/measurements/single/ZImmediateCalculation.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/ISummaryHardware.h"
#include "data/repository/ISummaryItemCollection.h"
#include "data/measurements/video/ZVideoAnalysisMeasurement.h"
#include "data/measurements/video/ZVideoDataSource.h"
#include "data/measurements/video/ZVideoSnapshotDataSource.h"
#include "data/repository/SensorListSummaryHardware.h"
#include "hardware/api/FakeVideoHardware.h"
#include "data/repository/RepositoryFixture.h"
#include "data/sources/DataSourceTestColumn.h"
#include "support/LogCapture.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace {

using TestSupport::TestColumn;

// Sensors the summaries only pass around: their addresses stand for them.
class FakeSummaryHardware final : public ISummaryHardware {
public:
    struct Sensor {
        int id;
        bool enabled;
        bool firstChannelInUse;
    };
    explicit FakeSummaryHardware(QVector<Sensor> list) : sensors(std::move(list)) {}

    // Leaves out id 33002, which FindSensorById still finds. A summary can therefore show that
    // sensor only by asking for its id.
    QVector<Drosk::ISensor*> GetSensors() const override
    {
        QVector<Drosk::ISensor*> list;
        // The loop must go by reference: a handle is the address of the element, and a copy would
        // give the address of a temporary.
        for (const Sensor& sensor : sensors)
            if (sensor.id != 33002)
                list << Handle(sensor);
        return list;
    }
    int GetSensorId(const Drosk::ISensor* sensor) const override { return Of(sensor).id; }
    Drosk::ISensor* FindSensorById(int id) const override
    {
        for (const Sensor& sensor : sensors)
            if (sensor.id == id)
                return Handle(sensor);
        return nullptr;
    }
    bool IsSensorEnabled(const Drosk::ISensor* sensor) const override { return Of(sensor).enabled; }
    bool IsFirstChannelInUse(const Drosk::ISensor* sensor) const override { return Of(sensor).firstChannelInUse; }
    QVector<Drosk::IVideoSensor*> GetKindFiveItems() const override { return {}; }

    // Handles point into this vector, so it must not grow, shrink or be reassigned while a summary
    // still carries them.
    QVector<Sensor> sensors;

private:
    // The result is no real ISensor and must never be used as one. It is only good for being
    // handed back to this class, where Of turns it into the Sensor again.
    static Drosk::ISensor* Handle(const Sensor& sensor)
    {
        return reinterpret_cast<Drosk::ISensor*>(const_cast<Sensor*>(&sensor));
    }
    static const Sensor& Of(const Drosk::ISensor* sensor) { return *reinterpret_cast<const Sensor*>(sensor); }
};

class RepositorySummariesTest : public TestSupport::RepositoryTest {
protected:
    // The summary as indented lines "kind label": the title of a header, the
    // long name of a source, the name of a parameter, the id of a sensor.
    QStringList Dump(const ZDataSummary& summary) const
    {
        QStringList lines;
        DumpInto(summary, 0, lines);
        return lines;
    }
    // By default it takes visible and invisible columns (mode 2) and filters nothing: -1 stands
    // for no generic type and no unit. The definition is cast because the repository takes a
    // non-const pointer.
    QStringList Walk(const ZDataSummaryDefinition& definition, int mode = 2, int genericType = -1, int unit = -1,
                     const QList<int>& excluded = {})
    {
        // Replaces what the summary held, so a test can walk several times and compare each result
        // on its own.
        repository->ConstructDataSummary(&summary, const_cast<ZDataSummaryDefinition*>(&definition), mode, 1,
                                         genericType, unit, excluded);
        return Dump(summary);
    }
    TestColumn* Column(int type, const QString& name, bool visible = true, bool hidden = false)
    {
        TestColumn* column = AddOfType(type, name);
        // A hidden column is never visible.
        if (hidden)
            column->SetHidden(true);
        else
            column->SetVisible(visible);
        return column;
    }
    // The generic type is what the filter and exclusion tests vary; the unit stays at 1.
    ZExperimentalConstant* Constant(const QString& name, int genericType)
    {
        auto* constant = Add<ZExperimentalConstant>(QUuid::createUuid(), true);
        constant->SetLongName(name);
        constant->SetGenericTypeAndUnits(genericType, 1, true, false, 0);
        return constant;
    }
    ZImmediateCalculation* Immediate(const QString& name, int genericType)
    {
        auto* calculation = Add<ZImmediateCalculation>(QUuid::createUuid());
        calculation->SetLongName(name);
        calculation->SetGenericTypeAndUnits(genericType, 1, true, false, 0);
        return calculation;
    }

    ZDataSummary summary;

private:
    // Goes depth first and writes an entry before its children. The first payload found gives the
    // label; an entry with none, such as kind 23, is written as its bare number.
    void DumpInto(const ZDataSummary& entry, int depth, QStringList& lines) const
    {
        for (int index = 0; index < entry.GetChildCount(); ++index) {
            const ZDataSummary* child = entry.GetChildSummary(index);
            QString label;
            if (child->GetGroupHeader())
                label = child->GetGroupHeader()->title;
            else if (child->GetDataSource())
                label = child->GetDataSource()->GetLongName();
            else if (child->GetParameter())
                label = child->GetParameter()->name;
            else if (child->GetSensor() && hardware)
                label = QString::number(hardware->GetSensorId(child->GetSensor()));
            else if (child->GetKind5Item())
                label = itemNames.value(child->GetKind5Item());
            else if (child->GetKind6Item())
                label = itemNames.value(child->GetKind6Item());
            // trimmed() applies to the "kind label" part alone, before the indent is put in front.
            // An unlabelled kind 7 at depth 1 thus becomes "  7", with its indent kept and the
            // trailing space gone.
            lines << QString(depth * 2, ' ') + QStringLiteral("%1 %2").arg(child->GetKind()).arg(label).trimmed();
            DumpInto(*child, depth + 1, lines);
        }
    }

protected:
    // Set only by tests that need sensor ids as labels, and not owned. While it is null, sensor
    // entries get no label.
    FakeSummaryHardware* hardware = nullptr;
    // Labels of the cameras and analysed objects the entries of kinds 5 and
    // 6 carry.
    QHash<const void*, QString> itemNames;
};

// Shows which groups survive with nothing to list: the headers and kind 7 stay, while sensors,
// constants and immediate calculations leave no line. The clock columns' names are looked up, not
// spelled out.
TEST_F(RepositorySummariesTest, TheStandardDefinitionOverTheBuiltInsOnly)
{
    ZDataSummaryDefinition definition;
    repository->FillStandardSummaryDefinition(&definition);
    const QString time = repository->FindDataSource(repository->GetMasterTimeToken().GetEUID())->GetLongName();
    const QString dateTime =
        repository->FindDataSource(repository->GetMasterDateTimeToken().GetEUID())->GetLongName();
    EXPECT_EQ(Walk(definition, 0), (QStringList{"23", "17 !User Entered Data!", "29 !SenseAndControl!",
                                                "18 !Calculations!", "  7", "24 !Histogram!", "15 !Clock",
                                                "  11 " + time, "  11 " + dateTime}));
}

TEST_F(RepositorySummariesTest, TheStandardDefinitionHasItsShape)
{
    ZDataSummaryDefinition definition;
    // A child put in beforehand must be gone afterwards: filling replaces the definition, and 20
    // is not among the expected kinds.
    definition.AddChild(20);
    repository->FillStandardSummaryDefinition(&definition);
    ZDataSummary shape;
    // The definition dumped through a summary made of the same kinds.
    QStringList kinds;
    // Walks the definition itself, not a summary. It is a std::function so that the lambda can
    // call itself by name.
    std::function<void(const ZDataSummaryDefinition&, int)> dump = [&](const ZDataSummaryDefinition& node, int depth) {
        for (int index = 0; index < node.GetChildCount(); ++index) {
            kinds << QString(depth * 2, ' ') + QString::number(node.GetChild(index)->GetKind());
            dump(*node.GetChild(index), depth + 1);
        }
    };
    dump(definition, 0);
    EXPECT_EQ(kinds, (QStringList{"3", "  11", "4", "  11", "23", "  6", "    11", "    30", "      11", "17", "  11",
                                  "29", "  11", "18", "  7", "  8", "  9", "24", "  11", "15", "  11"}));
}

TEST_F(RepositorySummariesTest, AKindZeroDefinitionLeavesTheSummaryAndAnEmptyRootEmptiesIt)
{
    ZDataSummaryDefinition full;
    full.AddChild(17);
    Walk(full);
    ASSERT_EQ(summary.GetChildCount(), 1);
    ZDataSummaryDefinition nothing(0);
    nothing.AddChild(17);
    // Calls the group step directly, since Walk would clear the summary first. A root of kind 0
    // stops the step at once, so the one child from before stays.
    repository->ConstructDataSummaryGroup(&summary, &nothing, 2, 1, -1, -1, {});
    EXPECT_EQ(summary.GetChildCount(), 1);
    // A default root is not of kind 0: walking it without children clears the summary.
    ZDataSummaryDefinition empty;
    EXPECT_TRUE(Walk(empty).isEmpty());
}

TEST_F(RepositorySummariesTest, TheModeChoosesVisibleInvisibleAndHiddenSources)
{
    Column(1001, "Visible");
    Column(1001, "Invisible", false);
    Column(1001, "Hidden", false, true);
    // Has no place in the expected lists: a deleted column stays out even in mode 3, which adds
    // hidden columns to the visible and invisible ones.
    Column(1001, "Deleted")->SetDeleted(true);
    ZDataSummaryDefinition definition;
    definition.AddChild(17)->AddChild(11);
    const struct {
        int mode;
        QStringList expected;
    } cases[] = {
        {0, {"17 !User Entered Data!", "  11 Visible"}},
        {1, {"17 !User Entered Data!", "  11 Invisible"}},
        {2, {"17 !User Entered Data!", "  11 Visible", "  11 Invisible"}},
        {3, {"17 !User Entered Data!", "  11 Visible", "  11 Invisible", "  11 Hidden"}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.mode);
        EXPECT_EQ(Walk(definition, entry.mode), entry.expected);
    }
}

TEST_F(RepositorySummariesTest, HeadersListTheirTypesAndTakeTheCurrentTitles)
{
    Column(1001, "Keyed");
    Column(1013, "Controlled");
    Column(1010, "Snapshot");
    Column(100, "Not a user column");
    // Set after the columns were added, and still the header shows it: the title is read when the
    // summary is built.
    repository->SetUserEnteredDataName(QStringLiteral("Eingaben"));
    ZDataSummaryDefinition definition;
    // Each header picks columns by type: 1001 goes under 17, 1013 under 29 and 1010 under 24,
    // while 100 matches none. Headers 25 and 27 are written although nothing stands below them.
    for (int kind : {17, 29, 24, 25, 27})
        definition.AddChild(kind)->AddChild(11);
    EXPECT_EQ(Walk(definition), (QStringList{"17 Eingaben", "  11 Keyed", "29 !SenseAndControl!", "  11 Controlled",
                                             "24 !Histogram!", "  11 Snapshot", "25 !Trial Parameters!",
                                             "27 !Run Parameters!"}));
}

TEST_F(RepositorySummariesTest, ConstantsIgnoreTheExclusionsWhileImmediateCalculationsDoNot)
{
    Constant("Excluded constant", 7);
    Immediate("Excluded calculation", 7);
    Immediate("Kept calculation", 8);
    ZDataSummaryDefinition definition;
    // Neither kind is given a child 11, yet both list their columns: these kinds bring their
    // entries with them.
    definition.AddChild(9);
    definition.AddChild(10);
    // Type 7 is excluded. The constant of type 7 is listed all the same, the calculation of type 7
    // is dropped, and the one of type 8 remains.
    EXPECT_EQ(Walk(definition, 2, -1, -1, {7}),
              (QStringList{"9", "  11 Excluded constant", "10", "  11 Kept calculation"}));
}

// With no constant there is no line for kind 9 at all. The calculation appears under both 10 and
// 8, the latter because it reads no data.
TEST_F(RepositorySummariesTest, ImmediateCalculationsAreListedWithoutAnyConstant)
{
    Immediate("Alone", 8);
    ZDataSummaryDefinition definition;
    definition.AddChild(9);
    definition.AddChild(10);
    definition.AddChild(8);
    EXPECT_EQ(Walk(definition), (QStringList{"10", "  11 Alone", "8", "  11 Alone"}));
}

// A formula that reads other columns or not, and never folds to a
// constant: what decides is whether it reads data.
class ReadingFormula final : public TestSupport::NeutralCalculationExpression {
public:
    explicit ReadingFormula(bool readsData) : m_readsData(readsData) {}
    bool HasDependencies() const override { return m_readsData; }

private:
    bool m_readsData;
};

TEST_F(RepositorySummariesTest, ImmediateCalculationsReadingDataAreListedWithTheCalculations)
{
    ReadingFormula reading(true);
    ReadingFormula notReading(false);
    ZImmediateCalculation* readsData = Immediate("Reads data", 8);
    ZImmediateCalculation* readsNone = Immediate("Reads none", 8);
    readsData->SetExpression(&reading, false, false);
    readsNone->SetExpression(&notReading, false, false);
    ZDataSummaryDefinition definition;
    definition.AddChild(7);
    definition.AddChild(8);
    EXPECT_EQ(Walk(definition), (QStringList{"7", "  11 Reads data", "8", "  11 Reads none"}));
    // The formulas are locals of this test, while the columns live on in the repository, so the
    // columns must let go of them before the body ends.
    readsData->SetExpression(nullptr, false, false);
    readsNone->SetExpression(nullptr, false, false);
}

TEST_F(RepositorySummariesTest, TheGenericTypeAndCustomUnitFilter)
{
    TestColumn* drops = Column(1001, "Drops");
    drops->SetGenericTypeAndCustomUnit(0, QStringLiteral("drops"), false, 0);
    TestColumn* other = Column(1001, "Other text");
    other->SetGenericTypeAndCustomUnit(0, QStringLiteral("beats"), false, 0);
    TestColumn* typed = Column(1001, "Typed");
    typed->SetGenericTypeAndUnits(5, 1, true, false, 0);
    // For generic type 0 with unit 0x8000 the wanted custom unit is taken from the summary's name,
    // so it must be set before the call. "Drops" matches it; "Other text" has "beats" and is left
    // out.
    summary.SetName(QStringLiteral("drops"));
    ZDataSummaryDefinition definition;
    definition.AddChild(17)->AddChild(11);
    repository->ConstructDataSummaryGroup(&summary, &definition, 2, 1, 0, 0x8000, {});
    EXPECT_EQ(Dump(summary), (QStringList{"17 !User Entered Data!", "  11 Drops"}));
    // A plain generic type needs no name: type 5 keeps only "Typed".
    EXPECT_EQ(Walk(definition, 2, 5), (QStringList{"17 !User Entered Data!", "  11 Typed"}));
}

TEST_F(RepositorySummariesTest, DataSetRequestsOutsideMeasurementsMakeNothingOrLog)
{
    Constant("Constant", 1);
    ZDataSummaryDefinition definition;
    definition.AddChild(9)->AddChild(12);
    definition.AddChild(14)->AddChild(12);
    definition.AddChild(11)->AddChild(11);
    // Created before the walk, whose messages it is to catch.
    TestSupport::LogCapture log;
    const QStringList tree = Walk(definition);
    // The constant is still listed under 9, but the request for data sets below it makes no entry
    // and logs nothing that is checked here. Below 14 the same request must log exactly one
    // message.
    EXPECT_TRUE(tree.contains("9") && tree.contains("  11 Constant") && !tree.join('|').contains("12"));
    EXPECT_EQ(log.Count(QStringLiteral("ZDataRepository::ConstructDataSummaryGroup: Unexpected data summary type 14 "
                                       "in data summary for data set.")),
              1);
    EXPECT_GE(log.Count(QStringLiteral(
                  "ZDataRepository::ConstructDataSummaryGroup: Unexpected data summary type 11 in data summary")),
              1);
}

TEST_F(RepositorySummariesTest, SensorsAreListedByKindAndFilter)
{
    // Kind 2 lists 5 and 6: 7 is disabled, 221 is passed over although enabled, and 33002 is not
    // in GetSensors. Kind 3 also makes entries of kind 2, but only for sensors whose first channel
    // is free, so just 5. Kind 4 finds 33002 by its id.
    FakeSummaryHardware fake({{221, true, false}, {5, true, false}, {6, true, true}, {7, false, false},
                              {33002, true, false}});
    // The repository needs the fake to build the entries, and Dump needs it to label them, so both
    // have to be told.
    hardware = &fake;
    repository->SetSummaryHardware(&fake);
    ZDataSummaryDefinition definition;
    definition.AddChild(2);
    definition.AddChild(3);
    definition.AddChild(4);
    EXPECT_EQ(Walk(definition), (QStringList{"2 5", "2 6", "2 5", "4 33002"}));
    // A generic type no sensor column has lists no sensor.
    EXPECT_EQ(Walk(definition, 2, 3), QStringList());
    // The fake ends with this body while the repository lives longer, so the pointer is taken
    // back.
    repository->SetSummaryHardware(nullptr);
}

TEST_F(RepositorySummariesTest, ParameterGroupsListTheParametersWithoutTheHeaderBit)
{
    // Reached through the class and not through this test's repository, so the tree may hold other
    // parameters too. The checks therefore look for single lines and do not compare the whole.
    ZDataParameterManager* manager = ZDataRepository::GetDataParameterManager();
    ASSERT_EQ(manager->AddRunParameter(QUuid::createUuid(), QStringLiteral("Listed"), 0), 0);
    // The last argument carries the header bit. With 1 the parameter is accepted just the same,
    // but kind 28 does not list it.
    ASSERT_EQ(manager->AddRunParameter(QUuid::createUuid(), QStringLiteral("Under a header"), 1), 0);
    ZDataSummaryDefinition definition;
    definition.AddChild(28);
    const QStringList tree = Walk(definition);
    EXPECT_TRUE(tree.contains("  13 Listed")) << tree.join('|').toStdString();
    EXPECT_FALSE(tree.contains("  13 Under a header"));
    EXPECT_EQ(tree.first(), QStringLiteral("28"));
    // Each parameter listed must be of group 1, whichever others the manager holds.
    for (int index = 0; index < summary.GetChildSummary(0)->GetChildCount(); ++index)
        EXPECT_EQ(summary.GetChildSummary(0)->GetChildSummary(index)->GetParameter()->group, 1);
}

// Video-analysis columns and the cameras and objects they refer to.
class VideoSummariesTest : public RepositorySummariesTest {
protected:
    void SetUp() override
    {
        RepositorySummariesTest::SetUp();
        // Cameras and objects are known by address alone, so their labels come from this table. An
        // address not in it would give an empty label.
        itemNames = {{&firstCamera, "camera 1"}, {&secondCamera, "camera 2"}, {&ball, "ball"}, {&cart, "cart"}};
    }
    // Creation returns only a token, so the column is fetched by its id to set the visibility.
    // Columns given the same object address are grouped under one entry; a null object or camera
    // ties the column to none.
    ZVideoAnalysisMeasurement* Analysis(const QString& name, int genericType, void* object,
                                        Drosk::IVideoSensor* camera = nullptr, bool visible = true)
    {
        const ZDataToken token =
            repository->CreateVideoAnalysisMeasurement(genericType, name, QStringLiteral("object"), 1, camera, object);
        auto* column = dynamic_cast<ZVideoAnalysisMeasurement*>(repository->GetDataSource(token.GetEUID()));
        column->SetVisible(visible);
        return column;
    }
    // One body for video and picture columns. Name and camera go onto the measurement before it is
    // attached, and the column's label in the tree comes from that name, as nothing else sets one.
    template <class Source>
    Source* Video(TestSupport::FakeVideoMeasurement& measurement, const QString& name, Drosk::IVideoSensor* camera)
    {
        measurement.name = name;
        measurement.sensor = camera;
        auto* source = Add<Source>(QUuid::createUuid());
        source->AttachVideoMeasurement(&measurement);
        return source;
    }

    TestSupport::FakeVideoSensor firstCamera;
    TestSupport::FakeVideoSensor secondCamera;
    // The values are never read: two separate variables simply give two distinct object addresses.
    int ball = 0;
    int cart = 0;
};

// Objects come in the order of their first column, and the columns of the ball are gathered
// although the cart's was added between them. "No object" has a null object and is not listed.
// Mode 0 shows visible columns, yet "Ball speed" turns up under the hidden sources; the cart's
// hidden group stays as an empty header.
TEST_F(VideoSummariesTest, TheStandardDefinitionListsAnalysedObjectsWithTheirHiddenColumns)
{
    Analysis("Ball X", 7, &ball);
    Analysis("Cart X", 7, &cart);
    Analysis("Ball speed", 9, &ball, nullptr, false);
    Analysis("Ball Y", 8, &ball);
    Analysis("No object", 7, nullptr);
    ZDataSummaryDefinition definition;
    repository->FillStandardSummaryDefinition(&definition);
    const QStringList tree = Walk(definition, 0);
    // Cuts the tree before the next header, leaving the analysis part. If that header were not
    // found, indexOf would give -1 and mid would return the whole list, failing the comparison.
    const QStringList analysis = tree.mid(0, tree.indexOf("17 !User Entered Data!"));
    EXPECT_EQ(analysis, (QStringList{"23", "  6 ball", "    11 Ball X", "    11 Ball Y", "    30 !Hidden Sources!",
                                     "      11 Ball speed", "  6 cart", "    11 Cart X", "    30 !Hidden Sources!"}));
}

TEST_F(VideoSummariesTest, AnObjectIsListedWhenAnyOfItsColumnsHasTheFilteredType)
{
    Analysis("Ball X", 7, &ball);
    Analysis("Cart X", 7, &cart);
    Analysis("Ball Y", 8, &ball);
    ZDataSummaryDefinition definition;
    ZDataSummaryDefinition* objects = definition.AddChild(23)->AddChild(6);
    objects->AddChild(11);
    objects->AddChild(30)->AddChild(11);
    // The ball's first column is of type 7, but its second has the wanted type 8, so the ball is
    // listed with that column alone. The cart has only type 7 and disappears.
    EXPECT_EQ(Walk(definition, 2, 8), (QStringList{"23", "  6 ball", "    11 Ball Y", "    30 !Hidden Sources!"}));
    // Excluding the very type that is asked for leaves no column to match, so no object is listed
    // either, only the header.
    EXPECT_EQ(Walk(definition, 2, 8, -1, {8}), (QStringList{"23"}));
}

TEST_F(VideoSummariesTest, HiddenSourcesOfAnObjectFollowTheModeAndTheFilters)
{
    Analysis("Ball X", 7, &ball);
    Analysis("Ball speed", 9, &ball, nullptr, false);
    Analysis("Ball angle", 10, &ball, nullptr, false);
    Analysis("Cart speed", 9, &cart, nullptr, false);
    ZDataSummaryDefinition definition;
    ZDataSummaryDefinition* objects = definition.AddChild(23)->AddChild(6);
    objects->AddChild(30)->AddChild(11);
    // "Ball X" is visible and so in no expected list. Type 9 keeps the two speeds; excluding type
    // 10 drops "Ball angle" and gives the same tree by the other route.
    const struct {
        const char* name;
        int genericType;
        QList<int> excluded;
        QStringList expected;
    } cases[] = {
        {"every not-visible column of the object", -1, {}, {"23", "  6 ball", "    30 !Hidden Sources!",
                                                             "      11 Ball speed", "      11 Ball angle", "  6 cart",
                                                             "    30 !Hidden Sources!", "      11 Cart speed"}},
        {"of the filtered type", 9, {}, {"23", "  6 ball", "    30 !Hidden Sources!", "      11 Ball speed", "  6 cart",
                                         "    30 !Hidden Sources!", "      11 Cart speed"}},
        {"not of an excluded type", -1, {10}, {"23", "  6 ball", "    30 !Hidden Sources!", "      11 Ball speed",
                                               "  6 cart", "    30 !Hidden Sources!", "      11 Cart speed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Walk(definition, 2, c.genericType, -1, c.excluded), c.expected);
    }
    // Outside an analysed object's entry a hidden-sources group lists nothing.
    ZDataSummaryDefinition elsewhere;
    elsewhere.AddChild(30)->AddChild(11);
    EXPECT_EQ(Walk(elsewhere), (QStringList{"30 !Hidden Sources!"}));
}

TEST_F(VideoSummariesTest, ACameraListsItsVideoPictureAndAnalysisColumnsInRegistryOrder)
{
    TestSupport::SensorListSummaryHardware cameras;
    // The order of this list is the order of the camera entries.
    cameras.cameras = {&firstCamera, &secondCamera};
    repository->SetSummaryHardware(&cameras);
    TestSupport::FakeVideoMeasurement video;
    TestSupport::FakeVideoMeasurement pictures;
    TestSupport::FakeVideoMeasurement otherVideo;
    Analysis("Ball X", 7, &ball, &firstCamera);
    Video<ZVideoDataSource>(video, "Video", &firstCamera);
    Analysis("Cart X", 7, &cart, &secondCamera);
    Video<ZVideoSnapshotDataSource>(pictures, "Pictures", &firstCamera);
    // Has no camera, so it must appear under neither entry.
    Video<ZVideoDataSource>(otherVideo, "Unbound video", nullptr);
    ZDataSummaryDefinition definition;
    definition.AddChild(5)->AddChild(11);
    // "Ball X", "Video" and "Pictures" keep the order in which they were added, not grouped by
    // kind of column.
    EXPECT_EQ(Walk(definition), (QStringList{"5 camera 1", "  11 Ball X", "  11 Video", "  11 Pictures",
                                             "5 camera 2", "  11 Cart X"}));
    repository->SetSummaryHardware(nullptr);
}

// Elements that count their updates into one shared log.
class RecordingSummaryItems final : public ISummaryItemCollection {
public:
    class Item final : public ISummaryItem {
    public:
        // Holds the log by reference, so the items of one collection write into a single list that
        // shows the order of the updates across them.
        Item(QStringList& log, QString name) : m_log(log), m_name(std::move(name)) {}
        void Update() override { m_log << m_name; }

    private:
        QStringList& m_log;
        QString m_name;
    };

    // Notes the value it was asked with, which is why askedFor is mutable, and answers with
    // whatever count the test has set, even one that differs from the number of items.
    int GetCount(int value) const override
    {
        askedFor << value;
        return count;
    }
    ISummaryItem* GetItem(int index) const override { return index < items.size() ? items[index] : nullptr; }

    QStringList log;
    Item first{log, "first"};
    Item second{log, "second"};
    // Points at the members above, so a copy of the collection would still refer to the original's
    // items. The null in the middle checks that a gap is skipped and does not end the refresh.
    QVector<ISummaryItem*> items{&first, nullptr, &second};
    int count = 3;
    mutable QList<int> askedFor;
};

TEST_F(RepositorySummariesTest, RefreshingSummaryItemsUpdatesTheCountedElementsInOrder)
{
    RecordingSummaryItems collection;
    ZData::IRepository& face = *repository;
    // The result is false even though both items were updated, so it does not tell whether
    // anything was refreshed.
    EXPECT_FALSE(face.RefreshSummaryItems(42, &collection));
    EXPECT_EQ(collection.askedFor, QList<int>{42});
    EXPECT_EQ(collection.log, (QStringList{"first", "second"}));
    // Only as many as the collection counts, even past its end.
    collection.log.clear();
    collection.count = 1;
    EXPECT_FALSE(face.RefreshSummaryItems(7, &collection));
    EXPECT_EQ(collection.log, QStringList{"first"});
    // Two more than there are items: GetItem gives null for indexes 3 and 4, and these are skipped
    // like the gap.
    collection.count = 5;
    collection.log.clear();
    EXPECT_FALSE(face.RefreshSummaryItems(7, &collection));
    EXPECT_EQ(collection.log, (QStringList{"first", "second"}));
    EXPECT_FALSE(face.RefreshSummaryItems(7, nullptr));
}

TEST_F(RepositorySummariesTest, TheSummaryOperationsWorkThroughTheRepositoryFace)
{
    Column(1001, "Keyed");
    ZData::IRepository& face = *repository;
    ZDataSummaryDefinition definition;
    face.FillStandardSummaryDefinition(&definition);
    ZDataSummary through;
    face.ConstructDataSummary(&through, &definition, 0, 1, -1, -1, {});
    // One tree is built through the interface into a fresh summary, the other by Walk into the
    // shared one; both must give the same lines.
    EXPECT_EQ(Dump(through), Walk(definition, 0));
    EXPECT_TRUE(Dump(through).contains("  11 Keyed"));
}

}  // namespace
