// The melting-point module over the library shim and a fake apparatus: the
// state and profile codes, the sensor chosen by the all-zero id, the
// apparatus commands, the picture column and captured pictures in the
// staging area, the page events of the apparatus's commands, and one reply
// for every request, good or malformed.
#include "app/engine/meltingpoint/MeltingpointModuleHandler.h"
#include "app/engine/shim/ShimFakes.h"
#include "app/support/BackEndFixture.h"
#include "app/support/RecordedReplies.h"
#include "core/files/ApplicationFolders.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/video/IVideoDataSource.h"
#include "data/repository/IRepository.h"
#include "data/storage/StagingFolder.h"
#include "data/values/ZStringDataValue.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/NullInterface.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using ShimTestSupport::FakeShimSensor;
using ShimTestSupport::ShimHardware;

// The apparatus's interface: it keeps the profiles handed to it and counts
// the commands.
class FakeMeltTempInterface final : public TestSupport::NullInterface {
public:
    // The default type is the one whose profiles this fake accepts. Another number, such as the 22
    // of the fixture's second interface, makes it an interface that refuses them.
    explicit FakeMeltTempInterface(int interfaceType = 1065) : type(interfaceType) {}

    int GetType() const override { return type; }
    QVector<Drosk::ISensor*> GetSensorList() const override { return sensors; }
    // A refused profile is not recorded, so the list holds just what the apparatus took, in order.
    // The plain commands below have no such check on the type.
    bool SetMeltTempProfile(const QString& profile) override
    {
        if (type != 1065)
            return false;
        profiles.append(profile);
        return true;
    }
    // The four commands share one list of words, so a test can see which command arrived, how
    // often and in what order.
    bool AdvanceMeltTempProfile() override { return Count("advance"); }
    bool StartMeltTempCalibration() override { return Count("calibrate"); }
    bool StartMeltTempCooldown() override { return Count("cool"); }
    bool StopMeltTempOperation() override { return Count("stop"); }
    bool IsMeltTempCooldownActive() const override { return cooling; }

    int type;
    QVector<Drosk::ISensor*> sensors;
    QStringList profiles;
    QStringList commands;
    // Stays false throughout these tests, which is why the state reply is expected to show no
    // active cooldown.
    bool cooling = false;

private:
    bool Count(const char* command)
    {
        commands.append(QString::fromLatin1(command));
        return true;
    }
};

// A controller whose stops the test counts.
class StopCountingControl final : public ZExperimentControl {
public:
    // Counts first and then runs the real stop, so the controller still behaves as usual while the
    // test watches it.
    void Stop() override
    {
        ++stops;
        ZExperimentControl::Stop();
    }
    int stops = 0;
};

// Has to match the module's built-in default exactly, as the tests compare it with both the reply
// and Profile(). It is kept without a final semicolon because the apparatus receives the same text
// with one added.
constexpr char kDefaultProfile[] = "5:250;1:600;2;3:10;0:1200,270;4";
// A 1 x 1 picture of each kind.
constexpr char kPngUrl[] =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
constexpr char kJpegUrl[] = "data:image/jpeg;base64,/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////////2Q==";

