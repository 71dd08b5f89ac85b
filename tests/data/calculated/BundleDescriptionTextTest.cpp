/*
 * Checks the text description of a data set bundle in two steps: first the builder that turns
 * nodes into indented lines, then a calculated column that describes its first bundle through it.
 * The second test matches line shapes instead of whole lines, because the text contains addresses.
 */
#include "data/calculated/BundleDescriptionText.h"
#include "data/calculated/CalculationInputsFixture.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/values/DataSourceTypes.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

namespace {

using CalculationTests::CalculationInputs;

// Two spaces are written per level, and a negative level counts as 0. An index of -1, like one
// never set, leaves out the number, so a real index is printed as "#3 ".
TEST(BundleDescriptionText, NodesAreIndentedByLevelWithTheirIndexInFront)
{
    BundleDescriptionText text;
    IBundleDescriptionNode* root = text.AddNode(0, 1, QStringLiteral("Bundle\nAligned:none"), nullptr);
    ASSERT_NE(root, nullptr);
    root->SetIndex(3);
    text.AddNode(1, 0, QStringLiteral("input"), root)->SetIndex(-1);
    text.AddNode(2, 2, QStringLiteral("data set"), root);
    text.AddNode(-4, 5, QStringLiteral("odd level"), nullptr);
    EXPECT_EQ(text.Text(), QStringLiteral("#3 Bundle\n"
                                          "Aligned:none\n"
                                          "  input\n"
                                          "    data set\n"
                                          "odd level\n"));
    EXPECT_TRUE(BundleDescriptionText().Text().isEmpty());
}

TEST_F(CalculationInputs, TheFirstBundleIsDescribedWithEveryInputOnceAnOutputIsWired)
{
    QString text;
    column->DumpFirstBundle(text);
    EXPECT_TRUE(text.isEmpty()) << "no output, no bundle";

    const QUuid run = QUuid::createUuid();
    AddInput(ZDataSourceType::SensorMeasurement, true)->AddRun(1, run);
    AddInput(ZDataSourceType::SensorMeasurement, true)->AddRun(1, run);
    Attach();
    ASSERT_FALSE(column->GetInputState().plannedDataSets.empty());
    // Text already present must survive, as the dump appends to the string.
    text = QStringLiteral("before\n");
    column->DumpFirstBundle(text);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4) << text.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("before"));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Bundle(0x"))) << text.toStdString();
    // Every input of the bundle is a node one level below the bundle.
    const QRegularExpression inputNode(QStringLiteral("^  (#\\d+ )?Input \\d+\\(0x"));
    int inputLines = 0;
    for (const QString& line : lines)
        inputLines += inputNode.match(line).hasMatch() ? 1 : 0;
    EXPECT_EQ(inputLines, column->GetDataSetBundle(column->GetCurrentDataSetID())->GetInputCount())
        << text.toStdString();
}

}  // namespace
