// The snapshot viewer over the real repository: a picture column whose runs
// hold tiny images written into a temporary staging "images" folder.
#include "app/viewmodels/video/VideoSnapshotViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/support/BackEndFixture.h"
#include "app/viewmodels/ViewModelAsk.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/video/IVideoDataSource.h"
#include "data/measurements/video/IVideoSnapshotDataSource.h"
#include "data/measurements/video/ZVideoSnapshotSet.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "core/text/ZTimeFormatter.h"
#include "data/storage/StagingFolder.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtXml/QDomDocument>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns a whole answer into one string, so a test comparing it also fails on a member too many or
// too few. The expected texts in this file list members in ASCII order of their names, capitals
// before small letters; a new expected text has to follow that order.
std::string SnapshotJsonText(const JsonValue& value)
{
    std::string out;
    WriteJson(value, out);
    return out;
}

// Gives a default JsonValue when the value is no object or lacks the key, so lookups can be
// chained and a wrong answer shows as a failed expectation instead of an exception from at(). Two
// absent members both give that default, so compare at least one of them with a known value.
JsonValue SnapshotMember(const JsonValue& value, const std::string& key)
{
    if (!value.IsObject() || !value.AsObject().contains(key))
        return JsonValue();
    return value.AsObject().at(key);
}

class VideoSnapshotViewModelTest : public AppTestSupport::BackEndFixture {
protected:
    bool WithDatasheets() const override { return true; }
    void SetUp() override
    {
        // The base set-up has to run first, since the lambda already needs the engine and the
        // repository. A fatal assertion leaves just the lambda, but gtest then skips the test body
        // because the failure fell in SetUp.
        BackEndFixture::SetUp();
        OnEngine([this] {
            ASSERT_NE(ZData::IRepository::Instance(), nullptr);
            m_viewer = std::make_unique<VideoSnapshotViewModel>(m_id);
        });
    }
    void TearDown() override
    {
        // The viewer goes on the engine thread, where it was made, and before the base takes down
        // what it was built on: the reverse of SetUp.
        OnEngine([this] { m_viewer.reset(); });
        BackEndFixture::TearDown();
    }

    // Dereferences without a check; SetUp has asserted that the instance exists.
    static ZData::IRepository& Repository() { return *ZData::IRepository::Instance(); }

    JsonValue Ask(const JsonObject& params) { return ViewModelTestSupport::AskOnEngine(*m_viewer, params); }
    bool RaisesRequestError(const JsonObject& params)
    {
        return ViewModelTestSupport::RaisesRequestErrorOnEngine(*m_viewer, params);
    }

    // A picture column without a camera, with run 1 recorded.
    ZData::IVideoDataSource* PictureColumn()
    {
        // The column is kept in m_pictures as well as returned, because RecordRun adds its
        // snapshot set through that member. Calling RecordRun before this would use a null
        // pointer.
        OnEngine([&] {
            m_pictures = Repository().CreateVideoSnapshotDataSource(QStringLiteral("Camera"), true);
            ASSERT_NE(m_pictures, nullptr);
        });
        RecordRun(1);
        return m_pictures;
    }

    // A run recorded, with its picture set as the camera's recording makes it.
    void RecordRun(unsigned run)
    {
        // Sampling starts and stops at once, so the run exists without any time being recorded.
        // The run's id can be looked up by number only after the start has made the run, and the
        // snapshot set is then made under that id.
        OnEngine([&] {
            ZData::IRepositoryRunControl* runs = Repository().GetRunControl();
            runs->StartManualSampling(1, run, QStringLiteral("Run %1").arg(run), 2);
            runs->StopManualSampling();
            const QUuid runId = ZData::IRepository::GetDataParameterManager()->GetRunIDForRunNumber(run);
            m_pictures->GetVideoSnapshotDataSource()->CreateSnapshotSet(runId, static_cast<int>(run));
        });
    }

