/*
 * Exercises the keyed-in column over its whole life: numbering data sets, following runs,
 * detecting type and decimals from typed text, and saving and loading. A column is made either in
 * free mode, where data sets are created on request and numbered in turn, or in run mode, where
 * each registered run gets a data set under the run's own id. Typed text goes in through the data
 * edit, and the column answers with a value type of 0 for undecided, 1 for numbers or 2 for text.
 * Notice logs show when that answer changes.
 */
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"

#include "data/measurements/entered/UserEnteredColumnSupport.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/values/FixedIdentifiers.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <memory>

namespace {

using TestSupport::UserEnteredNoticeLog;

class UserEnteredDataMeasurementTest : public TestSupport::UserEnteredColumnTest {
protected:
    // A free-mode text column of the declared type.
    static std::unique_ptr<ZUserEnteredDataMeasurement> FreeColumn(int declaredType = 3)
    {
        // The final false selects free mode; the tests of run mode pass true there and build the
        // column themselves.
        return std::make_unique<ZUserEnteredDataMeasurement>(QUuid::createUuid(), declaredType, 2, false);
    }

    static int Number(ZUserEnteredDataMeasurement& column, const QUuid& id)
    {
        const ZDataSet* dataSet = column.GetDataSetByID(id);
        // A missing data set gives -1, so a comparison with an expected number fails instead of
        // dereferencing null.
        return dataSet != nullptr ? dataSet->GetDataGroupNumber() : -1;
    }

    static QDomElement Saved(const ZUserEnteredDataMeasurement& column, QDomDocument& document)
    {
        QDomElement element = document.createElement(QStringLiteral("Measurement"));
        // The caller owns the document and must keep it alive while it uses the returned element.
        document.appendChild(element);
        column.SaveToXml(element);
        return element;
    }
};

TEST_F(UserEnteredDataMeasurementTest, FreeDataSetsAreNumberedInTurnAndTheNewestGivesItsNumberBack)
{
    auto column = FreeColumn();
    QUuid first;
    QUuid second;
    // The %1 in the name is filled with the data set's number, here 1.
    column->CreateNextDataSet(first, QStringLiteral("Set %1"));
    column->CreateNextDataSet(second, QString());
    EXPECT_EQ(Number(*column, first), 1);
    EXPECT_EQ(Number(*column, second), 2);
    EXPECT_EQ(column->GetDataSet(first)->GetName(), QStringLiteral("Set 1"));
    EXPECT_EQ(column->GetDataSet(first)->GetDataGroupType(), 2);

    // Number 2 is the highest, so deleting it makes 2 available again.
    column->DeleteUserDataSet(second, false);
    QUuid again;
    column->CreateNextDataSet(again, QString());
    EXPECT_EQ(Number(*column, again), 2);

    // Number 1 is not the highest. The gap stays open and the next data set becomes 3, not 1.
    column->DeleteUserDataSet(first, false);
    QUuid third;
    column->CreateNextDataSet(third, QString());
    EXPECT_EQ(Number(*column, third), 3);
}

TEST_F(UserEnteredDataMeasurementTest, CreatingForATakenNumberDoesNothingAndLeavesTheIdNull)
{
    auto column = FreeColumn();
    QUuid made;
    column->CreateDataSetForNumber(made, QString(), 5);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(Number(*column, made), 5);
    // Starts as a real id, so the null check below proves that the refused call cleared it.
    QUuid again = QUuid::createUuid();
    column->CreateDataSetForNumber(again, QString(), 5);
    EXPECT_TRUE(again.isNull());
    EXPECT_EQ(column->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 1);
}

TEST_F(UserEnteredDataMeasurementTest, NextDataSetInRunModeRegistersTheMissingRunUnderAnAlias)
{
    for (unsigned run = 1; run <= 3; ++run)
        RegisterRun(run);
    // In run mode the constructor already makes a data set for each of the three registered runs.
    auto column = std::make_unique<ZUserEnteredDataMeasurement>(QUuid::createUuid(), 3, 2, true);
    ASSERT_EQ(column->GetDataSetCount(ZDataMeasurement::NotMonitorFilter), 3);
    ZDataParameterManager* manager = ZDataRepository::GetDataParameterManager();
    // Run 4 must not exist yet, or the test could not show that creating the data set registers
    // it.
    ASSERT_FALSE(manager->RunNumberExists(4));

    QUuid alias;
    // Runs 1 to 3 are taken, so the call registers run 4 and the data set takes that run's id. The
    // caller receives a different id, the alias, which the column resolves for reading and
    // editing.
    ZData::IDataInfo* made = column->CreateNextDataSet(alias, QString());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDataGroupNumber(), 4);
    EXPECT_TRUE(manager->RunNumberExists(4));
    EXPECT_EQ(manager->GetRunIDForRunNumber(4), made->GetDataSetID());
    EXPECT_NE(alias, made->GetDataSetID());
    EXPECT_EQ(column->ResolveAlias(alias), made->GetDataSetID());
    EXPECT_EQ(column->GetDataRead(alias), column->GetDataRead(made->GetDataSetID()));
    EXPECT_NE(column->GetDataEdit(alias), nullptr);
}

