/*
 * Checks how the repository writes its sources to XML and reads them back. Most tests save into a
 * DOM element, replace the repository by a fresh one, load the element and look the columns up by
 * id; others load hand-written elements to reach the skipped, logged and kept cases. The later
 * tests add constant definitions and check how they combine with constants from a workbook. The
 * repository is a single process-wide instance, so pointers to its columns end with a restart and
 * only copied ids carry over.
 */
#include <gtest/gtest.h>

#include "core/events/ZDelegate.h"
#include "core/text/ZLocaleSettings.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculated/ZDataParameterCalculationMeasurement.h"
#include "data/calculated/ZModelRangeMeasurement.h"
#include "data/measurements/single/ZExperimentalConstant.h"
#include "data/measurements/independent/ZIndexMeasurement.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/measurements/video/ZSnapshotMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/measurements/video/ZVideoAnalysisMeasurement.h"
#include "data/measurements/video/ZVideoDataSource.h"
#include "data/measurements/video/ZVideoSnapshotDataSource.h"
#include "data/repository/RepositoryFixture.h"
#include "data/storage/StagingFolder.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "support/LogCapture.h"

#include <QtCore/QStringList>
#include <QtCore/QTextStream>
#include <QtXml/QDomDocument>

#include <functional>

namespace {

using TestSupport::LogCapture;

class RepositoryXmlTest : public TestSupport::RepositoryTest {
protected:
    // The "DataRepository" element a save writes now.
    QDomElement Save()
    {
        // Each save starts a new document and lets go of the one a former Save or Parse left here.
        // The tests are done with an earlier element before they call either again.
        m_document = QDomDocument();
        QDomElement root = m_document.createElement(QStringLiteral("Workbook"));
        m_document.appendChild(root);
        QDomElement element = m_document.createElement(QStringLiteral("DataRepository"));
        root.appendChild(element);
        repository->SaveToXml(element);
        return element;
    }
    // A repository as the data engine starts it, which is what the
    // container's reset leaves before a load.
    void Restart()
    {
        // Create follows Destroy because a restart needs a new instance, and the fixture's pointer
        // must be fetched again as the old one is gone. Columns and constant definitions added
        // before do not carry over.
        ZDataRepository::Destroy();
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
    }
    QDomElement Parse(const QString& text)
    {
        m_document = QDomDocument();
        // EXPECT is used since googletest's ASSERT macros cannot stand in a function that returns
        // a value; a malformed text is reported here and the caller still goes on.
        EXPECT_TRUE(m_document.setContent(text));
        return m_document.documentElement();
    }
    // Lists the direct child elements in document order, so comparing the result checks the order
    // of the saved parts as well as their presence.
    static QStringList ChildTags(const QDomElement& element)
    {
        QStringList tags;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            tags << child.tagName();
        return tags;
    }
    // EUID and type of every live source, in registry order.
    QStringList LiveSources() const
    {
        // Deleted sources stay in the registry and are left out here. Two equal lists mean the
        // same ids and types in the same order, but say nothing of names or data.
        QStringList sources;
        for (const ZDataSource* source : repository->GetDataSources())
            if (!source->IsDeleted())
                sources << QStringLiteral("%1 %2").arg(source->GetDataSourceType()).arg(source->GetEUID().toString());
        return sources;
    }
    // The live constants in registry order, which the tests index by position. The pointers belong
    // to the current repository and must not be used after a restart.
    QList<ZExperimentalConstant*> Constants() const
    {
        QList<ZExperimentalConstant*> constants;
        for (ZDataSource* source : repository->GetDataSources())
            if (auto* constant = dynamic_cast<ZExperimentalConstant*>(source); constant && !source->IsDeleted())
                constants << constant;
        return constants;
    }

