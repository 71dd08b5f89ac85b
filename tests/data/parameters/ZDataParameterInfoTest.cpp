/*
 * Checks the infos a parameter column keeps for its runs and trials: their names, symbols,
 * lifetime and events. The fixture makes a run column over two trials, and tests either use the
 * column's own infos or fill a separate map to control what it holds. Names are written through to
 * the store, while symbols belong to the infos and travel through XML. A log turns events into
 * text lines, so a test can compare both their content and their order.
 */
#include "data/parameters/ParameterColumnFixture.h"

#include "core/events/ZDelegate.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/parameters/ParameterColumnNames.h"
#include "data/parameters/ZDataParameterInfoMaps.h"
#include "data/parameters/ZDataParameterMeasurement.h"

#include <QtXml/QDomDocument>

#include <memory>

namespace TestSupport {
namespace {

// What a column's infos and the column itself announce, as text.
class InfoLog final : public ZEventHandlerHost {
public:
    void Listen(ZData::IDataInfo& info)
    {
        info.DataSetNameChanged.AddHandler(
            ZTwoArgDelegate<InfoLog, InfoLog, ZData::IDataInfo&, ZData::ZDataSetNameChangedEventArgs&>(
                this, &InfoLog::OnRenamed));
    }
    void Listen(ZData::IDataMeasurement& column)
    {
        column.ZDataSetSingletonValueChanged.AddHandler(
            ZTwoArgDelegate<InfoLog, InfoLog, ZData::IDataMeasurement&, ZData::ZDataSetSingletonValueChangedEventArgs&>(
                this, &InfoLog::OnSingleton));
    }

    QStringList lines;

private:
    void OnRenamed(ZData::IDataInfo& info, ZData::ZDataSetNameChangedEventArgs& args)
    {
        lines.append(QStringLiteral("renamed %1 %2").arg(info.GetDataGroupNumber()).arg(args.name));
    }
    // The last field prints 1 when the info sent along is the one dataSetId names, otherwise 0. So
    // "value 1 2 1" reads as group type 1, run 2, matching info.
    void OnSingleton(ZData::IDataMeasurement&, ZData::ZDataSetSingletonValueChangedEventArgs& args)
    {
        lines.append(QStringLiteral("value %1 %2 %3")
                         .arg(args.dataGroupType)
                         .arg(args.dataGroupNumber)
                         .arg(args.firstInfo != nullptr && args.firstInfo->GetDataSetID() == args.dataSetId));
    }
};

class ParameterInfoTest : public ParameterColumnTest {
protected:
    void SetUp() override
    {
        ParameterColumnTest::SetUp();
        // Runs 1 and 2 belong to trial 1 and run 3 to trial 2; runs[i] is the ID of run i + 1.
        // They exist before the column is made, and the tests find an info for them right away.
        runs = AddTwoTrialsOfThreeRuns();
        parameter = AddRunParameter();
        column = std::make_unique<ZDataParameterMeasurement>(1, parameter);
    }
    void TearDown() override
    {
        column.reset();
        ParameterColumnTest::TearDown();
    }

