/*
 * Drives a ZVideoSnapshotSet through adding pictures, replay-limited reading, reading from other
 * threads and an XML round trip, checking both what readers get and which change notices go out.
 * The fixture builds a new set over a video column for each test and attaches a recorder to its
 * DataChanged event before the first picture is added. Tests that look at a single phase clear the
 * recorder first. For replay, StartTimedFill hands the fake clock to the set, and MoveTo then
 * decides how many pictures are readable until EndTimedFill.
 */
#include "data/measurements/video/ZVideoSnapshotSet.h"

#include "core/events/ZDelegate.h"
#include "data/measurements/base/FakeReplayControl.h"
#include "data/measurements/video/VideoColumnSupport.h"
#include "data/measurements/video/ZVideoSnapshotDataSource.h"
#include "data/storage/IDataStorage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QVector>

#include <memory>
#include <thread>
#include <vector>

namespace ZVideoSnapshotSetTests {

namespace {

using TestSupport::LogCapture;

// The change notices a snapshot set raises.
struct NoticeRecorder : ZEventHandlerHost {
    struct Notice {
        qint32 first;
        qint32 last;
        qint32 kind;
        bool added;
        bool timedFill;
        bool operator==(const Notice& other) const
        {
            return first == other.first && last == other.last && kind == other.kind && added == other.added &&
                   timedFill == other.timedFill;
        }
    };
    void OnChanged(ZData::IDataRead&, ZData::ZDataChangedEventArgs& args)
    {
        // The brace order must match the member order of Notice: fromCollection lands in added and
        // visibilityOnly in timedFill. Copying into a plain record lets a test compare a whole
        // sequence of notices with ==.
        notices.push_back({args.firstIndex, args.lastIndex, args.changeKind, args.fromCollection,
                           args.visibilityOnly});
        // Both flags are expected to be false in every recorded notice, so they are checked here
        // and not stored.
        EXPECT_FALSE(args.rebuild);
        EXPECT_FALSE(args.dependentOnly);
    }
    void Follow(ZVideoSnapshotSet& set)
    {
        set.DataChanged.AddHandler(ZTwoArgDelegate<NoticeRecorder, NoticeRecorder, ZData::IDataRead&,
                                                   ZData::ZDataChangedEventArgs&>(this, &NoticeRecorder::OnChanged));
    }
    std::vector<Notice> notices;
};

class SnapshotSetTest : public TestSupport::VideoColumnTest {
protected:
    void SetUp() override
    {
        VideoColumnTest::SetUp();
        // The second argument is the data group number and the fourth the read-only flag, as the
        // XML test reads them back. The set receives the column's address; column is declared
        // before set and so outlives it.
        set = std::make_unique<ZVideoSnapshotSet>(QUuid::createUuid(), 1, 1, false, &column);
        recorder.Follow(*set);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so without this reset the recorder and the clock
        // would be gone while the set still existed. It also ends the set before the base fixture
        // is torn down.
        set.reset();
        VideoColumnTest::TearDown();
    }
    void AddPictures(std::initializer_list<double> times)
    {
        // A whole number formats without decimals, so 1.0 gives "Capture Image1.jpeg", the text
        // the tests compare with. A failed ASSERT_TRUE leaves only this helper; the calling test
        // goes on.
        for (double time : times)
            ASSERT_TRUE(set->AddSnapshot(time, QStringLiteral("Capture Image%1.jpeg").arg(time)));
    }
    QString TextAt(unsigned index) const
    {
        ZStringDataValue text;
        // Each result code other than NoError reads as "-". A test that needs the exact code asks
        // the set directly.
        return set->GetDependentValueText(index, text) == ZDataResultCode::NoError ? text.GetText()
                                                                                    : QStringLiteral("-");
    }

