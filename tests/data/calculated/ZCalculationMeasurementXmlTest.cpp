/*
 * Checks what a calculated column keeps across saving, loading and formula changes, and what it
 * leaves to the recompute. Data sets are built with known values, some get excluded rows, and the
 * column is saved into an element and loaded into a fresh one. Computed data sets come back empty
 * with their edits pending, so tests append rows by hand and call OnWorkOrderCompleted in place of
 * a calculation thread. Edit snapshots follow the same path: a restored edit waits for rows too.
 * The save and load helpers share one document and one slot for the loaded column.
 */
#include "data/calculated/CalculationTestSupport.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculator/expressions/ZCalculationExpressionEventArgs.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/ZDataSet.h"
#include "data/repository/ZDataRepository.h"
#include "support/LogCapture.h"

#include <QtCore/QTextStream>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <gtest/gtest.h>

#include <memory>

namespace ZCalculationMeasurementXmlTests {

namespace {

using CalculationTests::ScaleFormula;
using ZCalculationSupport::ZExpressionChangedEventArgs;

constexpr int RunGroup = 1;
// Data sets created with storages in this group are stored in full; those in the run group count
// as computed and start without an edit state.
constexpr int ScopeSnapshotGroup = 9;

// Calculated columns saved into an element and loaded into fresh columns.
class CalculationPersistence : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZDataRepository::Create();
        column = MakeColumn();
    }

    void TearDown() override
    {
        // Both columns go before the repository, and so do their data sets.
        loaded.reset();
        column.reset();
        ZDataRepository::Destroy();
    }

    static std::unique_ptr<ZCalculationMeasurement> MakeColumn()
    {
        auto made = std::make_unique<ZCalculationMeasurement>(QUuid::createUuid());
        made->SetLongName(QStringLiteral("Power"));
        return made;
    }

    // A data set the formula computes (no edit state yet), of count rows
    // whose value is ten times the row.
    QUuid AddComputed(int groupNumber, unsigned count)
    {
        return AddWithStorages(RunGroup, groupNumber, count);
    }

    // The group type decides how the column treats the result: RunGroup gives a data set to be
    // computed again, ScopeSnapshotGroup one whose values are saved. With a count of 3 the rows
    // are 0, 1, 2 and the values 0, 10, 20.
    QUuid AddWithStorages(int groupType, int groupNumber, unsigned count)
    {
        std::vector<double> rows;
        std::vector<double> values;
        for (unsigned i = 0; i < count; ++i) {
            rows.push_back(double(i));
            values.push_back(10.0 * i);
        }
        QUuid id;
        // The two storages are handed on without being kept here, so the helper has nothing to
        // free.
        column->CreateDataSetWithStorages(id, groupType, groupNumber, QUuid::createUuid(),
                                          QStringLiteral("Run %1").arg(groupNumber), 1, false,
                                          TestSupport::NumberStorage(rows), TestSupport::NumberStorage(values),
                                          QString());
        return id;
    }

    // Excluding rows turns a computed data set into a computed and edited one. The helper returns
    // nothing because ASSERT_EQ needs a void function, and a failure there leaves the helper but
    // not the calling test.
    void Exclude(ZCalculationMeasurement& owner, const QUuid& id, unsigned first, unsigned last)
    {
        QUuid transaction;
        ASSERT_EQ(owner.GetDataSetByID(id)->ExcludeRange(transaction, first, last), ZDataResultCode::NoError);
    }

    // The element belongs to the fixture's document, and the returned object is a handle to the
    // same node. Tests can therefore change the saved XML in place before loading it.
    QDomElement Save(ZCalculationMeasurement& source)
    {
        QDomElement element = document.createElement(QStringLiteral("DataSource"));
        source.SaveToXml(element);
        document.appendChild(element);
        return element;
    }

    // Loads into a column built without an id, so its identity can come from the XML alone. The
    // previously loaded column is destroyed here, which makes references from an earlier Load call
    // invalid.
    ZCalculationMeasurement& Load(const QDomElement& element)
    {
        loaded = std::make_unique<ZCalculationMeasurement>();
        EXPECT_TRUE(loaded->LoadFromXml(element));
        return *loaded;
    }

