#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "app/bridge/JsonValue.h"
#include "core/events/ZEventHandlerHost.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QUuid>

#include <string>
#include <string_view>

class QDomElement;
class ZNumberFormatter;

namespace ExperimentControls {
class IExperimentControl;
class ZExperimentControlEventArgs;
}  // namespace ExperimentControls

namespace ZData {
class IDataBundle;
class IDataInfo;
class IDataMeasurement;
class IDataSource;
class IRepository;
class ZBundleDataChangedEventArgs;
class ZDataSetAddedEventArgs;
class ZDataSetDeletedEventArgs;
class ZDataSourceDeletedEventArgs;
class ZDataSourceReplacedEventArgs;
class ZDataSymbolChangedEventArgs;
class ZInputDataSourceChangedEventArgs;
class ZInputDataSourceReplacedEventArgs;
class ZInputNumberFormatterChangedEventArgs;
}  // namespace ZData

// The base of every view model: the back end's half of one view of the page.
// It holds the id the page addresses it by, its type code, whether it
// survives a reset and whether the workbook saves it, mirrors the experiment
// control's run state, and follows the measurements behind the bundles it
// attaches, pushing the changes every view shows (a column replaced or
// deleted, a run added or deleted, a run's colour). The registry
// (ViewModelHandler) owns every view model and calls the virtuals below on the
// data-engine thread, where every event the base subscribes to is raised too.
//
// The constructor subscribes to the repository's data-source deleted and
// replaced events and to the experiment control's state change, when those
// exist; the destructor removes them, and the host base unhooks the rest.
class ViewModelBase : public ZEventHandlerHost {
public:
    ViewModelBase(const QUuid& id, int type);
    ~ViewModelBase() override;
    ViewModelBase(const ViewModelBase&) = delete;
    ViewModelBase& operator=(const ViewModelBase&) = delete;

    // ---- request entry ----
    // Carries out one "ViewModelRequest": params is the request's object
    // unchanged ("ViewModelID", "Function" and the function's keys); the
    // answer is left in reply.result, which is true on entry. The registry
    // sends the reply afterwards.
    virtual void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) = 0;

    // ---- identity and flags ----
    virtual bool IsSaveable() const;
    virtual int GetType() const;
    virtual bool IsPersistent() const;
    virtual void SetPersistent(bool persistent);
    virtual QUuid GetID() const;

    // ---- registry and engine notices ----
    // The data engine's reset, on every view model that survived it.
    virtual void OnSubsystemReset();
    // The registry's reset, just before it deletes this view model.
    virtual void PrepareForReset();
    // Another view model (or this one) was created or is being deleted.
    virtual void OnViewModelCreated(ViewModelBase& created);
    virtual void OnViewModelDeleted(ViewModelBase& deleted);

    // ---- workbook ----
    // Fills or reads the view model's own "ViewModel" element.
    virtual void SaveToXml(QDomElement& element) = 0;
    virtual void LoadFromXml(const QDomElement& element) = 0;
    virtual void RegisterDataInterfaces(const QList<QUuid>& bundleIds);

    // ---- replies ----
    // Reports a request that cannot be carried out: "ConnectError" and
    // "ConnectErrorFunction" join an object result, or replace any other
    // result as an object of just those two.
    static void SetConnectError(JSONRPCResponse& reply, int function, int error);
    // Puts "DataError" into an object result, or into the caller's object
    // when the result is null; any other result is a request error
    // (ViewModelRequestError).
    virtual void SetDataError(JSONRPCResponse& reply, JsonObject& object, int error);

    // ---- pushes ----
    // "EventManager.Notify('<id>','<name>',{<body>});" with this view model's
    // id as sender; the body comes from FormatEventBody.
    void PushEvent(std::string_view eventName, std::string_view body) const;

    // ---- recording ----
    // Stops a recording this view model runs; the base runs none.
    virtual bool StopRecordingIfActive();
    // Asks the experiment control for its state and settings again.
    virtual void OnRecordingStateChanged(ExperimentControls::IExperimentControl& control,
                                         ExperimentControls::ZExperimentControlEventArgs& args);

    // ---- data interfaces ----
    // Follows (or stops following) the measurement behind input 0 of the
    // bundle: its runs coming and going and their colours. Null does
    // nothing; a bundle is attached once.
    void AttachDataInterface(ZData::IDataBundle* bundle);
    void DetachDataInterface(ZData::IDataBundle* bundle);
    // Subscribes to a measurement's runs and to the colour of each of its
    // runs; null does nothing.
    void SubscribeMeasurementRuns(ZData::IDataMeasurement* measurement);
    void UnsubscribeMeasurementRuns(ZData::IDataMeasurement* measurement);

    // ---- event handlers (subclasses usually call the base first) ----
    virtual void OnDataSourceReplaced(ZData::IRepository& repository, ZData::ZDataSourceReplacedEventArgs& args);
    virtual void OnDataSourceDeleted(ZData::IRepository& repository, ZData::ZDataSourceDeletedEventArgs& args);
    virtual void OnBundleDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args);
    virtual void OnInputNumberFormatterChanged(const QUuid& bundleId, int inputIndex,
                                               const ZNumberFormatter& formatter);
    virtual void OnInputDataSourceChanged(ZData::IDataBundle& bundle, ZData::ZInputDataSourceChangedEventArgs& args);
    virtual void OnInputDataSourceReplaced(ZData::IDataBundle& bundle,
                                           ZData::ZInputDataSourceReplacedEventArgs& args);
    // Moves the run subscriptions from the previous measurement of the
    // followed input to the new one; either may be null.
    virtual void UpdateDataInterface(const QUuid& bundleId, int inputIndex, ZData::IDataSource* previous,
                                     ZData::IDataSource* next);
    virtual void OnRunAdded(ZData::IDataMeasurement& measurement, ZData::ZDataSetAddedEventArgs& args);
    virtual void OnRunDeleted(ZData::IDataMeasurement& measurement, ZData::ZDataSetDeletedEventArgs& args);
    virtual void OnDataSetColorChanged(ZData::IDataInfo& dataSet, ZData::ZDataSymbolChangedEventArgs& args);
    virtual void OnInputNumberFormatterChangedEvent(ZData::IDataBundle& bundle,
                                                    ZData::ZInputNumberFormatterChangedEventArgs& args);

protected:
    void SetSaveable(bool saveable) { m_saveable = saveable; }
    // The experiment control is not idle.
    bool IsControlActive() const { return m_controlActive; }
    // ... and records in manual mode.
    bool IsManualRecordingActive() const { return m_manualRecordingActive; }
    // Each attached bundle's id with the input whose source it follows.
    const QMap<QUuid, int>& GetAttachedInterfaces() const { return m_attachedInterfaces; }

private:
    QUuid m_id;
    int m_type;
    bool m_persistent = false;
    bool m_controlActive = false;
    bool m_manualRecordingActive = false;
    bool m_saveable = true;
    QMap<QUuid, int> m_attachedInterfaces;
};

// The id's text form (braces, lower-case hexadecimal) between single quotes:
// an id as it stands in a push body, placed there as a fragment.
std::string QuotedUuidText(const QUuid& id);
