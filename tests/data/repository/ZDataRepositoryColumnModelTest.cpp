// Random creates, renames, deletions with and without keep and restores of
// user-entered columns over the real registry, against a plain list: after
// every step the look-ups by EUID and by name, the count of the kind, the
// source events and each restored column's data set agree with the list.
#include "data/repository/RepositoryFixture.h"
#include "data/repository/SourceEventLog.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/storage/StagingFolder.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <memory>
#include <random>

namespace TestSupport {
namespace {

// One line of the plain list: what the test expects of a column, held beside raw pointers to the
// column and its data set. The pointers stay usable while the column is live or kept after
// deletion; an entry is removed when its column is deleted for good.
struct ColumnEntry {
    QUuid euid;
    QString name;
    bool deleted;
    ZUserEnteredDataMeasurement* column;
    QUuid dataSetId;
    const ZDataSet* dataSet;
    QString dataSetName;
};

class ColumnModelTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The log refers to the repository, so it is built after the base SetUp and dropped before
        // the base TearDown.
        events = std::make_unique<SourceEventLog>(*repository);
    }
    void TearDown() override
    {
        events.reset();
        RepositoryTest::TearDown();
    }

    // A new column with one data set; false when either could not be made.
    bool Create(const QString& name, ColumnEntry& entry)
    {
        const ZDataToken token = repository->CreateUserEnteredMeasurementWithNewId(name, 1, false);
        auto* column = dynamic_cast<ZUserEnteredDataMeasurement*>(repository->FindDataSource(token.GetEUID()));
        if (column == nullptr)
            return false;
        QUuid dataSetId;
        column->CreateNextDataSet(dataSetId, QStringLiteral("Set of ") + name);
        const ZDataSet* dataSet = column->GetDataSetByID(dataSetId);
        if (dataSet == nullptr)
            return false;
        entry = {token.GetEUID(), name, false, column, dataSetId, dataSet, dataSet->GetName()};
        return true;
    }

    // The first difference between the registry and the list, empty when
    // none.
    QString Difference(const QList<ColumnEntry>& model, const QStringList& names) const
    {
        int live = 0;
        for (const ColumnEntry& entry : model) {
            ZData::IDataSource* face = entry.column->GetDataSourceInterface();
            // A column must be found in exactly one of the two look-ups: a live one here and a
            // deleted one below, with null from the other.
            if (repository->GetDataSource(entry.euid) != (entry.deleted ? nullptr : face))
                return entry.name + QStringLiteral(": live look-up");
            if (repository->GetDeletedDataSource(entry.euid) != (entry.deleted ? face : nullptr))
                return entry.name + QStringLiteral(": deleted look-up");
            if (entry.column->GetLongName() != entry.name)
                return entry.name + QStringLiteral(": name now ") + entry.column->GetLongName();
            const ZDataSet* dataSet = entry.column->GetDataSetByID(entry.dataSetId);
            // Comparing the pointer as well as the name catches a data set that was rebuilt on
            // restore. The pointer test comes first, so a missing data set is reported and not
            // dereferenced.
            if (dataSet != entry.dataSet || dataSet->GetName() != entry.dataSetName)
                return entry.name + QStringLiteral(": data set not whole");
            live += entry.deleted ? 0 : 1;
        }
        if (repository->CountDataSourcesOfType(ZDataSourceType::UserEnteredData) != live)
            return QStringLiteral("count of the kind");
        for (const QString& name : names) {
            // Several columns may share a name. The first live one in creation order is expected:
            // with a deleted Mass followed by two live ones, the second entry wins, and once the
            // first is restored it wins again.
            ZData::IDataSource* expected = nullptr;
            for (const ColumnEntry& entry : model) {
                if (!entry.deleted && entry.name == name) {
                    expected = entry.column->GetDataSourceInterface();
                    break;
                }
            }
            if (repository->FindDataSourceByName(name, 2) != expected)
                return QStringLiteral("name look-up of ") + name;
            if (repository->IsNameInUse(name, 2) != (expected != nullptr))
                return QStringLiteral("name in use: ") + name;
        }
        return QString();
    }

    StagingFolder staging;
    std::unique_ptr<SourceEventLog> events;
};

TEST_F(ColumnModelTest, RandomColumnEditsAgreeWithAPlainList)
{
    // A fixed seed makes the same steps come up on each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(30);
    // Gives 0 to n - 1; n must not be zero, which is why an empty list is handled before an index
    // is drawn.
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const QStringList names = {"Notes", "Height", "Mass", "Volume"};
    const QString kind = QString::number(ZDataSourceType::UserEnteredData);
    QList<ColumnEntry> model;
    for (int step = 0; step < 300; ++step) {
        // An empty list leaves creation as the one possible step. Otherwise 0 to 3 select one
        // action each and both 4 and 5 restore, so a restore comes up about twice as often as each
        // of the others.
        const int action = model.isEmpty() ? 0 : pick(6);
        const int i = model.isEmpty() ? -1 : pick(model.size());
        QStringList expectedEvents;
        QString what;
        if (action == 0) {
            ColumnEntry entry;
            ASSERT_TRUE(Create(names[pick(names.size())], entry));
            model.append(entry);
            expectedEvents << QStringLiteral("added ") + kind;
            what = QStringLiteral("create");
        } else if (action == 1) {
            // Deleted columns take new names as well.
            model[i].name = names[pick(names.size())];
            // No event is expected for a rename, so expectedEvents stays empty in this branch.
            model[i].column->SetLongName(model[i].name);
            what = QStringLiteral("rename");
        } else if (action == 2) {
            // A second kept deletion is refused.
            EXPECT_EQ(repository->DeleteDataSource(model[i].euid, true), !model[i].deleted);
            // The old state decides whether an event is due, so it has to be read before the flag
            // is set.
            if (!model[i].deleted)
                expectedEvents << QStringLiteral("deleted %1 1").arg(kind);
            model[i].deleted = true;
            what = QStringLiteral("delete kept");
        } else if (action == 3) {
            // Deleting for good works on live and on kept columns alike, and the event ends in 0
            // where a kept deletion ends in 1.
            EXPECT_TRUE(repository->DeleteDataSource(model[i].euid, false));
            expectedEvents << QStringLiteral("deleted %1 0").arg(kind);
            // The entry has to go before Difference runs, which would otherwise follow a pointer
            // to a column that no longer exists.
            model.removeAt(i);
            what = QStringLiteral("delete for good");
        } else {
            // Restoring a live column is refused.
            EXPECT_EQ(repository->UndeleteDataSource(model[i].euid), model[i].deleted);
            if (model[i].deleted)
                expectedEvents << QStringLiteral("undeleted ") + kind;
            model[i].deleted = false;
            what = QStringLiteral("restore");
        }
        ASSERT_EQ(events->lines, expectedEvents) << "step " << step << " (" << what.toStdString() << ")";
        events->lines.clear();
        const QString difference = Difference(model, names);
        ASSERT_TRUE(difference.isEmpty()) << "step " << step << " (" << what.toStdString()
                                          << "): " << difference.toStdString();
    }
}

}  // namespace
}  // namespace TestSupport
