/*
 * Checks how a configurable column creates, refuses, saves and reloads data sets, depending on its
 * settings and data group, and that the wavelength column gives fixed answers. Creation reports
 * through the id passed by reference: it holds the id of the new data set on success, and the
 * refusals checked here with a null id leave it null. The fixture supplies the repository in which
 * runs are registered and builds the columns.
 */
#include "data/measurements/base/ZConfigurableMeasurement.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/independent/ZWavelengthMeasurement.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/RepositoryFixture.h"
#include "data/storage/StagingFolder.h"
#include "data/values/ZStringDataValue.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <memory>

namespace {

using Settings = ZConfigurableMeasurementCommon::Settings;

class ConfigurableTest : public TestSupport::RepositoryTest {
protected:
    // The data caches map their files there.
    TestSupport::StagingFolder staging;
    // Gives each column a new id, so a test chooses only the data group and the settings. The
    // caller owns the column, which therefore goes before the fixture's repository and staging
    // folder.
    std::unique_ptr<ZConfigurableMeasurement> Make(int dataGroup, const Settings& settings)
    {
        return std::make_unique<ZConfigurableMeasurement>(QUuid::createUuid(), 0, dataGroup, settings, true);
    }
};

// A column made from these settings takes a single data set, while one made from kNumbersPerRun
// takes several.
const Settings kTexts{-1, 2, 1, 1, true, false};
const Settings kNumbersPerRun{1, 1, 1, 1, false, false};

TEST_F(ConfigurableTest, NamedDataSetsTakeTheNumberForThePlaceholder)
{
    auto column = Make(2, kNumbersPerRun);
    struct Case {
        const char* nameTemplate;
        int number;
        const char* name;
    };
    // Both cases share one column, so the second creation must succeed beside the first. "Plain"
    // has no placeholder: its number 3 shows only in the data group number.
    for (const Case& c : {Case{"Set %1", 7, "Set 7"}, Case{"Plain", 3, "Plain"}}) {
        QUuid id;
        column->CreateNamedDataSet(id, QString::fromLatin1(c.nameTemplate), c.number);
        const ZDataSet* dataSet = column->GetDataSetByID(id);
        ASSERT_NE(dataSet, nullptr);
        EXPECT_EQ(dataSet->GetName(), QString::fromLatin1(c.name));
        EXPECT_EQ(dataSet->GetDataGroupNumber(), c.number);
        EXPECT_EQ(dataSet->GetDataGroupType(), 2);
        EXPECT_FALSE(dataSet->IsReadOnly());
        EXPECT_NE(column->GetDataEdit(id), nullptr);
    }
    EXPECT_EQ(column->GetDataEdit(QUuid::createUuid()), nullptr);
}

TEST_F(ConfigurableTest, SingleDataSetRefusesASecond)
{
    auto column = Make(2, kTexts);
    QUuid first;
    column->CreateDataSetWithID(first);
    ASSERT_FALSE(first.isNull());
    QUuid second;
    column->CreateNamedDataSet(second, QStringLiteral("More"), 2);
    EXPECT_TRUE(second.isNull());
    // This id isn't null to begin with, so it can't show the refusal by itself; the count staying
    // at 1 does.
    QUuid third = QUuid::createUuid();
    column->CreateDataSet(third, QString(), 3, 1);
    EXPECT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 1);
    EXPECT_FALSE(column->HasRecordedValues());
}

TEST_F(ConfigurableTest, RunDataSetIsKeyedByTheRun)
{
    auto column = Make(1, kNumbersPerRun);
    const QUuid runId = QUuid::createUuid();
    // The run has to be registered first, because CreateRunDataSet gets only the number 3 and
    // finds the run's id through it.
    repository->RegisterRun(runId, 3, QString());
    // Starts as some other id to show that the run's id replaces whatever the caller passed in.
    QUuid id = QUuid::createUuid();
    column->CreateRunDataSet(id, 3);
    EXPECT_EQ(id, runId);
    ASSERT_NE(column->GetDataSetByID(runId), nullptr);
    EXPECT_EQ(column->GetDataSetByID(runId)->GetDataGroupNumber(), 3);

    // Unknown runs and columns outside the run group make nothing.
    column->CreateRunDataSet(id, 9);
    // The id still held the run's id from the successful call, so a failed creation clears it.
    EXPECT_TRUE(id.isNull());
    auto other = Make(2, kNumbersPerRun);
    other->CreateRunDataSet(id, 3);
    EXPECT_TRUE(id.isNull());
    // Differs from kNumbersPerRun only in the last flag, and that is enough for the column to
    // refuse a run data set even in group 1.
    auto tracking = Make(1, Settings{1, 1, 1, 1, false, true});
    tracking->CreateRunDataSet(id, 3);
    EXPECT_TRUE(id.isNull());
}

TEST_F(ConfigurableTest, LoadingRebuildsTheSettingsFromTheDataSets)
{
    auto column = Make(2, kTexts);
    QUuid id;
    column->CreateDataSetWithID(id);
    ASSERT_EQ(column->GetDataSetByID(id)->AppendStringPoint(ZDataValue(0.0), ZStringDataValue(QStringLiteral("a"))),
              ZDataResultCode::NoError);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Column"));
    column->SaveToXml(element);

    // Built without settings, so the checks below compare what loading has set up with kTexts.
    ZConfigurableMeasurement loaded;
    loaded.LoadFromXml(element);
    EXPECT_EQ(loaded.GetNaturalIndependentVariableType(0), -1);
    EXPECT_EQ(loaded.GetValueType(), 2);
    EXPECT_EQ(loaded.GetIndependentVariableType(), 1);
    EXPECT_FALSE(loaded.HasRecordedValues());
    EXPECT_FALSE(loaded.TracksRuns());
    EXPECT_TRUE(loaded.IsPersistent());
    QUuid more;
    // The limit to one data set comes back too: the loaded column already holds one, so this
    // creation is refused.
    loaded.CreateNamedDataSet(more, QStringLiteral("More"), 2);
    EXPECT_TRUE(more.isNull());
}

TEST_F(ConfigurableTest, WavelengthColumnAnswersFixedValuesAndIsNotSaved)
{
    ZWavelengthMeasurement wavelength(ZWavelengthMeasurement::MasterEUID, nullptr);
    EXPECT_EQ(wavelength.GetDataSourceType(), 1012);
    EXPECT_EQ(wavelength.GetIndependentKind(), 4);
    EXPECT_EQ(wavelength.GetIndependentVariableType(), 6);
    EXPECT_DOUBLE_EQ(wavelength.GetResolution(), 1e-8);
    EXPECT_EQ(wavelength.GetBaseUnit(), 0x508);
    EXPECT_EQ(wavelength.GetMeasurementName(), QStringLiteral("Wavelength"));
    QUuid id;
    wavelength.CreateDataSet(id, QString(), 1, 1);
    EXPECT_TRUE(id.isNull());
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Column"));
    wavelength.SaveToXml(element);
    EXPECT_FALSE(element.hasAttributes());
}

}  // namespace
