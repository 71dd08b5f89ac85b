#pragma once

#include "app/engine/IDataEngineLibraries.h"
#include "data/values/ZNumberedObjectID.h"
#include "hardware/api/FakeDrosk.h"

#include <QtCore/QStringList>

#include <memory>
#include <mutex>

namespace AppTestSupport {

// A hardware root that counts its restores and the starts and stops of its
// collection timers.
class RestoreCountingDrosk : public TestSupport::FakeDrosk {
public:
    void RestoreHardware() override { ++restores; }
    void StartCollectionTimers() override
    {
        ++timerStarts;
        timersActive = true;
    }
    void StopCollectionTimers() override
    {
        ++timerStops;
        timersActive = false;
    }
    bool AreCollectionTimersActive() const override { return timersActive; }

    int restores = 0;
    int timerStarts = 0;
    int timerStops = 0;
    bool timersActive = false;
};

// The shim and the experiment controller as a log of the calls the engine
// makes, in order; the shim's creation makes the hardware root.
class FakeEngineLibraries : public IDataEngineLibraries {
public:
    // Shared with the test, which keeps it after the controller took this.
    struct Record {
        std::mutex mutex;
        QStringList calls;
        std::unique_ptr<RestoreCountingDrosk> hardware;

        QStringList Calls()
        {
            std::scoped_lock lock(mutex);
            return calls;
        }
    };

    explicit FakeEngineLibraries(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

    bool HasLibraryShim() const override { return m_record->hardware != nullptr; }
    void CreateLibraryShim() override
    {
        Note(QStringLiteral("CreateLibraryShim"));
        m_record->hardware = std::make_unique<RestoreCountingDrosk>();
    }
    void ResetLibraryShim() override { Note(QStringLiteral("ResetLibraryShim")); }
    void DeleteLibraryShim() override
    {
        Note(QStringLiteral("DeleteLibraryShim"));
        m_record->hardware.reset();
    }
    Drosk::IDrosk* GetHardware() override { return m_record->hardware.get(); }
    void RestoreSavedHardware() override
    {
        if (m_record->hardware)
            m_record->hardware->RestoreHardware();
    }
    void InitializeExperimentControl() override { Note(QStringLiteral("InitializeExperimentControl")); }
    void ResetExperimentControl() override { Note(QStringLiteral("ResetExperimentControl")); }
    void DisconnectExperimentControl() override { Note(QStringLiteral("DisconnectExperimentControl")); }
    void ActivateExperimentSettings(const ZNumberedObjectID& page) override
    {
        Note(QStringLiteral("ActivateExperimentSettings(%1 %2)").arg(page.GetNamespace()).arg(page.GetNumber()));
    }
    void SetSensorSettingsFollow(bool follow) override
    {
        Note(QStringLiteral("SetSensorSettingsFollow(%1)").arg(follow));
    }
    void SetActiveSettingsTargetSwitch(bool on) override
    {
        Note(QStringLiteral("SetActiveSettingsTargetSwitch(%1)").arg(on));
    }

private:
    void Note(const QString& call)
    {
        std::scoped_lock lock(m_record->mutex);
        m_record->calls.append(call);
    }

    std::shared_ptr<Record> m_record;
};

// No shim and no experiment controller: the engine starts with no hardware
// and no experiment control.
class NoExtraEngineLibraries : public IDataEngineLibraries {
public:
    bool HasLibraryShim() const override { return false; }
    void CreateLibraryShim() override {}
    void ResetLibraryShim() override {}
    void DeleteLibraryShim() override {}
    Drosk::IDrosk* GetHardware() override { return nullptr; }
    void RestoreSavedHardware() override {}
    void InitializeExperimentControl() override {}
    void ResetExperimentControl() override {}
    void DisconnectExperimentControl() override {}
    void ActivateExperimentSettings(const ZNumberedObjectID&) override {}
    void SetSensorSettingsFollow(bool) override {}
    void SetActiveSettingsTargetSwitch(bool) override {}
};

}  // namespace AppTestSupport
