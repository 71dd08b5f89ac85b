#pragma once

#include "core/events/ZEvent.h"
#include "core/text/ZNumberFormatter.h"
#include "core/support/XmlAttributes.h"
#include "data/measurements/video/IVideoDataSource.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/video/ZVideoSetCollection.h"
#include "data/sources/ZDataSource.h"
#include "data/sources/ZDataSourceFace.h"
#include "data/values/ZDataResultCode.h"
#include "hardware/api/IVideoMeasurement.h"
#include "hardware/api/IVideoSensor.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtXml/QDomElement>

#include <type_traits>

// What the video column and the picture column share: a data source whose
// data sets are the sets of its ZVideoSetCollection, one per run, answered
// through the measurement face with fixed answers for everything a set of
// pictures does not have; the bound hardware video measurement; renaming;
// and the XML of the sets, each a child element of the column's.
//
// Interface is the column's video face; Set the kind of set it keeps;
// MeasurementFaceHears whether the measurement face's data-set events are
// raised too (before the video face's). The column class adds its type
// code, its recording and its replay.
template <class Interface, class Set, bool MeasurementFaceHears>
class ZVideoSourceBase : public ZDataSourceFace<ZDataSource, Interface>, protected ZVideoSetCollection::Announcer {
    static_assert(std::is_base_of_v<ZData::IVideoDataSource, Interface>);
    static_assert(std::is_base_of_v<ZVideoSetBase, Set>);

public:
    // Every set goes, announced, before the column says it is gone.
    void AnnounceDeletion() override
    {
        if (this->IsDeletionAnnounced())
            return;
        m_sets.DeleteAll();
        ZDataSource::AnnounceDeletion();
    }

    // Copies the measurement's unit (base and default), generic type and
    // name (measurement and long name), without events. False for null or
    // when one is bound already.
    virtual bool AttachVideoMeasurement(Drosk::IVideoMeasurement* measurement)
    {
        if (measurement == nullptr || m_videoMeasurement != nullptr)
            return false;
        m_videoMeasurement = measurement;
        this->SetGenericTypeAndUnits(measurement->GetGenericType(), measurement->GetUnit(), true, false, 0);
        ZDataSource::SetMeasurementName(measurement->GetName());
        this->SetLongName(measurement->GetName());
        return true;
    }
    // The hardware measurement went away; the sets stay.
    void DetachVideoMeasurement() { m_videoMeasurement = nullptr; }

    // ---- Recording, driven by the repository ----
    // Modes 1 and 3 record, 4 holds the capture back until
    // ResumeVideoRecording (the set joins only then); any other mode pauses
    // the camera and makes no set. Needs a connected camera, except for a
    // column without a camera of its own, which takes the mode without
    // camera calls; a set is made only with a camera that can capture to
    // a file.
    void StartVideoRecording(const QUuid& runId, int dataGroupType, int dataGroupNumber, int mode)
    {
        Drosk::IVideoSensor* sensor = HasOwnCamera() ? GetVideoSensor() : nullptr;
        if (HasOwnCamera() && (sensor == nullptr || !sensor->IsConnected()))
            return;
        const bool recording = mode == 1 || mode == 3;
        if (sensor != nullptr)
            sensor->SetPaused(!recording);
        if (mode == 4 && sensor != nullptr)
            sensor->SetCapturePending(true);
        if (!recording && mode != 4)
            return;
        Drosk::IVideoSensor* camera = GetVideoSensor();
        if (camera == nullptr || !camera->CanCaptureToFile())
            return;
        Set* set = MakeSet(runId, static_cast<quint32>(dataGroupNumber), dataGroupType, true);
        PrepareRecordingSet(*set, *camera);
        if (mode != 4 && !AddDataSetInternal(set))
            return;
        m_sets.SetRecordingSet(set);
        OnRecordingSetMade(*set, *camera);
    }
    // Collection went from mode 4 to mode 1 (or 2): capture starts and the
    // held set joins. The time and flag are not used.
    void ResumeVideoRecording(double, bool, int mode)
    {
        Drosk::IVideoSensor* sensor = HasOwnCamera() ? GetVideoSensor() : nullptr;
        if ((HasOwnCamera() && sensor == nullptr) || (mode != 1 && mode != 2))
            return;
        if (sensor != nullptr) {
            sensor->SetPaused(false);
            sensor->StartCapture();
        }
        AddDataSetInternal(static_cast<Set*>(m_sets.GetRecordingSet()));
    }
    // The recorded set stays, with the camera's sync offset; a set that
    // never joined is discarded with its files.
    void StopVideoRecording()
    {
        if (m_sets.GetRecordingSet() == nullptr)
            return;
        Drosk::IVideoSensor* sensor = HasOwnCamera() ? GetVideoSensor() : nullptr;
        if (sensor != nullptr)
            sensor->SetCapturePending(false);
        ZVideoSetBase* kept = m_sets.FinishRecording();
        if (kept != nullptr && sensor != nullptr)
            kept->SetSyncOffset(sensor->GetSyncOffset());
    }