// Requests are handed straight to a handler that the fixture owns, and the replies are collected
// in a list; the page is used only to watch the events the module pushes. The handler, the shim
// and the controller are created, used and destroyed inside OnEngine.
class MeltingpointTest : public AppTestSupport::BackEndFixture {
protected:
    bool WithDatasheets() const override { return true; }
    void SetUp() override
    {
        // The base is set up first here and torn down last, so what this fixture places on the
        // engine lives within the base's own lifetime.
        BackEndFixture::SetUp();
        // The path must be set before the subfolders are made, since that call takes no path of
        // its own. The picture test later reads the images folder below it.
        SetExperimentStagingPath(QDir(m_staging.Path()));
        CreateStagingSubfolders();
        OnEngine([this] {
            // The controller already in place is removed before the counting one is installed.
            // Ownership then moves to the installed instance, so m_control is a plain observer
            // that is valid only until DeleteInstance in TearDown.
            ZExperimentControl::DeleteInstance();
            auto control = std::make_unique<StopCountingControl>();
            m_control = control.get();
            ZExperimentControl::InstallInstance(std::move(control));
            m_control->Initialize();
            m_shim = std::make_unique<QuarvoLibShim>(m_hardware);
            // The hardware and the shim point at each other, so this pointer has to be cleared
            // before the shim is destroyed.
            m_hardware.shim = m_shim.get();
            m_other.sensors = {&m_otherSensor};
            m_apparatus.sensors = {&m_sensor};
            // The sensor on the other kind of interface is added first on purpose: picking simply
            // the first sensor would then give the wrong one in the all-zero id test.
            m_hardware.AddSensor(m_otherSensor);
            m_hardware.AddSensor(m_sensor);
            // The lambda reads m_shim each time it is called, so the handler is not tied to a
            // pointer copied at construction.
            m_handler = std::make_unique<MeltingpointModuleHandler>([this] { return m_shim.get(); });
        });
    }
    void TearDown() override
    {
        // The order matters: the handler goes first, while the shim its lambda returns still
        // exists, then the hardware lets go of the shim, and only then is the shim deleted.
        OnEngine([this] {
            m_handler.reset();
            m_hardware.shim = nullptr;
            m_shim.reset();
            ZExperimentControl::DeleteInstance();
        });
        BackEndFixture::TearDown();
    }

    // The replies of one request with the integer method and the params.
    std::vector<JsonValue> Replies(JSONRPCRequest::Method method, JsonValue params)
    {
        JSONRPCRequest request;
        request.requestId = "melt";
        request.object = "MeltingpointModuleHandler";
        request.method = std::move(method);
        request.params = std::move(params);
        std::vector<HandlerArgs> replies;
        OnEngine([&] {
            // The callback is local to the lambda, so it is gone before the collected replies are
            // read below.
            HandlerCallback out(std::make_unique<AppTestSupport::RecordedReplies>(replies));
            m_handler->HandleRequest(request, out);
        });
        std::vector<JsonValue> results;
        for (const HandlerArgs& reply : replies) {
            JsonValue text;
            EXPECT_EQ(ReadJson(reply.replyText, text), JsonReadError::None) << reply.replyText;
            EXPECT_EQ(reply.requestId, "melt");
            // A reply without a result member counts as null, so a null in the returned list can
            // stand for a null result or for none at all. The number of replies is the length of
            // the list.
            results.push_back(text.IsObject() && text.AsObject().count("result") ? text.AsObject().at("result")
                                                                                 : JsonValue());
        }
        return results;
    }
    // For requests with a numeric code and parameters that parse. It checks that exactly one reply
    // came; with none, the failure is already recorded and null is returned so that the test can
    // go on.
    JsonValue Ask(int code, const std::string& params = "{}")
    {
        JsonValue parsed;
        EXPECT_EQ(ReadJson(params, parsed), JsonReadError::None) << params;
        const std::vector<JsonValue> replies = Replies(code, parsed);
        EXPECT_EQ(replies.size(), 1u) << code;
        return replies.empty() ? JsonValue() : replies.front();
    }
    // The braced form is the one the handler's replies are compared with as text.
    static std::string Id(const QUuid& id) { return id.toString(QUuid::WithBraces).toStdString(); }
    std::string SensorParams(const QUuid& id) { return R"({"sensorEUID":")" + Id(id) + R"("})"; }
    // Text that does not parse becomes null without a test failure, unlike in Ask. A mistyped
    // literal would therefore be compared as null.
    static JsonValue Json(const std::string& text)
    {
        JsonValue value;
        return ReadJson(text, value) == JsonReadError::None ? value : JsonValue();
    }
    // Raises the event on the engine as the hardware would. The arguments live on the lambda's
    // stack, so they are valid only while the event is being raised.
    void RaiseCommand(int kind, int step, Drosk::IInterface* interface)
    {
        OnEngine([&] {
            Drosk::MeltTempCommandEventArgs args(interface, kind, step);
            m_hardware.MeltTempCommand.Raise(m_hardware, args);
        });
    }