    // Held by the fixture so that the elements Save and Parse return keep their document while a
    // test works with them.
    QDomDocument m_document;
};

TEST_F(RepositoryXmlTest, BuiltInsOnlyRoundTripWritesTheFrameAndLoadingChangesNoSource)
{
    const QDomElement saved = Save();
    // The repository has built-in sources, yet no "DataSource" element appears for them: only the
    // fixed parts are written, in this order.
    EXPECT_EQ(ChildTags(saved), (QStringList{"SelectionManager", "MasterTimeMeasurement", "MasterDateTimeMeasurement",
                                             "DataTimerMeasurement", "RunParameters"}));
    const QString trial = saved.attribute(QStringLiteral("CurrentTrialID"));
    EXPECT_TRUE(trial.startsWith('{') && trial.endsWith('}')) << trial.toStdString();
    EXPECT_EQ(trial, repository->GetCurrentTrialId().toString());
    // The load goes into the same repository without a restart, so a built-in made a second time
    // would lengthen the list.
    const QStringList before = LiveSources();
    repository->LoadFromXml(saved);
    EXPECT_EQ(LiveSources(), before);
    EXPECT_EQ(repository->GetUnrestoredSourceCount(), 0);
}

TEST_F(RepositoryXmlTest, SavesLivePersistentColumnsOnceAndClearsTheWrittenMarks)
{
    // Of the three columns only this one is both live and persistent. The next is deleted and the
    // last is marked as not persistent, so neither may be written.
    const QUuid kept = repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("Kept"), 1, false).GetEUID();
    const QUuid deleted =
        repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("Deleted"), 1, false).GetEUID();
    ASSERT_TRUE(repository->DeleteDataSource(deleted, true));
    const QUuid transient =
        repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("Transient"), 1, false).GetEUID();
    repository->FindDataSource(transient)->SetPersistent(false);

    const QDomElement saved = Save();
    QStringList written;
    for (QDomElement child = saved.firstChildElement(QStringLiteral("DataSource")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("DataSource"))) {
        written << child.attribute(QStringLiteral("EUID"));
        EXPECT_EQ(child.attribute(QStringLiteral("DataMeasSourceType")), QStringLiteral("1001"));
        EXPECT_EQ(child.attribute(QStringLiteral("MeasurementIsVirtual")), QStringLiteral("FALSE"));
    }
    EXPECT_EQ(written, QStringList{kept.toString()});
    // The marks belong to a single save and have to be gone from the live sources once it has
    // ended.
    for (const ZDataSource* source : repository->GetDataSources())
        if (!source->IsDeleted()) {
            EXPECT_FALSE(source->IsWritten()) << source->GetDataSourceType();
        }
    // Four fixed elements take the positions 0 to 3, so the first column stands at 4, ahead of
    // "RunParameters".
    EXPECT_EQ(ChildTags(saved).indexOf("DataSource"), 4);
}

TEST_F(RepositoryXmlTest, UserColumnsComeBackIntoARestartedRepository)
{
    const QUuid euid = repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("Notes"), 1, false).GetEUID();
    const QDomElement saved = Save();
    Restart();
    // Shows that the restart really removed the column, so finding it below can only be the work
    // of the load.
    ASSERT_EQ(repository->FindDataSource(euid), nullptr);
    repository->LoadFromXml(saved);
    const ZDataSource* loaded = repository->FindDataSource(euid);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetLongName(), QStringLiteral("Notes"));
    EXPECT_EQ(loaded->GetDataSourceType(), ZDataSourceType::UserEnteredData);
}