    QList<QUuid> runs;
    QUuid parameter;
    std::unique_ptr<ZDataParameterMeasurement> column;
};

TEST_F(ParameterInfoTest, ARunInfoIsNamedByItsRunAndOnlyItHearsItsRenaming)
{
    ZData::IDataInfo* third = column->FindDataSetByGroup(1, 3);
    ZData::IDataInfo* second = column->FindDataSetByGroup(1, 2);
    ASSERT_NE(third, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(third->GetDataSetID(), runs[2]);
    EXPECT_EQ(third->GetDataGroupType(), 1);
    InfoLog log;
    log.Listen(*third);
    log.Listen(*second);

    // The new name must land in the store's run name as well as in the info, so both are read. The
    // log also listens to the second info to show that it stays silent.
    third->SetName(QStringLiteral("Third"));

    QVariant name;
    ASSERT_EQ(m->GetRunParameterValue(name, runs[2], RunNameParameterID), 0);
    EXPECT_EQ(name.toString(), QStringLiteral("Third"));
    EXPECT_EQ(third->GetName(), QStringLiteral("Third"));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("renamed 3 Third")});
}

TEST_F(ParameterInfoTest, ASymbolIsMadeOnFirstUseAndSavingGivesEveryInfoOne)
{
    ZData::IDataInfo* first = column->FindDataSetByGroup(1, 1);
    ASSERT_NE(first, nullptr);
    // Asking for the colour makes no symbol; GetSymbol does. This check has to come first, because
    // the state without a symbol is gone afterwards.
    EXPECT_EQ(first->GetSymbolColor(), kNoColor);
    const ColorValue colour = first->GetSymbol()->GetColor();
    EXPECT_NE(colour, kNoColor);
    EXPECT_EQ(first->GetSymbolColor(), colour);

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Column"));
    column->RunInfos().SaveToXml(element);
    QStringList saved;
    for (QDomElement child = element.firstChildElement(ParameterColumnNames::RunInfo); !child.isNull();
         child = child.nextSiblingElement(ParameterColumnNames::RunInfo)) {
        EXPECT_FALSE(child.firstChildElement(ParameterColumnNames::DataSymbol).isNull());
        saved.append(child.attribute(ParameterColumnNames::RunInfoID));
    }
    EXPECT_EQ(saved, (QStringList{runs[0].toString(), runs[1].toString(), runs[2].toString()}));
    // Run 3 was not asked for a symbol before. It has one now because SaveToXml made it, so saving
    // changes the infos.
    EXPECT_NE(column->FindDataSetByGroup(1, 3)->GetSymbolColor(), kNoColor);
}

TEST_F(ParameterInfoTest, LoadingSymbolsSkipsRunsThatAreGone)
{
    ZDataSymbol red;
    red.SetColor(0xFFFF0000u);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Column"));
    // The XML is written by hand for one run the store knows and one made-up ID.
    for (const QUuid& run : {runs[0], QUuid::createUuid()}) {
        QDomElement info = document.createElement(ParameterColumnNames::RunInfo);
        info.setAttribute(ParameterColumnNames::RunInfoID, run.toString());
        QDomElement symbol = document.createElement(ParameterColumnNames::DataSymbol);
        red.SaveToXml(symbol);
        info.appendChild(symbol);
        element.appendChild(info);
    }
    // SyncRuns fills this separate map with an info per run, and loading then gives symbols to
    // infos already there. The made-up ID adds none, so the count stays 3, and run 2, absent from
    // the XML, stays without a colour.
    ZDataParameterMeasurementRunToDataInfoMap map;
    map.SyncRuns(column.get(), parameter);
    ASSERT_EQ(map.GetLiveCount(), 3);
    EXPECT_TRUE(map.LoadFromXml(element));
    EXPECT_EQ(map.GetLiveInfo(1)->GetSymbolColor(), 0xFFFF0000u);
    EXPECT_EQ(map.GetLiveInfo(2)->GetSymbolColor(), kNoColor);
    EXPECT_EQ(map.GetLiveCount(), 3);
}

TEST_F(ParameterInfoTest, AKeptInfoComesBackAsTheSameObjectAndAnUnkeptOneLeavesNothing)
{
    ZDataParameterMeasurementRunToDataInfoMap map;
    // The map holds the info from here on. Removing it with true sets it aside, and
    // TakeDeletedInfo puts the same object back among the live ones.
    auto* info = new ZRunParameterDataInfo(column.get(), runs[2], 3);
    EXPECT_FALSE(map.InsertInfo(3, info));
    EXPECT_EQ(map.RemoveInfo(runs[2], true), info);
    EXPECT_FALSE(map.HasRow(3));
    EXPECT_EQ(map.TakeDeletedInfo(3), info);
    EXPECT_EQ(map.GetLiveInfo(3), info);

    // With false the map lets go of the info and the caller has to delete it, hence the
    // unique_ptr.
    std::unique_ptr<ZRunParameterDataInfo> removed(map.RemoveInfo(runs[2], false));
    EXPECT_EQ(removed.get(), info);
    EXPECT_EQ(map.TakeDeletedInfo(3), nullptr);
    EXPECT_EQ(map.RemoveInfo(runs[2], false), nullptr);
}

TEST_F(ParameterInfoTest, TheLatestRowIgnoresTheMonitorRunAndRunsWithoutAnInfo)
{
    ZDataParameterMeasurementRunToDataInfoMap map;
    const QUuid monitor = QUuid::createUuid();
    m->EnsureRun(monitor);
    // As an unsigned 32-bit number -2 is 4294967294, which would beat 2 if it were not left out.
    // Run 3 must not win either: the store has it, but this map holds no info for it.
    m->SetRunParameterValue(monitor, RunNumberParameterID, -2, true, false);
    map.InsertInfo(1, new ZRunParameterDataInfo(column.get(), runs[0], 1));
    map.InsertInfo(2, new ZRunParameterDataInfo(column.get(), runs[1], 2));
    EXPECT_EQ(map.GetLatestRowNumber(), 2u);
    EXPECT_EQ(map.GetLatestRowID(), runs[1]);
    EXPECT_EQ(map.GetLatestDataRead(2048), nullptr);
    EXPECT_EQ(map.GetLatestDataRead(1), map.GetLiveInfo(2)->GetDataRead());
}

TEST_F(ParameterInfoTest, ATrialValueChangeIsReportedForEachRunOfTheTrialThatHasAnInfo)
{
    InfoLog log;
    log.Listen(*static_cast<ZData::IDataMeasurement*>(column.get()));
    // Type 2048 with number 1 names trial 1, which becomes one event for run 1 and one for run 2,
    // each with the run's own type and number. Type 1 names a run directly; run 9 has no info, so
    // it raises nothing.
    column->RunInfos().NotifySingletonValueChanged(2048, 1);
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("value 1 1 1"), QStringLiteral("value 1 2 1")}));
    log.lines.clear();
    column->RunInfos().NotifySingletonValueChanged(1, 3);
    column->RunInfos().NotifySingletonValueChanged(1, 9);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("value 1 3 1")});
}

TEST_F(ParameterInfoTest, ATrialInfoKnowsItsRunsAndWhetherTheTrialHasAValue)
{
    const QUuid dose = AddTrialParameter();
    // Trial 2 gets its value before the column is made. Trials without a value have no info, so
    // callers of GetTrialInfo must expect null.
    m->SetDataParameterValueByTrialNumber(2, dose, QStringLiteral("5"));
    ZDataParameterMeasurement trials(2048, dose);
    ZData::ITrialInfo* second = trials.GetTrialInfo(m->GetTrialIDForTrialNumber(2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(trials.GetTrialInfo(m->GetTrialIDForTrialNumber(1)), nullptr) << "trial 1 has no value";
    EXPECT_TRUE(second->ContainsRun(3));
    EXPECT_FALSE(second->ContainsRun(1));
    EXPECT_TRUE(second->HasValue());
    EXPECT_EQ(second->GetDataGroupType(), 2048);
    EXPECT_EQ(second->GetName(), QStringLiteral("Trial 2"));
    EXPECT_EQ(second->GetTrialMeasurement(), static_cast<ZData::ITrialMeasurement*>(&trials));
    ZDataValue value;
    EXPECT_EQ(second->GetDataRead()->GetDependentValue(7, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.GetStoredValue(), 5.0);
}

}  // namespace
}  // namespace TestSupport