TEST_F(UserEnteredDataMeasurementTest, TrackingRunsFillsEachMissingRunWithTheNearestEarlierData)
{
    const QUuid run1 = RegisterRun(1);
    const QUuid run2 = RegisterRun(2);
    const QUuid run3 = RegisterRun(3);
    auto column = FreeColumn(2);
    UserEnteredNoticeLog log(*column);
    QUuid free;
    column->CreateNextDataSet(free, QString());
    // This free data set is the only source of data when tracking starts, so all three runs must
    // end up with its "a".
    Type(*column, free, QStringLiteral("a"));

    column->SetDataSetsTrackRuns(true);
    EXPECT_EQ(log.tracks, 1);
    EXPECT_TRUE(column->GetDataSetDeletionFollowsRuns());
    EXPECT_TRUE(column->GetNewDataSetCopiesPriorDataSet());
    EXPECT_EQ(column->GetIndependentVariableTypes(), 1);
    for (const QUuid& run : {run1, run2, run3}) {
        ASSERT_NE(column->GetDataSetByID(run), nullptr);
        EXPECT_EQ(TextAt(*column, run, 0), QStringLiteral("a"));
    }
    // Setting the value it already has raises no second notice.
    column->SetDataSetsTrackRuns(true);
    EXPECT_EQ(log.tracks, 1);

    // Run 3 already holds the copied "a" in row 0, so "b" lands in row 1. Runs 1 and 2 keep only
    // "a".
    Type(*column, run3, QStringLiteral("b"));
    column->SetDataSetsTrackRuns(false);
    EXPECT_EQ(log.tracks, 2);
    EXPECT_EQ(column->GetIndependentVariableTypes(), 2);
    // Turning tracking off removes nothing: the free data set and those of the three runs make 4.
    EXPECT_EQ(column->GetDataSetCount(ZDataMeasurement::NotMonitorFilter), 4);
    // Run 4 is registered while tracking is off, and turning it on again fills the gap. The
    // nearest earlier data is that of run 3, so row 1 reads "b"; a copy from run 1 or 2 would have
    // no row 1.
    const QUuid run4 = RegisterRun(4);
    column->SetDataSetsTrackRuns(true);
    ASSERT_NE(column->GetDataSetByID(run4), nullptr);
    EXPECT_EQ(TextAt(*column, run4, 1), QStringLiteral("b"));
}

TEST_F(UserEnteredDataMeasurementTest, AnEmptyColumnThatStartsTrackingGetsOneDataSetPerRunKeyedByTheRun)
{
    const QUuid run1 = RegisterRun(1);
    const QUuid run2 = RegisterRun(2);
    auto column = FreeColumn();
    column->SetDataSetsTrackRuns(true);
    EXPECT_EQ(column->GetDataSetCount(ZDataMeasurement::NotMonitorFilter), 2);
    EXPECT_EQ(Number(*column, run1), 1);
    EXPECT_EQ(Number(*column, run2), 2);
    // Data sets made for runs have group type 1, while those created in free mode have 2.
    EXPECT_EQ(column->GetDataSetByID(run1)->GetDataGroupType(), 1);
}