    TestSupport::StagingFolder m_staging;
    ShimHardware m_hardware;
    // Type 22 is not the type that takes profiles, so this interface and its sensor serve as the
    // ones to be passed over.
    FakeMeltTempInterface m_other{22};
    FakeMeltTempInterface m_apparatus;
    // The sensors hold pointers to the interfaces declared above them; being declared later, they
    // are destroyed first.
    FakeShimSensor m_otherSensor{1500, &m_other};
    FakeShimSensor m_sensor{2800, &m_apparatus};
    std::unique_ptr<QuarvoLibShim> m_shim;
    StopCountingControl* m_control = nullptr;
    std::unique_ptr<MeltingpointModuleHandler> m_handler;
};

TEST_F(MeltingpointTest, AFreshStateRequestAnswersTheDefaultsAndHandsTheProfileOverOnce)
{
    // No request came before this one, so it shows the starting values: step index -1, the default
    // profile and an all-zero column id, because no camera column has been made.
    const JsonValue state = Ask(0, SensorParams(m_sensor.uuid));
    EXPECT_EQ(state, Json(R"({"currentProfileStepIndex":-1,"isCooldownActive":false,"isSensorConnected":true,)"
                          R"("profile":")" + std::string(kDefaultProfile) + R"(","sensorEUID":")" +
                          Id(m_sensor.uuid) + R"(","videoMeasEUID":"{00000000-0000-0000-0000-000000000000}"})"));
    // The apparatus gets the profile with a closing semicolon, while the reply above carries it
    // without one.
    EXPECT_EQ(m_apparatus.profiles, QStringList{QString::fromLatin1(kDefaultProfile) + QLatin1Char(';')});
    // Asking for the state again must not send the profile again, so the count stays at one.
    Ask(0, SensorParams(m_sensor.uuid));
    EXPECT_EQ(m_apparatus.profiles.size(), 1);

    const QUuid module = QUuid::fromString(QString::fromStdString(Ask(6).AsString()));
    EXPECT_FALSE(module.isNull());
    // The module id stays the same from one request to the next.
    EXPECT_EQ(Ask(6), JsonValue(Id(module)));
    Ask(1, R"({"sensorEUID":")" + Id(m_sensor.uuid) + R"(","profile":"5:100"})");
    // After the reset the profile is the default again instead of "5:100", but the sensor and the
    // module id are kept, as the next checks show.
    EXPECT_EQ(Ask(11), JsonValue());
    EXPECT_EQ(m_handler->Profile(), QString::fromLatin1(kDefaultProfile));
    EXPECT_EQ(m_handler->SensorEUID(), m_sensor.uuid);
    EXPECT_EQ(m_handler->ModuleId(), module);
    Ask(0, SensorParams(m_sensor.uuid));
    EXPECT_EQ(m_apparatus.profiles.last(), QString::fromLatin1(kDefaultProfile) + QLatin1Char(';'));
    // Three in all: the default from the first state request, "5:100" from the explicit one, and
    // the default once more after the reset.
    EXPECT_EQ(m_apparatus.profiles.size(), 3);
}

TEST_F(MeltingpointTest, TheAllZeroIdPicksTheFirstApparatusSensor)
{
    // A default QUuid is the all-zero id. The reply names the sensor that was actually picked, so
    // the caller learns its real id.
    const JsonValue state = Ask(0, SensorParams(QUuid()));
    ASSERT_TRUE(state.IsObject());
    EXPECT_EQ(state.AsObject().at("sensorEUID"), JsonValue(Id(m_sensor.uuid)));
    EXPECT_EQ(m_handler->SensorEUID(), m_sensor.uuid);
}

