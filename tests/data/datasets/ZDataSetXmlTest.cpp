/*
 * Sends ZDataSet objects through DOM elements and back and checks what survives: attributes,
 * segments, statistics, symbol, and the transaction records from which a deletion is undone. The
 * base fixture owns what outlives a single call, such as documents and kept storages; tests build
 * an element with Parse or Saved, read it with Loaded and compare points or canonical text.
 * TransactionXml sends transaction records alone through an empty data set, while ReloadedDeletion
 * saves points and transactions together and recovers a deleted block in the copy. Damaged input
 * is judged twice, by the result of the load and by the data set it leaves behind.
 */
#include "data/datasets/DataSetPoints.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/parameters/FakeParameterManager.h"
#include "data/repository/StorageMakingRepository.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZStringCache.h"
#include "data/values/ZStringDataValue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <list>

namespace {

using namespace TestSupport;

// Saves and reads data set elements, each in a document of its own.
class DataSetXml : public ::testing::Test {
protected:
    // The element is the root of a fresh document that stays in m_documents, so its tree is still
    // there after this call returns.
    QDomElement Element(const QString& tag = QStringLiteral("DataSet"))
    {
        QDomDocument& document = m_documents.emplace_back();
        QDomElement element = document.createElement(tag);
        document.appendChild(element);
        return element;
    }

    QDomElement Parse(const QString& text)
    {
        QDomDocument& document = m_documents.emplace_back();
        // Text that is not well formed fails the test and is printed, but the test goes on with
        // whatever root the document then has.
        EXPECT_TRUE(document.setContent(text)) << text.toStdString();
        return document.documentElement();
    }

    QDomElement Saved(const ZDataSet& dataSet)
    {
        QDomElement element = Element();
        dataSet.SaveToXml(element);
        return element;
    }

    QDomElement SavedTransactions(const ZDataSet& dataSet)
    {
        QDomElement element = Element(QStringLiteral("DataSetTransactions"));
        dataSet.SaveTransactions(element);
        return element;
    }

    // Checks the result of the load against expectComplete and returns the data set in either
    // case, so that a test can also look at what a failed load left. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<ZDataSet> Loaded(const QDomElement& element, bool expectComplete = true)
    {
        auto dataSet = std::make_unique<ZDataSet>(&m_owner);
        EXPECT_EQ(dataSet->LoadFromXml(element), expectComplete);
        return dataSet;
    }

    // The element as text, attributes sorted, so that texts of equal
    // elements are equal.
    static QString Canonical(const QDomElement& element)
    {
        QStringList attributes;
        const QDomNamedNodeMap map = element.attributes();
        for (int i = 0; i < map.count(); ++i)
            attributes << QStringLiteral(" %1=\"%2\"").arg(map.item(i).nodeName(), map.item(i).nodeValue());
        // QDomNamedNodeMap promises no order, so without the sort two equal elements could give
        // different texts.
        attributes.sort();
        QString text = QLatin1Char('<') + element.tagName() + attributes.join(QString()) + QLatin1Char('>');
        // Only child elements are followed, in document order. Text nodes and comments leave no
        // trace in the result, and an element without children is still written with a start and
        // an end tag, so both spellings of an empty element compare equal.
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            text += Canonical(child);
        return text + QStringLiteral("</") + element.tagName() + QLatin1Char('>');
    }

    // The attributes of a stored-number or text cache holding the values, as
    // a deletion keeps them; the cache lives as long as the test.
    QString KeptStorageAttributes(IDataStorage* storage)
    {
        // Takes ownership of the bare pointer; the caller must not delete it.
        m_kept.emplace_back(storage);
        QDomElement element = Element(QStringLiteral("Kept"));
        storage->SaveToXml(element);
        const QString text = Canonical(element);
        // Cuts off the 5 characters that open the Kept element and the 8 that close it, from the
        // end of its start tag on. What remains begins with a space, so it can be put straight
        // after another attribute. This holds only for a storage that saves attributes and no
        // child elements.
        return text.mid(5, text.size() - 5 - 8);
    }

