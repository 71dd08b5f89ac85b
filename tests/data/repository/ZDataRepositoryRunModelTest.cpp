// Random recordings, run deletions and restorations over real sensor columns
// and the master time column, against a plain list of the runs.
#include "data/repository/SensorColumnsFixture.h"

#include "data/datasets/ZDataSet.h"

#include <QtCore/QList>

#include <array>
#include <cfloat>
#include <random>
#include <vector>

namespace TestSupport {
namespace {

// What the model expects of one run: the rows in each column and whether it is deleted now.
// Entries are flagged and never removed, so an index names the same run through all steps.
struct RunEntry {
    QUuid id;
    unsigned samples;
    bool deleted;
};

class RunModelTest : public SensorColumnsTest {
protected:
    void SetUp() override
    {
        SensorColumnsTest::SetUp();
        // Fetched apart from the fixture's columns so that Difference can check it with them. The
        // cast gives null for a missing column or one of another type, and the assertion then ends
        // the set-up.
        time = dynamic_cast<ZDataMeasurement*>(repository->FindDataSource(repository->GetMasterTimeToken().GetEUID()));
        ASSERT_NE(time, nullptr);
    }

    // One recording of blocks of three samples from every measurement.
    RunEntry Record(unsigned number, int blocks)
    {
        repository->StartRecording(1, number, QString(), 1, 0.0, false, DBL_MAX);
        // Read while recording, because the stop clears the current run id.
        const QUuid id = repository->GetCurrentRunId();
        unsigned samples = 0;
        for (int b = 0; b < blocks; ++b) {
            // Keeps the times rising from block to block: the first holds 0, 0.1 and 0.2, the
            // second starts at 0.3 * 3 = 0.9.
            const double t = 0.3 * samples;
            const double block[] = {t, 1.0, t + 0.1, 2.0, t + 0.2, 3.0};
            for (FakeHardwareMeasurement* m : measurements)
                m->Deliver(block, 3);
            // Counted once per block, not per measurement, since each column gets the same three
            // rows. Two blocks give 6.
            samples += 3;
        }
        repository->StopRecording();
        return {id, samples, false};
    }

    // Whether every column holds the run as the list says; the first
    // difference as text, empty when none.
    QString Difference(const RunEntry& run) const
    {
        QList<ZDataMeasurement*> all(columns.begin(), columns.end());
        all.append(time);
        for (ZDataMeasurement* column : all) {
            const ZDataSet* live = column->GetDataSetByID(run.id);
            const ZDataSet* deleted = column->GetDeletedDataSet(run.id);
            const QString name = column->GetLongName();
            // A deleted run has to be absent from the live sets and present among the deleted
            // ones. Its rows are counted only after a restore.
            if (run.deleted && (live != nullptr || deleted == nullptr))
                return name + QStringLiteral(": a deleted run is live or lost");
            // Has to come before the row count, which reads through the live pointer.
            if (!run.deleted && live == nullptr)
                return name + QStringLiteral(": a live run is missing");
            if (!run.deleted && live->GetSampleCount() != run.samples)
                return name + QStringLiteral(": %1 rows for %2").arg(live->GetSampleCount()).arg(run.samples);
        }
        return QString();
    }

    ZDataMeasurement* time = nullptr;
};

TEST_F(RunModelTest, RandomRecordingsDeletionsAndRestoresAgreeWithAPlainList)
{
    // The fixed seed repeats the same sequence of actions, so a failing step can be reproduced.
    std::mt19937 random(11);
    // Gives 0 to n - 1. n must not be 0, which pickWhere ensures by answering -1 for an empty
    // list.
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto pickWhere = [&](const QList<RunEntry>& runs, bool deleted) {
        QList<int> candidates;
        for (int i = 0; i < runs.size(); ++i) {
            if (runs[i].deleted == deleted)
                candidates.append(i);
        }
        return candidates.isEmpty() ? -1 : candidates[pick(candidates.size())];
    };
    QList<RunEntry> runs;
    unsigned nextNumber = 1;
    for (int step = 0; step < 60; ++step) {
        const int action = pick(3);
        QString what;
        // An empty list forces a recording, so the first step always records. Each recording has
        // one to four blocks, that is 3 to 12 rows.
        if (action == 0 || runs.isEmpty()) {
            runs.append(Record(nextNumber++, 1 + pick(4)));
            what = QStringLiteral("record");
        } else if (action == 1) {
            const int i = pickWhere(runs, false);
            // Nothing fits the action, so nothing changed and the check is skipped; the step still
            // counts towards the 60.
            if (i < 0)
                continue;
            repository->DeleteRun(runs[i].id, true, 0);
            runs[i].deleted = true;
            what = QStringLiteral("delete %1").arg(i);
        } else {
            const int i = pickWhere(runs, true);
            if (i < 0)
                continue;
            repository->UndeleteRun(runs[i].id, 0);
            runs[i].deleted = false;
            what = QStringLiteral("restore %1").arg(i);
        }
        // Checks all runs, not just the one touched, so damage to another run is caught at the
        // step that caused it.
        for (int i = 0; i < runs.size(); ++i) {
            const QString difference = Difference(runs[i]);
            ASSERT_TRUE(difference.isEmpty())
                << "step " << step << " (" << what.toStdString() << "), run " << i << ": "
                << difference.toStdString();
        }
    }
}

}  // namespace
}  // namespace TestSupport