    static QList<QUuid> IdsOf(const ZCalculationMeasurement& owner)
    {
        QList<QUuid> ids;
        owner.GetDataSetIDsOfGroupType(ids, ZDataMeasurement::AllDataSetsFilter);
        return ids;
    }

    // The data-set children, leaving out the snapshot maps.
    static QList<QDomElement> DataSetElements(const QDomElement& element)
    {
        QList<QDomElement> children;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.hasAttribute(QStringLiteral("DataSetID")))
                children.append(child);
        }
        return children;
    }

    // Keeps document order and repetitions, so comparing two lists also checks the order in which
    // the children were written.
    static QStringList ChildNames(const QDomElement& element)
    {
        QStringList names;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            names.append(child.tagName());
        return names;
    }

    TestSupport::StagingFolder staging;
    QDomDocument document;
    // Declared ahead of the columns and so destroyed after them, since a column keeps a plain
    // pointer to it.
    ScaleFormula formula;
    std::unique_ptr<ZCalculationMeasurement> column;
    std::unique_ptr<ZCalculationMeasurement> loaded;
};

// One data set for each of the four edit states. Computed ones save their attributes, edited ones
// add their transactions, stored ones save a full DataSet element, and transient ones are left
// out, which makes three children out of four data sets.
TEST_F(CalculationPersistence, EachEditStateSavesWhatCannotBeComputedAgain)
{
    column->SetDataGroup(RunGroup);
    const QUuid computed = AddComputed(1, 4);
    const QUuid edited = AddComputed(2, 4);
    Exclude(*column, edited, 1, 2);
    const QUuid stored = AddWithStorages(ScopeSnapshotGroup, 1, 3);
    QUuid transient;
    column->CreateDataSet(transient, QStringLiteral("Scratch"), 5, 1);
    // Confirms the starting states first, since the checks on the XML mean nothing if a data set
    // is in another state. The value -1 stands for a data set with no edit state yet.
    ASSERT_EQ(column->GetCalcDataType(computed), -1);
    ASSERT_EQ(column->GetCalcDataType(edited), ZCalculationMeasurement::ComputedAndEdited);
    ASSERT_EQ(column->GetCalcDataType(stored), ZCalculationMeasurement::StoredInFull);
    ASSERT_EQ(column->GetCalcDataType(transient), ZCalculationMeasurement::Transient);

    const QDomElement element = Save(*column);
    EXPECT_EQ(element.attribute(QStringLiteral("DataGroup")), QStringLiteral("1"));
    EXPECT_EQ(element.attribute(QStringLiteral("MeasurementIndVarType")), QStringLiteral("2"));
    QStringList ids;
    for (const QDomElement& child : DataSetElements(element))
        ids.append(child.attribute(QStringLiteral("DataSetID")));
    EXPECT_EQ(ids.size(), 3) << "the transient data set is not saved";
    EXPECT_FALSE(ids.contains(transient.toString()));

    for (const QDomElement& child : DataSetElements(element)) {
        const QUuid id(child.attribute(QStringLiteral("DataSetID")));
        // Names the data set in a failure message, as the same checks run for several children.
        SCOPED_TRACE(child.attribute(QStringLiteral("Name")).toStdString());
        if (id == computed) {
            EXPECT_EQ(child.tagName(), QStringLiteral("DataSetAttributes"));
            EXPECT_TRUE(ChildNames(child).filter(QStringLiteral("DataSetTransactions")).isEmpty());
        } else if (id == edited) {
            EXPECT_EQ(child.tagName(), QStringLiteral("DataSetAttributes"));
            EXPECT_EQ(ChildNames(child).count(QStringLiteral("DataSetTransactions")), 1);
        } else {
            // Neither of the other two ids matched, so this has to be the stored one; an
            // unexpected third child would fail here.
            EXPECT_EQ(id, stored);
            EXPECT_EQ(child.tagName(), QStringLiteral("DataSet"));
            EXPECT_EQ(child.attribute(QStringLiteral("CalcDataType")), QStringLiteral("2"));
        }
    }
}