    static ZVideoSnapshotSet* RunSet(ZData::IVideoDataSource& source, int run)
    {
        // Null stands for two cases: the column has no data set for the run in group 1, or the
        // data set is of another type. AddPictures asserts on the result before using it.
        ZData::IDataInfo* dataSet = source.FindDataSetByGroup(1, run);
        return dataSet != nullptr ? dynamic_cast<ZVideoSnapshotSet*>(dataSet) : nullptr;
    }

    // A width x height picture of the format ("JPG" or "PNG") in the images
    // folder under the name.
    QString WriteImage(const QString& name, int width = 4, int height = 3, const char* format = "JPG")
    {
        // The format argument decides the encoding, not the ending of the name, because
        // QImage::save looks at the name only when no format is given. The save is checked with
        // EXPECT, as ASSERT cannot be used in a function that returns a value.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = m_staging.PathOf(QStringLiteral("images/") + name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    // Adds the pictures (time, name) to the run's set, from the engine
    // thread as the recording does.
    void AddPictures(ZData::IVideoDataSource& source, int run, const std::vector<std::pair<double, QString>>& pictures)
    {
        // Only times and names go into the set; no file is written here. A test that wants the
        // picture announced has to call WriteImage first. The first refused picture ends the loop
        // through the assertion.
        OnEngine([&] {
            ZVideoSnapshotSet* set = RunSet(source, run);
            ASSERT_NE(set, nullptr);
            for (const auto& [time, name] : pictures)
                ASSERT_TRUE(set->AddSnapshot(time, name));
        });
    }

    JsonValue Connect(ZData::IVideoDataSource& source, int run)
    {
        return Ask({{"Function", 2}, {"MeasurementEUID", HandlerParams::EuidText(source.GetEUID())}, {"RunNumber", run}});
    }

    void DrainEvents(const std::string& name)
    {
        // Takes events of the name until 100 ms pass without one, so each call lasts at least that
        // long. Needed before checking for a push, or one left from an earlier step would be taken
        // for the new one.
        while (m_page->WaitEvent(name, 100).has_value()) {
        }
    }

    TestSupport::StagingFolder m_staging;
    // Pushes of this viewer carry this id as their sender. gtest builds a new fixture for each
    // test, so the id and the staging folder are new each time too.
    QUuid m_id = QUuid::createUuid();
    std::unique_ptr<VideoSnapshotViewModel> m_viewer;
    // Not owned here, and null until PictureColumn has run.
    ZData::IVideoDataSource* m_pictures = nullptr;
};

// ---- requests and their keys ----

TEST_F(VideoSnapshotViewModelTest, RequestsWithoutAFunctionStayTrueAndTheOthersAnswerObjects)
{
    EXPECT_EQ(Ask({}), JsonValue(true));
    // The function number given as text counts as no function: the answer is true, not the answer
    // of function 5 and not an error.
    EXPECT_EQ(Ask({{"Function", "5"}}), JsonValue(true));
    // Numbers the viewer has no action for, a negative one among them, give an empty object rather
    // than true or a request error.
    for (int function : {3, 8, 12, -4}) {
        SCOPED_TRACE(function);
        EXPECT_EQ(SnapshotJsonText(Ask({{"Function", function}})), "{}");
    }
    // Not connected: a read has no snapshot, the times and runs nothing.
    EXPECT_EQ(SnapshotJsonText(Ask({{"Function", 6}})), R"({"hasSnapshot":false})");
    EXPECT_EQ(SnapshotJsonText(Ask({{"Function", 10}})), "{}");
    EXPECT_EQ(SnapshotJsonText(Ask({{"Function", 11}})), "{}");
    // No picture column at all.
    EXPECT_EQ(SnapshotJsonText(Ask({{"Function", 1}})), "{}");
}

TEST_F(VideoSnapshotViewModelTest, RequiredMembersMissingOrMistypedRaiseTheRequestError)
{
    // Each row spoils one member. In order: no id, a number as id, a run number as text, no
    // CurrentTime, a boolean as CurrentTime, and a time as text.
    const std::vector<JsonObject> cases = {
        {{"Function", 2}, {"RunNumber", 1}},
        {{"Function", 2}, {"MeasurementEUID", 5}, {"RunNumber", 1}},
        {{"Function", 2}, {"MeasurementEUID", "{00000000-0000-0000-0000-000000000001}"}, {"RunNumber", "1"}},
        {{"Function", 4}},
        {{"Function", 5}, {"CurrentTime", true}},
        {{"Function", 9}, {"SnapshotTime", "1.0"}},
    };
    for (const JsonObject& params : cases) {
        SCOPED_TRACE(SnapshotJsonText(params));
        EXPECT_TRUE(RaisesRequestError(params));
    }
    // A refused request leaves the viewer as it was: -1 is the index before any picture is shown.
    EXPECT_EQ(m_viewer->GetCurrentIndex(), -1);
}

TEST_F(VideoSnapshotViewModelTest, AnIdThatNamesNoPictureColumnAnswersTheNullIdAndRunZero)
{
    // The id is present and is a string, so this is no request error even though the text is not
    // an id. The answer says instead that nothing was connected.
    EXPECT_EQ(SnapshotJsonText(Ask({{"Function", 2}, {"MeasurementEUID", "not an id"}, {"RunNumber", 1}})),
              R"({"MeasurementEUID":"{00000000-0000-0000-0000-000000000000}","RunNumber":0})");
    EXPECT_TRUE(m_viewer->GetMeasurementEUID().isNull());
}

// ---- connecting ----

TEST_F(VideoSnapshotViewModelTest, ConnectingAnswersTheColumnAndRunAndTellsThePage)
{
    ZData::IVideoDataSource* source = PictureColumn();
    // Function 1 names neither column nor run; the viewer finds the one column and its one run by
    // itself.
    const JsonValue answer = Ask({{"Function", 1}});
    EXPECT_EQ(SnapshotMember(answer, "MeasurementEUID"), JsonValue(HandlerParams::EuidText(source->GetEUID())));
    EXPECT_EQ(SnapshotMember(answer, "MeasurementName"), JsonValue("Camera"));
    EXPECT_EQ(SnapshotMember(answer, "RunNumber"), JsonValue(1));
    EXPECT_TRUE(SnapshotMember(answer, "DataSymbol").IsNumber());
    const std::string color = SnapshotMember(answer, "DataColor").IsString() ? SnapshotMember(answer, "DataColor").AsString() : "";
    // The colour is '#' and six more characters.
    EXPECT_EQ(color.size(), 7u);
    EXPECT_EQ(color.front(), '#');
    const auto pushed = m_page->WaitEvent("DataInterfaceDataSetChanged");
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(SnapshotJsonText(pushed->body), R"({"DataInterfaceID":"{00000000-0000-0000-0000-000000000000}",)"
                                        R"("MeasurementEUID":")" +
                                            HandlerParams::EuidText(source->GetEUID()) + R"(","RunNumber":1})");
    // A run the column does not have: run 0 and no push.
    DrainEvents("DataInterfaceDataSetChanged");
    // Only run 1 was recorded. Asking for run 7 does not leave the viewer on run 1: it lets go of
    // its data set, so the id checked next is null.
    EXPECT_EQ(SnapshotMember(Connect(*source, 7), "RunNumber"), JsonValue(0));
    EXPECT_TRUE(m_viewer->GetDataSetID().isNull());
    // Proving that nothing comes costs the whole wait, and it counts only because the earlier push
    // was drained above.
    EXPECT_FALSE(m_page->WaitEvent("DataInterfaceDataSetChanged", 200).has_value());
}