// The null id means "no source" and every null id matches every other one:
// a column saved without an id, or with the null one, comes back with its
// data sets under a fresh id of its own, and two such columns never match.
TEST_F(RepositoryXmlTest, ColumnsWithoutAnIdComeBackUnderFreshIdsThatMatchNothing)
{
    // The column's storages live in the staging folder.
    TestSupport::StagingFolder staging;
    const QUuid euid = repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("Notes"), 2, false).GetEUID();
    auto* column = dynamic_cast<ZUserEnteredDataMeasurement*>(repository->FindDataSource(euid));
    ASSERT_NE(column, nullptr);
    QUuid dataSetId;
    // The id is filled in by the call; it is used further down to recognise the data set in the
    // loaded columns.
    column->CreateNextDataSet(dataSetId, QStringLiteral("Set 1"));
    ASSERT_EQ(column->GetDataEdit(dataSetId)->AppendStringPoint(ZDataValue(0.0), ZStringDataValue(QStringLiteral("kept"))),
              ZDataResultCode::NoError);
    QDomElement saved = Save();
    QDomElement missing = saved.firstChildElement(QStringLiteral("DataSource"));
    ASSERT_EQ(missing.attribute(QStringLiteral("EUID")), euid.toString());
    // The deep copy is taken before the id is removed, so both elements describe the same column
    // and data set. One then lacks the attribute and the other carries the null id, which covers
    // both ways of having no id.
    QDomElement nullId = missing.cloneNode(true).toElement();
    missing.removeAttribute(QStringLiteral("EUID"));
    nullId.setAttribute(QStringLiteral("EUID"), QUuid().toString());
    // Placed right behind the original, so that the two are neighbours among the saved columns.
    saved.insertAfter(nullId, missing);

    Restart();
    LogCapture log;
    repository->LoadFromXml(saved);
    // One warning for each of the two elements.
    EXPECT_EQ(log.Messages(QtWarningMsg).filter(QStringLiteral("has no EUID; it takes the fresh id")).size(), 2);
    QList<ZUserEnteredDataMeasurement*> loaded;
    for (ZDataSource* source : repository->GetDataSources())
        if (auto* user = dynamic_cast<ZUserEnteredDataMeasurement*>(source))
            loaded << user;
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(repository->FindDataSource(QUuid()), nullptr);
    // Two tokens with null ids match whatever the flags are. Had the columns kept the null id,
    // this call would return true and the two would pass for one source.
    EXPECT_FALSE(repository->TokensMatch(loaded[0]->GetDataToken(), loaded[1]->GetDataToken(),
                                         ZDataRepository::MatchSameSource));
    // Both columns must have a new id, be found under it and still own the data set, although the
    // two data sets came from one original and share their id.
    for (ZUserEnteredDataMeasurement* user : loaded) {
        EXPECT_FALSE(user->GetEUID().isNull());
        EXPECT_NE(user->GetEUID(), euid);
        EXPECT_EQ(repository->FindDataSource(user->GetEUID()), user);
        EXPECT_EQ(user->GetLongName(), QStringLiteral("Notes"));
        // Its data set came along.
        EXPECT_NE(user->GetDataSetByID(dataSetId), nullptr);
    }
    EXPECT_EQ(repository->GetUnrestoredSourceCount(), 0);

    // The next save writes the fresh ids.
    QStringList written;
    // The ids are compared in order too: the save writes the columns in the order in which the
    // registry lists them.
    const QDomElement again = Save();
    for (QDomElement child = again.firstChildElement(QStringLiteral("DataSource")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("DataSource")))
        written << child.attribute(QStringLiteral("EUID"));
    EXPECT_EQ(written, (QStringList{loaded[0]->GetEUID().toString(), loaded[1]->GetEUID().toString()}));
}

TEST_F(RepositoryXmlTest, TheRowIndexCountsTheColumnsTheLoadBroughtBack)
{
    const QUuid euid = QUuid::createUuid();
    auto* constant = new ZExperimentalConstant(euid, true);
    constant->SetLongName(QStringLiteral("Mass"));
    repository->AddDataSource(constant);
    const QDomElement saved = Save();
    Restart();
    // The index column is a built-in of the new repository, so it is there before the load and is
    // not what the load brings back.
    auto* index = dynamic_cast<ZIndexMeasurement*>(repository->FindDataSource(repository->GetMasterIndexToken().GetEUID()));
    ASSERT_NE(index, nullptr);
    // Read before the load to fix the starting point: a count that missed the added constant would
    // still be 0 afterwards.
    const unsigned before = index->GetRowCount();
    repository->LoadFromXml(saved);
    ASSERT_NE(repository->FindDataSource(euid), nullptr);
    // A constant alone makes one row once the load's batch has ended.
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(index->GetRowCount(), 1u);
}

