#pragma once

#include "data/bundles/base/IDataBundleOwner.h"
#include "data/bundles/alignment/ISliceClock.h"
#include "data/bundles/base/ZDataBundleFace.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/inputs/InputTestSupport.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataToken.h"

#include <gtest/gtest.h>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <vector>

namespace BundleTests {

// The holder of a test bundle: records every data-changed and progress
// event the bundle raises on its read face.
class RecordingOwner final : public ZData::IDataBundleOwner, public ZEventHandlerHost {
public:
    QString GetOwnerName() override { return QStringLiteral("RecordingOwner"); }
    bool OwnerOptionA() override { return optionA; }
    bool OwnerOptionB(const QUuid&) override { return allowsReplacement; }

    void Watch(ZData::IDataBundle& bundle);
    void OnDataChanged(ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs& args) { changes.append(args); }
    void OnProgress(ZData::IDataBundle& bundle, ZData::ZProgressEventArgs& args)
    {
        progress.append(args);
        if (cancelAtStep > 0 && args.phase == ZData::ZProgressEventArgs::StepDone && --cancelAtStep == 0)
            bundle.CancelUpdateData();
    }

    QList<ZData::ZBundleDataChangedEventArgs> changes;
    QList<ZData::ZProgressEventArgs> progress;
    bool allowsReplacement = true;
    // Cancels the bundle's complete alignment at that step-done report.
    int cancelAtStep = 0;
    bool optionA = false;
};

// The binding, unit and adapter events of a bundle as text lines, e.g.
// "source set 0", "unit 0 -1>257", "adapter 0 1010".
class BindingLog final : public ZEventHandlerHost {
public:
    explicit BindingLog(ZData::IDataBundle& bundle);

    QStringList lines;

private:
    void OnSourceSet(ZData::IDataBundle&, ZData::ZInputDataSourceChangedEventArgs& args);
    void OnSourceRemoved(ZData::IDataBundle&, ZData::ZInputDataSourceChangedEventArgs& args);
    void OnSourceChanged(ZData::IDataBundle&, ZData::ZInputDataSourceChangedEventArgs& args);
    void OnSourceReplaced(ZData::IDataBundle&, ZData::ZInputDataSourceReplacedEventArgs& args);
    void OnDataSetSet(ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs& args);
    void OnDataSetRemoved(ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs& args);
    void OnDataSetChanged(ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs& args);
    void OnUnit(ZData::IDataBundle&, ZData::ZInputUnitChangedEventArgs& args);
    void OnAdapter(ZData::IDataBundle&, ZData::ZInputAdapterChangedEventArgs& args);
    void Note(const QString& what, int input) { lines.append(QStringLiteral("%1 %2").arg(what).arg(input)); }
};

// A bundle kind for the tests: its inputs may be added and removed like the
// n-dimensional kind's.
class TestBundle : public ZDataBundleFace {
public:
    explicit TestBundle(ZData::IDataBundleOwner* owner) : ZDataBundleFace(owner) {}

    int GetBundleKind() const override { return 2; }
    int GetBundleKind() override { return 2; }
    int AddInput(const ZDataToken& token) override { return ZDataBundle::AddInput(token); }
    void RemoveInput(int i) override { ZDataBundle::RemoveInput(i); }
    void BeginUpdate() override { ZDataBundle::BeginUpdate(); }
    void EndUpdate(bool quiet) override { ZDataBundle::EndUpdate(quiet); }
    using ZDataBundle::SetBundleCollectionOption;
    using ZDataBundle::ReleasePrivateSource;
};

// A slice clock that advances by a fixed time at every look.
class SteppingClock final : public ISliceClock {
public:
    explicit SteppingClock(double millisecondsPerLook = 1.0) : m_step(millisecondsPerLook) {}

    void Start() override { elapsed = 0.0; }
    void Stop() override {}
    double ElapsedMilliseconds() const override
    {
        const double now = elapsed;
        elapsed += m_step;
        return now;
    }

    mutable double elapsed = 0.0;

private:
    double m_step;
};

// Where in a slice the alignment by value looks at its clock: before its
// first row, after 1, 2, 4 ... rows, then every 256 rows. The offsets of
// the looks of a slice that walks the rows given without running out.
inline std::vector<unsigned> SliceClockLooks(unsigned rows)
{
    constexpr unsigned MostRowsBetweenLooks = 256;
    std::vector<unsigned> looks;
    for (unsigned offset = 0; offset < rows; offset += std::clamp(offset, 1u, MostRowsBetweenLooks))
        looks.push_back(offset);
    return looks;
}

// A slice clock that never runs out and counts its looks.
class CountingClock final : public ISliceClock {
public:
    void Start() override {}
    void Stop() override {}
    double ElapsedMilliseconds() const override
    {
        ++looks;
        return 0.0;
    }

    mutable long long looks = 0;
};

// A repository holding the test's columns, a recording owner and a bundle.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A sensor column of the repository with one counting data set of count
    // rows (independent value the row, value ten times the row).
    InputTests::FakeMeasurement* AddColumn(int count, int independentType = 1);
    // Adds an input bound to the column's data set; answers its index.
    int AddInputFor(InputTests::FakeMeasurement& column);

    TestSupport::StagingFolder staging;
    ZDataRepository* repository = nullptr;
    RecordingOwner owner;
    std::unique_ptr<TestBundle> bundle;
};

}  // namespace BundleTests