TEST_F(MeltingpointTest, TheApparatusIsDrivenOnlyThroughAKnownSensor)
{
    const std::string known = Id(m_sensor.uuid);
    const std::string unknown = Id(QUuid::createUuid());
    // Each row gives the code, the parameters, the expected result and the one command word
    // expected, empty for none. Codes 4 and 5 start different operations when enabled, but both
    // send the same stop when disabled. An unknown sensor gives an empty object for codes 0 and 1
    // and null for 2, 4 and 5. The light codes 8 and 9 answer -1 even for the known sensor.
    const struct {
        int code;
        std::string params;
        const char* result;
        const char* command;
    } cases[] = {
        {2, R"({"sensorEUID":")" + known + R"("})", "null", "advance"},
        {4, R"({"sensorEUID":")" + known + R"(","enable":true})", "null", "cool"},
        {4, R"({"sensorEUID":")" + known + R"(","enable":false})", "null", "stop"},
        {5, R"({"sensorEUID":")" + known + R"(","enable":true})", "null", "calibrate"},
        {5, R"({"sensorEUID":")" + known + R"(","enable":false})", "null", "stop"},
        {8, R"({"sensorEUID":")" + known + R"(","lightLevel":3.7})", R"({"lightLevel":-1})", ""},
        {9, R"({"sensorEUID":")" + known + R"("})", R"({"lightLevel":-1})", ""},
        {0, R"({"sensorEUID":")" + unknown + R"("})", "{}", ""},
        {1, R"({"sensorEUID":")" + unknown + R"(","profile":"1:5"})", "{}", ""},
        {2, R"({"sensorEUID":")" + unknown + R"("})", "null", ""},
        {4, R"({"sensorEUID":")" + unknown + R"(","enable":true})", "null", ""},
        {5, R"({"sensorEUID":"not an id","enable":true})", "null", ""},
        {9, R"({"sensorEUID":")" + unknown + R"("})", R"({"lightLevel":-1})", ""},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so the joined list below holds that row's commands alone and a
        // second, unexpected command would show up in it.
        m_apparatus.commands.clear();
        EXPECT_EQ(Ask(c.code, c.params), Json(c.result)) << c.code << " " << c.params;
        EXPECT_EQ(m_apparatus.commands.join(QLatin1Char(',')), QString::fromLatin1(c.command)) << c.code << " " << c.params;
    }
    // A profile the apparatus takes makes its sensor the module's.
    const JsonValue state = Ask(1, R"({"sensorEUID":")" + known + R"(","profile":"5:250"})");
    ASSERT_TRUE(state.IsObject());
    EXPECT_EQ(state.AsObject().at("profile"), JsonValue("5:250"));
    EXPECT_EQ(m_apparatus.profiles.last(), QStringLiteral("5:250;"));
    // Code 10 takes the profile, the column and the sensor together and answers null even when it
    // succeeds, so its effect has to be read from the apparatus and the handler.
    EXPECT_EQ(Ask(10, R"({"profile":"","videoMeasEUID":")" + unknown + R"(","sensorEUID":")" + known + R"("})"),
              JsonValue());
    // An empty profile is passed on as empty, without the semicolon that other profiles get.
    EXPECT_EQ(m_apparatus.profiles.last(), QString());
    // The column id is a fresh random one that names nothing in the repository; it is stored as
    // given.
    EXPECT_EQ(Id(m_handler->VideoMeasEUID()), unknown);
}

TEST_F(MeltingpointTest, EveryMalformedRequestIsAnsweredOnceWithNull)
{
    // The method can be a number or a text, and the text "0" is not taken for code 0. The other
    // rows send parameters that are no object, leave out a required field, give one the wrong
    // type, pass 1e300 where an integer is needed, or use a code such as 12 or -1. Well-formed
    // requests for an unknown sensor differ: code 1 answers those with an empty object.
    const struct {
        JSONRPCRequest::Method method;
        const char* params;
    } cases[] = {
        {std::string("0"), R"({"sensorEUID":""})"},
        {0, "[]"},
        {0, "{}"},
        {1, R"({"sensorEUID":"x"})"},
        {3, R"({"cameraName":4})"},
        {4, R"({"sensorEUID":"x","enable":"yes"})"},
        {7, "{}"},
        {8, R"({"sensorEUID":"x","lightLevel":1e300})"},
        {8, R"({"sensorEUID":"x"})"},
        {10, R"({"profile":"","sensorEUID":"x"})"},
        {12, "{}"},
        {-1, "{}"},
    };
    for (const auto& c : cases) {
        // Replies is used directly because Ask takes only numeric codes.
        const std::vector<JsonValue> replies = Replies(c.method, Json(c.params));
        ASSERT_EQ(replies.size(), 1u) << c.params;
        EXPECT_TRUE(replies.front().IsNull()) << c.params;
    }
    // None of the rejected requests may have changed the module's profile on the way.
    EXPECT_EQ(m_handler->Profile(), QString::fromLatin1(kDefaultProfile));
}

