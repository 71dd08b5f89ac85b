/*
 * Drives the repository's cross-run updates against an in-memory column factory and reads the
 * outcome back from the factory's records. The repository asks the factory for columns and hands
 * it run lists; no real expression is built, only the number of installations is counted. The
 * fixture sets the factory after the base set-up, because it reaches it through the repository.
 * The pair checks join two sources of state: the repository's registry, which gives order and
 * deletion, and the factory's records, which give source, kind and runs.
 */
#include <gtest/gtest.h>

#include "data/repository/ICrossRunColumns.h"
#include "data/repository/RepositoryFixture.h"
#include "data/sources/DataSourceTestColumn.h"
#include "support/LogCapture.h"

#include <QtCore/QHash>

namespace {

using TestSupport::TestColumn;

// Stands for the cross-run column kind: plain columns of type 1018 whose
// source, kind, run list and installed expressions it records.
class FakeCrossRunColumns final : public ICrossRunColumns {
public:
    struct Record {
        QUuid sourceId;
        int kind = 0;
        QVector<int> runs;
        // Raised by SetRunGroups alone, so it tells whether a run list was installed and not
        // merely edited.
        int expressionsInstalled = 0;
    };

    ZDataSource* MakeCrossRunColumn(const QUuid& euid, const QUuid& sourceId, int kind) override
    {
        auto* column = new TestColumn(ZDataSourceType::CrossRunCalculation, euid);
        column->SetPersistent(false);
        records.insert(column, Record{sourceId, kind, {}, 0});
        return column;
    }
    // QHash::value gives a default Record for a column this fake did not make, so the getters
    // answer a null id, kind 0 or an empty list and insert nothing.
    QUuid GetSourceEuid(const ZDataSource* column) const override { return records.value(column).sourceId; }
    int GetKind(const ZDataSource* column) const override { return records.value(column).kind; }
    QVector<int> GetRunGroups(const ZDataSource* column) const override { return records.value(column).runs; }
    void SetRunGroups(ZDataSource* column, const QVector<int>& runNumbers) override
    {
        // Replaces the whole list and counts the call even when the new list equals the old one.
        records[column].runs = runNumbers;
        ++records[column].expressionsInstalled;
    }
    void SetRunGroupIncluded(ZDataSource* column, int runNumber, bool include) override
    {
        // Edits the recorded list without touching expressionsInstalled; the count grows only if
        // SetRunGroups is called as well.
        QVector<int>& runs = records[column].runs;
        // Including a listed run again adds no second entry, and excluding an absent one changes
        // nothing: [4] without 9 stays [4].
        if (include && !runs.contains(runNumber))
            runs.append(runNumber);
        else if (!include)
            runs.removeOne(runNumber);
    }

    // Keyed by column address and never erased, so a record can outlast its column's place in the
    // registry. PairOf therefore walks the registry and uses this only for lookup.
    QHash<const ZDataSource*, Record> records;
};

class RepositoryCrossRunTest : public TestSupport::RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        repository->SetCrossRunColumns(&columns);
    }
    QUuid NewSource(const QString& name)
    {
        return repository->CreateUserEnteredMeasurementWithNewId(name, 1, false).GetEUID();
    }
    // The live cross-run columns of a source, "name kind runs", in registry order.
    QStringList PairOf(const QUuid& sourceId) const
    {
        QStringList pair;
        for (const ZDataSource* source : repository->GetDataSources()) {
            // The contains check must come before the id comparison: a column the fake did not
            // make reads as a default record, whose null id would match a null sourceId.
            if (source->IsDeleted() || !columns.records.contains(source) ||
                columns.records[source].sourceId != sourceId)
                continue;
            QStringList runs;
            for (int run : columns.records[source].runs)
                runs << QString::number(run);
            // Kind 14 with runs 1 and 3 becomes "CrossRun 14 [1,3]"; an empty run list leaves
            // "[]".
            pair << QStringLiteral("%1 %2 [%3]").arg(source->GetLongName()).arg(columns.records[source].kind).arg(runs.join(','));
        }
        return pair;
    }

    FakeCrossRunColumns columns;
};