    // Takes ownership; see ZVideoSetCollection::Add.
    bool AddDataSetInternal(Set* set) { return m_sets.Add(set); }
    void DeleteAllDataSets() { m_sets.DeleteAll(); }
    QUuid GetLatestDataSetID() const { return m_sets.GetLatestID(); }
    // Null for the null id.
    Set* GetDataSetByID(const QUuid& id) const { return static_cast<Set*>(m_sets.GetByID(id)); }

    // ---- ZDataSource ----
    int GetSourceKind() const override { return 2; }
    int GetValueType() const override { return 4; }
    bool AllowsCustomUnits() const override { return false; }
    bool CanChangeGenericType(int, int, bool) const override { return false; }
    bool CanChangeBaseUnit() const override { return false; }
    QString GetChannelIDName() const override { return QString(); }
    // Default settings, made afresh on every call.
    ZNumberFormatter GetNumberFormatter() const override { return ZNumberFormatter(); }

    // ---- ZData::IDataSource ----
    bool IsValid() const override { return true; }
    bool QueryErrorState(bool&) const override { return false; }
    int GetIndependentVariableTypes() const override { return ZVideoSetBase::RunGroupType; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool DependsOnParameters() const override { return false; }
    bool TracksRuns() const override { return true; }
    bool HasExpression() const override { return false; }
    double GetResolution() const override { return 0.0; }

    // ---- ZData::IVideoDataSource ----
    void SetMeasurementName(const QString& name) override
    {
        const QString oldName = this->GetMeasurementName();
        if (name == oldName || this->ZMeasurementNameChanged.HandlerCount() == 0)
            return;
        ZData::ZNameChangedEventArgs renamed(oldName, name, 4);
        ZDataSource::SetMeasurementName(name);
        this->ZMeasurementNameChanged.Raise(*this, renamed);
    }
    void GetAllDataSets(QList<ZData::IDataInfo*>& sets) override { m_sets.ListByNumber(sets); }
    Drosk::IVideoSensor* GetVideoSensor() const override
    {
        return m_videoMeasurement != nullptr ? m_videoMeasurement->GetVideoSensor() : nullptr;
    }
    Drosk::IVideoMeasurement* GetVideoMeasurement() const override { return m_videoMeasurement; }
    ZData::IVideoFileDataSource* GetVideoFileDataSource() override { return nullptr; }
    ZData::IVideoSnapshotDataSource* GetVideoSnapshotDataSource() override { return nullptr; }
    void DeleteDataSet(const QUuid& id, bool keepForUndelete) override { m_sets.Delete(id, keepForUndelete); }
    void UndeleteDataSet(const QUuid& id) override { m_sets.Undelete(id); }

    // ---- ZData::IDataMeasurement ----
    bool PermitsDataSetRenaming() const override { return false; }
    bool HasData() const override { return !m_sets.IsEmpty(); }
    ZData::IDataRead* GetDataRead(const QUuid&) override { return nullptr; }
    ZData::IDataRead* GetDataReadForDataGroup(int) override { return nullptr; }
    QUuid GetDataSetIDForDataGroup(int) const override { return m_sets.GetLatestID(); }
    QUuid GetCurrentDataSetID() const override { return GetDataSetIDForDataGroup(ZVideoSetBase::RunGroupType); }
    ZData::IDataEdit* GetDataEdit(const QUuid&) override { return nullptr; }
    ZData::IDataInfo* GetDataSet(const QUuid& id) override { return m_sets.Get(id); }
    ZData::IDataInfo* FindDataSetByGroup(int type, int number) override { return m_sets.FindByGroup(type, number); }
    void GetDataSetsOfGroupType(QList<ZData::IDataInfo*>& sets, int) override { m_sets.ListByNumber(sets); }
    void GetDataSetIDsOfGroupType(QList<QUuid>& ids, int filter) const override { m_sets.ListIDs(ids, filter); }
    int GetDataSetCount(int) const override { return m_sets.Count(); }
    ZDataAdapter* CreateDataSetAdapter(const QUuid&) override { return nullptr; }
    int GetNaturalIndependentVariableType(int) const override { return 0; }
    int GetIndependentVariableType() const override { return 1; }
    bool IsLive() const override { return false; }
    double GetSamplePeriod() const override { return 0.0; }
    bool IsDataSetLive(const QUuid&) const override { return false; }
    int GetDataSetIndependentVariable(const QUuid&, QUuid&) const override { return 1; }
    int GetIndependentVariable(QUuid&) const override { return 1; }
    double GetSamplePeriodForRate() const override { return 0.0; }
    bool UsesRecordedSampleRates() const override { return false; }
    double GetDataSetSampleRate(const QUuid&) const override { return 0.0; }
    ZDataResultCode GetTypicalRange(ZDataValue&, ZDataValue&) const override
    {
        return ZDataResultCode::TextReadNotSupported;
    }
    void SetNeverPreviews(bool) override {}
    void SetExpectsFramedData(bool) override {}
    void CreateDataSet(QUuid&, const QString&, int, int) override {}
    void GetOrCreateDataSet(int, int, const QUuid&) override {}
    bool KeepsOwnIndependentValues() const override { return false; }
    void SetDataSetSymbols(const QMap<QUuid, ZDataSymbol>&) override {}
    void ApplyPreferredColor(ColorValue) override {}
    ZData::IAggregateDataSetOwner* GetAggregateDataSetOwner() override { return nullptr; }
    bool QueryKindOption() const override { return true; }
    void SetKindOption(bool) override {}
    void SetCrossRunGroups(const QVector<int>&) override {}
    void UpdateCrossRunOptions(int, bool) override {}
    // Sets join through AddDataSetInternal only.
    void AddDataSet(ZDataSet*) override {}
    void EnsureSpecialDataSets() override {}

    // ---- XML ----
    // The data-source attributes, the kind's own, then one child per set.
    void SaveToXml(QDomElement& element) const override
    {
        ZDataSource::SaveToXml(element);
        SaveOwnAttributes(element);
        QList<QUuid> ids;
        m_sets.ListIDs(ids, ZDataMeasurement::AllDataSetsFilter);
        for (const QUuid& id : std::as_const(ids)) {
            // A set read without an id has none to be found again by.
            if (const Set* set = GetDataSetByID(id)) {
                QDomElement child = AppendChildElement(element, SetTag());
                set->SaveToXml(child);
            }
        }
    }
    // The old sets go (their files stay); a child whose id another child
    // had is dropped without touching its file.
    bool LoadFromXml(const QDomElement& element) override
    {
        if (!ZDataSource::LoadFromXml(element))
            return false;
        LoadOwnAttributes(element);
        m_sets.DeleteAll();
        for (QDomElement child = element.firstChildElement(SetTag()); !child.isNull();
             child = child.nextSiblingElement(SetTag())) {
            Set* set = MakeSet(QUuid(), 0, ZVideoSetBase::RunGroupType, false);
            set->LoadFromXml(child);
            m_sets.Add(set);
        }
        return true;
    }

protected:
    explicit ZVideoSourceBase(const QUuid& euid) : ZDataSourceFace<ZDataSource, Interface>(euid), m_sets(*this) {}

    virtual Set* MakeSet(const QUuid& id, quint32 dataGroupNumber, qint32 dataGroupType, bool readOnly) = 0;
    virtual QString SetTag() const = 0;
    virtual void SaveOwnAttributes(QDomElement&) const {}
    virtual void LoadOwnAttributes(const QDomElement&) {}
    // Whether recording needs the bound camera.
    virtual bool HasOwnCamera() const { return true; }
    // Before a recording set may join, and once it is the recording set.
    virtual void PrepareRecordingSet(Set&, Drosk::IVideoSensor&) {}
    virtual void OnRecordingSetMade(Set&, Drosk::IVideoSensor&) {}

    void AnnounceAdded(ZData::ZDataSetAddedEventArgs& args) override
    {
        if constexpr (MeasurementFaceHears)
            RaiseIfHeard(MeasurementFace().ZDataSetAdded, args);
        RaiseVideoDataSetAdded(args);
    }
    void AnnounceDeleted(ZData::ZDataSetDeletedEventArgs& args) override
    {
        if constexpr (MeasurementFaceHears)
            RaiseIfHeard(MeasurementFace().ZDataSetDeleted, args);
        RaiseVideoDataSetDeleted(args);
    }
    void AnnounceUndeleted(ZData::ZDataSetUndeletedEventArgs& args) override
    {
        if constexpr (MeasurementFaceHears)
            RaiseIfHeard(MeasurementFace().ZDataSetUndeleted, args);
        RaiseVideoDataSetUndeleted(args);
    }
    // The video face's events only.
    void AnnouncePurged(ZData::ZDataSetDeletedEventArgs& args) override { RaiseVideoDataSetDeleted(args); }
    void RaiseVideoDataSetAdded(ZData::ZDataSetAddedEventArgs& args) { RaiseIfHeard(Face().ZDataSetAdded, args); }
    void RaiseVideoDataSetDeleted(ZData::ZDataSetDeletedEventArgs& args)
    {
        RaiseIfHeard(Face().ZDataSetDeleted, args);
    }
    void RaiseVideoDataSetUndeleted(ZData::ZDataSetUndeletedEventArgs& args)
    {
        RaiseIfHeard(Face().ZDataSetUndeleted, args);
    }

    ZVideoSetCollection& Sets() { return m_sets; }
    const ZVideoSetCollection& Sets() const { return m_sets; }

private:
    Interface& Face() { return *this; }
    ZData::IDataMeasurement& MeasurementFace() { return *this; }
    // Raised with the event's own face as sender, only while it is heard.
    template <class Sender, class Args>
    void RaiseIfHeard(ZEvent<Sender&, Args&>& event, Args& args)
    {
        if (event.HandlerCount() > 0)
            event.Raise(*this, args);
    }

    ZVideoSetCollection m_sets;
    Drosk::IVideoMeasurement* m_videoMeasurement = nullptr;
};
