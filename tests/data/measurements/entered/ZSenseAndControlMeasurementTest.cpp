/*
 * Checks the column kind that reports source type 1013, from its defaults through its storage
 * choice to how it is saved and loaded. It uses the keyed-in column fixture, so values are typed
 * as text and runs come from the repository.
 */
#include "data/measurements/entered/ZSenseAndControlMeasurement.h"

#include "data/measurements/entered/UserEnteredColumnSupport.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

namespace {

class SenseAndControlMeasurementTest : public TestSupport::UserEnteredColumnTest {};

TEST_F(SenseAndControlMeasurementTest, ANewColumnFollowsTheRunsAndKeepsItsTwoDecimals)
{
    const QUuid run = RegisterRun(1);
    ZSenseAndControlMeasurement column(QUuid::createUuid(), 3, 2, 2);
    EXPECT_EQ(column.GetDataSourceType(), 1013);
    // The column says it is not user editable, yet values still go in through its data edit below.
    EXPECT_FALSE(column.IsUserEditable());
    EXPECT_TRUE(column.GetDataSetCreationFollowsRuns());
    EXPECT_TRUE(column.GetDataSetDeletionFollowsRuns());
    EXPECT_FALSE(column.GetNewDataSetCopiesPriorDataSet());
    EXPECT_EQ(column.GetGenericType(), 0);
    EXPECT_EQ(column.GetBaseUnit(), 0);
    ASSERT_NE(column.GetDataSetByID(run), nullptr);
    EXPECT_NE(dynamic_cast<ZData::ISenseAndControlMeasurement*>(column.GetDataMeasurementInterface()), nullptr);

    EXPECT_EQ(column.GetNumberFormatter().GetFixedDecimals(), 2);
    // Five decimals are typed, but the fixed count stays at the 2 it started with, although the
    // value type has become 1.
    Type(column, run, QStringLiteral("1.23456"));
    EXPECT_EQ(column.GetValueType(), 1);
    EXPECT_EQ(column.GetNumberFormatter().GetFixedDecimals(), 2);
}

TEST_F(SenseAndControlMeasurementTest, TheDeclaredTypeChoosesTheStorageOfLaterDataSets)
{
    ZSenseAndControlMeasurement numbers(QUuid::createUuid(), 1, 2, 2);
    EXPECT_EQ(numbers.GetStorageKind(), 1);
    ZSenseAndControlMeasurement texts(QUuid::createUuid(), 2, 2, 2);
    // Declared type 1 gives storage kind 1, and declared type 2 gives -1.
    EXPECT_EQ(texts.GetStorageKind(), -1);
}

TEST_F(SenseAndControlMeasurementTest, TheKindOptionLeavesTheDataOutOfTheWorkbookAndIsNotSaved)
{
    const QUuid run = RegisterRun(1);
    ZSenseAndControlMeasurement column(QUuid::createUuid(), 2, 2, 2);
    Type(column, run, QStringLiteral("on"));
    QDomDocument document;
    QDomElement with = document.createElement(QStringLiteral("Measurement"));
    column.SaveToXml(with);
    // Saving with the option off does write a data set, so its absence below is due to the option
    // alone.
    EXPECT_FALSE(with.firstChildElement(QStringLiteral("DataSet")).isNull());

    column.SetKindOption(true);
    EXPECT_TRUE(column.QueryKindOption());
    QDomElement without = document.createElement(QStringLiteral("Measurement"));
    column.SaveToXml(without);
    EXPECT_TRUE(without.firstChildElement(QStringLiteral("DataSet")).isNull());

    // Loading the element saved with the option on gives a column with the option off and no data
    // sets, still set to follow runs.
    ZSenseAndControlMeasurement loaded;
    ASSERT_TRUE(loaded.LoadFromXml(without));
    EXPECT_FALSE(loaded.QueryKindOption());
    EXPECT_EQ(loaded.GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);
    EXPECT_TRUE(loaded.GetDataSetCreationFollowsRuns());
}

}  // namespace