// A new run that reuses the number of a run the column already has a data
// set for replaces that data set; the replaced one stays restorable.
TEST_F(UserEnteredDataMeasurementTest, TheDataSetReplacedWhenARunStartsIsKeptForUndo)
{
    const QUuid oldRun = RegisterRun(1);
    auto column = std::make_unique<ZUserEnteredDataMeasurement>(QUuid::createUuid(), 2, 2, true);
    Type(*column, oldRun, QStringLiteral("typed before"));

    // The new run has its own id but the number 1, which the old run's data set holds.
    const QUuid newRun = QUuid::createUuid();
    column->SetRecordingState(newRun, 1, 1, 1, 0.0, false, 0.0, true);
    ASSERT_NE(column->GetDataSetByID(newRun), nullptr);
    EXPECT_EQ(column->GetRecordingDataSet(), column->GetDataSetByID(newRun));
    // The replaced data set is gone from the normal lookup and is found only among the deleted
    // ones.
    EXPECT_EQ(column->GetDataSetByID(oldRun), nullptr);
    ASSERT_NE(column->GetDeletedDataSet(oldRun), nullptr);

    // The replacement is deleted first, so the two data sets do not hold number 1 at the same
    // time.
    column->DeleteDataSet(newRun, true);
    column->UndeleteDataSet(oldRun);
    ASSERT_NE(column->GetDataSetByID(oldRun), nullptr);
    EXPECT_EQ(TextAt(*column, oldRun, 0), QStringLiteral("typed before"));
}

TEST_F(UserEnteredDataMeasurementTest, AnAliasSurvivesItsDataSetBeingDeletedAndRestored)
{
    auto column = std::make_unique<ZUserEnteredDataMeasurement>(QUuid::createUuid(), 3, 2, true);
    QUuid alias;
    ZData::IDataInfo* made = column->CreateNextDataSet(alias, QString());
    ASSERT_NE(made, nullptr);
    // The id is copied here because the steps below delete the data set that made points to.
    const QUuid id = made->GetDataSetID();

    // Passing true keeps the data set restorable. Reading through the alias now gives null, but
    // the alias is remembered, so the same alias can be used to restore it.
    column->DeleteUserDataSet(alias, true);
    EXPECT_EQ(column->GetDataRead(alias), nullptr);
    EXPECT_NE(column->GetDeletedDataSet(id), nullptr);
    column->UndeleteUserDataSet(alias);
    EXPECT_NE(column->GetDataRead(alias), nullptr);
    EXPECT_EQ(column->ResolveAlias(alias), id);

    // A deletion by another reason leaves a copy behind under the alias,
    // which the restored data set then replaces.
    Type(*column, id, QStringLiteral("x"));
    column->DeleteDataSetForReason(id, true, 0);
    const QUuid replacement = column->ResolveAlias(alias);
    ASSERT_FALSE(replacement.isNull());
    EXPECT_NE(replacement, id);
    EXPECT_EQ(TextAt(*column, alias, 0), QStringLiteral("x"));
    column->UndeleteDataSet(id);
    EXPECT_EQ(column->ResolveAlias(alias), id);
    EXPECT_EQ(column->GetDataSetByID(replacement), nullptr);
}

TEST_F(UserEnteredDataMeasurementTest, ResolutionAndTypeAnswersFollowTheDeclaredType)
{
    struct Case {
        int declared;
        double resolution;
        int valueType;
    };
    // Nothing has been typed yet. Declared types 1 and 2 answer with themselves, while 3 leaves
    // the type to be detected and so answers 0. Only type 1 has a resolution other than zero.
    for (const Case& c : {Case{1, 1e-8, 1}, Case{2, 0.0, 2}, Case{3, 0.0, 0}}) {
        auto column = FreeColumn(c.declared);
        EXPECT_DOUBLE_EQ(column->GetResolution(), c.resolution) << c.declared;
        EXPECT_EQ(column->GetValueType(), c.valueType) << c.declared;
        EXPECT_EQ(column->GetDataSourceType(), 1001);
        EXPECT_TRUE(column->IsUserEditable());
        EXPECT_EQ(column->GetNumberFormatter().GetFixedDecimals(), 0);
    }
    // The tag picks the constructor that takes a storage kind; kind 1 yields declared type 1.
    ZUserEnteredDataMeasurement ofKind(ZUserEnteredDataMeasurement::ByStorageKind{}, QUuid::createUuid(), 1, 2, false);
    EXPECT_EQ(ofKind.GetDeclaredType(), 1);
    EXPECT_EQ(ofKind.GetNaturalIndependentVariableType(0), 1);
}