// ---- stepping ----

TEST_F(VideoSnapshotViewModelTest, AColumnWithoutPicturesHasNoSnapshotToShow)
{
    ZData::IVideoDataSource* source = PictureColumn();
    Connect(*source, 1);
    EXPECT_EQ(SnapshotJsonText(Ask({{"Function", 6}})), R"({"hasSnapshot":false})");
    // A connected run without pictures answers a count of 0 and no times, unlike the empty object
    // given when nothing is connected.
    EXPECT_EQ(SnapshotJsonText(Ask({{"Function", 10}})), R"({"count":0})");
}

class VideoSnapshotSteppingTest : public VideoSnapshotViewModelTest {
protected:
    void SetUp() override
    {
        VideoSnapshotViewModelTest::SetUp();
        // The order matters: the column and run 1 first, then the files, then their names in the
        // set, and the viewer last. Connecting after the pictures are in leaves the index at -1,
        // which the tests on announcements start from. Picture i lies at i seconds, so in this
        // fixture an index is also its time.
        m_source = PictureColumn();
        std::vector<std::pair<double, QString>> pictures;
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("shot%1.jpg").arg(i);
            WriteImage(name);
            pictures.emplace_back(static_cast<double>(i), name);
        }
        AddPictures(*m_source, 1, pictures);
        Connect(*m_source, 1);
    }

    // A time without a text becomes "?", so the expectation fails instead of an empty optional
    // being read.
    static QString Short(double seconds) { return SnapshotShortTime(seconds).value_or(QStringLiteral("?")); }

    ZData::IVideoDataSource* m_source = nullptr;
};