TEST_F(RepositoryCrossRunTest, TheFirstUpdateMakesThePairAndGivesBothTheRuns)
{
    const QUuid source = NewSource(QStringLiteral("Temperature"));
    TestSupport::LogCapture log;
    repository->UpdateCrossRunDataSource(source, {1, 3});
    // Counted before the second update, so the expected 1 covers the first call alone.
    EXPECT_EQ(log.Count(QStringLiteral("ZDataRepository::UpdateCrossRunDataSource")), 1);
    EXPECT_EQ(PairOf(source), (QStringList{"CrossRun 14 [1,3]", "CrossRunSD 15 [1,3]"}));
    EXPECT_TRUE(repository->HasCrossRunMeasurement(source));
    // The new list replaces the old one instead of joining it: [1,3] followed by {2} gives [2].
    // The exact two-entry result also shows that no second pair was made.
    repository->UpdateCrossRunDataSource(source, {2});
    EXPECT_EQ(PairOf(source), (QStringList{"CrossRun 14 [2]", "CrossRunSD 15 [2]"}));
}

TEST_F(RepositoryCrossRunTest, TwoPairsStayIndependentWhateverTheirOrder)
{
    const QUuid first = NewSource(QStringLiteral("First"));
    const QUuid second = NewSource(QStringLiteral("Second"));
    // The source created last gets its pair first, and the other pair is updated once more when
    // both exist. A lookup that took the first or last pair in the registry would write the runs
    // to the wrong source.
    repository->UpdateCrossRunDataSource(second, {5});
    repository->UpdateCrossRunDataSource(first, {1});
    repository->UpdateCrossRunDataSource(first, {1, 2});
    EXPECT_EQ(PairOf(first), (QStringList{"CrossRun 14 [1,2]", "CrossRunSD 15 [1,2]"}));
    EXPECT_EQ(PairOf(second), (QStringList{"CrossRun 14 [5]", "CrossRunSD 15 [5]"}));
}

TEST_F(RepositoryCrossRunTest, OneRunGoesInOnceAndOutByItsFirstOccurrenceAndThePairRecomputes)
{
    const QUuid source = NewSource(QStringLiteral("Temperature"));
    // No pair exists yet, so this call has to make it. Each of the four calls in this test counts
    // as an installation, even the repeated include and the exclusion of run 9, which leave the
    // list as it was; hence the 4 at the end.
    repository->UpdateCrossRunSourceForRun(source, 4, true);
    repository->UpdateCrossRunSourceForRun(source, 4, true);
    EXPECT_EQ(PairOf(source), (QStringList{"CrossRun 14 [4]", "CrossRunSD 15 [4]"}));
    repository->UpdateCrossRunSourceForRun(source, 9, false);
    EXPECT_EQ(PairOf(source), (QStringList{"CrossRun 14 [4]", "CrossRunSD 15 [4]"}));
    repository->UpdateCrossRunSourceForRun(source, 4, false);
    EXPECT_EQ(PairOf(source), (QStringList{"CrossRun 14 []", "CrossRunSD 15 []"}));
    // Every change gave both columns a new expression.
    for (const auto& record : columns.records)
        EXPECT_EQ(record.expressionsInstalled, 4);
}

TEST_F(RepositoryCrossRunTest, ANullSourceOrOneWithoutDataSetsMakesNothing)
{
    const int before = repository->GetDataSources().size();
    repository->UpdateCrossRunDataSource(QUuid(), {1});
    repository->UpdateCrossRunSourceForRun(QUuid(), 1, true);
    // A fresh id names no column, and it is turned down just like the null id.
    repository->UpdateCrossRunDataSource(QUuid::createUuid(), {1});
    EXPECT_EQ(repository->GetDataSources().size(), before);
    EXPECT_FALSE(repository->HasCrossRunMeasurement(QUuid()));
}

TEST_F(RepositoryCrossRunTest, CrossRunColumnsAreNotSaved)
{
    const QUuid source = NewSource(QStringLiteral("Temperature"));
    repository->UpdateCrossRunDataSource(source, {1});
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataRepository"));
    document.appendChild(element);
    repository->SaveToXml(element);
    QStringList types;
    for (QDomElement child = element.firstChildElement(QStringLiteral("DataSource")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("DataSource")))
        types << child.attribute(QStringLiteral("DataMeasSourceType"));
    // The source and its pair are all in the registry here, but only the source's type is written;
    // a saved pair would add two entries of 1018.
    EXPECT_EQ(types, QStringList{"1001"});
}

}  // namespace
