#pragma once

// The experiment-control view model through the page's channel: the real
// engine with the program's own datasheets and default hardware settings
// (the on-board interface and its sensors), its controller, settings,
// repository and parameter manager, the real dispatcher and a page that
// keeps every script. The data poll runs on the simulated clock, so a
// recording of seconds costs no wall time.
#include "app/viewmodels/experiment/ExperimentControlViewModel.h"

#include "app/bridge/JsonValue.h"
#include "app/engine/DataEngineLibraries.h"
#include "app/support/BackEndFixture.h"
#include "app/support/PageScriptDecoder.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "data/datasets/IDataRead.h"
#include "data/repository/IRepository.h"
#include "data/storage/StagingFolder.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/QuarvoHardware.h"
#include "platform/clock/SimulatedClock.h"
#include "support/EventLoop.h"
#include "support/ShippedResources.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ExperimentTestSupport {

// Rewrites the copied datasheets of the sensors folder with the edit; false
// when they cannot be read or written or the edit finds nothing to change.
inline bool EditDatasheets(const QString& sensorsFolder, const std::function<bool(QString&)>& edit)
{
    QFile file(sensorsFolder + QStringLiteral("/datasheets.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    if (!edit(text))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Makes the computer's motion, sound and light sensors exactly the members of
// the on-board group (22) in the copied datasheets, whatever the shipped file
// lists there, so that the temperature and field sensors stand for sensors
// outside it. False when the file has no sensor groups to put it in.
inline bool ListBuiltInSensorsAsOnBoard(const QString& sensorsFolder)
{
    return EditDatasheets(sensorsFolder, [](QString& text) {
        const QString onBoard = QStringLiteral(R"(<Group ID="22" SensorIDs="2012,2014,2015"/>)");
        text.remove(QRegularExpression(QStringLiteral(R"(<Group\s+ID="22"[^>]*/>)")));
        const int groups = text.indexOf(QStringLiteral("<SensorGroups>"));
        if (groups < 0)
            return false;
        text.insert(groups + static_cast<int>(QStringLiteral("<SensorGroups>").size()), onBoard);
        return true;
    });
}

// A view model of a given type that does nothing else, so the modes are
// driven without the graphs behind those types.
class TypedViewModel final : public ViewModelBase {
public:
    explicit TypedViewModel(int type) : ViewModelBase(QUuid::createUuid(), type) {}
    void HandleRequest(const JsonObject&, JSONRPCResponse&) override {}
    void SaveToXml(QDomElement&) override {}
    void LoadFromXml(const QDomElement&) override {}
};

class ExperimentViewModelFixture : public AppTestSupport::BackEndFixture {
protected:
    std::unique_ptr<IDataEngineLibraries> MakeLibraries() override
    {
        return std::make_unique<DataEngineLibraries>();
    }
    // Runs after the shipped resources are copied, before the engine starts.
    virtual void PrepareResources() {}
    void SetUp() override
    {
        QDir().mkpath(SensorsFolder());
        ASSERT_TRUE(TestSupport::CopyShippedResources(SensorsFolder()));
        PrepareResources();
        BackEndFixture::SetUp();
        OnEngine([] {});
        ASSERT_TRUE(m_controller->IsEngineStarted());
        const JsonValue created = Ask("ViewModelHandler", "CreateViewModel", R"({"Type":7})");
        ASSERT_TRUE(created.IsObject());
        m_id = created.AsObject().at("ViewModelID").AsString();
        OnEngine([this] {
            m_viewModel = dynamic_cast<ExperimentControlViewModel*>(
                ViewModelHandler::Instance()->FindViewModel(QUuid::fromString(QString::fromStdString(m_id))));
        });
        ASSERT_NE(m_viewModel, nullptr);
    }

    JsonValue Ask(const std::string& object, const std::string& method, const std::string& params)
    {
        const std::string requestId = "q" + std::to_string(++m_requests);
        m_page->Send(AppTestSupport::RequestText(requestId, object, method, params));
        const auto reply = m_page->WaitReply(requestId);
        EXPECT_TRUE(reply.has_value()) << params;
        return reply ? reply->result : JsonValue();
    }
    // One "ViewModelRequest" to the view model; params without the braces.
    JsonValue Function(const std::string& members)
    {
        return Ask("ViewModelHandler", "ViewModelRequest", R"({"ViewModelID":")" + m_id + "\"," + members + "}");
    }
    std::string LastRequestId() const { return "q" + std::to_string(m_requests); }
    // Starts a continuous recording at 10 Hz without conditions; the reply.
    JsonValue StartPlainRecording()
    {
        return Function(R"("Function":3,"RunningCode":false,"RemoteRecording":false,"SamplingOptions":)"
                        R"({"CommonSampleRate":{"Value":10,"UnitType":7936},"RecordingMode":1,)"
                        R"("UseCommonSampleRate":true,"TargetSensor":"","StartCondition":{"Enabled":false,)"
                        R"("Type":0,"TriggerMode":2,"MeasurementEUID":"","Threshold":{"Value":0,"UnitType":0},)"
                        R"("PreRecordTime":0,"TriggerOnSensor":false},"StopCondition":{"Enabled":false,)"
                        R"("Type":0,"TriggerMode":2,"MeasurementEUID":"","Threshold":{"Value":0,)"
                        R"("UnitType":0}},"SensorsSamplingOptions":{}})");
    }

    // Records half a second at 10 Hz from the page and stops; the run
    // number, 0 when the recording did not start.
    int RecordRun()
    {
        const JsonValue started = StartPlainRecording();
        const bool recording = started.IsObject() && started.AsObject().count("RunNumber") == 1;
        EXPECT_TRUE(recording) << Text(started);
        if (!recording)
            return 0;
        RecordFor(0.5);
        EXPECT_EQ(Function(R"("Function":4)"),
                  JsonValue(JsonObject{{"ReturnValue", true}, {"isSamplingStopped", true}}));
        EXPECT_TRUE(m_page->WaitEvent("RecordingStopped", 1000).has_value());
        return static_cast<int>(started.AsObject().at("RunNumber").AsNumber());
    }
    static std::string Text(const JsonValue& value)
    {
        std::string text;
        WriteJson(value, text);
        return text;
    }
    // A path in the installation folder.
    std::string FilePath(const std::string& name) const
    {
        return m_installation.filePath(QString::fromStdString(name)).toStdString();
    }

    // The position of the first script that decodes as this event, and of
    // the reply to the request id, among everything the page received.
    std::ptrdiff_t ScriptIndex(const std::function<bool(const std::string&)>& matches) const
    {
        const std::vector<std::string> scripts = m_page->Scripts();
        const auto found = std::find_if(scripts.begin(), scripts.end(), matches);
        return found == scripts.end() ? -1 : found - scripts.begin();
    }
    std::ptrdiff_t EventIndex(const std::string& name) const
    {
        return ScriptIndex([&](const std::string& script) {
            const auto event = AppTestSupport::DecodeEventScript(script);
            return event && event->name == name;
        });
    }
    std::ptrdiff_t ReplyIndex(const std::string& requestId) const
    {
        return ScriptIndex([&](const std::string& script) {
            const auto reply = AppTestSupport::DecodeReplyScript(script);
            return reply && reply->responseId == requestId;
        });
    }

    // Advances the simulated clock in data polls of stepMs until the
    // controller is idle again, at most for the given seconds; whether it
    // went idle.
    bool RecordFor(double seconds, double stepMs = 50.0)
    {
        bool idle = false;
        for (double now = 0.0; now < seconds && !idle; now += stepMs / 1000.0) {
            OnEngine([&] {
                m_clock.AdvanceMilliseconds(stepMs);
                QuarvoHardware::Instance()->PollForData();
            });
            OnEngine([&] { idle = ZExperimentControl::Instance()->IsIdle(); });
        }
        TestSupport::ProcessEventsUntil([] { return false; }, 50);
        return idle;
    }

    // Calls visit, on the engine thread, for every built-in sensor column
    // that holds a data set of the run, in the hardware manager's order.
    void ForEachRunColumn(int run, const std::function<void(const Drosk::ISensor&, const Drosk::IMeasurement&,
                                                            ZData::IDataRead&)>& visit)
    {
        OnEngine([&] {
            ZData::IRepository* repository = ZData::IRepository::Instance();
            for (Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetSensors()) {
                for (Drosk::IMeasurement* measurement : sensor->GetMeasurements()) {
                    const QUuid column = measurement->GetUuid();
                    const QUuid dataSet = repository->GetDataSetIdForGroup(column, 1, run);
                    ZData::IDataRead* read =
                        repository->GetDataReadByToken(repository->GetDataSetToken(column, dataSet));
                    if (read != nullptr)
                        visit(*sensor, *measurement, *read);
                }
            }
        });
    }
    // The sample times of the run in the first on-board sensor column that
    // has samples for it.
    std::vector<double> SampleTimes(int run)
    {
        std::vector<double> times;
        ForEachRunColumn(run, [&](const Drosk::ISensor&, const Drosk::IMeasurement&, ZData::IDataRead& read) {
            if (!times.empty())
                return;
            for (unsigned i = 0; i < read.GetSampleCount(); ++i) {
                ZDataValue time;
                read.GetIndependentValue(i, time);
                times.push_back(time.ToDouble());
            }
        });
        return times;
    }
    unsigned SampleCount(int run) { return static_cast<unsigned>(SampleTimes(run).size()); }

    ExperimentControls::IExperimentSettings& Settings()
    {
        return ZExperimentControl::Instance()->GetActiveExperimentSettings();
    }

    // ---- pushes ----
    // Every push made before a request reaches the page before its reply.
    void Flush() { Function(R"("Function":0)"); }
    std::size_t ScriptCount() const { return m_page->Scripts().size(); }
    // The bodies, as written, of the events of that name from the script at
    // `from` on, in order.
    std::vector<std::string> Bodies(const std::string& name, std::size_t from = 0) const
    {
        const std::string prefix = "EventManager.Notify('" + m_id + "','" + name + "',{";
        std::vector<std::string> bodies;
        const std::vector<std::string> scripts = m_page->Scripts();
        for (std::size_t i = from; i < scripts.size(); ++i) {
            const std::string& script = scripts[i];
            if (script.rfind(prefix, 0) == 0 && script.size() >= prefix.size() + 3)
                bodies.push_back(script.substr(prefix.size(), script.size() - prefix.size() - 3));
        }
        return bodies;
    }
    // The decoded events from the script at `from` on, in order.
    std::vector<AppTestSupport::DecodedEvent> Events(std::size_t from = 0) const
    {
        std::vector<AppTestSupport::DecodedEvent> events;
        const std::vector<std::string> scripts = m_page->Scripts();
        for (std::size_t i = from; i < scripts.size(); ++i) {
            if (auto event = AppTestSupport::DecodeEventScript(scripts[i]))
                events.push_back(std::move(*event));
        }
        return events;
    }
    std::vector<std::string> EventNames(std::size_t from = 0) const
    {
        std::vector<std::string> names;
        for (const auto& event : Events(from))
            names.push_back(event.name);
        return names;
    }
    std::size_t CountOf(const std::string& name, std::size_t from = 0) const
    {
        const std::vector<std::string> names = EventNames(from);
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
    }

    // ---- views of the modes ----
    // Made and told to the experiment view model on the engine thread, as
    // the registry does.
    TypedViewModel& CreateView(int type)
    {
        TypedViewModel* view = nullptr;
        OnEngine([&] {
            m_views.push_back(std::make_unique<TypedViewModel>(type));
            view = m_views.back().get();
            m_viewModel->OnViewModelCreated(*view);
        });
        return *view;
    }
    void DeleteView(TypedViewModel& view)
    {
        OnEngine([&] {
            m_viewModel->OnViewModelDeleted(view);
            m_views.erase(std::find_if(m_views.begin(), m_views.end(),
                                       [&](const std::unique_ptr<TypedViewModel>& held) { return held.get() == &view; }));
        });
    }
    void TearDown() override
    {
        OnEngine([&] { m_views.clear(); });
        BackEndFixture::TearDown();
    }

    std::vector<std::unique_ptr<TypedViewModel>> m_views;
    TestSupport::StagingFolder m_staging;
    Platform::SimulatedClock m_clock;
    std::string m_id;
    ExperimentControlViewModel* m_viewModel = nullptr;
    int m_requests = 0;
};

}  // namespace ExperimentTestSupport