TEST_F(VideoSnapshotSteppingTest, NextAtTheLastPictureStaysThereWithTheImagesOwnTime)
{
    m_viewer->SetCurrentIndex(4);
    // The page is at 9.0 s, 5 s past the last picture. As there is no step to take, that distance
    // is dropped and the time code is the picture's 4.0 s, not 9.0 s.
    const JsonValue answer = Ask({{"Function", 5}, {"CurrentTime", 9.0}});
    EXPECT_EQ(SnapshotMember(answer, "Index"), JsonValue(4));
    EXPECT_EQ(SnapshotMember(answer, "Count"), JsonValue(5));
    EXPECT_EQ(SnapshotMember(answer, "isLast"), JsonValue(true));
    EXPECT_EQ(SnapshotMember(answer, "isFirst"), JsonValue(false));
    EXPECT_EQ(SnapshotMember(answer, "hasSnapshot"), JsonValue(true));
    EXPECT_EQ(SnapshotMember(answer, "TimeCode"), JsonValue(Short(4.0).toStdString()));
    EXPECT_EQ(SnapshotMember(answer, "ImageDataTime"), SnapshotMember(answer, "TimeCode"));
    const JsonValue snapshot = SnapshotMember(answer, "Snapshot");
    EXPECT_EQ(SnapshotMember(snapshot, "fileName"), JsonValue(m_staging.PathOf("images/shot4.jpg").toStdString()));
    const JsonValue image = SnapshotMember(snapshot, "Base64EncodedImage");
    ASSERT_TRUE(image.IsString());
    const QByteArray bytes = TestSupport::StagingFolder::Bytes(m_staging.PathOf("images/shot4.jpg"));
    // The file's bytes are sent unchanged, not encoded anew, so the texts match exactly.
    EXPECT_EQ(image.AsString(), "data:image/jpeg;base64," + bytes.toBase64().toStdString());
}