TEST_F(UserEnteredDataMeasurementTest, SettingTheTypeHooksAndUnhooksTheDetection)
{
    auto column = FreeColumn(2);
    UserEnteredNoticeLog log(*column);
    QUuid id;
    column->CreateNextDataSet(id, QString());
    // The type goes away from 2 and back, after which typed text must still raise no notice,
    // because a declared type of 2 leaves nothing to detect.
    column->SetDataType(0);
    column->SetDataType(2);
    Type(*column, id, QStringLiteral("abc"));
    EXPECT_TRUE(log.types.isEmpty());

    // Type 3 turns detection on. The data set already holds "abc", yet the log shows a single
    // change from 0 to 2 once "def" is typed.
    column->SetDataType(3);
    Type(*column, id, QStringLiteral("def"));
    EXPECT_EQ(log.types, (QList<QPair<int, int>>{{0, 2}}));
    // Leaving type 3 must unhook the detection. Text typed into a fresh data set then adds nothing
    // to the log, which stays at one entry.
    column->SetDataType(1);
    column->DeleteUserDataSet(id, false);
    QUuid next;
    column->CreateNextDataSet(next, QString());
    Type(*column, next, QStringLiteral("ghi"));
    EXPECT_EQ(log.types.size(), 1);
}

// Each row: the texts typed in turn into one data set (a leading "-"
// removes the row with that number instead, a leading "=" rewrites row 0),
// the type notices expected, then the column's type and fixed decimals.
TEST_F(UserEnteredDataMeasurementTest, TypeAndDecimalsFollowTheTypedValues)
{
    struct Case {
        const char* name;
        QStringList steps;
        QList<QPair<int, int>> notices;
        int type;
        int decimals;
    };
    // In "text removed", 1.5 changes the type from 0 to 1, "abc" in row 1 changes it to 2, and
    // "-1" removes that row, so the type returns to 1 with one decimal. In "only text removed" the
    // data set ends up empty, and the type stays 2 without a notice. In "widest removed", dropping
    // 1.25 leaves 3.5, so the decimals shrink from 2 to 1.
    const Case cases[] = {
        {"first number", {"1.5"}, {{0, 1}}, 1, 1},
        {"more decimals", {"1.5", "2.25"}, {{0, 1}}, 1, 2},
        {"text after numbers", {"1.5", "abc"}, {{0, 1}, {1, 2}}, 2, 1},
        {"text removed", {"1.5", "abc", "-1"}, {{0, 1}, {1, 2}, {2, 1}}, 1, 1},
        {"text changed to text", {"abc", "=xyz"}, {{0, 2}}, 2, 0},
        {"only text removed", {"abc", "-0"}, {{0, 2}}, 2, 0},
        {"widest removed", {"1.25", "3.5", "-0"}, {{0, 1}}, 1, 1},
        {"integer", {"12"}, {{0, 1}}, 1, 0},
    };
    for (const Case& c : cases) {
        auto column = FreeColumn(3);
        UserEnteredNoticeLog log(*column);
        QUuid id;
        column->CreateNextDataSet(id, QString());
        for (const QString& step : c.steps) {
            // A leading "-" is taken as a command, so negative numbers cannot be typed from this
            // table.
            if (step.startsWith(QLatin1Char('-'))) {
                column->GetDataEdit(id)->RemovePoint(step.mid(1).toUInt());
            } else if (step.startsWith(QLatin1Char('='))) {
                // The row value 0.0 matches what Type gave the first row, so only the text
                // changes.
                column->GetDataEdit(id)->SetStringPoint(0, ZDataValue(0.0), ZStringDataValue(step.mid(1)));
            } else {
                Type(*column, id, step);
            }
        }
        EXPECT_EQ(log.types, c.notices) << c.name;
        EXPECT_EQ(column->GetValueType(), c.type) << c.name;
        EXPECT_EQ(column->GetNumberFormatter().GetFixedDecimals(), c.decimals) << c.name;
    }
}