    ZVideoSnapshotDataSource column{QUuid::createUuid()};
    std::unique_ptr<ZVideoSnapshotSet> set;
    NoticeRecorder recorder;
    TestSupport::FakeReplayControl clock;
};

TEST_F(SnapshotSetTest, APictureAddedRaisesAnAppendNotice)
{
    AddPictures({1.0});
    AddPictures({2.0});
    using Notice = NoticeRecorder::Notice;
    // Each notice covers just the new index: 0 to 0, then 1 to 1. Plain additions carry kind 1
    // with the collection flag set, which tells them apart from the notices of a timed fill.
    EXPECT_EQ(recorder.notices, (std::vector<Notice>{{0, 0, 1, true, false}, {1, 1, 1, true, false}}));
    EXPECT_EQ(set->GetSampleCount(), 2u);
    EXPECT_EQ(TextAt(1), QStringLiteral("Capture Image2.jpeg"));
    ZDataValue time;
    ASSERT_EQ(set->GetIndependentValue(1, time), ZDataResultCode::NoError);
    EXPECT_EQ(time.ToDouble(), 2.0);
}

TEST_F(SnapshotSetTest, PictureNamesOutsideTheImagesFolderAreRefused)
{
    // The names include a parent step, an absolute path, parent steps behind a folder name and a
    // drive letter.
    for (const char* name : {"../sentinel.txt", "/etc/passwd", "images/../../x.jpeg", "C:\\x.jpeg", ""}) {
        SCOPED_TRACE(name);
        // A new capture for each name means the refusal must be logged again every time; an
        // earlier message cannot satisfy the check.
        LogCapture log;
        EXPECT_FALSE(set->AddSnapshot(1.0, QString::fromLatin1(name)));
        EXPECT_TRUE(log.Contains(QStringLiteral("ZVideoSnapshotSet::AddSnapshot: refused")));
    }
    // A refused name must leave neither a sample nor a notice behind.
    EXPECT_EQ(set->GetSampleCount(), 0u);
    EXPECT_TRUE(recorder.notices.empty());
}

TEST_F(SnapshotSetTest, TheTimedFillFollowsTheReplayClock)
{
    AddPictures({1.0, 2.0, 3.0});
    recorder.notices.clear();
    set->StartTimedFill(&clock);
    EXPECT_TRUE(set->IsReplayLimited());
    // Starting the fill hides nothing by itself: all three pictures stay readable until the clock
    // first moves.
    EXPECT_EQ(set->GetSampleCount(), 3u);
    // One clock move with the readable count and the notices expected right after it. The steps
    // share one set, so each expectation depends on the position the step before left behind.
    struct Step {
        double replayTime;
        unsigned readable;
        std::vector<NoticeRecorder::Notice> notices;
    };
    // Time 0.5 lies before every picture, so 0 to 2 are hidden with kind 4. At 2.0 the picture
    // taken at exactly 2.0 counts, so 0 to 1 appear with kind 1. Going back to 1.2 hides index 1
    // alone, and 10.0 shows 1 to 2 again. Moves that pass no picture raise nothing, and the last
    // step back to 3.0 still reaches the third picture.
    const Step steps[] = {
        {0.5, 0, {{0, 2, 4, false, true}}},
        {0.7, 0, {}},
        {2.0, 2, {{0, 1, 1, false, true}}},
        {2.5, 2, {}},
        {1.2, 1, {{1, 1, 4, false, true}}},
        {10.0, 3, {{1, 2, 1, false, true}}},
        {11.0, 3, {}},
        {3.0, 3, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.replayTime);
        // Clearing before each move leaves only that step's notices, so an empty expected list
        // proves that none was raised.
        recorder.notices.clear();
        clock.MoveTo(step.replayTime);
        EXPECT_EQ(set->GetSampleCount(), step.readable);
        EXPECT_EQ(recorder.notices, step.notices);
    }
}

TEST_F(SnapshotSetTest, ReadersSeeOnlyThePicturesTheClockPassed)
{
    AddPictures({1.0, 2.0, 3.0});
    set->StartTimedFill(&clock);
    // 1.5 falls between the first and second picture, so only index 0 is readable in the checks
    // that follow.
    clock.MoveTo(1.5);
    ASSERT_EQ(set->GetSampleCount(), 1u);
    EXPECT_EQ(TextAt(0), QStringLiteral("Capture Image1.jpeg"));
    EXPECT_EQ(TextAt(1), QStringLiteral("-"));
    ZStringDataValue text;
    EXPECT_EQ(set->GetDependentValueText(1, text), ZDataResultCode::InvalidIndex);
    // The last value is the last readable one, here index 0, not the last one stored.
    ASSERT_EQ(set->GetLastDependentValueText(text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("Capture Image1.jpeg"));
    // count goes in as the number of texts wanted and comes back as the number delivered: 3 are
    // asked for and 1 is returned.
    unsigned count = 3;
    QVector<ZStringDataValue> texts;
    ASSERT_EQ(set->GetDependentValueTexts(0, count, texts), ZDataResultCode::NoError);
    EXPECT_EQ(count, 1u);
    ZDataValue time;
    EXPECT_EQ(set->GetIndependentValue(2, time), ZDataResultCode::InvalidIndex);
    // The picture at 3.0 is nearest to 2.9 but still hidden, so the search settles for index 0.
    // With the second argument true the same search finds nothing.
    EXPECT_EQ(set->FindNearestIndex(ZDataValue(2.9), false, false), 0u);
    EXPECT_EQ(set->FindNearestIndex(ZDataValue(2.9), true, false), ZData::IDataRead::NoIndex);
    // The exact look-ups and the full-replay face see every picture.
    EXPECT_EQ(set->FindValue(ZDataValue(3.0)), 2u);
    unsigned index = 0;
    ASSERT_EQ(set->FindIndexForValueText(ZDataValue(3.0), index, text), ZDataResultCode::NoError);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(text.GetText(), QStringLiteral("Capture Image3.jpeg"));
    // 2.5 lies between two pictures; this look-up reports ValueNotFound and does not fall back to
    // a neighbour.
    EXPECT_EQ(set->FindIndexForValueText(ZDataValue(2.5), index, text), ZDataResultCode::ValueNotFound);
    ZData::IFullReplayDataReadAccess* full = set->GetFullReplayAccess();
    EXPECT_EQ(full->GetSampleCount(), 3u);
    ASSERT_EQ(full->GetDependentValueText(2, text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("Capture Image3.jpeg"));
    ASSERT_EQ(full->GetIndependentValue(2, time), ZDataResultCode::NoError);
    EXPECT_EQ(time.ToDouble(), 3.0);
    // Lifting the replay limit does not loosen the range check: with three pictures, index 3 is
    // past the end here too.
    EXPECT_EQ(full->GetIndependentValue(3, time), ZDataResultCode::InvalidIndex);
}

TEST_F(SnapshotSetTest, EndingTheFillReleasesTheRestAndStopsFollowingTheClock)
{
    AddPictures({1.0, 2.0, 3.0});
    set->StartTimedFill(&clock);
    clock.MoveTo(1.5);
    recorder.notices.clear();
    set->EndTimedFill();
    EXPECT_FALSE(set->IsReplayLimited());
    EXPECT_EQ(set->GetSampleCount(), 3u);
    // At 1.5 only index 0 was readable, so ending the fill announces 1 to 2 as newly visible, in
    // the same form as a clock step forward.
    EXPECT_EQ(recorder.notices, (std::vector<NoticeRecorder::Notice>{{1, 2, 1, false, true}}));
    recorder.notices.clear();
    // A set still following the clock would hide all three pictures at 0.1. The handler count
    // below shows that the subscription itself is gone, not merely ignored.
    clock.MoveTo(0.1);
    EXPECT_EQ(set->GetSampleCount(), 3u);
    EXPECT_TRUE(recorder.notices.empty());
    EXPECT_EQ(clock.ZDataReplayTimeUpdated.HandlerCount(), 0);
}

TEST_F(SnapshotSetTest, PicturesMayBeAddedWhileOtherThreadsRead)
{
    std::vector<std::thread> readers;
    // Both readers may write this flag at the same time, hence the atomic. It is checked once,
    // after they have been joined.
    std::atomic<bool> wrong{false};
    for (int reader = 0; reader < 2; ++reader) {
        readers.emplace_back([this, &wrong] {
            for (int round = 0; round < 2000; ++round) {
                // The count is taken first and its last index read afterwards. Pictures added in
                // between can only raise the count, so count - 1 must stay valid; this holds
                // because the test neither removes pictures nor starts a timed fill.
                const unsigned count = set->GetSampleCount();
                ZStringDataValue text;
                if (count > 0 && set->GetDependentValueText(count - 1, text) != ZDataResultCode::NoError)
                    wrong = true;
            }
        });
    }
    for (int picture = 0; picture < 200; ++picture)
        ASSERT_TRUE(set->AddSnapshot(picture, QStringLiteral("p%1.jpeg").arg(picture)));
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_FALSE(wrong);
    EXPECT_EQ(set->GetSampleCount(), 200u);
}

TEST_F(SnapshotSetTest, XmlKeepsPicturesReadOnlyFlagAndOffset)
{
    ZVideoSnapshotSet recorded(QUuid::createUuid(), 6, 1, true, &column);
    ASSERT_TRUE(recorded.AddSnapshot(1.5, QStringLiteral("a.jpeg")));
    ASSERT_TRUE(recorded.AddSnapshot(2.5, QStringLiteral("b.jpeg")));
    // This offset is large enough for SaveToXml to report it as suspicious, which the log check
    // below relies on.
    recorded.SetSyncOffset(2e12);
    QDomElement element = NewElement(QStringLiteral("VideoSnapshotSet"));
    LogCapture log;
    recorded.SaveToXml(element);
    EXPECT_TRUE(log.Contains(QStringLiteral("Suspicious Sync offset in ZVideoSnapshotSet::Save!!!")));
    EXPECT_EQ(element.attribute(QStringLiteral("VideoSnapshotSetReadOnly")), QStringLiteral("TRUE"));
    EXPECT_EQ(element.firstChildElement(QStringLiteral("DependentStorageElement")).attribute(QStringLiteral("StorageType")),
              QString::number(IDataStorage::StringCacheType));
    // The target starts with a null id, group 0 and no read-only flag, so the matching values
    // checked below must have come from the XML.
    ZVideoSnapshotSet loaded(QUuid(), 0, 1, false, &column);
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_TRUE(loaded.IsReadOnly());
    // The offset reported on saving does not survive the round trip: 2e12 went in and 0.0 comes
    // out.
    EXPECT_EQ(loaded.GetSyncOffset(), 0.0);
    EXPECT_EQ(loaded.GetDataSetID(), recorded.GetDataSetID());
    EXPECT_EQ(loaded.GetDataGroupNumber(), 6);
    ASSERT_EQ(loaded.GetSampleCount(), 2u);
    ZStringDataValue text;
    ASSERT_EQ(loaded.GetDependentValueText(1, text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("b.jpeg"));
    ZDataValue time;
    ASSERT_EQ(loaded.GetIndependentValue(0, time), ZDataResultCode::NoError);
    EXPECT_EQ(time.ToDouble(), 1.5);
}

}  // namespace

}  // namespace ZVideoSnapshotSetTests