TEST_F(VideoSnapshotSteppingTest, StepsKeepThePagesDistanceFromThePictureSteppedFrom)
{
    // For a real step, timeCode is imageTime plus the page's distance from the picture left:
    // currentTime minus the time of from. The distance is dropped when currentTime is negative or
    // the step stays where it is, as in the last case, where 0.5 s becomes 0.0 s.
    struct StepCase {
        int function;
        int from;
        double currentTime;
        int index;
        double imageTime;
        double timeCode;
    };
    const StepCase cases[] = {
        // Back from 2 (2.0 s) at 2.5 s: picture 1, time code 1.5 s.
        {4, 2, 2.5, 1, 1.0, 1.5},
        // Forward from 1 at 1.25 s: picture 2 at 2.25 s.
        {5, 1, 1.25, 2, 2.0, 2.25},
        // A negative page time adds no distance.
        {5, 1, -1.0, 2, 2.0, 2.0},
        // Back at the first picture stays there with its own time.
        {4, 0, 0.5, 0, 0.0, 0.0},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.function << " from " << c.from);
        // Set anew for each case, so no case depends on where the one before it ended.
        m_viewer->SetCurrentIndex(c.from);
        const JsonValue answer = Ask({{"Function", c.function}, {"CurrentTime", c.currentTime}});
        EXPECT_EQ(SnapshotMember(answer, "Index"), JsonValue(c.index));
        EXPECT_EQ(SnapshotMember(answer, "ImageDataTime"), JsonValue(Short(c.imageTime).toStdString()));
        EXPECT_EQ(SnapshotMember(answer, "TimeCode"), JsonValue(Short(c.timeCode).toStdString()));
        EXPECT_EQ(SnapshotMember(answer, "isFirst"), JsonValue(c.index == 0));
    }
}

TEST_F(VideoSnapshotSteppingTest, FirstLastNearestTimesAndRuns)
{
    EXPECT_EQ(SnapshotMember(Ask({{"Function", 6}}), "Index"), JsonValue(4));
    // Function 6 goes to the last picture and function 7 to the first, whatever was shown before.
    EXPECT_EQ(SnapshotMember(Ask({{"Function", 7}}), "Index"), JsonValue(0));
    // The picture nearest the time, on either side.
    EXPECT_EQ(SnapshotMember(Ask({{"Function", 9}, {"SnapshotTime", 2.8}}), "Index"), JsonValue(3));
    // 1.2 s is 0.2 s from picture 1 and 0.8 s from picture 2. A time beyond the run, such as the
    // 99 s below, ends on the last picture.
    EXPECT_EQ(SnapshotMember(Ask({{"Function", 9}, {"SnapshotTime", 1.2}}), "Index"), JsonValue(1));
    EXPECT_EQ(SnapshotMember(Ask({{"Function", 9}, {"SnapshotTime", 99.0}}), "Index"), JsonValue(4));
    EXPECT_EQ(SnapshotJsonText(Ask({{"Function", 10}})), R"({"count":5,"firstTime":")" + Short(0.0).toStdString() +
                                                       R"(","lastTime":")" + Short(4.0).toStdString() + R"("})");
    // Has to come after the counts above: a new run moves the viewer to its own, still empty set.
    RecordRun(2);
    EXPECT_EQ(SnapshotJsonText(Ask({{"Function", 11}})), R"({"runList":[1,2]})");
}

TEST_F(VideoSnapshotSteppingTest, APictureWhoseFileIsMissingOrNotAJpegIsAnsweredWithoutItsImage)
{
    // The file of picture 1 is gone, that of picture 2 holds other bytes.
    ASSERT_TRUE(QFile::remove(m_staging.PathOf("images/shot1.jpg")));
    ASSERT_TRUE(TestSupport::StagingFolder::Write(m_staging.PathOf("images/shot2.jpg"), "not a picture"));
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        // Starts one before the wanted picture so that function 5 lands on it; the negative page
        // time keeps any distance out of the answer.
        m_viewer->SetCurrentIndex(index - 1);
        const JsonValue answer = Ask({{"Function", 5}, {"CurrentTime", -1.0}});
        EXPECT_EQ(SnapshotMember(answer, "Index"), JsonValue(index));
        const JsonValue snapshot = SnapshotMember(answer, "Snapshot");
        EXPECT_EQ(SnapshotMember(snapshot, "fileName"),
                  JsonValue(m_staging.PathOf(QStringLiteral("images/shot%1.jpg").arg(index)).toStdString()));
        // The member has to be absent, not null or empty, so the key itself is looked up.
        EXPECT_FALSE(snapshot.AsObject().contains("Base64EncodedImage")) << SnapshotJsonText(answer);
        // What counts is the entry in the set, not whether its image can be read.
        EXPECT_EQ(SnapshotMember(answer, "hasSnapshot"), JsonValue(true));
    }
}