TEST_F(CalculationPersistence, LoadedDataSetsKeepTheirIdentityAndOnlyStoredOnesTheirValues)
{
    column->SetDataGroup(RunGroup);
    const QUuid computed = AddComputed(3, 4);
    const QUuid stored = AddWithStorages(ScopeSnapshotGroup, 1, 3);
    // The original column stays alive beside the copy, so both can be compared and saved again
    // below.
    ZCalculationMeasurement& copy = Load(Save(*column));

    EXPECT_EQ(copy.GetEUID(), column->GetEUID());
    EXPECT_EQ(copy.GetDataGroup(), RunGroup);
    ZDataSet* recomputed = copy.GetDataSetByID(computed);
    ASSERT_NE(recomputed, nullptr);
    EXPECT_EQ(recomputed->GetDataGroupType(), RunGroup);
    EXPECT_EQ(recomputed->GetDataGroupNumber(), 3);
    // Identity, group type and group number survive, but no rows do: saving them would duplicate
    // what the formula can produce.
    EXPECT_EQ(recomputed->GetSampleCount(), 0u) << "computed values come from the recompute";
    EXPECT_EQ(copy.GetCalcDataType(computed), -1);
    EXPECT_FALSE(copy.HasPendingTransactions());

    ZDataSet* kept = copy.GetDataSetByID(stored);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->GetSampleCount(), 3u);
    ZDataValue value;
    kept->GetDependentValue(2, value);
    // Row 2 was created as 10 x 2, so its value can only have come through the XML.
    EXPECT_DOUBLE_EQ(value.GetStoredValue(), 20.0);
    EXPECT_EQ(copy.GetCalcDataType(stored), ZCalculationMeasurement::StoredInFull);

    // Saved again, the loaded column writes the same children.
    const QDomElement again = Save(copy);
    EXPECT_EQ(ChildNames(again), ChildNames(Save(*column)));
}

// Edits refer to row numbers, so they cannot be applied to the empty data set that loading
// creates. They are held back until the last row they touch, row 4, has been written.
TEST_F(CalculationPersistence, EditsReappearOnceTheRecomputeReachesThem)
{
    const QUuid edited = AddComputed(1, 6);
    Exclude(*column, edited, 3, 4);
    ZCalculationMeasurement& copy = Load(Save(*column));
    ASSERT_TRUE(copy.HasPendingTransactions());
    ZDataSet* dataSet = copy.GetDataSetByID(edited);
    ASSERT_NE(dataSet, nullptr);
    EXPECT_FALSE(dataSet->HasExcludedValues());

    // The recompute writes the rows; the edit of rows 3 and 4 waits until
    // they are there.
    for (unsigned i = 0; i < 3; ++i)
        dataSet->AppendPoint(ZDataValue(double(i)), ZDataValue(1.0), true);
    // No bundle is needed to report a finished order here. Rows 0 to 2 make a sample count of 3,
    // while the edit needs at least 5.
    copy.OnWorkOrderCompleted(nullptr, dataSet, 0, 2);
    EXPECT_TRUE(copy.HasPendingTransactions()) << "three rows do not reach the edit of rows 3 and 4";
    EXPECT_FALSE(dataSet->HasExcludedValues());
    for (unsigned i = 3; i < 6; ++i)
        dataSet->AppendPoint(ZDataValue(double(i)), ZDataValue(1.0), true);
    copy.OnWorkOrderCompleted(nullptr, dataSet, 3, 5);
    // Excluding marks rows and does not remove them, so the count stays at six after the edits are
    // applied. The neighbouring rows 2 and 5 must remain unmarked.
    ASSERT_EQ(dataSet->GetSampleCount(), 6u);
    EXPECT_FALSE(copy.HasPendingTransactions());
    EXPECT_TRUE(dataSet->HasExcludedValues());
    EXPECT_TRUE(dataSet->HasExcludedInRange(3, 4));
    EXPECT_FALSE(dataSet->HasExcludedInRange(0, 2));
    EXPECT_FALSE(dataSet->HasExcludedInRange(5, 5));
}