TEST_F(RepositoryXmlTest, ElementsOfUnsavedOrUnknownKindsAreSkippedSilently)
{
    // Covers known codes that are not loaded from such an element, an unknown code, a text that is
    // no number and a missing type. None of them may create a source or cause a log entry.
    const struct {
        const char* name;
        const char* attributes;
    } cases[] = {
        {"time", R"(DataMeasSourceType="1002")"},
        {"cross-run", R"(DataMeasSourceType="1018")"},
        {"not a number", R"(DataMeasSourceType="abc")"},
        {"missing type", R"(LongName="x")"},
        {"unknown code", R"(DataMeasSourceType="4711")"},
        {"data timer", R"(DataMeasSourceType="1004")"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const QStringList before = LiveSources();
        LogCapture log;
        // Every element gets a valid id of its own, so the type is what makes the load pass over
        // it. Both placeholders are filled in one call, which keeps a percent sign in the first
        // text from being taken for the second.
        repository->LoadFromXml(Parse(QStringLiteral(R"(<DataRepository><DataSource %1 EUID="%2"/></DataRepository>)")
                                          .arg(QString::fromLatin1(entry.attributes), QUuid::createUuid().toString())));
        EXPECT_EQ(LiveSources(), before);
        // Skipped elements are not kept for the next save either, in contrast to a sensor element
        // whose live column is not there.
        EXPECT_EQ(repository->GetUnrestoredSourceCount(), 0);
        EXPECT_FALSE(log.Contains(QStringLiteral("ZDataRepository::LoadDataSources")));
    }
}

TEST_F(RepositoryXmlTest, VideoAndSnapshotColumnsComeBackIntoARestartedRepository)
{
    // No column with this id is registered, so the snapshot column has to come back without the
    // one it refers to.
    const QUuid base = QUuid::createUuid();
    const struct {
        int type;
        // A function instead of a ready object, so that each column is made only when its turn
        // comes, after the restart.
        std::function<ZDataSource*()> make;
    } cases[] = {
        {ZDataSourceType::Video, [] { return new ZVideoDataSource(QUuid::createUuid()); }},
        {ZDataSourceType::VideoSnapshot, [] { return new ZVideoSnapshotDataSource(QUuid::createUuid()); }},
        {ZDataSourceType::VideoAnalysis, [] { return new ZVideoAnalysisMeasurement(QUuid::createUuid(), 1, 1); }},
        {ZDataSourceType::Snapshot, [base] { return new ZSnapshotMeasurement(QUuid::createUuid(), 69, base, 1); }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.type);
        // Starts each case from the built-ins alone, so that a column of the case before cannot
        // end up in this save.
        Restart();
        ZDataSource* column = entry.make();
        column->SetLongName(QStringLiteral("Saved %1").arg(entry.type));
        // Copied now because the column goes away with the restart below, while the id is needed
        // for the lookup after it.
        const QUuid euid = column->GetEUID();
        ASSERT_TRUE(repository->AddDataSourceObject(column));
        const QDomElement saved = Save();
        Restart();
        repository->LoadFromXml(saved);
        const ZDataSource* loaded = repository->FindDataSource(euid);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetDataSourceType(), entry.type);
        EXPECT_EQ(loaded->GetLongName(), QStringLiteral("Saved %1").arg(entry.type));
        EXPECT_EQ(repository->GetUnrestoredSourceCount(), 0);
    }
}

