/*
 * Checks how the repository finds columns by name, decides whether a name is taken, and makes
 * sensor columns show their channel when names or symbols would be confused. The name tests
 * register a few columns and ask directly or through tables of cases. The channel tests watch
 * flags on fake sensor columns, which change through an explicit update call, through
 * notifications of deletion and restoring, or at once when a column is added or renamed. The
 * joining patterns are global state, so the fixture installs the standard ones and puts the former
 * ones back.
 */
#include "data/repository/RepositoryColumns.h"
#include "data/repository/RepositoryFixture.h"

#include "core/text/LabelTemplates.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "hardware/api/FakeHardwareMeasurement.h"

#include <list>
#include <random>

namespace TestSupport {
namespace {

// The kind numbers the name look-ups take. A number outside these is treated as the long name, as
// the search with 7 below shows.
constexpr int GenericKind = 0;
constexpr int ShortKind = 1;
constexpr int LongKind = 2;
constexpr int SymbolKind = 3;

// Names joined with channels need the joining patterns.
class NamesTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and taken down last, so the patterns change while the
        // repository exists.
        RepositoryTest::SetUp();
        SetLabelTemplates(LabelTemplates::Standard());
    }
    void TearDown() override
    {
        SetLabelTemplates(m_saved);
        RepositoryTest::TearDown();
    }

private:
    // Filled when the fixture is constructed, before SetUp installs the standard patterns, and so
    // holds the ones to restore.
    LabelTemplates m_saved = GetLabelTemplates();
};

TEST_F(RepositoryTest, FindByNameTakesTheFirstLiveColumnWithTheNameOfTheKind)
{
    // Stands in front of the live columns of the same name and must be passed over.
    TestColumn* deleted = AddOfType(ZDataSourceType::UserEnteredData, QStringLiteral("Volume"));
    deleted->SetDeleted(true);
    TestColumn* volume = AddOfType(ZDataSourceType::Calculation, QStringLiteral("Volume"));
    volume->SetShortName(QStringLiteral("Vol"));
    volume->SetSymbolName(QStringLiteral("V"));
    // A second live column of this name, registered later, which must not be the one found.
    AddOfType(ZDataSourceType::UserEnteredData, QStringLiteral("Volume"));

    EXPECT_EQ(repository->FindDataSourceByName(QStringLiteral("Volume"), LongKind), volume);
    EXPECT_EQ(repository->FindDataSourceByName(QStringLiteral("Volume"), 7), volume);
    EXPECT_EQ(repository->FindDataSourceByName(QStringLiteral("Vol"), ShortKind), volume);
    EXPECT_EQ(repository->FindDataSourceByName(QStringLiteral("V"), SymbolKind), volume);
    // The comparison takes case into account.
    EXPECT_EQ(repository->FindDataSourceByName(QStringLiteral("volume"), LongKind), nullptr);
    // The custom generic type has to be set for the custom text to answer as the column's generic
    // name.
    volume->SetGenericTypeAndUnits(ZDataSource::CustomGenericType, -1, true, false, 0);
    volume->SetCustomGenericTypeString(QStringLiteral("Capacity"));
    EXPECT_EQ(repository->FindDataSourceByName(QStringLiteral("Capacity"), GenericKind), volume);
}