TEST_F(VideoSnapshotSteppingTest, APictureFileThatLeadsOutOfTheImagesFolderIsNotSent)
{
    // A picture outside the staging tree, and names in the set that became
    // links to it after they were recorded.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString secret = outside.filePath(QStringLiteral("secret.jpg"));
    // A copy of a good JPEG, so its place outside the folder is the only reason left for not
    // sending it.
    ASSERT_TRUE(QFile::copy(m_staging.PathOf("images/shot0.jpg"), secret));
    // The old file has to go first, because QFile::link does not replace an existing one.
    ASSERT_TRUE(QFile::remove(m_staging.PathOf("images/shot3.jpg")));
    ASSERT_TRUE(QFile::link(secret, m_staging.PathOf("images/shot3.jpg")));
    m_viewer->SetCurrentIndex(2);
    const JsonValue answer = Ask({{"Function", 5}, {"CurrentTime", -1.0}});
    EXPECT_EQ(SnapshotMember(answer, "Index"), JsonValue(3));
    // The step itself still happens, but the path is held back along with the image. A picture
    // whose file was merely removed keeps its fileName.
    EXPECT_EQ(SnapshotJsonText(SnapshotMember(answer, "Snapshot")), R"({"fileName":""})");

    // A picture whose file is not there (yet) is not announced.
    AddPictures(*m_source, 1, {{7.0, QStringLiteral("later.jpg")}});
    EXPECT_FALSE(m_page->WaitEvent("NewVideoSnapshotAdded", 200).has_value());
    EXPECT_EQ(m_viewer->GetCurrentIndex(), 3);
}

TEST_F(VideoSnapshotSteppingTest, APictureAddedIsAnnouncedWithItsSizeOnlyWhenItLoads)
{
    // Width and height differ, so a swap of the two would show in the push.
    WriteImage(QStringLiteral("wide.jpg"), 8, 2);
    // Begins with the JPEG signature but cannot be decoded, so a check of the first bytes alone
    // would let it through. The space after the last escape is needed: without it the b would be
    // read as another hex digit.
    ASSERT_TRUE(TestSupport::StagingFolder::Write(m_staging.PathOf("images/broken.jpg"), "\xFF\xD8\xFF broken"));
    AddPictures(*m_source, 1, {{5.5, QStringLiteral("broken.jpg")}});
    EXPECT_FALSE(m_page->WaitEvent("NewVideoSnapshotAdded", 200).has_value());
    EXPECT_EQ(m_viewer->GetCurrentIndex(), -1);

    AddPictures(*m_source, 1, {{6.25, QStringLiteral("wide.jpg")}});
    const auto pushed = m_page->WaitEvent("NewVideoSnapshotAdded");
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(pushed->sender, HandlerParams::EuidText(m_id));
    EXPECT_EQ(SnapshotJsonText(pushed->body),
              R"({"MeasurementEUID":")" + HandlerParams::EuidText(m_source->GetEUID()) +
                  R"(","RunNumber":1,"TimeCode":")" + SnapshotLongTime(6.25)->toStdString() +
                  R"(","fileName":")" + m_staging.PathOf("images/wide.jpg").toStdString() +
                  R"(","height":2,"width":8})");
    // The pictures at 0 to 4 s have the indices 0 to 4 and the broken one at 5.5 s has 5, though
    // it was never announced, so the one at 6.25 s is 6.
    EXPECT_EQ(m_viewer->GetCurrentIndex(), 6);
}