TEST_F(UserEnteredDataMeasurementTest, AFormatterSetFromOutsideStopsTheDecimalsFollowing)
{
    auto column = FreeColumn(3);
    QUuid id;
    column->CreateNextDataSet(id, QString());
    Type(*column, id, QStringLiteral("1.5"));
    ZNumberFormatter chosen = column->GetNumberFormatter();
    // Works on a copy; the column changes only when the copy is handed back by SetNumberFormatter.
    chosen.SetFixedDecimals(4);
    column->SetNumberFormatter(chosen);
    EXPECT_FALSE(column->IsAutoDetectingNumberFormat());
    // Following the typed text would give six decimals; the chosen 4 must stay.
    Type(*column, id, QStringLiteral("1.123456"));
    EXPECT_EQ(column->GetNumberFormatter().GetFixedDecimals(), 4);
}

TEST_F(UserEnteredDataMeasurementTest, UnderACommaLocaleTheCommaIsTheSeparatorOfTypedNumbers)
{
    // Set before anything is typed, since the separator decides whether a text counts as a number.
    // TearDown puts the old one back.
    UseSeparator(QStringLiteral(","));
    auto column = FreeColumn(3);
    UserEnteredNoticeLog log(*column);
    QUuid id;
    column->CreateNextDataSet(id, QString());
    Type(*column, id, QStringLiteral("1,25"));
    EXPECT_EQ(column->GetValueType(), 1);
    EXPECT_EQ(column->GetNumberFormatter().GetFixedDecimals(), 2);
    // With the comma as separator, "1.5" is not a number, so the column turns from type 1 to type
    // 2.
    Type(*column, id, QStringLiteral("1.5"));
    EXPECT_EQ(column->GetValueType(), 2);
    EXPECT_EQ(log.types, (QList<QPair<int, int>>{{0, 1}, {1, 2}}));
}

TEST_F(UserEnteredDataMeasurementTest, XmlRoundTripKeepsTheSettingsAndTheValues)
{
    auto column = FreeColumn(3);
    QUuid id;
    column->CreateNextDataSet(id, QString());
    Type(*column, id, QStringLiteral("2.5"));
    // Only the deletion setting is switched on, so the two attributes must differ below, which
    // shows that each is saved on its own.
    column->SetDataSetDeletionFollowsRuns(true);
    QDomDocument document;
    const QDomElement element = Saved(*column, document);
    EXPECT_EQ(element.attribute(QStringLiteral("UserDataType2")), QStringLiteral("3"));
    EXPECT_EQ(element.attribute(QStringLiteral("UserBuffStorageType")), QStringLiteral("-1"));
    EXPECT_EQ(element.attribute(QStringLiteral("DataSetDeletionFollowsRuns")), QStringLiteral("TRUE"));
    EXPECT_EQ(element.attribute(QStringLiteral("DataSetCreationFollowsRuns")), QStringLiteral("FALSE"));
    // The detected type 1 is saved beside the declared type 3, together with the separator the
    // numbers were typed with.
    EXPECT_EQ(element.attribute(QStringLiteral("UserDataEvaluatedType")), QStringLiteral("1"));
    EXPECT_EQ(element.attribute(QStringLiteral("UEDDecimalSeparator")), QStringLiteral("."));

    ZUserEnteredDataMeasurement loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetEUID(), column->GetEUID());
    EXPECT_EQ(loaded.GetDeclaredType(), 3);
    EXPECT_TRUE(loaded.GetDataSetDeletionFollowsRuns());
    EXPECT_FALSE(loaded.GetDataSetCreationFollowsRuns());
    EXPECT_EQ(loaded.GetValueType(), 1);
    // One decimal, as "2.5" needs.
    EXPECT_EQ(loaded.GetNumberFormatter().GetFixedDecimals(), 1);
    EXPECT_EQ(TextAt(loaded, id, 0), QStringLiteral("2.5"));
    QUuid next;
    // Numbering goes on after the loaded data set 1, so the next one is 2.
    loaded.CreateNextDataSet(next, QString());
    EXPECT_EQ(Number(loaded, next), 2);
}