// The first save of a loaded column equals the second: a data set loaded
// with its edits still counts as edited, and a save before the recompute
// (the edits still wait for it) keeps them for the next load.
TEST_F(CalculationPersistence, ALoadedEditedDataSetIsSavedWithItsEditsAgain)
{
    const QUuid edited = AddComputed(1, 6);
    Exclude(*column, edited, 3, 4);
    const QDomElement original = Save(*column);
    ZCalculationMeasurement& copy = Load(original);
    EXPECT_EQ(copy.GetCalcDataType(edited), ZCalculationMeasurement::ComputedAndEdited);
    ASSERT_TRUE(copy.HasPendingTransactions());
    const QDomElement first = Save(copy);
    const QDomElement attributes = first.firstChildElement(QStringLiteral("DataSetAttributes"));
    EXPECT_EQ(ChildNames(attributes).count(QStringLiteral("DataSetTransactions")), 1);
    // The elements are compared by their text, because comparing two QDomNode objects tests
    // whether they refer to the same node, not whether their content is equal.
    const auto xmlText = [](const QDomNode& node) {
        QString text;
        QTextStream stream(&text);
        node.save(stream, 0);
        return text;
    };
    EXPECT_EQ(xmlText(attributes.firstChildElement(QStringLiteral("DataSetTransactions"))),
              xmlText(original.firstChildElement(QStringLiteral("DataSetAttributes"))
                          .firstChildElement(QStringLiteral("DataSetTransactions"))));

    // This replaces the column behind copy, which must not be used from here on. The saved
    // elements stay valid because they belong to the document.
    ZCalculationMeasurement& second = Load(first);
    const QDomElement again = Save(second);
    EXPECT_EQ(ChildNames(again.firstChildElement(QStringLiteral("DataSetAttributes"))),
              ChildNames(attributes));
    ASSERT_TRUE(second.HasPendingTransactions());
    ZDataSet* dataSet = second.GetDataSetByID(edited);
    ASSERT_NE(dataSet, nullptr);
    // All six rows arrive in one order this time, so the edits are applied at its end without an
    // intermediate wait. It shows that they survived two loads with no recompute in between.
    for (unsigned i = 0; i < 6; ++i)
        dataSet->AppendPoint(ZDataValue(double(i)), ZDataValue(1.0), true);
    second.OnWorkOrderCompleted(nullptr, dataSet, 0, 5);
    EXPECT_TRUE(dataSet->HasExcludedInRange(3, 4));
    EXPECT_FALSE(dataSet->HasExcludedInRange(0, 2));
}

// The two reserved ids stand for aggregates that a plain column does not have. Their elements have
// to be skipped on loading, or the column would gain two ordinary data sets.
TEST_F(CalculationPersistence, AReservedAggregateMakesNoDataSetInAPlainColumn)
{
    QDomElement element = Save(*column);
    QDomElement reserved = document.createElement(QStringLiteral("DataSetAttributes"));
    reserved.setAttribute(QStringLiteral("DataSetID"), ZCalculationMeasurement::FirstAggregateDataSetID.toString());
    element.appendChild(reserved);
    QDomElement second = document.createElement(QStringLiteral("DataSetAttributes"));
    second.setAttribute(QStringLiteral("DataSetID"), ZCalculationMeasurement::SecondAggregateDataSetID.toString());
    element.appendChild(second);
    EXPECT_TRUE(IdsOf(Load(element)).isEmpty());
}

// A text that is no id reads as a null QUuid, so both elements would end up under the same key and
// the second would displace the first. Loading has to give each its own id and log that it did so.
TEST_F(CalculationPersistence, DataSetsWithUnreadableIdsDoNotReplaceEachOther)
{
    QDomElement element = Save(*column);
    int number = 0;
    for (const QString& name : {QStringLiteral("First"), QStringLiteral("Second")}) {
        QDomElement child = document.createElement(QStringLiteral("DataSetAttributes"));
        child.setAttribute(QStringLiteral("DataSetID"), QStringLiteral("not an id"));
        child.setAttribute(QStringLiteral("Name"), name);
        child.setAttribute(QStringLiteral("DataGroupNumber"), ++number);
        element.appendChild(child);
    }
    // Has to exist before Load, as the message is written during loading.
    TestSupport::LogCapture log;
    ZCalculationMeasurement& copy = Load(element);
    const QList<QUuid> ids = IdsOf(copy);
    ASSERT_EQ(ids.size(), 2);
    QStringList names;
    for (const QUuid& id : ids)
        names.append(copy.GetDataSetByID(id)->GetName());
    // The ids are made up while loading, so the order of the list is not relied on.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    EXPECT_TRUE(log.Contains(QStringLiteral("ZCalculationMeasurement::LoadFromXml: Power: a data set without")));
}