TEST_F(RepositoryXmlTest, CalculatedColumnsComeBackIntoARestartedRepositoryAsTheirOwnKind)
{
    const struct {
        int type;
        // Takes the repository as an argument because each case runs on a new instance; a
        // reference captured when the table is built would point to the old one.
        std::function<ZDataSource*(ZDataRepository&)> make;
        // The class check and the type check complete each other: run and trial parameter
        // calculations share one class, so only the type code tells these two apart after loading.
        std::function<bool(const ZDataSource*)> isItsClass;
    } cases[] = {
        {ZDataSourceType::ModelRange,
         [](ZDataRepository& r) { return dynamic_cast<ZDataSource*>(r.CreateModelRangeMeasurement(QString(), 0.0, 4.0, 4)); },
         [](const ZDataSource* s) { return dynamic_cast<const ZModelRangeMeasurement*>(s) != nullptr; }},
        {ZDataSourceType::Calculation,
         [](ZDataRepository& r) { return dynamic_cast<ZDataSource*>(r.CreateCalculationMeasurement(QString())); },
         [](const ZDataSource* s) { return dynamic_cast<const ZCalculationMeasurement*>(s) != nullptr; }},
        {ZDataSourceType::RunParameterCalculation,
         [](ZDataRepository&) {
             // The class serves two kinds, so the wanted one is passed to the constructor.
             return new ZDataParameterCalculationMeasurement(QUuid::createUuid(),
                                                             ZDataSourceType::RunParameterCalculation);
         },
         [](const ZDataSource* s) { return dynamic_cast<const ZDataParameterCalculationMeasurement*>(s) != nullptr; }},
        {ZDataSourceType::TrialParameterCalculation,
         [](ZDataRepository&) {
             return new ZDataParameterCalculationMeasurement(QUuid::createUuid(),
                                                             ZDataSourceType::TrialParameterCalculation);
         },
         [](const ZDataSource* s) { return dynamic_cast<const ZDataParameterCalculationMeasurement*>(s) != nullptr; }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.type);
        Restart();
        ZDataSource* column = entry.make(*repository);
        ASSERT_NE(column, nullptr);
        column->SetLongName(QStringLiteral("Computed %1").arg(entry.type));
        const QUuid euid = column->GetEUID();
        // A null id would be replaced by a fresh one on loading, and the lookup by the old id
        // would then fail.
        ASSERT_FALSE(euid.isNull());
        ASSERT_TRUE(repository->AddDataSourceObject(column));
        const QDomElement saved = Save();
        Restart();
        LogCapture log;
        repository->LoadFromXml(saved);
        const ZDataSource* loaded = repository->FindDataSource(euid);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(entry.isItsClass(loaded));
        EXPECT_EQ(loaded->GetDataSourceType(), entry.type);
        EXPECT_EQ(loaded->GetLongName(), QStringLiteral("Computed %1").arg(entry.type));
        EXPECT_EQ(repository->GetUnrestoredSourceCount(), 0);
        // Beyond coming back, the columns must load without an entry from the loading step in the
        // log.
        EXPECT_FALSE(log.Contains(QStringLiteral("ZDataRepository::LoadDataSources")));
    }
}

// The video side makes its sources from the camera list; the workbook's
// element then loads into the live one instead of making a second.
TEST_F(RepositoryXmlTest, AVideoElementLoadsIntoItsLiveSource)
{
    auto* live = new ZVideoDataSource(QUuid::createUuid());
    ASSERT_TRUE(repository->AddDataSourceObject(live));
    // Counted after the live source was added, so a second source made from the element would show
    // as one more.
    const int before = LiveSources().size();
    repository->LoadFromXml(Parse(
        QStringLiteral(R"(<DataRepository><DataSource DataMeasSourceType="200" EUID="%1" LongName="Camera"/></DataRepository>)")
            .arg(live->GetEUID().toString())));
    EXPECT_EQ(LiveSources().size(), before);
    // The check goes through the old pointer, which proves that the element was read into the
    // existing object and not into a replacement.
    EXPECT_EQ(live->GetLongName(), QStringLiteral("Camera"));
}

TEST_F(RepositoryXmlTest, ASensorElementWithoutItsLiveColumnIsLoggedKeptAndSavedBackUnchanged)
{
    // The additional attribute and the nested data set are there to show that the whole element is
    // kept, and not just the values a sensor column would read.
    const QString element = QStringLiteral(
        R"(<DataSource DataMeasSourceType="1000" MeasurementIsVirtual="FALSE" EUID="%1" LongName="Pressure" Extra="kept"><DataSet Name="Run 1"/></DataSource>)")
                                .arg(QUuid::createUuid().toString());
    LogCapture log;
    repository->LoadFromXml(Parse(QStringLiteral("<DataRepository>%1</DataRepository>").arg(element)));
    // The message carries the element's long name, and it has to appear exactly once for the one
    // column.
    EXPECT_EQ(log.Count(QStringLiteral("Unable to find opened Repository sensor measurement Pressure in the DROSK!")), 1);
    EXPECT_EQ(repository->GetUnrestoredSourceCount(), 1);

    const QDomElement saved = Save();
    const QDomElement written = saved.firstChildElement(QStringLiteral("DataSource"));
    ASSERT_FALSE(written.isNull());
    QString text;
    QTextStream stream(&text);
    // An indent of -1 makes Qt write the element without added line breaks or spaces, so the texts
    // can be compared directly.
    written.save(stream, -1);
    // The expected text passes through the same parser and writer as the saved one. Differences in
    // how Qt writes an element then cancel out and only a change in content fails the comparison.
    QDomDocument expected;
    expected.setContent(element);
    QString expectedText;
    QTextStream expectedStream(&expectedText);
    expected.documentElement().save(expectedStream, -1);
    EXPECT_EQ(text, expectedText);
    // After the live sources, before the run parameters.
    EXPECT_EQ(ChildTags(saved).last(), QStringLiteral("RunParameters"));
}

