#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "experiment/conditions/ICondition.h"
#include "experiment/conditions/IRecoverableConditionDataSourceListenerOwner.h"

#include <QtCore/QMap>
#include <QtCore/QVector>

#include <memory>
#include <vector>

class IBundleDetail;
class ZRecoverableConditionDataSourceListener;

namespace Drosk {
class IMeasurement;
class ISensor;
}  // namespace Drosk

namespace ZData {
class IDataSource;
class IRepository;
class ZDataSourceDeletedEventArgs;
class ZDataSourceEventArgs;
class ZUnitChangedEventArgs;
}  // namespace ZData

// What every condition shares: its settings, the measurement column it
// watches (DataSource), the bundles whose inputs it watches and the hardware
// sensors behind them, and its saved attributes. Setters store a value that
// differs from the held one and raise Changed; all answer 0. A condition
// does nothing by itself: its owner arms it and listens to Triggered.
//
// When its watched column is deleted the condition lets go of it and turns
// inactive, remembering its test settings on a recovery stack; undoing the
// deletion gives it the column and those settings back.
class ZCondition : public Conditions::ICondition,
                   public IRecoverableConditionDataSourceListenerOwner,
                   public ZEventHandlerHost {
public:
    explicit ZCondition(const QUuid& dataSource = QUuid());
    ~ZCondition() override;
    ZCondition(const ZCondition&) = delete;
    ZCondition& operator=(const ZCondition&) = delete;

    // ---- ISavable: the attributes of the element the owner passes ----
    // Converts the lengths to seconds first; they stay in seconds.
    void SaveToXml(QDomElement& element) const override;
    // Leaves every setting whose attribute is missing or empty unchanged;
    // raises nothing. False for a null element.
    bool LoadFromXml(const QDomElement& element) override;

    // ---- Conditions::ICondition ----
    bool IsValid() const override { return true; }
    int SuspendSampling() override;
    int ResumeSampling() override;
    bool IsActive() const override { return m_active; }
    int SetActive(bool active) override;
    int SetOneShot(bool oneShot) override;
    bool IsOneShot() const override { return m_oneShot; }
    // Passed on to every watched bundle.
    int SetBurstMode(int mode) override;
    int GetBurstMode() const override { return m_burstMode; }
    ZPhysicalQuantity GetThreshold() const override { return m_threshold; }
    // Equal values (both empty, or both valid within 1e-9) change nothing: a
    // change of unit alone is no change.
    int SetThreshold(const ZPhysicalQuantity& threshold) override;
    ZPhysicalQuantity GetOffset() const override { return m_offset; }
    int SetOffset(const ZPhysicalQuantity& offset) override;
    int GetBehavior() const override { return m_behavior; }
    // Any int is taken.
    int SetBehavior(int behavior) override;
    QUuid GetDataSourceId() const override { return m_dataSource; }
    // 4 for an id that names no live source, 3 for a source that is not a
    // measurement column. Setting the same id again raises Changed again.
    int SetDataSource(const QUuid& id) override;
    // 5 for null, a bundle held already or one whose input 1 has neither a
    // sensor nor a calculated column behind it.
    int AddDataBundle(ZData::IDataBundle* bundle) override;
    // 5 for a bundle not among the further bundles.
    int RemoveDataBundle(ZData::IDataBundle* bundle) override;
    // 5 for the bundle and input already set, and for a null or unacceptable
    // bundle (so the primary bundle is cleared only by its deletion).
    int SetDataBundle(ZData::IDataBundle* bundle, int input) override;
    // The primary bundle first, then the further ones in key order.
    QList<ZData::IDataBundle*> GetDataBundles() const override;
    int GetDataBundle(ZData::IDataBundle*& bundle, int& input) const override;
    // Stored as given, without an event.
    int SetSamplingRate(const SamplingRate& rate) override;
    SamplingRate GetSamplingRate() const override { return m_triggerSamplingRate; }
    bool Test(const ZDataValue&) override { return true; }
    // Asks Test of each value that can be compared.
    int FindFirstPassing(const ZDataValue* values, int count) override;
    bool GetKeepPreData() const override { return m_keepPreData; }
    int SetKeepPreData(bool keep) override;
    // Lengths equal in seconds (within 2^-52) change nothing.
    int SetDataLengths(const ZConditionDataLengths& lengths) override;
    ZConditionDataLengths GetDataLengths() const override { return {m_preDataLength, m_postDataLength}; }
    bool GetUseHardwareTriggering() const override { return false; }
    bool SetUseHardwareTriggering(bool) override { return false; }
    void Fire(double value) override;
    QString ToString() const override { return QString(); }

    // ---- Added by the condition ----
    // Rebuilds the sensors behind the watched inputs.
    virtual void UpdateTriggerSensors();
    // Copies the settings and bundles of another condition without an
    // event; input, sensors, source unit and subscriptions to the source
    // stay.
    virtual void CopyFrom(const ZCondition& other);
    virtual void RaiseChanged();
    // The watched source reported a unit change.
    virtual void OnDataSourceUnitChanged() {}

    // ---- IRecoverableConditionDataSourceListenerOwner ----
    // Pops the recovery stack and, when the column is live again, watches it
    // with the settings given, active; Changed is raised once for them.
    void RecoverDataSource(const QUuid& source, int behavior, double threshold, bool keepPreData,
                           double dataLengthSeconds) override;
    // The deletions remembered, the latest last.
    int GetRecoveryDepth() const { return static_cast<int>(m_listeners.size()); }

    const QVector<Drosk::ISensor*>& GetTriggerSensors() const { return m_triggerSensors; }
    // 5 without a bundle, 3 without a sensor column behind the input, 2
    // without its hardware measurement, else 0 with the sensor.
    static int FindInputSensor(ZData::IDataBundle* bundle, int input, Drosk::ISensor*& sensor);
    // As FindInputSensor, giving the hardware measurement (2 when none).
    static int FindInputMeasurement(ZData::IDataBundle* bundle, int input, Drosk::IMeasurement*& measurement);
    bool HasCalculatedInput() const { return m_hasCalculatedInput; }
    // Both converted to seconds and equal within 2^-52.
    static bool DurationsEqual(const ZDuration& a, const ZDuration& b);

protected:
    // The repository the condition works with; null before it exists.
    static ZData::IRepository* Repository();
    // The live source DataSource names, or null.
    ZData::IDataSource* LiveSource() const;
    int GetSourceUnit() const { return m_sourceUnit; }
    void SetSourceUnit(int unit) { m_sourceUnit = unit; }
    // Replaces the threshold's number, keeping its unit and flag.
    void SetThresholdNumber(double value);
    // The same for the offset.
    void SetOffsetNumber(double value);
    // Stores the flag without an event (for loading and copying).
    void StoreOneShot(bool oneShot);
    // Stores the mode alone: no event, nothing passed to the bundles.
    void StoreBurstMode(int mode) { m_burstMode = mode; }
    // Forgets every further bundle without an event.
    void ClearExtraBundles();

private:
    void OnDataBundleDeleted(IBundleDetail& bundle);
    void OnDataSourceDeleted(ZData::IDataSource& source, ZData::ZDataSourceDeletedEventArgs& args);
    void OnDataSourceAdded(ZData::IRepository& repository, ZData::ZDataSourceEventArgs& args);
    void ForwardUnitChange(ZData::IDataSource& source, ZData::ZUnitChangedEventArgs& args);

    static bool IsAcceptable(ZData::IDataBundle* bundle, int input);
    static bool IsCalculatedInput(ZData::IDataBundle* bundle, int input);
    // Adds the sensors fed into the calculated column behind the input.
    void AddCalculationSensors(ZData::IDataBundle* bundle, int input);
    void AddTriggerSensor(Drosk::ISensor* sensor);
    void RecomputeHasCalculatedInput();
    // Follows the bundle's deletion and gives it the burst mode; the bundle's
    // inside view, or null when the repository does not keep it.
    IBundleDetail* Watch(ZData::IDataBundle* bundle);
    void Unwatch(IBundleDetail* detail);
    void SubscribeToSource(ZData::IDataSource& source, bool withUnitChanges);
    void UnsubscribeFromSource(ZData::IDataSource& source);
    void WaitForSource(bool wait);

    ZData::IDataBundle* m_primaryBundle = nullptr;
    IBundleDetail* m_primaryDetail = nullptr;
    int m_inputIndex = 1;
    // Each further bundle with its inside view (null when not kept).
    QMap<ZData::IDataBundle*, IBundleDetail*> m_extraBundles;
    QVector<Drosk::ISensor*> m_triggerSensors;
    QUuid m_dataSource;
    bool m_keepPreData = false;
    // Saving converts them to seconds.
    mutable ZDuration m_preDataLength{0.0, 0};
    mutable ZDuration m_postDataLength{0.0, 0};
    SamplingRate m_triggerSamplingRate{0.0, -1};
    bool m_active = false;
    int m_burstMode = 0;
    bool m_oneShot = false;
    ZPhysicalQuantity m_threshold{0.0, 0};
    ZPhysicalQuantity m_offset{0.0, 0};
    int m_sourceUnit = 0;
    int m_behavior = 0;
    bool m_hasCalculatedInput = false;
    // The recovery stack; only its top listens.
    std::vector<std::unique_ptr<ZRecoverableConditionDataSourceListener>> m_listeners;
};