TEST_F(NamesTest, IsNameInUseComparesLongNamesAndLeavesConstantsOutOfSymbolChecks)
{
    AddOfType(ZDataSourceType::ExperimentalConstant, QStringLiteral("g"));
    AddOfType(ZDataSourceType::UserEnteredData, QStringLiteral("Mass"));
    AddOfType(ZDataSourceType::UserEnteredData, QStringLiteral("Gone"))->SetDeleted(true);
    auto* sensor = Add<FakeSensorColumn>(QStringLiteral("Force"), QStringLiteral("CH1"));
    // With its channel shown the column goes by the joined name, which the table expects to be in
    // use.
    sensor->SetShowChannelIDName(true);
    sensor->SetGenericTypeAndUnits(ZDataSource::CustomGenericType, -1, true, false, 0);
    sensor->SetCustomGenericTypeString(QStringLiteral("Pull"));
    // The expected name comes from the formatting function itself, so the test does not depend on
    // how the pattern looks.
    const QString forceOnChannel = FormatNameWithChannel(QStringLiteral("Force"), QStringLiteral("CH1"), false, false);
    struct Case {
        QString name;
        int kind;
        bool inUse;
    };
    // "Mass" is in use as a short name although no short name was set, because the question is put
    // to the long names. The generic kind is different: there "Mass" is free and the custom text
    // "Pull" is taken. The constant "g" blocks a long name but not a symbol.
    const Case cases[] = {
        {QString(), LongKind, false},           {QString(), GenericKind, false},
        {QStringLiteral("Mass"), LongKind, true}, {QStringLiteral("Mass"), ShortKind, true},
        {QStringLiteral("mass"), LongKind, false}, {QStringLiteral("g"), LongKind, true},
        {QStringLiteral("g"), SymbolKind, false}, {QStringLiteral("Mass"), SymbolKind, true},
        {QStringLiteral("Gone"), LongKind, false}, {forceOnChannel, LongKind, true},
        {QStringLiteral("Mass"), GenericKind, false}, {QStringLiteral("Pull"), GenericKind, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repository->IsNameInUse(c.name, c.kind), c.inUse) << c.name.toStdString() << " kind " << c.kind;
}

TEST_F(NamesTest, IsNameInUseForSourceAsksOnBehalfOfTheColumn)
{
    TestColumn* calculation = AddOfType(ZDataSourceType::Calculation, QStringLiteral("Force"));
    TestColumn* mass = AddOfType(ZDataSourceType::UserEnteredData, QStringLiteral("Mass"));
    auto* sensor = Add<FakeSensorColumn>(QStringLiteral("Force"), QStringLiteral("CH1"));
    auto* shown = Add<FakeSensorColumn>(QStringLiteral("Speed"), QStringLiteral("CH2"));
    // From here on, a name asked for on behalf of this column is joined with CH2 before it is
    // compared.
    shown->SetShowChannelIDName(true);
    auto* sensorOnly = Add<FakeSensorColumn>(QStringLiteral("Light"), QStringLiteral("CH3"));
    const QString speedOnChannel = FormatNameWithChannel(QStringLiteral("Speed"), QStringLiteral("CH2"), false, false);
    struct Case {
        const char* what;
        QString name;
        int kind;
        // The column that wants the name; a random one stands for a column the repository does not
        // know.
        QUuid id;
        bool inUse;
    };
    // What counts depends on who asks. "Light" belongs to a sensor, so it is free for the column
    // Mass but taken for the sensor Force. For the column that shows CH2, "Mass" becomes the
    // joined form and is free, while "Speed" joined with CH2 meets the column's own name and is
    // taken.
    const Case cases[] = {
        {"unknown column asks as IsNameInUse", QStringLiteral("Mass"), LongKind, QUuid::createUuid(), true},
        {"its own long name", QStringLiteral("Mass"), LongKind, mass->GetEUID(), true},
        {"a free name", QStringLiteral("Free"), LongKind, mass->GetEUID(), false},
        {"an empty name", QString(), ShortKind, mass->GetEUID(), false},
        {"other kinds ask IsNameInUse", QStringLiteral("Mass"), ShortKind, calculation->GetEUID(), true},
        {"a sensor's name is free for a non-sensor", QStringLiteral("Light"), LongKind, mass->GetEUID(), false},
        {"a non-sensor's name is taken for a sensor", QStringLiteral("Mass"), LongKind, sensor->GetEUID(), true},
        {"a sensor's name is taken for a sensor", QStringLiteral("Light"), LongKind, sensor->GetEUID(), true},
        {"a shown channel joins the name", QStringLiteral("Mass"), LongKind, shown->GetEUID(), false},
        {"joined with its channel it is its own", QStringLiteral("Speed"), LongKind, shown->GetEUID(), true},
        {"the joined form of another", speedOnChannel, LongKind, sensorOnly->GetEUID(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repository->IsNameInUseForSource(c.name, c.kind, c.id), c.inUse) << c.what;
}

class ChannelNamesTest : public NamesTest {
protected:
    // Sensors get the same generic type unless a test names another, so by default they belong to
    // one kind.
    FakeSensorColumn* AddSensor(const QString& name, const QString& channel, int genericType = 1)
    {
        return Add<FakeSensorColumn>(name, channel, genericType);
    }

    // Hardware outlives the repository (members go after TearDown), and
    // list elements keep their addresses.
    std::list<FakeInterface> interfaces;
    std::list<FakeSensor> sensors;
    std::list<FakeHardwareMeasurement> measurements;
};

TEST_F(ChannelNamesTest, SensorsOfOneKindOnOtherChannelsShowTheirChannels)
{
    FakeSensorColumn* left = AddSensor(QStringLiteral("Temperature"), QStringLiteral("CH1"));
    FakeSensorColumn* right = AddSensor(QStringLiteral("Temperature"), QStringLiteral("CH2"));
    // The separate generic types, 2 here and 3 for the light sensors, keep these columns from
    // affecting the temperature pair.
    FakeSensorColumn* alone = AddSensor(QStringLiteral("Force"), QStringLiteral("CH3"), 2);
    // Two columns on the same channel: adding the channel would not tell them apart, so neither
    // shows it.
    FakeSensorColumn* sameChannel = AddSensor(QStringLiteral("Light"), QStringLiteral("CH4"), 3);
    FakeSensorColumn* sameChannelToo = AddSensor(QStringLiteral("Light"), QStringLiteral("CH4"), 3);
    repository->UpdateSensorChannelNames();
    EXPECT_TRUE(left->showChannelName);
    EXPECT_TRUE(right->showChannelName);
    EXPECT_FALSE(alone->showChannelName);
    EXPECT_FALSE(sameChannel->showChannelName);
    EXPECT_FALSE(sameChannelToo->showChannelName);

    // A non-sensor column with its long name makes a lone sensor column show it.
    AddOfType(ZDataSourceType::Calculation, QStringLiteral("Force"));
    // Leaves the column on CH1 as the only live one of its kind, so its flag must be taken back by
    // the next update.
    right->SetDeleted(true);
    repository->UpdateSensorChannelNames();
    EXPECT_TRUE(alone->showChannelName);
    EXPECT_FALSE(left->showChannelName);
}

TEST_F(ChannelNamesTest, DeletingRestoringAndRenamingACalculationFollowTheSensorName)
{
    FakeSensorColumn* sensor = AddSensor(QStringLiteral("Force"), QStringLiteral("CH1"));
    TestColumn* calculation = AddOfType(ZDataSourceType::Calculation, QStringLiteral("Force"));
    // Adding the calculation is enough; no update call is needed.
    EXPECT_TRUE(sensor->showChannelName);

    calculation->SetDeleted(true);
    // The mark is set before the notification, so that the repository already sees the column as
    // deleted when it decides about the sensor.
    repository->OnNamedSourceDeleted(calculation);
    EXPECT_FALSE(sensor->showChannelName);
    calculation->SetDeleted(false);
    repository->OnNamedSourceRestored(calculation);
    EXPECT_TRUE(sensor->showChannelName);

    // A rename of a registered column reaches the sensors without a notification from the test,
    // both for the name given up and for the one taken.
    calculation->SetLongName(QStringLiteral("Other"));
    EXPECT_FALSE(sensor->showChannelName);
    calculation->SetLongName(QStringLiteral("Force"));
    EXPECT_TRUE(sensor->showChannelName);

    // Two sensor columns answering to the old name keep showing their channels.
    FakeSensorColumn* twin = AddSensor(QStringLiteral("Force"), QStringLiteral("CH2"));
    // The calculation gives up "Force", but the sensors on CH1 and CH2 still share it, so neither
    // flag may fall.
    calculation->SetLongName(QStringLiteral("Elsewhere"));
    EXPECT_TRUE(sensor->showChannelName);
    EXPECT_TRUE(twin->showChannelName);

    // Sensor columns are not passed over by their own renames.
    sensor->SetLongName(QStringLiteral("Pull"));
    // The twin keeps its flag although the sensor and the calculation have both given up the name
    // "Force".
    EXPECT_TRUE(twin->showChannelName);
}

TEST_F(ChannelNamesTest, SharedSymbolsOnOtherChannelsShowTheChannel)
{
    // The long names differ on purpose, so what is seen below comes from the symbols.
    FakeSensorColumn* first = AddSensor(QStringLiteral("A"), QStringLiteral("CH1"));
    FakeSensorColumn* second = AddSensor(QStringLiteral("B"), QStringLiteral("CH2"));
    FakeSensorColumn* sameChannel = AddSensor(QStringLiteral("C"), QStringLiteral("CH2"));
    first->SetSymbolName(QStringLiteral("T"));
    // The clash arises with this call and must also set the flag of the first column, which was
    // not touched.
    second->SetSymbolName(QStringLiteral("T"));
    sameChannel->SetSymbolName(QStringLiteral("U"));
    EXPECT_TRUE(first->channelInSymbol);
    EXPECT_TRUE(second->channelInSymbol);
    EXPECT_FALSE(sameChannel->channelInSymbol);

    // Ending the clash must clear both flags, including that of the column whose symbol did not
    // change.
    second->SetSymbolName(QStringLiteral("S"));
    EXPECT_FALSE(first->channelInSymbol);
    EXPECT_FALSE(second->channelInSymbol);
}

// Sensors of the two shared-channel kinds on different interfaces differ even
// with equal channel texts; other kinds, one interface or one sensor do not.
TEST_F(ChannelNamesTest, SharedChannelSensorKindsOnOtherInterfacesShowTheirChannels)
{
    struct Case {
        int firstKind;
        int secondKind;
        bool otherInterface;
        // Both hardware measurements then come from the first sensor, and the second one is left
        // unused.
        bool oneSensor;
        bool shown;
    };
    // The first three rows cover the pairs of the two kinds on separate interfaces. Each of the
    // others takes away one condition: the separate interface, a shared-channel kind on one side
    // or on both, or the second sensor.
    const Case cases[] = {
        {2501, 2501, true, false, true},
        {2501, 2502, true, false, true},
        {2502, 2502, true, false, true},
        {2501, 2501, false, false, false},
        {2501, 30, true, false, false},
        {30, 30, true, false, false},
        {2501, 2501, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstKind << " " << c.secondKind << " " << c.otherInterface << " "
                                        << c.oneSensor);
        FakeInterface& left = interfaces.emplace_back();
        FakeInterface& right = interfaces.emplace_back();
        FakeSensor& firstSensor = sensors.emplace_back();
        FakeSensor& secondSensor = sensors.emplace_back();
        firstSensor.typeId = c.firstKind;
        secondSensor.typeId = c.secondKind;
        firstSensor.interface = &left;
        secondSensor.interface = c.otherInterface ? &right : &left;
        QList<ZSensorMeasurement*> columns;
        // With oneSensor the list holds the first sensor twice, which gives two columns on two
        // measurements of the same sensor.
        for (FakeSensor* sensor : {&firstSensor, c.oneSensor ? &firstSensor : &secondSensor}) {
            FakeHardwareMeasurement& hardware = measurements.emplace_back(sensor);
            auto* column = new ZSensorMeasurement(hardware.uuid);
            // The hardware is attached before the column is registered, so the repository sees a
            // column that already has its sensor.
            ASSERT_TRUE(column->AttachHardwareMeasurement(&hardware));
            repository->AddDataSource(column);
            columns.append(column);
        }
        // A precondition: with equal channel texts, a shown channel can only come from the
        // sensors' kinds and interfaces.
        ASSERT_EQ(columns[0]->GetChannelIDName(), columns[1]->GetChannelIDName());
        repository->UpdateSensorChannelNames();
        EXPECT_EQ(columns[0]->GetShowChannelIDName(), c.shown);
        EXPECT_EQ(columns[1]->GetShowChannelIDName(), c.shown);
        // Out of the next case's group.
        for (ZSensorMeasurement* column : columns)
            column->SetDeleted(true);
    }
}

// Random symbols and channels against the rule itself: a column shows its
// channel in its symbol exactly when another live column with its symbol
// sits on another channel.
TEST_F(ChannelNamesTest, TheSymbolRuleHoldsOverRandomSymbolsAndChannels)
{
    // A fixed seed, so the step number in a failure message can be reached again.
    std::mt19937 random(7);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // This local list of columns hides the fixture's list of fake sensors with the same name.
    QList<FakeSensorColumn*> sensors;
    // Spreads 24 columns over three channels, so that columns with equal symbols often sit on the
    // same channel as well as on others. The long names are all different and cause no clash of
    // their own.
    for (int i = 0; i < 24; ++i)
        sensors.append(AddSensor(QStringLiteral("S%1").arg(i), QStringLiteral("CH%1").arg(pick(3))));
    for (int step = 0; step < 60; ++step) {
        FakeSensorColumn* changed = sensors[pick(sensors.size())];
        // About one step in four flips a deletion mark, which needs the explicit update; a new
        // symbol takes effect by itself.
        if (pick(4) == 0) {
            changed->SetDeleted(!changed->IsDeleted());
            repository->UpdateSensorChannelSymbols();
        } else {
            changed->SetSymbolName(QStringLiteral("T%1").arg(pick(4)));
        }
        // Every live column is checked, not just the changed one, because one change can set or
        // clear the flags of others.
        for (const FakeSensorColumn* column : sensors) {
            // The flag of a deleted column is left unchecked.
            if (column->IsDeleted())
                continue;
            bool expected = false;
            for (const FakeSensorColumn* other : sensors) {
                // A column with symbol T1 on CH0 expects its channel if a live T1 column sits on
                // CH1 or CH2; one more on CH0 changes nothing.
                expected = expected || (other != column && !other->IsDeleted() &&
                                        other->GetSymbolName() == column->GetSymbolName() &&
                                        other->GetChannelIDName() != column->GetChannelIDName());
            }
            ASSERT_EQ(column->channelInSymbol, expected) << "step " << step << ", " << column->GetLongName().toStdString();
        }
    }
}

}  // namespace
}  // namespace TestSupport