TEST_F(RepositoryXmlTest, AnUnrestoredElementOutlivesTheDocumentItWasLoadedFrom)
{
    {
        // Local to the inner block: the document is gone before the save below, so the repository
        // cannot lean on the caller to keep the element usable.
        QDomDocument workbook;
        ASSERT_TRUE(workbook.setContent(QStringLiteral(
            R"(<DataRepository><DataSource DataMeasSourceType="1000" EUID="%1" LongName="Pressure" Extra="kept"/></DataRepository>)")
                                            .arg(QUuid::createUuid().toString())));
        repository->LoadFromXml(workbook.documentElement());
    }
    // The element stays valid after this statement because the document it belongs to is a member
    // of the fixture.
    const QDomElement written = Save().firstChildElement(QStringLiteral("DataSource"));
    EXPECT_EQ(written.attribute(QStringLiteral("LongName")), QStringLiteral("Pressure"));
    EXPECT_EQ(written.attribute(QStringLiteral("Extra")), QStringLiteral("kept"));
}

TEST_F(RepositoryXmlTest, ASensorElementIsLoadedIntoItsLiveColumn)
{
    const QUuid euid = QUuid::createUuid();
    // A live sensor column with the element's id is what separates this case from the kept ones:
    // the element is read into it and nothing is left over.
    auto* live = Add<ZSensorMeasurement>(euid);
    repository->LoadFromXml(Parse(QStringLiteral(
        R"(<DataRepository><DataSource DataMeasSourceType="1000" EUID="%1" LongName="Loaded name"/></DataRepository>)")
                                      .arg(euid.toString())));
    EXPECT_EQ(live->GetLongName(), QStringLiteral("Loaded name"));
    EXPECT_EQ(repository->GetUnrestoredSourceCount(), 0);
}

TEST_F(RepositoryXmlTest, AVirtualSensorWithoutItsRealColumnIsLoggedAndKept)
{
    // The id given for the real sensor is freshly made and belongs to no column. The virtual
    // column is then not created, and its element is counted as unrestored so that it is not lost.
    const QString text = QStringLiteral(
        R"(<DataRepository><DataSource DataMeasSourceType="1000" MeasurementIsVirtual="TRUE" EUID="%1" LongName="Copy" RealSensorMeasurementID="%2"/></DataRepository>)")
                             .arg(QUuid::createUuid().toString(), QUuid::createUuid().toString());
    const QStringList before = LiveSources();
    LogCapture log;
    repository->LoadFromXml(Parse(text));
    EXPECT_TRUE(log.Contains(QStringLiteral("Unable to find real measurement in Repository sensor measurements list: ")));
    EXPECT_EQ(LiveSources(), before);
    EXPECT_EQ(repository->GetUnrestoredSourceCount(), 1);
}

TEST_F(RepositoryXmlTest, AVirtualSensorColumnIsWrittenAsVirtual)
{
    const QUuid real = QUuid::createUuid();
    // The real column is made from its id alone, the copy from its own id and that of the real
    // one. The second id is what makes the save write "TRUE".
    Add<ZSensorMeasurement>(real);
    const QUuid copy = QUuid::createUuid();
    Add<ZSensorMeasurement>(copy, real);
    const QDomElement saved = Save();
    QStringList flags;
    for (QDomElement child = saved.firstChildElement(QStringLiteral("DataSource")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("DataSource")))
        flags << child.attribute(QStringLiteral("MeasurementIsVirtual"));
    EXPECT_EQ(flags, (QStringList{"FALSE", "TRUE"}));
}

TEST_F(RepositoryXmlTest, ALiveColumnThatCameMeanwhileIsNotWrittenTwice)
{
    const QUuid euid = QUuid::createUuid();
    repository->LoadFromXml(Parse(QStringLiteral(
        R"(<DataRepository><DataSource DataMeasSourceType="1000" EUID="%1" LongName="Late"/></DataRepository>)")
                                      .arg(euid.toString())));
    ASSERT_EQ(repository->GetUnrestoredSourceCount(), 1);
    // Now two candidates carry the same id, the kept element and this live column. The save may
    // write just one of them, or the next load would meet the id twice.
    Add<ZSensorMeasurement>(euid);
    int written = 0;
    const QDomElement saved = Save();
    for (QDomElement child = saved.firstChildElement(QStringLiteral("DataSource")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("DataSource")))
        written += child.attribute(QStringLiteral("EUID")) == euid.toString() ? 1 : 0;
    EXPECT_EQ(written, 1);
}