TEST_F(VideoSnapshotSteppingTest, PicturesOfBothTypesAreAnnouncedAndShownAsTheirOwnType)
{
    const struct {
        const char* format;
        const char* name;
        std::string mimeType;
    } cases[] = {{"PNG", "captured.png", "image/png"}, {"JPG", "captured.jpeg", "image/jpeg"}};
    double time = 10.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteImage(QString::fromLatin1(c.name), 6, 5, c.format);
        // The times run 11.0 and then 12.0, so each new picture is the last of the run and
        // function 6 below fetches just that one.
        AddPictures(*m_source, 1, {{time += 1.0, QString::fromLatin1(c.name)}});
        const auto pushed = m_page->WaitEvent("NewVideoSnapshotAdded");
        ASSERT_TRUE(pushed.has_value());
        EXPECT_EQ(pushed->body.at("width"), JsonValue(6));
        EXPECT_EQ(pushed->body.at("height"), JsonValue(5));
        const JsonValue snapshot = SnapshotMember(Ask({{"Function", 6}}), "Snapshot");
        EXPECT_EQ(SnapshotMember(snapshot, "fileName"), JsonValue(path.toStdString()));
        EXPECT_EQ(SnapshotMember(snapshot, "Base64EncodedImage"),
                  JsonValue("data:" + c.mimeType + ";base64," +
                            TestSupport::StagingFolder::Bytes(path).toBase64().toStdString()));
    }
}

TEST_F(VideoSnapshotSteppingTest, ANewRunMovesTheViewerToItAndDeletingItMovesItBack)
{
    // Connecting in SetUp already pushed this event; left in place, it would satisfy the wait
    // after the new run.
    DrainEvents("DataInterfaceDataSetChanged");
    m_viewer->SetCurrentIndex(3);
    RecordRun(2);
    EXPECT_EQ(m_viewer->GetRunNumber(), 2);
    EXPECT_EQ(m_viewer->GetCurrentIndex(), -1);
    ASSERT_TRUE(m_page->WaitEvent("DataInterfaceDataSetChanged").has_value());
    // The viewer is on run 2 by now, so its data set id names run 2's set, and deleting that
    // leaves run 1's in place.
    OnEngine([this] { m_pictures->GetVideoSnapshotDataSource()->DeleteDataSet(m_viewer->GetDataSetID(), false); });
    EXPECT_EQ(m_viewer->GetRunNumber(), 1);
    // Five pictures show that the viewer is really connected to run 1's set again, not just
    // carrying its number.
    EXPECT_EQ(SnapshotMember(Ask({{"Function", 6}}), "Count"), JsonValue(5));
}

// ---- workbook ----

TEST_F(VideoSnapshotSteppingTest, TheFollowedColumnRunAndIndexRoundTripThroughTheWorkbook)
{
    m_viewer->SetCurrentIndex(3);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("ViewModel"));
    document.appendChild(element);
    OnEngine([&] { m_viewer->SaveToXml(element); });
    const QDomElement info = element.firstChildElement(QStringLiteral("VideoSnapshotInfo"));
    EXPECT_EQ(info.attribute(QStringLiteral("EUID")), m_source->GetEUID().toString(QUuid::WithBraces));
    EXPECT_EQ(info.attribute(QStringLiteral("RunNumber")), QStringLiteral("1"));
    EXPECT_EQ(info.attribute(QStringLiteral("Index")), QStringLiteral("3"));

    std::unique_ptr<VideoSnapshotViewModel> loaded;
    OnEngine([&] {
        // A second viewer with its own id, so all it agrees on with the first comes from the
        // element.
        loaded = std::make_unique<VideoSnapshotViewModel>(QUuid::createUuid());
        loaded->LoadFromXml(element);
    });
    EXPECT_EQ(loaded->GetMeasurementEUID(), m_source->GetEUID());
    EXPECT_EQ(loaded->GetDataSetID(), m_viewer->GetDataSetID());
    EXPECT_EQ(loaded->GetRunNumber(), 1);
    EXPECT_EQ(loaded->GetCurrentIndex(), 3);
    // Missing attributes read as the null id and 0.
    QDomDocument empty;
    ASSERT_TRUE(empty.setContent(QStringLiteral("<ViewModel><VideoSnapshotInfo/></ViewModel>")));
    // Loaded into a viewer that already follows a run, so the old column, run and index have to be
    // replaced. The index becomes 0 here, not the -1 of a new viewer.
    OnEngine([&] { loaded->LoadFromXml(empty.documentElement()); });
    EXPECT_TRUE(loaded->GetMeasurementEUID().isNull());
    EXPECT_EQ(loaded->GetRunNumber(), 0);
    EXPECT_EQ(loaded->GetCurrentIndex(), 0);
    // Released by hand on the engine thread; otherwise the pointer would destroy the viewer on the
    // test's thread at the end of the scope.
    OnEngine([&] { loaded.reset(); });
}

