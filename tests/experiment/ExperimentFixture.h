#pragma once

#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentFakes.h"
#include "experiment/RateHelpers.h"
#include "experiment/StandardSamplingRates.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZExperimentSettings.h"
#include "support/FakeHardwareResources.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <functional>
#include <tuple>

namespace ExperimentTestSupport {

// A controller whose start handlers answer what the test sets: a result
// code and, on success, the state they reach.
class ScriptedControl final : public ZExperimentControl {
public:
    struct StartScript {
        int result = 0;
        int state = 0;
    };
    StartScript recording{0, ExperimentControls::Recording};
    StartScript playback{0, ExperimentControls::PlayingBack};
    StartScript monitoring{0, ExperimentControls::Monitoring};
    // Called by a successful recording start, like the real one: the run it
    // begins.
    std::function<void(ScriptedControl&)> onRecordingStarted;
    // When set, the controller's own start handlers run instead.
    bool realStarts = false;

    using ZExperimentControl::SetCurrentRun;
    using ZExperimentControl::SetDataGroup;

protected:
    int OnStartRecording(int& state) override
    {
        if (realStarts)
            return ZExperimentControl::OnStartRecording(state);
        if (recording.result == 0) {
            if (onRecordingStarted)
                onRecordingStarted(*this);
            state = recording.state;
        }
        return recording.result;
    }
    int OnStartPlayback(int& state) override
    {
        return realStarts ? ZExperimentControl::OnStartPlayback(state) : Run(playback, state);
    }
    int OnStartMonitoring(int& state) override
    {
        return realStarts ? ZExperimentControl::OnStartMonitoring(state) : Run(monitoring, state);
    }

private:
    static int Run(const StartScript& script, int& state)
    {
        if (script.result == 0)
            state = script.state;
        return script.result;
    }
};

// The process-wide experiment objects over fake hardware and a recording
// run control: a fresh, initialised controller for each test, cleared after.
class ExperimentFixture : public ::testing::Test {
protected:
    ExperimentFixture();
    ~ExperimentFixture() override;

    // Brings the controller from Idle into the state through the table, and
    // back to Idle.
    void EnterState(int state);
    void LeaveState();
    // Adds a settings set and makes it the active one.
    ZExperimentSettings& AddActiveSettings(int id = 1);
    // A "SensorSettingsCollection" element listing the sensors at their
    // rates (value, unit).
    static QString SensorSettingsXml(const QList<std::tuple<const FakeRateSensor*, double, int>>& entries);
    // Loads a settings set from the children of an "ExperimentSettings"
    // element given as text.
    static void LoadSettings(ZExperimentSettings& settings, const QString& children);
    // A new run registered as the start of a recording would.
    ZNumberedObjectID CreateRecordedRun();

    ExperimentFakeDrosk hardware;
    RecordingRunControl runControl;
    TestSupport::FakeDatasheetDatabase datasheets{QStringLiteral("<Datasheets/>")};
    ScriptedControl* control = nullptr;
};

}  // namespace ExperimentTestSupport