TEST_F(RepositoryXmlTest, TheCurrentTrialComesFromItsAttributeOrIsTrialOne)
{
    const QUuid first = repository->CreateTrial(1, QStringLiteral("First"));
    ASSERT_FALSE(first.isNull());
    // No trial is made with this id, yet the load is expected to take it over as it stands.
    const QUuid other = QUuid::createUuid();
    // An unreadable id gives the null id and does not fall back to trial one; only a missing
    // attribute does that. The cases share one repository, so the last one must also move the
    // current trial from null back to the first.
    const struct {
        const char* name;
        QString element;
        QUuid expected;
    } cases[] = {
        {"braced", QStringLiteral(R"(<DataRepository CurrentTrialID="%1"/>)").arg(other.toString()), other},
        {"without braces",
         QStringLiteral(R"(<DataRepository CurrentTrialID="%1"/>)").arg(other.toString(QUuid::WithoutBraces)), other},
        {"unparsable", QStringLiteral(R"(<DataRepository CurrentTrialID="not an id"/>)"), QUuid()},
        {"missing", QStringLiteral("<DataRepository/>"), first},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        repository->LoadFromXml(Parse(entry.element));
        EXPECT_EQ(repository->GetCurrentTrialId(), entry.expected);
    }
}

// The repository's deletion events: whether each may be undone.
class DeletionRecord final : public ZEventHandlerHost {
public:
    // Subscribes on construction, so a test creates the record only after the deletions it does
    // not want to see.
    explicit DeletionRecord(ZData::IRepository& repository)
    {
        repository.DataSourceDeleted.AddHandler(
            ZTwoArgDelegate<DeletionRecord, DeletionRecord, ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs&>(
                this, &DeletionRecord::OnDeleted));
    }
    // One entry per deletion event, so the length of the list also tells how many sources were
    // deleted.
    QList<bool> keptForUndelete;

private:
    void OnDeleted(ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs& args)
    {
        keptForUndelete << args.keptForUndelete;
    }
};

// Builds on the XML fixture because the constants are checked both alone and through a save, a
// restart and a load.
class RepositoryConstantsTest : public RepositoryXmlTest {
protected:
    void AddDefinitions()
    {
        // A definition alone makes no column; that happens in InstantiateConstantDefinitions. The
        // numbers 7, 3 and 12 come back as constant type, generic type and base unit, while the
        // second definition gives its unit as text.
        repository->AddConstantDefinition(7, QStringLiteral("Gravity"), QStringLiteral("g"), ZDataValue(9.81), 3, 12);
        repository->AddConstantDefinitionWithUnitText(8, QStringLiteral("Drops"), QString(), ZDataValue(2.0),
                                                      QStringLiteral("drops"));
    }
};

TEST_F(RepositoryConstantsTest, DefinitionsAreInstantiatedOnceWithTheirNamesAndUnits)
{
    AddDefinitions();
    repository->InstantiateConstantDefinitions();
    // The second call must find the constants of the first and add nothing, so two definitions
    // still give two constants and not four.
    repository->InstantiateConstantDefinitions();
    const QList<ZExperimentalConstant*> constants = Constants();
    ASSERT_EQ(constants.size(), 2);
    EXPECT_EQ(constants[0]->GetLongName(), QStringLiteral("Gravity"));
    EXPECT_EQ(constants[0]->GetSymbolName(), QStringLiteral("g"));
    EXPECT_EQ(constants[0]->GetConstantType(), 7);
    EXPECT_EQ(constants[0]->GetGenericType(), 3);
    EXPECT_EQ(constants[0]->GetBaseUnit(), 12);
    EXPECT_FALSE(constants[0]->IsUserDefined());
    // The definition with a unit text was given no generic type or base unit, and its constant
    // reports these fixed values instead.
    EXPECT_EQ(constants[1]->GetGenericType(), 1000);
    EXPECT_EQ(constants[1]->GetBaseUnit(), 0x8000);
}