    // Declared first and so destroyed last, after the repository and the kept storages below.
    StagingFolder m_staging;
    // Makes the storages of data sets whose elements name none.
    std::unique_ptr<StorageMakingRepository> m_repository = std::make_unique<StorageMakingRepository>();
    FakeDataSetContainer m_owner;
    std::list<QDomDocument> m_documents;
    std::vector<std::unique_ptr<IDataStorage>> m_kept;
};

TEST_F(DataSetXml, AttributesSurviveASaveAndALoad)
{
    const QString text = QStringLiteral(
        "<DataSet Name=\"Run A\" DataSetIndVarType=\"1\" DataSetID=\"{4b4e2d39-3c0a-4e8e-9a8b-0d1f2e3a4b5c}\" "
        "DataGroupNumber=\"3\" DataGroup=\"7\" DataSetReadOnly=\"FALSE\" ZeroOffsetValue=\"0.1\" "
        "DataHasBeenDeleted=\"TRUE\"><DataSymbol Shape=\"4\" RGBColor=\"4278190335\"/></DataSet>");
    auto dataSet = Loaded(Parse(text));
    const QDomElement saved = Saved(*dataSet);
    // The values are compared as text, so the offset has to be written as 0.1 again and not with
    // the extra digits of its binary value.
    for (const char* name : {"Name", "DataSetIndVarType", "DataSetID", "DataGroupNumber", "DataGroup",
                             "DataSetReadOnly", "ZeroOffsetValue", "DataHasBeenDeleted"})
        EXPECT_EQ(saved.attribute(name), Parse(text).attribute(name)) << name;
    EXPECT_EQ(saved.firstChildElement(QStringLiteral("DataSymbol")).attribute(QStringLiteral("Shape")),
              QStringLiteral("4"));
    EXPECT_EQ(dataSet->GetZeroOffsetValue(), 0.1);
}

TEST_F(DataSetXml, MissingOrBadAttributesTakeTheirDefaults)
{
    // Has to exist before the load, because its handler count at the end shows that the loaded
    // data set subscribed to it. Being declared first, it also outlives the data set.
    FakeParameterManager parameters;
    // Loaded expects success here: an unreadable id, group number or offset is replaced by a
    // default and does not make the load fail, and neither do storages that give no count.
    auto dataSet = Loaded(Parse(QStringLiteral(
        "<DataSet DataSetID=\"not an id\" DataGroupNumber=\"-2\" ZeroOffsetValue=\"x\"><DataSegmentElement>"
        "<DependentStorageElement StorageType=\"0\"/><IndependentStorageElement StorageType=\"0\"/>"
        "</DataSegmentElement></DataSet>")));
    EXPECT_TRUE(dataSet->GetDataSetID().isNull());
    EXPECT_EQ(dataSet->GetDataGroupNumber(), 0);
    EXPECT_EQ(dataSet->GetDataGroupType(), 0) << "a missing group is group 0, not none";
    EXPECT_TRUE(dataSet->IsReadOnly()) << "kept from the loading constructor";
    EXPECT_EQ(dataSet->GetZeroOffsetValue(), 0.0);
    EXPECT_EQ(parameters.ZRunParameterValueChanged.HandlerCount(), 1) << "group 0 follows run names";
}

// A crafted exception record on a loaded data set's storage: refused, so an
// insert at 0 and a window read afterwards stay inside the storage.
TEST_F(DataSetXml, ExceptionRecordPastTheLastIndexCannotWrapOnInsert)
{
    // The text starts inside the start tag of a storage element and stops before the last closing
    // bracket, because the pattern below supplies both ends. The pattern uses the same marker
    // twice, so one arg call fills both storages.
    const QString storage = QStringLiteral(
        "StorageType=\"1\" IntervalCacheInterval=\"1\" CacheDataCount=\"10\"><AttributeExceptionList>"
        "<AttributeExceptionRecord AttributeExceptionIndex=\"4294967295\" AttributeExceptionAttributes=\"1024\"/>"
        "<AttributeExceptionRecord AttributeExceptionIndex=\"6\" AttributeExceptionAttributes=\"131072\"/>"
        "</AttributeExceptionList");
    LogCapture log;
    auto dataSet = Loaded(Parse(QStringLiteral("<DataSet DataSetReadOnly=\"FALSE\"><DataSegmentElement>"
                                               "<DependentStorageElement %1></DependentStorageElement>"
                                               "<IndependentStorageElement %1></IndependentStorageElement>"
                                               "</DataSegmentElement></DataSet>")
                                    .arg(storage)),
                          false);
    // 4294967295 is the largest 32-bit index; moved up by one for an inserted point it would
    // become 0. Refusing the record makes the load report false, but the rest of the data set
    // stays usable.
    EXPECT_TRUE(log.Contains("refused the record with index 4294967295"));
    ASSERT_EQ(dataSet->InsertPoint(0, ZDataValue(-1.0), ZDataValue(-1.0)), ZDataResultCode::NoError);
    unsigned count = 5;
    QVector<ZDataValue> values;
    ASSERT_EQ(dataSet->GetIndependentValues(5, count, values), ZDataResultCode::NoError);
    ASSERT_EQ(count, 5u);
    // The accepted record stood at index 6 and moved to 7 with the insert at 0. The window starts
    // at 5, so the record is found at 7 - 5 = 2.
    EXPECT_EQ(values[2].GetAttributes(), ZDataValue::KindReal | ZDataValue::Excluded);
    // The 10 loaded points and the inserted one.
    EXPECT_EQ(dataSet->GetCommittedSampleCount(), 11u);
}

TEST_F(DataSetXml, SegmentsComeBackWithTheirValuesAndIndices)
{
    auto original = MakeDataSet(CountingSegments({3, 2}), &m_owner);
    auto dataSet = Loaded(Saved(*original));
    EXPECT_EQ(Points(*dataSet), Points(*original));
    // Segments of 3 and 2 points cover the indices 0 to 2 and 3 to 4, so index 3 is the first of
    // the second segment and index 2 the last of the first.
    ASSERT_NE(dataSet->FindSegment(3), nullptr);
    EXPECT_EQ(dataSet->FindSegment(3)->GetStartIndex(), 3u);
    EXPECT_NE(dataSet->FindSegment(3), dataSet->FindSegment(2));
}

TEST_F(DataSetXml, AnElementWithoutSegmentsLeavesOneEmptySegment)
{
    const QString text = QStringLiteral("<DataSet Name=\"Empty\"/>");
    auto existing = MakeDataSet(CountingSegments({3, 2}), &m_owner);
    // Loading into a data set that already has five points replaces them and adds nothing to them.
    EXPECT_TRUE(existing->LoadFromXml(Parse(text)));
    EXPECT_EQ(existing->GetSampleCount(), 0u);
    EXPECT_EQ(existing->GetDependentValueKind(), 1) << "the first segment is kept, emptied";

    auto loaded = Loaded(Parse(text));
    // The count covers both loads: the existing data set reused its storages, and the two that
    // were made belong to the new one.
    EXPECT_EQ(m_repository->made, 2);
    EXPECT_EQ(loaded->GetDependentValueKind(), -1) << "two text storages";
}

TEST_F(DataSetXml, WithoutAnyStorageToMakeTheLoadFails)
{
    // With the repository gone nothing can make the two storages an empty data set needs. The load
    // then reports false, yet the data set must still answer a sample count of 0.
    m_repository.reset();
    LogCapture log;
    auto dataSet = Loaded(Parse(QStringLiteral("<DataSet/>")), false);
    EXPECT_EQ(dataSet->GetSampleCount(), 0u);
    EXPECT_TRUE(log.Contains(QStringLiteral("ZDataSet::LoadFromXml: no storage for an empty data set")));
}

TEST_F(DataSetXml, HostileSegmentsGiveAUsableDataSetAndAFailedLoad)
{
    // The file that the third case names. Its 120 bytes are compared at the end of the test, so a
    // load that deleted, shortened or rewrote it would be noticed.
    QFile outside(m_staging.PathOf(QStringLiteral("outside.tmp")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(QByteArray(120, 'x'));
    // Closing writes out the buffered bytes, so the whole file is on disk before the first load.
    outside.close();
    struct Case {
        const char* name;
        QString segment;
    };
    // Each segment fails for a different reason: no storages at all, a type that is not a number,
    // a file name that leads out of the folder, and counts that are not numbers together with an
    // interval of 0.
    const Case cases[] = {
        {"no storages", QStringLiteral("<DataSegmentElement/>")},
        {"unknown storage type", QStringLiteral("<DataSegmentElement><DependentStorageElement StorageType=\"x\"/>"
                                                "<IndependentStorageElement StorageType=\"0\"/></DataSegmentElement>")},
        {"file outside staging",
         QStringLiteral("<DataSegmentElement><DependentStorageElement StorageType=\"0\" FileName=\"../outside.tmp\" "
                        "DataCacheDataSize=\"10\"/><IndependentStorageElement StorageType=\"4\" "
                        "CacheDataCount=\"10\"/></DataSegmentElement>")},
        {"bad counts", QStringLiteral("<DataSegmentElement><DependentStorageElement StorageType=\"0\" "
                                      "DataCacheDataSize=\"many\" CacheEpsilon=\"?\"/><IndependentStorageElement "
                                      "StorageType=\"1\" IntervalCacheInterval=\"0\"/></DataSegmentElement>")},
    };
    for (const Case& c : cases) {
        // Lives until the end of the iteration, so whatever its saved segment refers to is still
        // there when the copy is loaded.
        auto original = MakeDataSet(CountingSegments({2}), &m_owner);
        const QString good = Canonical(Saved(*original).firstChildElement(QStringLiteral("DataSegmentElement")));
        // Made anew for each case, so that the check for messages cannot be met by those of an
        // earlier case.
        LogCapture log;
        // The good segment comes first and the bad one after it, so the result shows that a
        // failure does not cost the points already read.
        auto dataSet = Loaded(Parse(QStringLiteral("<DataSet DataGroup=\"4095\">") + good + c.segment +
                                    QStringLiteral("</DataSet>")),
                              false);
        const std::vector<Point> points = Points(*dataSet);
        // The bad segment may add no points. The ASSERT protects the access to points[1] and,
        // unlike an EXPECT, ends the whole test and not just this case.
        ASSERT_EQ(points.size(), 2u) << c.name;
        // Counting points have the index as independent value and ten times the index as dependent
        // value, so index 1 gives 1.0 and 10.0.
        EXPECT_EQ(points[1], (Point{1.0, 10.0, false})) << c.name;
        EXPECT_FALSE(log.Messages().isEmpty()) << c.name;
    }
    EXPECT_EQ(StagingFolder::Bytes(m_staging.PathOf(QStringLiteral("outside.tmp"))), QByteArray(120, 'x'));
}

TEST_F(DataSetXml, TheStatisticsElementIsKeptAndWrittenBack)
{
    const QString statistics =
        QStringLiteral("<Statistics State=\"1\"><Result Name=\"Mean\" Value=\"2.5\"/></Statistics>");
    auto dataSet = Loaded(Parse(QStringLiteral("<DataSet>") + statistics + QStringLiteral("</DataSet>")));
    const QDomElement saved = Saved(*dataSet);
    const QString expected = Canonical(Parse(statistics));
    EXPECT_EQ(Canonical(saved.firstChildElement(QStringLiteral("Statistics"))), expected);
    // A data set that has not loaded any statistics writes no Statistics element, not even an
    // empty one.
    EXPECT_TRUE(Saved(*MakeDataSet({{}})).firstChildElement(QStringLiteral("Statistics")).isNull());
}

TEST_F(DataSetXml, TheOwnersPreferredColourWinsUnlessTheElementHasItsOwn)
{
    // Set before the load, since the colour is settled while the element is read.
    m_owner.usePreferredColor = true;
    const QString symbol = QStringLiteral("<DataSymbol Shape=\"2\" RGBColor=\"4278190335\"/>");
    auto preferred = Loaded(Parse(QStringLiteral("<DataSet>") + symbol + QStringLiteral("</DataSet>")));
    EXPECT_EQ(preferred->GetSymbolColor(), m_owner.preferredColor);
    // The colour on the DataSet element itself only keeps the owner's preference from being
    // applied. The data set ends up with the colour of the DataSymbol, not with the 1 given here.
    auto own = Loaded(
        Parse(QStringLiteral("<DataSet RGBColor=\"1\">") + symbol + QStringLiteral("</DataSet>")));
    EXPECT_EQ(own->GetSymbolColor(), 4278190335u);
}

TEST_F(DataSetXml, GroupAndSymbolAlone)
{
    auto dataSet = MakeDataSet({{}}, &m_owner, 4095, 9);
    dataSet->GetSymbol()->SetShape(5);
    QDomElement element = Element(QStringLiteral("DataSetAttributes"));
    dataSet->SaveGroupAndSymbol(element);
    // The element itself carries a single attribute, although both the group number and the
    // symbol's shape come back from it; the rest travels in child elements.
    EXPECT_EQ(element.attributes().count(), 1);
    auto loaded = std::make_unique<ZDataSet>(&m_owner);
    loaded->LoadGroupAndSymbol(element);
    EXPECT_EQ(loaded->GetDataGroupNumber(), 9);
    EXPECT_EQ(loaded->GetSymbol()->GetShape(), 5);
}

// The records of DataSetTransactions read and written back.
class TransactionXml : public DataSetXml {
protected:
    // Loads the records into an empty data set, saves them again and returns the canonical text,
    // to be compared with the output of Normalised.
    QString RoundTrip(const QString& records)
    {
        auto dataSet = MakeDataSet({{}}, &m_owner);
        dataSet->LoadTransactions(
            Parse(QStringLiteral("<DataSetTransactions>") + records + QStringLiteral("</DataSetTransactions>")));
        // Kept after the call so that a test can question the data set that read the records; a
        // second call replaces it.
        m_dataSet = std::move(dataSet);
        return Canonical(SavedTransactions(*m_dataSet));
    }

    static QString Wrapped(const QString& records)
    {
        return QStringLiteral("<DataSetTransactions>") + records + QStringLiteral("</DataSetTransactions>");
    }

    // Expected texts take the same way through Parse and Canonical as saved ones, so attribute
    // order and the spelling of empty elements cannot cause a difference.
    QString Normalised(const QString& text) { return Canonical(Parse(text)); }

    // Gives each record the same id, so a test with several records also shows that loading does
    // not drop one for sharing its id with another.
    static QString Record(int type, const QString& content)
    {
        // The content is filled in last, so a percent marker inside it is not taken for a place to
        // fill.
        return QStringLiteral("<TransactionRecord TransactionRecordType=\"%1\" "
                              "TransactionRecordID=\"{0d6c1f7e-98a5-4a33-bd13-2c1b6f0f7a11}\">%2</TransactionRecord>")
            .arg(type)
            .arg(content);
    }

    // Belongs to the derived fixture and is therefore destroyed before the owner and the staging
    // folder in the base.
    std::unique_ptr<ZDataSet> m_dataSet;
};

TEST_F(TransactionXml, UsableRecordsComeBackAsTheyWereSaved)
{
    // Runs of both actions have to keep their order, and a run whose begin and end are equal, as
    // with 12, counts as usable.
    const QString exclusion = Record(1, QStringLiteral(
        "<ExclusionTransaction><ExclusionRecoveryRecord RecoveryAction=\"1\" RecoveryBeginIndex=\"0\" "
        "RecoveryEndIndex=\"3\"/><ExclusionRecoveryRecord RecoveryAction=\"2\" RecoveryBeginIndex=\"6\" "
        "RecoveryEndIndex=\"9\"/><ExclusionRecoveryRecord RecoveryAction=\"1\" RecoveryBeginIndex=\"12\" "
        "RecoveryEndIndex=\"12\"/></ExclusionTransaction>"));
    // Each record has only one of the two offsets. The missing one must stay missing when saved,
    // and not turn into an offset of 0.
    const QString offsets =
        Record(2, QStringLiteral("<OffsetTransaction CurrentDependentDataOffset=\"0.1\"/>")) +
        Record(2, QStringLiteral("<OffsetTransaction CurrentIndependentDataOffset=\"-2.5\"/>"));
    // The storage of type 4 gives a count of 9 for a block of 3 and the record is still kept.
    // Stored numbers are held to the count of the block, as the case "kept values of another
    // count" shows.
    const QString index = Record(0, QStringLiteral(
        "<DeletionTransaction RestoreIndex=\"2\" RestoreCount=\"3\"><IndependentStorageElement StorageType=\"4\" "
        "CacheDataCount=\"9\"/><DependentStorageElement StorageType=\"-1\"/></DeletionTransaction>"));
    const QString records = exclusion + offsets + index;
    EXPECT_EQ(RoundTrip(records), Normalised(Wrapped(records)));
    EXPECT_TRUE(m_dataSet->HasOffsetTransactions());
    EXPECT_TRUE(m_dataSet->HasDeletedBlocks());
}

TEST_F(TransactionXml, KeptNumbersAndTextsAreSavedWithTheirFiles)
{
    // The cast relies on NumberStorage making a ZDataCache. KeptStorageAttributes takes over both
    // caches, so they are still alive when the record describing them is loaded.
    auto* numbers = static_cast<ZDataCache*>(NumberStorage({1.0, 2.0}));
    auto* texts = new ZStringCache(0);
    texts->SetDeleteFileOnClose(true);
    texts->AppendString(ZStringDataValue(QStringLiteral("a")));
    texts->AppendString(ZStringDataValue(QStringLiteral("b")));
    const QString record = Record(0, QStringLiteral("<DeletionTransaction RestoreIndex=\"4\" RestoreCount=\"2\">"
                                                    "<IndependentStorageElement StorageType=\"0\"%1/>"
                                                    "<DependentStorageElement StorageType=\"7\"%2/>"
                                                    "</DeletionTransaction>")
                                         .arg(KeptStorageAttributes(numbers), KeptStorageAttributes(texts)));
    EXPECT_EQ(RoundTrip(record), Normalised(Wrapped(record)));
}

TEST_F(TransactionXml, RecordsThatCannotBeUsedAreSkipped)
{
    // Follows each unusable record, so its return proves that reading goes on after a skipped one.
    const QString kept = Record(2, QStringLiteral("<OffsetTransaction CurrentDependentDataOffset=\"1\"/>"));
    struct Case {
        const char* name;
        QString record;
    };
    // RestoreCount is 1 when missing, so a RestoreIndex of 4294967295 would end past the largest
    // 32-bit index. In the case of another count, two stored numbers face a RestoreCount of 5.
    const Case cases[] = {
        {"unknown type", Record(5, QStringLiteral("<OffsetTransaction CurrentDependentDataOffset=\"1\"/>"))},
        {"offset without value", Record(2, QStringLiteral("<OffsetTransaction/>"))},
        {"offset without its element", Record(2, QString())},
        {"exclusion without its element", Record(1, QString())},
        {"deletion without a storage element",
         Record(0, QStringLiteral("<DeletionTransaction><DependentStorageElement/></DeletionTransaction>"))},
        {"deletion past the indices",
         Record(0, QStringLiteral("<DeletionTransaction RestoreIndex=\"4294967295\"><IndependentStorageElement/>"
                                  "<DependentStorageElement/></DeletionTransaction>"))},
        {"kept values of another count",
         Record(0, QStringLiteral("<DeletionTransaction RestoreCount=\"5\"><IndependentStorageElement/>"
                                  "<DependentStorageElement StorageType=\"0\"%1/></DeletionTransaction>")
                       .arg(KeptStorageAttributes(NumberStorage({1.0, 2.0}))))},
        {"kept file outside staging",
         Record(0, QStringLiteral("<DeletionTransaction RestoreCount=\"0\"><IndependentStorageElement/>"
                                  "<DependentStorageElement StorageType=\"0\" FileName=\"/etc/passwd\"/>"
                                  "</DeletionTransaction>"))},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(RoundTrip(c.record + kept), Normalised(Wrapped(kept))) << c.name;
    }
}

TEST_F(TransactionXml, ARecordWithoutTypeIsADeletionAndBadRunsAreDropped)
{
    // With nearly everything missing, the defaults show in the expected text: type 0, the null id
    // for one that cannot be read, index 0, count 1 and storage type -1.
    const QString untyped = QStringLiteral(
        "<TransactionRecord TransactionRecordID=\"bad\"><DeletionTransaction><IndependentStorageElement/>"
        "<DependentStorageElement/></DeletionTransaction></TransactionRecord>");
    // Action 3 is not accepted, and the second run ends at 4 before it begins at 5. Both runs go,
    // but their record stays with an empty transaction.
    const QString runs = Record(1, QStringLiteral(
        "<ExclusionTransaction><ExclusionRecoveryRecord RecoveryAction=\"3\"/><ExclusionRecoveryRecord "
        "RecoveryAction=\"1\" RecoveryBeginIndex=\"5\" RecoveryEndIndex=\"4\"/></ExclusionTransaction>"));
    EXPECT_EQ(RoundTrip(untyped + runs),
              Normalised(Wrapped(
                  QStringLiteral("<TransactionRecord TransactionRecordType=\"0\" "
                                 "TransactionRecordID=\"{00000000-0000-0000-0000-000000000000}\">"
                                 "<DeletionTransaction RestoreIndex=\"0\" RestoreCount=\"1\">"
                                 "<IndependentStorageElement StorageType=\"-1\"/>"
                                 "<DependentStorageElement StorageType=\"-1\"/></DeletionTransaction>"
                                 "</TransactionRecord>") +
                  Record(1, QStringLiteral("<ExclusionTransaction/>")))));
}

// A workbook saved after a deletion and opened again.
class ReloadedDeletion : public DataSetXml {
protected:
    // Saves the data set and its transactions as its owner does and reads
    // both into a new data set.
    std::unique_ptr<ZDataSet> Reloaded(const ZDataSet& dataSet)
    {
        QDomElement element = Saved(dataSet);
        // Made by the same document but not appended to the tree, so LoadFromXml does not meet the
        // transactions inside the data set's element.
        QDomElement transactions = element.ownerDocument().createElement(QStringLiteral("DataSetTransactions"));
        dataSet.SaveTransactions(transactions);
        auto loaded = Loaded(element);
        // The points are read first and the transactions then join them in the same data set;
        // recovering a block needs both.
        loaded->LoadTransactions(transactions);
        return loaded;
    }
};

TEST_F(ReloadedDeletion, NumbersComeBack)
{
    auto dataSet = MakeDataSet(CountingSegments({10}), &m_owner);
    const std::vector<Point> before = Points(*dataSet);
    QUuid id;
    // Both ends are included: 3 to 5 takes three of the ten points and leaves seven. The call
    // fills in the id, which must survive the saving, because the copy is asked to recover the
    // block by it.
    ASSERT_EQ(dataSet->DeleteBlock(id, 3, 5, true), ZDataResultCode::NoError);
    auto loaded = Reloaded(*dataSet);
    EXPECT_EQ(Points(*loaded).size(), 7u);
    EXPECT_EQ(loaded->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    EXPECT_EQ(Points(*loaded), before);
}

TEST_F(ReloadedDeletion, ADeletionOverTwoSegmentsComesBackIntoBoth)
{
    auto dataSet = MakeDataSet(CountingSegments({5, 5}), &m_owner);
    const std::vector<Point> before = Points(*dataSet);
    QUuid id;
    ASSERT_EQ(dataSet->DeleteBlock(id, 3, 6, true), ZDataResultCode::NoError);
    const QDomElement transactions = SavedTransactions(*dataSet);
    // The block 3 to 6 takes indices 3 and 4 from the first segment and 5 and 6 from the second,
    // so it is saved as two ranges under one id.
    EXPECT_EQ(transactions.elementsByTagName(QStringLiteral("DeletedRange")).count(), 2);
    auto loaded = Reloaded(*dataSet);
    ASSERT_EQ(loaded->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    EXPECT_EQ(Points(*loaded), before);
}

TEST_F(ReloadedDeletion, TextsComeBack)
{
    auto* texts = new ZStringCache(0);
    texts->SetDeleteFileOnClose(true);
    for (const char* text : {"a", "b", "c", "d"})
        texts->AppendString(ZStringDataValue(QString::fromLatin1(text)));
    // Built directly, with numbers as the independent storage and texts as the dependent one.
    ZDataSet dataSet(QUuid::createUuid(), 1, 4095, false, 1, NumberStorage({0, 1, 2, 3}), texts, &m_owner);
    QUuid id;
    // Removes "b" and "c", which must return between "a" and "d" and not at the end.
    ASSERT_EQ(dataSet.DeleteBlock(id, 1, 2, true), ZDataResultCode::NoError);
    auto loaded = Reloaded(dataSet);
    ASSERT_EQ(loaded->RecoverDeletedBlock(id), ZDataResultCode::NoError);
    QStringList read;
    for (unsigned i = 0; i < loaded->GetSampleCount(); ++i) {
        ZStringDataValue text;
        EXPECT_EQ(loaded->GetDependentValueText(i, text), ZDataResultCode::NoError);
        read << text.GetText();
    }
    EXPECT_EQ(read, (QStringList{"a", "b", "c", "d"}));
}

}  // namespace
