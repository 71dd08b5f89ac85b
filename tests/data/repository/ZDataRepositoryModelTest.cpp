/*
 * Runs 400 random steps on the repository and on a plain list side by side, and compares all the
 * look-ups after each step. A step creates, renames, marks or removes a column and makes the same
 * change in the list, from which the expected answers are then worked out by simple loops. The
 * model entries and the column pointers stand in two parallel lists, in the order of registration,
 * since the first match decides. Built-in columns are kept apart, as they come before the added
 * ones in searches by name.
 */
#include "data/repository/RepositoryColumns.h"
#include "data/repository/RepositoryFixture.h"

#include "data/measurements/clocks/ZDataTimer.h"

#include <random>
#include <utility>

namespace TestSupport {
namespace {

// What the registry should hold, kept as a plain list.
struct ModelEntry {
    QUuid euid;
    int type;
    QString longName;
    // Stays empty until a rename step sets it, as a new column is expected to have no short name.
    QString shortName;
    bool deleted;
};

constexpr int ModelTypes[] = {100, 1000, 1001, 1002, 1007, 1013, 200};

// Random creates, renames, deletion marks and removals, each followed by
// every look-up compared with the plain list: the first entry of an EUID
// decides, deleted entries hide, a removed entry leaves the names it held.
TEST_F(RepositoryTest, RandomCreatesRenamesAndRemovalsAgreeWithAPlainList)
{
    // The fixed seed repeats the same choices in each run, so a failing step number can be reached
    // again.
    std::mt19937 random(29);
    QList<ModelEntry> model;
    // Entry i here belongs to entry i of the model; the two lists must grow and shrink together.
    QList<TestColumn*> columns;
    // These EUIDs stay among the probes: they must find nothing, or the next entry with the same
    // EUID if one was registered.
    QList<QUuid> removed;
    // So few names make shared names frequent, and the empty one tests that a name search and the
    // in-use check treat it differently.
    const QStringList names = {"A", "B", "C", "Time", "Force", ""};
    // n must be above zero, since it is the divisor; an empty column list therefore leads to a
    // creation below.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The built-in columns stand at the front of the registry, before every
    // column the steps add.
    QList<ZData::IDataSource*> builtIns;
    for (const ZDataToken& token : {repository->GetMasterWavelengthToken(), repository->GetMasterIndexToken(),
                                    repository->GetMasterTimeToken(), repository->GetMasterDateTimeToken()})
        builtIns.append(repository->GetDataSource(token.GetEUID()));
    builtIns.append(repository->GetDataSource(repository->GetDataTimerObject()->GetEUID()));
    // The loops below call these pointers without a check, so a missing built-in ends the test
    // here.
    ASSERT_FALSE(builtIns.contains(nullptr));

    for (int step = 0; step < 400; ++step) {
        const int action = pick(5);
        if (action == 0 || columns.isEmpty()) {
            // A new column, sometimes reusing an EUID that is known already.
            const bool reuse = !model.isEmpty() && pick(4) == 0;
            const QUuid euid = reuse ? model[pick(model.size())].euid : QUuid::createUuid();
            const int type = ModelTypes[pick(std::size(ModelTypes))];
            auto* column = new TestColumn(type, euid);
            column->SetLongName(names[pick(names.size())]);
            // Works out beforehand whether the repository will refuse the column. With a deleted
            // entry first and a live one behind it under the same EUID, the deleted one decides
            // and a further column is accepted.
            bool liveHasIt = false;
            for (const ModelEntry& entry : model) {
                if (entry.euid == euid) {
                    liveHasIt = !entry.deleted;
                    break;
                }
            }
            repository->AddDataSource(column);
            if (liveHasIt) {
                // A refused column still belongs to the test.
                delete column;
            } else {
                // The name is read back from the column, so the model holds what the column made
                // of it.
                model.append({euid, type, column->GetLongName(), QString(), false});
                columns.append(column);
            }
        } else if (action == 1) {
            const int i = pick(columns.size());
            columns[i]->SetLongName(names[pick(names.size())]);
            model[i].longName = columns[i]->GetLongName();
        } else if (action == 2) {
            const int i = pick(columns.size());
            columns[i]->SetShortName(names[pick(names.size())]);
            model[i].shortName = columns[i]->GetShortName();
        } else if (action == 3) {
            // The runs' deletion sets the mark; here it is set directly.
            const int i = pick(columns.size());
            model[i].deleted = !model[i].deleted;
            columns[i]->SetDeleted(model[i].deleted);
        } else {
            // A removal for good reaches the first entry of an EUID: a
            // deleted one always, a live one where its kind may be deleted.
            const int i = pick(columns.size());
            // The picked entry may stand behind another with its EUID, and the repository removes
            // the front one. The search needs no bound, as entry i itself matches at the latest.
            int first = 0;
            while (model[first].euid != model[i].euid)
                ++first;
            // A refusal leaves both lists as they are; a removal takes the same index from both.
            if (repository->DeleteDataSource(model[first].euid, false)) {
                removed.append(model[first].euid);
                model.removeAt(first);
                columns.removeAt(first);
            }
        }

        QList<QUuid> probes = removed;
        for (const ModelEntry& entry : model)
            probes.append(entry.euid);
        for (const QUuid& probe : probes) {
            int first = -1;
            for (int i = 0; i < model.size() && first < 0; ++i) {
                if (model[i].euid == probe)
                    first = i;
            }
            const bool deleted = first >= 0 && model[first].deleted;
            // A deleted first entry gives null here even when a live one with this EUID follows.
            ZData::IDataSource* expected = first >= 0 && !deleted ? columns[first] : nullptr;
            ASSERT_EQ(repository->GetDataSource(probe), expected) << "step " << step;
            ASSERT_EQ(repository->GetDeletedDataSource(probe), deleted ? columns[first] : nullptr) << "step " << step;
        }
        for (const QString& name : names) {
            ZData::IDataSource* expectedLong = nullptr;
            ZData::IDataSource* expectedShort = nullptr;
            // Built-ins are searched before the model, and a match is not overwritten by a later
            // one.
            for (ZData::IDataSource* builtIn : std::as_const(builtIns)) {
                if (!expectedLong && builtIn->GetLongName() == name)
                    expectedLong = builtIn;
                if (!expectedShort && builtIn->GetShortName() == name)
                    expectedShort = builtIn;
            }
            for (int i = 0; i < model.size(); ++i) {
                if (model[i].deleted)
                    continue;
                if (!expectedLong && model[i].longName == name)
                    expectedLong = columns[i];
                if (!expectedShort && model[i].shortName == name)
                    expectedShort = columns[i];
            }
            ASSERT_EQ(repository->FindDataSourceByName(name, 2), expectedLong) << "step " << step;
            ASSERT_EQ(repository->FindDataSourceByName(name, 1), expectedShort) << "step " << step;
            // An empty name may well find a column that has no name, yet it never counts as in
            // use.
            ASSERT_EQ(repository->IsNameInUse(name, 2), !name.isEmpty() && expectedLong != nullptr);
        }
        for (int type : ModelTypes) {
            int count = 0;
            // Built-ins count when they are visible and of the type; the added columns count
            // unless they are deleted.
            for (const ZData::IDataSource* builtIn : std::as_const(builtIns))
                count += builtIn->IsVisible() && builtIn->GetDataSourceType() == type;
            for (const ModelEntry& entry : model)
                count += !entry.deleted && entry.type == type;
            ASSERT_EQ(repository->CountDataSourcesOfType(type), count) << "step " << step;
        }
    }
}

}  // namespace
}  // namespace TestSupport