TEST_F(RepositoryConstantsTest, TwoDefinitionsOfOneIdMakeTwoConstantsAndUserConstantsBlockNone)
{
    repository->AddConstantDefinition(5, QStringLiteral("A"), QString(), ZDataValue(1.0), 1, 1);
    repository->AddConstantDefinition(5, QStringLiteral("B"), QString(), ZDataValue(2.0), 1, 1);
    auto* user = Add<ZExperimentalConstant>(QUuid::createUuid(), true);
    // The user's constant has the same type number as both definitions. It must not count as an
    // instance of either, so the total is one plus two, that is 3, and a repeated call leaves it
    // at 3.
    user->SetConstantType(5);
    repository->InstantiateConstantDefinitions();
    EXPECT_EQ(Constants().size(), 3);
    repository->InstantiateConstantDefinitions();
    EXPECT_EQ(Constants().size(), 3);
}

TEST_F(RepositoryConstantsTest, LoadReplacesTheDefinitionsConstantsByTheWorkbooksOnes)
{
    AddDefinitions();
    repository->InstantiateConstantDefinitions();
    const QList<ZExperimentalConstant*> made = Constants();
    ASSERT_EQ(made.size(), 2);
    // Copied before the restart, which ends the life of the constants that the list points to.
    const QUuid savedGravity = made[0]->GetEUID();
    const QDomElement saved = Save();
    Restart();
    // The new repository starts without definitions. Instantiating them again gives two constants
    // with ids of their own, which the load then has to replace.
    AddDefinitions();
    repository->InstantiateConstantDefinitions();
    DeletionRecord deletions(*repository);
    repository->LoadFromXml(saved);
    // Both constants made from the definitions are deleted by the load, and neither deletion is
    // kept for undelete.
    EXPECT_EQ(deletions.keptForUndelete, (QList<bool>{false, false}));
    const QList<ZExperimentalConstant*> loaded = Constants();
    // Two and not four: the saved constants take the place of the instantiated ones. The first
    // one's id then shows that it came from the workbook.
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0]->GetEUID(), savedGravity);
}

TEST_F(RepositoryConstantsTest, AnUnnamedSavedConstantTakesItsDefinitionsNameUnlessNamesAreLocalised)
{
    AddDefinitions();
    // The element has no name or symbol and is marked as not user-defined, so these can only come
    // from a definition with the same constant type.
    const QString element = QStringLiteral(
        R"(<DataRepository><DataSource DataMeasSourceType="100" EUID="%1" ConstantType="%2" IsUserDefined="FALSE"/></DataRepository>)");
    // The setting is the process's: the tests after this one find it as it was.
    const bool localisedBefore = ZLocaleSettings::Instance().UsesLocalizedNames();
    for (const bool localised : {false, true}) {
        SCOPED_TRACE(localised);
        ZLocaleSettings::Instance().SetUseLocalizedNames(localised);
        const QUuid euid = QUuid::createUuid();
        // Type 7 is the gravity definition. Without localised names the constant becomes "Gravity"
        // with symbol "g"; with them both stay empty.
        repository->LoadFromXml(Parse(element.arg(euid.toString()).arg(7)));
        const ZDataSource* constant = repository->FindDataSource(euid);
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(constant->GetLongName(), localised ? QString() : QStringLiteral("Gravity"));
        EXPECT_EQ(constant->GetSymbolName(), localised ? QString() : QStringLiteral("g"));
    }
    // Names are filled in again from here on, so an empty name for type 99 comes from the lack of
    // a matching definition and not from the setting.
    ZLocaleSettings::Instance().SetUseLocalizedNames(false);
    const QUuid orphan = QUuid::createUuid();
    repository->LoadFromXml(Parse(element.arg(orphan.toString()).arg(99)));
    // A constant without a definition is still loaded; it just has no name to take.
    ASSERT_NE(repository->FindDataSource(orphan), nullptr);
    EXPECT_TRUE(repository->FindDataSource(orphan)->GetLongName().isEmpty());
    ZLocaleSettings::Instance().SetUseLocalizedNames(localisedBefore);
}

}  // namespace
