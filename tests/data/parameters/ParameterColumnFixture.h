#pragma once

#include <gtest/gtest.h>

#include "data/datasets/ZDataSet.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/ZDataRepository.h"
#include "data/storage/StagingFolder.h"
#include "data/storage/ZDataCache.h"
#include "data/values/FixedIdentifiers.h"
#include "support/TestLocale.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

namespace TestSupport {

// A repository and its parameter store as the data engine makes them, with
// helpers that make trials through the repository (so parameter columns
// hear of them) and runs in the store, and that read a data set's rows.
class ParameterColumnTest : public ::testing::Test {
protected:
    static constexpr int UserDefined = 0x1;

    void SetUp() override
    {
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        ASSERT_NE(repository, nullptr);
        m = ZDataParameterManager::Current();
        ASSERT_NE(m, nullptr);
    }
    void TearDown() override
    {
        ZDataRepository::Destroy();
    }

    QUuid AddTrial(uint number) { return repository->CreateTrial(number, QStringLiteral("Trial %1").arg(number)); }
    QUuid AddRun(uint number, uint trial)
    {
        const QUuid id = QUuid::createUuid();
        m->EnsureRun(id);
        m->SetRunParameterValue(id, TrialIDParameterID, m->GetTrialIDForTrialNumber(trial), true, false);
        m->SetRunParameterValue(id, RunNumberParameterID, number, true, false);
        return id;
    }
    // Trials 1 and 2, runs 1 and 2 in trial 1 and run 3 in trial 2; the
    // runs' ids in run order.
    QList<QUuid> AddTwoTrialsOfThreeRuns()
    {
        AddTrial(1);
        AddTrial(2);
        return {AddRun(1, 1), AddRun(2, 1), AddRun(3, 2)};
    }
    QUuid AddRunParameter(const QString& name = QStringLiteral("Colour"))
    {
        const QUuid id = QUuid::createUuid();
        m->AddRunParameter(id, name, UserDefined);
        return id;
    }
    QUuid AddTrialParameter(const QString& name = QStringLiteral("Dose"))
    {
        const QUuid id = QUuid::createUuid();
        m->AddDataParameter(id, name, UserDefined);
        return id;
    }

    // Each row as "independent:reference" with the reference's number and
    // "t" for a trial reference, e.g. "0:t2".
    static QStringList Rows(const ZDataSet& dataSet)
    {
        QStringList rows;
        for (unsigned i = 0; i < dataSet.GetSampleCount(); ++i) {
            ZDataValue independent;
            dataSet.GetIndependentValue(i, independent);
            const ZDataSegment* segment = dataSet.FindSegment(i);
            ZDataValue stored;
            // The stored reference itself, past the cache's resolution.
            const auto* cache = segment != nullptr ? dynamic_cast<const ZDataCache*>(segment->GetDependentStorage())
                                                   : nullptr;
            if (cache != nullptr)
                cache->ZDataCache::GetValue(i - segment->GetStartIndex(), stored);
            const bool trial = (stored.GetAttributes() & ZDataValue::SecondReference) != 0;
            rows.append(QStringLiteral("%1:%2%3")
                            .arg(independent.GetStoredValue())
                            .arg(trial ? QStringLiteral("t") : QString())
                            .arg(stored.GetStoredValue()));
        }
        return rows;
    }
    // The numbers the rows resolve to; empty for a row that reads empty.
    static QStringList Values(const ZDataSet& dataSet)
    {
        QStringList values;
        for (unsigned i = 0; i < dataSet.GetSampleCount(); ++i) {
            ZDataValue value;
            dataSet.GetDependentValue(i, value);
            values.append(value.IsPresent() ? QString::number(value.GetStoredValue()) : QString());
        }
        return values;
    }

    TestLocale locale;
    StagingFolder staging;
    ZDataRepository* repository = nullptr;
    ZDataParameterManager* m = nullptr;
};

}  // namespace TestSupport