// ---- the image and the time texts ----

TEST(VideoSnapshotImage, APictureIsSentAsTheTypeItsBytesShowUpToTheLimit)
{
    TestSupport::StagingFolder staging;
    // Only the signature is real; "rest" is no image data. The function goes by the first bytes
    // and does not decode the picture. The PNG signature is 8 bytes long, and the short case below
    // stops after 6 of them.
    const QByteArray jpegBytes = QByteArray("\xFF\xD8\xFF\xE0", 4) + "rest";
    const QByteArray pngBytes = QByteArray("\x89PNG\r\n\x1A\n", 8) + "rest";
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<std::string> dataUrl;
    } cases[] = {
        {"images/ok.jpg", jpegBytes, "data:image/jpeg;base64," + jpegBytes.toBase64().toStdString()},
        {"images/ok.png", pngBytes, "data:image/png;base64," + pngBytes.toBase64().toStdString()},
        // The name does not decide: the bytes do.
        {"images/png-named.jpeg", pngBytes, "data:image/png;base64," + pngBytes.toBase64().toStdString()},
        {"images/jpeg-named.png", jpegBytes, "data:image/jpeg;base64," + jpegBytes.toBase64().toStdString()},
        {"images/short-png.png", QByteArray("\x89PNG\r\n", 6), std::nullopt},
        {"images/text.jpg", QByteArray("not a picture"), std::nullopt},
    };
    for (const auto& c : cases) {
        const QString path = staging.PathOf(c.name);
        ASSERT_TRUE(TestSupport::StagingFolder::Write(path, c.bytes));
        EXPECT_EQ(SnapshotImageDataUrl(path), c.dataUrl) << c.name;
    }
    EXPECT_FALSE(SnapshotImageDataUrl(staging.PathOf("images/absent.jpg")).has_value());
    EXPECT_FALSE(SnapshotImageDataUrl(QString()).has_value());
    const QString large = staging.PathOf("images/large.jpg");
    // One byte over the limit, with a valid JPEG signature set below, so the size is the only
    // reason for an empty result.
    QByteArray bytes(static_cast<int>(VideoSnapshotViewModel::kLargestImageBytes) + 1, '\0');
    bytes[0] = '\xFF';
    bytes[1] = '\xD8';
    bytes[2] = '\xFF';
    ASSERT_TRUE(TestSupport::StagingFolder::Write(large, bytes));
    EXPECT_FALSE(SnapshotImageDataUrl(large).has_value());
}

TEST(VideoSnapshotTimes, TimesAreWholeMillisecondsAndTimesNoTextCanHoldHaveNone)
{
    EXPECT_EQ(SnapshotShortTime(1.5), ZTimeFormatter(1, 2).FormatShort(1500));
    EXPECT_EQ(SnapshotLongTime(61.25), ZTimeFormatter(1, 2).FormatLongValue(61250));
    // -0.0004 s is -0.4 ms, which becomes 0 whole milliseconds and so gives the text of zero,
    // without a sign.
    EXPECT_EQ(SnapshotLongTime(-0.0004), ZTimeFormatter(1, 2).FormatLongValue(0));
    // Not a number, both infinities and a value far beyond any 64-bit integer. The last, -9.1e15
    // ms, would still fit such an integer, so the accepted range is narrower than the type's.
    for (double seconds : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -9.1e12}) {
        SCOPED_TRACE(seconds);
        EXPECT_FALSE(SnapshotShortTime(seconds).has_value());
        EXPECT_FALSE(SnapshotLongTime(seconds).has_value());
    }
}

}  // namespace
