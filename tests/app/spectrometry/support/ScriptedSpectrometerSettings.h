/*
 * Plays a spectrometer whose dark, reference and integration-time search end as a test has set
 * beforehand in public fields. The calls whose order matters append a short text to one shared
 * log, while the other setters either store their value for the matching getter or just answer
 * true. Output 0 is copied at the moment of a reference or a search, so a test can tell afterwards
 * whether the lamp was on then. The search runs a real ProgressTask, so progress and cancellation
 * pass through the same class the application uses. The interface class merely carries the
 * settings and a type code.
 */
#pragma once

#include "core/threads/ProgressTask.h"
#include "hardware/api/ISpectrometerSettings.h"
#include "hardware/api/NullInterface.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <thread>

namespace SpectrometryTestSupport {

// A settings face whose readings and search give the outcomes a test
// chooses, and which logs, in order, the calls that switch outputs, set the
// integration time or read spectra: "out 0 on", "time 10", "dark",
// "reference", "search". Its search reports ten steps as the device's does
// and leaves searchResultUs set.
class ScriptedSpectrometerSettings final : public Drosk::ISpectrometerSettings {
public:
    // Fails ends the search with false after three completed steps; CancelledFromAnotherThread
    // requests a cancel at that same point.
    enum class Search { Succeeds, Fails, CancelledFromAnotherThread };

    bool SetWavelengthOffset(double nanometres) override
    {
        offset = nanometres;
        return true;
    }
    bool SetIntegrationTime(int microseconds) override
    {
        // Logged on each call, even when the value is unchanged, so setting 10 twice leaves "time
        // 10" twice.
        log << QStringLiteral("time %1").arg(microseconds);
        integrationTimeUs = microseconds;
        return true;
    }
    bool SetScansToAverage(int count) override
    {
        scans = count;
        return true;
    }
    bool SetBoxcarWidth(int) override { return true; }
    bool SetWavelength(double) override { return true; }
    bool SetSmoothing(int points) override
    {
        smoothing = points;
        return true;
    }
    bool SetBandwidth(double) override { return true; }
    bool SetOutput(int index, bool on) override
    {
        log << QStringLiteral("out %1 %2").arg(index).arg(on ? "on" : "off");
        // The guard keeps writes inside the array. An index such as 8 is still logged and answered
        // with true, but GetOutput(8) stays false.
        if (index >= 0 && index < 8)
            outputs[index] = on;
        return true;
    }
    bool SetIndexedControl(int, int) override { return true; }
    bool SetLampTemperature(double) override { return true; }
    bool SetAuxiliaryFlag(int) override { return true; }
    bool SetControl32(int) override { return true; }
    bool SetControl33(int) override { return true; }
    double GetWavelengthOffset() const override { return offset; }
    int GetIntegrationTime() const override { return integrationTimeUs; }
    int GetScansToAverage() const override { return scans; }
    int GetBoxcarWidth() const override { return 0; }
    double GetWavelength() const override { return 0.0; }
    int GetSmoothing() const override { return smoothing; }
    double GetBandwidth() const override { return 0.0; }
    bool GetOutput(int index) const override { return index >= 0 && index < 8 && outputs[index]; }
    double GetLampTemperature() const override { return 0.0; }
    bool GetAuxiliaryFlag() const override { return false; }
    int GetControl32() const override { return 0; }
    int GetControl33() const override { return 0; }
    bool TakeReference() override
    {
        log << QStringLiteral("reference");
        // Taken before the outcome is returned, so it is recorded for a failing reference too.
        mainLampOnAtReference = outputs[0];
        return referenceSucceeds;
    }
    bool TakeDark() override
    {
        log << QStringLiteral("dark");
        return darkSucceeds;
    }
    bool HasReference() const override { return false; }
    bool HasDark() const override { return false; }
    bool ClearCalibration() override { return true; }
    bool AutoSetIntegrationTime() override
    {
        log << QStringLiteral("search");
        mainLampOnAtSearch = outputs[0];
        ProgressTask task(10);
        task.Begin();
        for (int step = 0; step < 10; ++step) {
            // Steps 0, 1 and 2 have been counted by now. The task is ended before this early
            // return, and integrationTimeUs keeps the value it had before the search.
            if (search == Search::Fails && step == 3) {
                task.End();
                return false;
            }
            // The join makes sure the cancel has been requested before the fourth Step() runs,
            // which keeps the test repeatable. The loop has no branch of its own for a cancel, so
            // what follows is decided by Step().
            if (search == Search::CancelledFromAnotherThread && step == 3)
                std::thread([] { ProgressTask::Cancel(); }).join();
            task.Step();
        }
        // Assigned directly and not through SetIntegrationTime, so a successful search adds no
        // "time" entry to the log.
        integrationTimeUs = searchResultUs;
        task.End();
        return true;
    }

    QStringList log;
    bool outputs[8] = {};
    int integrationTimeUs = 100000;
    int scans = 1;
    int smoothing = 0;
    double offset = 0.0;
    bool darkSucceeds = true;
    bool referenceSucceeds = true;
    Search search = Search::Succeeds;
    int searchResultUs = 250000;
    // False both before any search and after one made with output 0 off; the "search" entry in the
    // log tells the two apart.
    bool mainLampOnAtSearch = false;
    bool mainLampOnAtReference = false;
};

// A spectrometer interface of a chosen type over scripted settings.
class ScriptedSpectrometer final : public TestSupport::NullInterface {
public:
    explicit ScriptedSpectrometer(int type) : m_type(type) {}
    int GetType() const override { return m_type; }
    QString GetName() const override { return QStringLiteral("Scripted"); }
    Drosk::ISpectrometerSettings* GetSpectrometerSettings() override { return &settings; }

    ScriptedSpectrometerSettings settings;

private:
    int m_type;
};

}  // namespace SpectrometryTestSupport