TEST_F(CalculationPersistence, AStoredDataSetWithoutItsTypeCountsAsEdited)
{
    const QUuid stored = AddWithStorages(ScopeSnapshotGroup, 1, 2);
    QDomElement element = Save(*column);
    // firstChildElement returns a handle to the node inside the saved element, so removing the
    // attribute changes what Load reads.
    element.firstChildElement(QStringLiteral("DataSet")).removeAttribute(QStringLiteral("CalcDataType"));
    EXPECT_EQ(Load(element).GetCalcDataType(stored), ZCalculationMeasurement::ComputedAndEdited);
}

// A formula change sets stored data sets and edits aside; its undo brings
// them back and the edits return with the next recompute.
TEST_F(CalculationPersistence, UndoOfAFormulaChangeGivesStoredDataSetsAndEditsBack)
{
    const QUuid edited = AddComputed(1, 4);
    Exclude(*column, edited, 1, 1);
    const QUuid stored = AddWithStorages(ScopeSnapshotGroup, 1, 3);
    // Attached after the data sets are in place; from here on the column reacts to the formula's
    // change events.
    column->SetExpression(&formula, false, false);

    // The last argument tells a new change from an undo. With false the column takes a snapshot:
    // the stored data set disappears, and the edited one stays but loses its transactions.
    ZExpressionChangedEventArgs change(ZCalculationSupport::Replaced, false, false);
    formula.ExpressionChanged.Raise(formula, change);
    EXPECT_EQ(column->GetEditSnapshotCount(), 1u);
    EXPECT_EQ(column->GetDataSetByID(stored), nullptr);
    EXPECT_FALSE(column->GetDataSetByID(edited)->HasTransactions());

    ZExpressionChangedEventArgs texts(ZCalculationSupport::TextsInvalidated, false, false);
    formula.ExpressionChanged.Raise(formula, texts);
    EXPECT_EQ(column->GetEditSnapshotCount(), 1u) << "new texts take no snapshot";

    // With true the same kind of change uses up the snapshot instead of adding one. The stored
    // data set returns with its three rows at once, while the edits become pending, since their
    // rows are about to be computed again.
    ZExpressionChangedEventArgs undo(ZCalculationSupport::Replaced, false, true);
    formula.ExpressionChanged.Raise(formula, undo);
    EXPECT_EQ(column->GetEditSnapshotCount(), 0u);
    ASSERT_NE(column->GetDataSetByID(stored), nullptr);
    EXPECT_EQ(column->GetDataSetByID(stored)->GetSampleCount(), 3u);
    ASSERT_TRUE(column->HasPendingTransactions());

    // The recompute of the new formula writes the rows again; the edits
    // return with it.
    ZDataSet* recomputed = column->GetDataSetByID(edited);
    // The data set is emptied so that the appended rows start at row 0 again, as in a recompute.
    // The edit of row 1 is then applied to a new value, not to the old one.
    recomputed->DeleteAll();
    for (unsigned i = 0; i < 4; ++i)
        recomputed->AppendPoint(ZDataValue(double(i)), ZDataValue(1.0), true);
    column->OnWorkOrderCompleted(nullptr, recomputed, 0, 3);
    EXPECT_FALSE(column->HasPendingTransactions());
    EXPECT_TRUE(recomputed->HasExcludedInRange(1, 1));
    EXPECT_FALSE(recomputed->HasExcludedInRange(2, 3));
    EXPECT_FALSE(column->RestoreEditSnapshot()) << "nothing left to undo";
}

// The argument false deletes stored data sets without keeping them, so there is nothing to
// restore. The return value of TakeEditSnapshot tells whether a stored data set was deleted: true
// the first time, false once none is left.
TEST_F(CalculationPersistence, ASnapshotWithoutKeepingDropsStoredDataSetsForGood)
{
    const QUuid stored = AddWithStorages(ScopeSnapshotGroup, 1, 3);
    EXPECT_TRUE(column->TakeEditSnapshot(false));
    EXPECT_EQ(column->GetDataSetByID(stored), nullptr);
    EXPECT_FALSE(column->RestoreEditSnapshot()) << "the snapshot kept nothing";
    EXPECT_EQ(column->GetDataSetByID(stored), nullptr);
    EXPECT_FALSE(column->TakeEditSnapshot(true)) << "no stored data set is left to delete";
}

}  // namespace

}  // namespace ZCalculationMeasurementXmlTests
