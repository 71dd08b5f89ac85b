/*
 * Gives each test a fresh fake repository and one calculated column, to which the test adds inputs
 * and then attaches the fixture's formula. AddInput extends the formula's dependency list and the
 * inputs vector together, so the k-th call is dependency k in both. The column learns of the
 * formula in Attach, and afterwards PlannedGroups, ReadBy and IdOf relate the planned outputs to
 * the input data sets their bundles read.
 */
#pragma once

#include "data/bundles/base/IDataBundle.h"
#include "data/calculated/CalculationInputsSupport.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/IDataInfo.h"
#include "data/repository/RepositoryFake.h"

#include <gtest/gtest.h>

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <memory>
#include <vector>

namespace CalculationTests {

// A group of data sets: group type and group number.
struct Group {
    int type;
    int number;
    bool operator==(const Group& other) const = default;
};

// A calculated column over input columns of a repository whose collection
// state the test sets.
class CalculationInputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        repository = new TestSupport::RepositoryFake();
        column = std::make_unique<ZCalculationMeasurement>(QUuid::createUuid());
    }

    void TearDown() override
    {
        // The column goes first, while the repository and the formula it may still be attached to
        // exist. The source provider is static, so it is cleared to keep one test's provider out
        // of the next test.
        column.reset();
        ZCalculationMeasurement::SetSourceProvider(nullptr);
        ZDataRepository::Destroy();
    }

    InputColumn* AddInput(int type, bool tracksRuns, const QVector<Group>& groups = {})
    {
        auto* input = new InputColumn(type, tracksRuns);
        repository->AddDataSource(input);
        for (const Group& group : groups)
            input->AddGroup(group.type, group.number);
        CalcInput dependency;
        dependency.sourceId = input->GetEUID();
        formula.inputs.push_back(dependency);
        inputs.push_back(input);
        return input;
    }

    // Passes the address of the fixture's formula, not a copy, so a test can look at what the
    // column recorded in it.
    void Attach() { column->SetExpression(&formula, true, false); }

    QVector<Group> PlannedGroups() const
    {
        QVector<Group> groups;
        for (const PlannedDataSet& plan : column->GetInputState().plannedDataSets)
            groups.append({plan.groupType, plan.groupNumber});
        return groups;
    }

    // The data set that bundle input k of the output's calculation reads.
    QUuid ReadBy(const QUuid& outputId, int k) const
    {
        ZData::IDataBundle* bundle = column->GetDataSetBundle(outputId);
        return bundle != nullptr ? bundle->GetInputToken(k).GetDataSetID() : QUuid();
    }

    static QUuid IdOf(InputColumn* input, const Group& group)
    {
        ZData::IDataInfo* dataSet = input->FindDataSetByGroupDirect(group.type, group.number);
        return dataSet != nullptr ? dataSet->GetDataSetID() : QUuid();
    }

    TestSupport::StagingFolder staging;
    TestSupport::RepositoryFake* repository = nullptr;
    AnalysisFormula formula;
    std::unique_ptr<ZCalculationMeasurement> column;
    std::vector<InputColumn*> inputs;
};

}  // namespace CalculationTests