TEST_F(MeltingpointTest, TheCameraColumnIsMadeOnceAndRenamedOnlyWhenTheNameDiffers)
{
    const JsonValue made = Ask(3, R"({"cameraName":"Camera"})");
    ASSERT_TRUE(made.IsObject());
    // Kept as text, since the id is both compared with the all-zero id and parsed again for the
    // lookup below.
    const std::string euid = made.AsObject().at("videoMeasEUID").AsString();
    EXPECT_NE(euid, Id(QUuid()));
    EXPECT_EQ(Ask(3, R"({"cameraName":"Camera"})"), made);
    // The same id under a new name proves that the existing column was renamed and no second one
    // made.
    EXPECT_EQ(Ask(3, R"({"cameraName":"Microscope"})"), made);
    OnEngine([&] {
        ZData::IDataSource* source =
            ZData::IRepository::Instance()->GetDataSource(QUuid::fromString(QString::fromStdString(euid)));
        // An ASSERT in a lambda leaves only the lambda, not the test; here it keeps the next line
        // from using a null source.
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetLongName(), QStringLiteral("Microscope"));
    });
}

TEST_F(MeltingpointTest, CapturedPicturesAreWrittenNamedAfterTheirBytesAndRecordedInTheRunsSnapshotSet)
{
    // Sent before any camera column exists, so this picture can reach the folder but no data set.
    EXPECT_EQ(Ask(7, std::string(R"({"encodedImage":")") + kPngUrl + "\"}"), JsonValue());
    const QStringList withoutColumn = QDir(m_staging.PathOf(QStringLiteral("images"))).entryList(QDir::Files);
    ASSERT_EQ(withoutColumn.size(), 1) << "the picture is written even without a column to record it in";

    // The pictures sent from here on have a column to be recorded in. Four follow, which makes
    // five files but only four samples.
    Ask(3, R"({"cameraName":"Camera"})");
    Ask(7, std::string(R"({"encodedImage":")") + kPngUrl + "\"}");
    Ask(7, std::string(R"({"encodedImage":")") + kJpegUrl + "\"}");
    // Bytes of neither kind, under either claim, are kept as sent under the
    // captures' ".jpeg" name and recorded like any picture.
    Ask(7, R"({"encodedImage":"data:image/png;base64,bm90IGEgcGljdHVyZQ=="})");
    Ask(7, R"({"encodedImage":"data:image/jpeg;base64,bm90IGEgcGljdHVyZQ=="})");
    const QStringList files = QDir(m_staging.PathOf(QStringLiteral("images"))).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 5) << files.join(QLatin1Char(' ')).toStdString();
    QStringList kinds;
    for (const QString& file : files) {
        const QByteArray bytes = TestSupport::StagingFolder::Bytes(m_staging.PathOf(QStringLiteral("images/") + file));
        // The first four bytes decide what a file really holds, independent of its name. Bytes
        // that match no expected kind become hex text, so that a failure shows what was found.
        const QByteArray head = bytes.left(4);
        const QString kind = head == QByteArray("\x89PNG", 4)           ? QStringLiteral("png")
                             : head == QByteArray("\xff\xd8\xff\xe0", 4) ? QStringLiteral("jpeg")
                             : bytes == QByteArray("not a picture")       ? QStringLiteral("sent")
                                                                        : QString::fromLatin1(head.toHex());
        // The extension has to follow the content and not the type claimed in the request: the
        // unrecognised bytes sent as image/png must still end in ".jpeg".
        const QString extension = kind == QStringLiteral("sent") ? QStringLiteral("jpeg") : kind;
        EXPECT_TRUE(file.startsWith(QStringLiteral("Capture Image{")) && file.endsWith(QStringLiteral("}.") + extension))
            << file.toStdString() << " holds " << kind.toStdString();
        kinds << kind;
    }
    // Files are listed by name, and the names contain ids, so their order says nothing about the
    // order of capture. Sorting the kinds makes the comparison stable; one of the two png entries
    // is the picture sent before the column existed.
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("png"),
                                  QStringLiteral("sent"), QStringLiteral("sent")}));

    OnEngine([&] {
        // The cast gives null if the id names no column or one that is not a video source, and the
        // ASSERT below covers both.
        auto* source = dynamic_cast<ZData::IVideoDataSource*>(
            ZData::IRepository::Instance()->GetDataSource(m_handler->VideoMeasEUID()));
        ASSERT_NE(source, nullptr);
        QList<ZData::IDataInfo*> sets;
        source->GetAllDataSets(sets);
        // All the captures belong to one run and must share a single set.
        ASSERT_EQ(sets.size(), 1);
        ZData::IDataRead* read = sets.front()->GetDataRead();
        ASSERT_NE(read, nullptr);
        // Only the captures made after the column exist as samples; the first picture is a file
        // and nothing more.
        ASSERT_EQ(read->GetSampleCount(), 4u);
        for (unsigned i = 0; i < read->GetSampleCount(); ++i) {
            ZStringDataValue name;
            read->GetDependentValueText(i, name);
            // A sample stores the bare file name, without the images folder, so it can be looked
            // up directly in the directory listing.
            EXPECT_TRUE(files.contains(name.GetText())) << i << " " << name.GetText().toStdString();
        }
    });
}

