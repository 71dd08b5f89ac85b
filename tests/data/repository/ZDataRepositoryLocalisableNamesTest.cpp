/*
 * Checks the localisable texts of the repository from both ends: a setter must replace the text
 * its reader returns, and a changed format must leave names made earlier alone. The first test
 * walks a table that pairs a setter, called through a pointer to member, with a reader and the
 * expected default. The second creates one clock timer before and one after a format change and
 * compares their long names. The rows share one repository, so each row puts its default back
 * before the next one runs.
 */
#include <gtest/gtest.h>

#include "data/measurements/independent/ZTimeMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/repository/RepositoryFixture.h"

#include <functional>

namespace {

using Setter = void (ZData::IRepository::*)(const QString&);
using Reader = std::function<QString(const ZDataRepository&)>;

class RepositoryLocalisableNamesTest : public TestSupport::RepositoryTest {};

TEST_F(RepositoryLocalisableNamesTest, EachSetterReplacesItsTextFromItsDefault)
{
    // The last two readers ignore the repository they are given, because those texts are read from
    // static functions of the measurement classes.
    const struct {
        const char* name;
        Setter setter;
        Reader read;
        // Serves twice: as the text expected before the setter runs and as the text written back
        // afterwards.
        QString defaultText;
    } cases[] = {
        {"index", &ZData::IRepository::SetIndexName, [](auto& r) { return r.GetBuiltInNames().index; }, "!Index!"},
        {"clock", &ZData::IRepository::SetClockName, [](auto& r) { return r.GetBuiltInNames().clock; }, "!Clock"},
        {"spare", &ZData::IRepository::SetSpareName, [](auto& r) { return r.GetBuiltInNames().spare; }, ""},
        {"cross run", &ZData::IRepository::SetCrossRunName, [](auto& r) { return r.GetCrossRunName(); },
         "!CrossRun!"},
        {"deviation", &ZData::IRepository::SetCrossRunStandardDeviationName,
         [](auto& r) { return r.GetCrossRunStandardDeviationName(); }, "!CrossRunStandardDeviation!"},
        {"calibration", &ZData::IRepository::SetCalibrationRunName,
         [](auto& r) { return r.GetCalibrationRunName(); }, "!CalibrationRun!"},
        {"FFT", &ZData::IRepository::SetFFTNameFormat, [](auto& r) { return r.GetBuiltInNames().fftFormat; },
         "!FFT %1!"},
        {"clock time", &ZData::IRepository::SetUserClockTimeNameFormat,
         [](auto& r) { return r.GetBuiltInNames().userClockTimeFormat; }, "!UserClockTime %1!"},
        {"preparing", &ZData::IRepository::SetPreparingDataName,
         [](auto& r) { return r.GetBuiltInNames().preparingData; }, "!Preparing Data!"},
        {"time 3", &ZData::IRepository::SetTimeText3, [](auto& r) { return r.GetColumnTexts().time3; }, "!Time!"},
        {"time symbol", &ZData::IRepository::SetTimeSymbolText,
         [](auto& r) { return r.GetColumnTexts().timeSymbol; }, "!t!"},
        {"model", &ZData::IRepository::SetModelName, [](auto& r) { return r.GetColumnTexts().model; }, "!Model!"},
        {"range", &ZData::IRepository::SetRangeName, [](auto& r) { return r.GetColumnTexts().range; }, "!Range!"},
        {"second aggregate", &ZData::IRepository::SetSecondAggregateName,
         [](auto& r) { return r.GetColumnTexts().secondAggregate; }, "!All Trials!"},
        {"auto", &ZData::IRepository::SetAutoName, [](auto&) { return ZTimeMeasurement::GetLiveRunName(); },
         "!Auto!"},
        {"run", &ZData::IRepository::SetRunNameFormat,
         [](auto&) { return ZUserEnteredDataMeasurement::GetRunNameTemplate(); }, "!Run %1!"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Also catches an earlier setter that wrote to this text too: had the index setter touched
        // the clock name, "!Index!" would stand here instead of "!Clock".
        EXPECT_EQ(entry.read(*repository), entry.defaultText);
        (repository->*entry.setter)(QStringLiteral("Other"));
        EXPECT_EQ(entry.read(*repository), QStringLiteral("Other"));
        (repository->*entry.setter)(entry.defaultText);
    }
}

TEST_F(RepositoryLocalisableNamesTest, ASetterLeavesWhatWasNamedBefore)
{
    const ZDataToken before = repository->CreateClockTimerMeasurement(false, false);
    repository->SetUserClockTimeNameFormat(QStringLiteral("Uhr %1"));
    const ZDataToken after = repository->CreateClockTimerMeasurement(false, false);
    // The name is read after the format has changed, so a name built from the current format on
    // demand would begin with "Uhr " and fail.
    const QString first = repository->FindDataSource(before.GetEUID())->GetLongName();
    // Comparing the beginning leaves open what takes the place of %1.
    EXPECT_TRUE(first.startsWith(QStringLiteral("!UserClockTime "))) << first.toStdString();
    EXPECT_TRUE(repository->FindDataSource(after.GetEUID())->GetLongName().startsWith(QStringLiteral("Uhr ")));
}

}  // namespace