TEST_F(UserEnteredDataMeasurementTest, LegacyAttributesAreHonouredOnLoading)
{
    struct Case {
        const char* name;
        QString evaluatedType;  // empty: attribute absent
        QString separator;      // empty: attribute absent
        QString typed;
        QString expected;
        int decimals;
    };
    // Each text is typed while "." is the separator, so "1,5" goes in as text. On loading,
    // evaluated type 1 and a saved comma turn it into "1.5" with one decimal. With both attributes
    // absent, the comma in "3,25" is detected from the values and gives "3.25" with two decimals.
    const Case cases[] = {
        {"saved as numbers with the comma", QStringLiteral("1"), QStringLiteral(","), QStringLiteral("1,5"),
         QStringLiteral("1.5"), 1},
        {"comma detected without the evaluated type", QString(), QString(), QStringLiteral("3,25"),
         QStringLiteral("3.25"), 2},
        {"no separator in an integer", QString(), QString(), QStringLiteral("12"), QStringLiteral("12"), 0},
        {"saved under the local separator", QStringLiteral("1"), QStringLiteral("."), QStringLiteral("0.125"),
         QStringLiteral("0.125"), 3},
    };
    for (const Case& c : cases) {
        auto column = FreeColumn(3);
        QUuid id;
        column->CreateNextDataSet(id, QString());
        Type(*column, id, c.typed);
        QDomDocument document;
        QDomElement element = Saved(*column, document);
        // Both attributes are dropped first and then set only where the case gives a value, so
        // whatever the save wrote cannot influence the result.
        element.removeAttribute(QStringLiteral("UserDataEvaluatedType"));
        element.removeAttribute(QStringLiteral("UEDDecimalSeparator"));
        if (!c.evaluatedType.isEmpty())
            element.setAttribute(QStringLiteral("UserDataEvaluatedType"), c.evaluatedType);
        if (!c.separator.isEmpty())
            element.setAttribute(QStringLiteral("UEDDecimalSeparator"), c.separator);

        ZUserEnteredDataMeasurement loaded;
        ASSERT_TRUE(loaded.LoadFromXml(element)) << c.name;
        EXPECT_EQ(TextAt(loaded, id, 0), c.expected) << c.name;
        EXPECT_EQ(loaded.GetNumberFormatter().GetFixedDecimals(), c.decimals) << c.name;
        EXPECT_EQ(loaded.GetValueType(), 1) << c.name;
    }

    auto column = FreeColumn(2);
    QDomDocument document;
    QDomElement element = Saved(*column, document);
    // With the three separate settings removed, only the single tracking attribute is left, and it
    // must switch on all three.
    for (const char* name : {"DataSetCreationFollowsRuns", "DataSetDeletionFollowsRuns", "NewDataSetCopiesPriorDataSet"})
        element.removeAttribute(QString::fromLatin1(name));
    element.setAttribute(QStringLiteral("DataSetsTrackRuns"), QStringLiteral("TRUE"));
    ZUserEnteredDataMeasurement legacy;
    ASSERT_TRUE(legacy.LoadFromXml(element));
    EXPECT_TRUE(legacy.GetDataSetCreationFollowsRuns());
    EXPECT_TRUE(legacy.GetDataSetDeletionFollowsRuns());
    EXPECT_TRUE(legacy.GetNewDataSetCopiesPriorDataSet());
}

TEST_F(UserEnteredDataMeasurementTest, ALoadedColumnHoldingTextIsATextColumnAndKeepsItsValues)
{
    auto column = FreeColumn(3);
    QUuid id;
    column->CreateNextDataSet(id, QString());
    Type(*column, id, QStringLiteral("abc"));
    Type(*column, id, QStringLiteral("2.5"));
    QDomDocument document;
    QDomElement element = Saved(*column, document);
    // "abc" makes this a text column, and no separator is saved for it.
    EXPECT_FALSE(element.hasAttribute(QStringLiteral("UEDDecimalSeparator")));

    ZUserEnteredDataMeasurement loaded;
    // Attached before loading. The log later holds only the change from 2 to 1, so loading itself
    // raised no type notice.
    UserEnteredNoticeLog log(loaded);
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetValueType(), 2);
    EXPECT_EQ(TextAt(loaded, id, 0), QStringLiteral("abc"));
    // Removing "abc" leaves only "2.5", so detection works on loaded data and the type drops from
    // 2 to 1.
    loaded.GetDataEdit(id)->RemovePoint(0);
    EXPECT_EQ(log.types, (QList<QPair<int, int>>{{2, 1}}));
    EXPECT_EQ(loaded.GetValueType(), 1);
}

}  // namespace