TEST_F(MeltingpointTest, TheApparatusCommandsBecomePageEventsSentByTheModule)
{
    const std::string module = Ask(6).AsString();
    const std::string sensor = Id(m_sensor.uuid);
    // The stops field is the increase expected from that row, not a running total. Kinds 8 and 9
    // push only their own completion event and 6 and 7 push nothing. The others first report the
    // completed step; kinds 3, 4 and 2 add a second event, and kind 10 stops the collection
    // instead.
    const struct {
        int kind;
        int step;
        std::vector<std::string> events;
        int stops;
    } cases[] = {
        {8, -1, {"MeltTempCalibrateComplete"}, 0},
        {9, -1, {"MeltTempCooldownComplete"}, 0},
        {6, -1, {}, 0},
        {7, -1, {}, 0},
        {1, 4, {"MeltTempProfileStepCompleted"}, 0},
        {3, 2, {"MeltTempProfileStepCompleted", "MeltTempStartSnapshotting"}, 0},
        {4, 5, {"MeltTempProfileStepCompleted", "MeltTempStopSnapshotting"}, 0},
        {2, 1, {"MeltTempProfileStepCompleted", "MeltTempProfilePrompt"}, 0},
        {10, 6, {"MeltTempProfileStepCompleted"}, 1},
    };
    for (const auto& c : cases) {
        // Scripts and stops pile up over the loop, so each row is measured as the difference from
        // these starting values.
        const std::size_t before = m_page->Scripts().size();
        const int stops = m_control->stops;
        RaiseCommand(c.kind, c.step, &m_apparatus);
        const std::vector<std::string> scripts = m_page->Scripts();
        // Comparing the number of scripts also catches an extra event that the name checks below
        // would not notice.
        ASSERT_EQ(scripts.size() - before, c.events.size()) << c.kind;
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const std::optional<AppTestSupport::DecodedEvent> event = m_page->WaitEvent(c.events[i], 100);
            ASSERT_TRUE(event.has_value()) << c.kind << " " << c.events[i];
            EXPECT_EQ(event->sender, module);
            EXPECT_EQ(event->body.at("SensorUUID"), JsonValue(sensor));
            // Only this event is checked for the step number; the sensor and the sender are
            // checked for each event.
            if (c.events[i] == "MeltTempProfileStepCompleted") {
                EXPECT_EQ(event->body.at("CurrentProfileStep"), JsonValue(c.step));
            }
        }
        EXPECT_EQ(m_control->stops - stops, c.stops) << c.kind;
    }
    // The step index follows the latest step reported, here the 6 of the table's last row.
    EXPECT_EQ(m_handler->CurrentProfileStepIndex(), 6);

    // Without a sensor nothing is pushed, and the end still stops.
    FakeMeltTempInterface empty;
    const std::size_t before = m_page->Scripts().size();
    // An interface with an empty sensor list offers no id to put into an event, so the number of
    // scripts must not change.
    RaiseCommand(10, 7, &empty);
    EXPECT_EQ(m_page->Scripts().size(), before);
    // One stop comes from the last row of the table and one from the command just raised.
    EXPECT_EQ(m_control->stops, 2);
}

}  // namespace
