#pragma once

#include "app/engine/IDataEngineLibraries.h"
#include "core/events/ZEventHandlerHost.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <atomic>
#include <functional>
#include <memory>

class WinThreadWithMessageQueue;

namespace Drosk {
class IDrosk;
class InterfaceSupportQueryEventArgs;
class SensorSupportQueryEventArgs;
}  // namespace Drosk

namespace ZData {
class IDataSource;
class IRepository;
class ZDataSourceEventArgs;
class ZDataSourceDeletedEventArgs;
class ZNameChangedEventArgs;
class ZUnitChangedEventArgs;
}  // namespace ZData

// Owns the data-engine thread, on which every library object is made and
// used. Made on the back-end thread; Initialize sets the folders, the name
// and the language, and, when the datasheet database is there, starts the
// libraries on the data-engine thread. It lets other threads run work there,
// resets the libraries for a new workbook, stops them at shut-down, answers
// the hardware manager's support questions and turns the repository's
// data-source events into page events.
class DataEngineController : public ZEventHandlerHost {
public:
    explicit DataEngineController(std::unique_ptr<IDataEngineLibraries> libraries);
    // Clears the process-wide pointer; the shell stops the thread first.
    ~DataEngineController() override;
    DataEngineController(const DataEngineController&) = delete;
    DataEngineController& operator=(const DataEngineController&) = delete;

    // The controller, null before its construction and after its deletion.
    static DataEngineController* Instance();
    // Its data-engine thread, null when there is no controller or thread.
    static WinThreadWithMessageQueue* GetDataEngineThread();

    // Back-end thread: starts the thread (once), sets the resource folders,
    // the application name and the language of the code ("enu" for an
    // unknown one), then queues the start when the datasheets are there.
    void Initialize(const QString& languageCode);
    // Whether datasheets.xml is in the sensors folder.
    bool CanStartDataEngine() const;
    // Data-engine thread; starts the libraries once, later calls do nothing.
    void StartDataEngine();
    bool IsEngineStarted() const { return m_engineStarted; }

    // Runs the work on the data-engine thread and returns when it has run;
    // answers whether it ran (false when there is no controller or thread,
    // or the thread is stopping).
    static bool PostWorkOnDataEngineThread(std::function<void()> work);
    // Queues the selection for the data-engine thread; nothing without a
    // controller. Answers whether it was queued.
    static bool SetSupportedSensorInterfaceTypes(int value);
    void ApplySupportedSensorInterfaceTypes(int value);
    int GetSensorGroupId() const { return m_sensorGroupId; }
    int GetInterfaceGroupId() const { return m_interfaceGroupId; }

    // Data-engine thread: back to an empty workbook.
    void ResetSubsystems();
    // Data-engine thread: a new settings set for the workbook's page, made
    // active, as a new workbook has (the switch as ResetSubsystems sets it).
    void ActivateWorkbookPageSettings(bool targetSwitch);
    // Queues ResetSubsystems (storage files of the discarded workbook removed
    // on close) without waiting; false when nothing could be queued.
    static bool QueueResetSubsystems();

    // Data-engine thread, its last work item.
    void ShutdownDataEngine();
    // Back-end thread: queues ShutdownDataEngine as the thread's last item,
    // waits for it and for the thread, then deletes the thread.
    void StopDataEngineThread();

    // Data sources the repository deleted since the last reset.
    const QList<QUuid>& GetDeletedSourceIds() const { return m_deletedSourceIds; }
    bool IsDeletedSource(const QUuid& euid) const { return m_deletedSourceIds.contains(euid); }

    IDataEngineLibraries& Libraries() { return *m_libraries; }

    // Delegate targets.
    void OnInterfaceSupportQuery(Drosk::IDrosk& hardware, Drosk::InterfaceSupportQueryEventArgs& args);
    void OnSensorSupportQuery(Drosk::IDrosk& hardware, Drosk::SensorSupportQueryEventArgs& args);
    void OnDataSourceAdded(ZData::IRepository& repository, ZData::ZDataSourceEventArgs& args);
    void OnDataSourceDeleted(ZData::IRepository& repository, ZData::ZDataSourceDeletedEventArgs& args);
    void OnSourceNameChanged(ZData::IDataSource& source, ZData::ZNameChangedEventArgs& args);
    void OnShowChannelNameChanged(ZData::IDataSource& source);
    void OnUnitChanged(ZData::IDataSource& source, ZData::ZUnitChangedEventArgs& args);

private:
    void ApplyCalculatorLanguage();
    void SubscribeRepository(ZData::IRepository& repository);
    void UnsubscribeRepository(ZData::IRepository& repository);
    void SubscribeSupportQueries(Drosk::IDrosk& hardware);
    void UnsubscribeSupportQueries(Drosk::IDrosk& hardware);
    // Master time: one fixed decimal and the name handler; master index: the
    // name handler.
    void WatchMasterColumns(ZData::IRepository& repository, bool startingUp);

    static std::atomic<DataEngineController*> s_instance;

    std::unique_ptr<IDataEngineLibraries> m_libraries;
    std::unique_ptr<WinThreadWithMessageQueue> m_thread;
    std::atomic<WinThreadWithMessageQueue*> m_threadView{nullptr};
    QString m_languageCode;
    std::atomic<bool> m_engineStarted{false};
    QList<QUuid> m_deletedSourceIds;
    std::atomic<int> m_sensorGroupId{666};
    std::atomic<int> m_interfaceGroupId{666};
};
