#pragma once

#include <QtCore/QMap>
#include <QtCore/QUuid>
#include <QtCore/QVector>

class QDomElement;

namespace Drosk {
class IDrosk;
class IInterface;
}  // namespace Drosk

// What a cart's vector display shows (kind 1 to 4) and each kind's full
// scale.
struct VectorDisplayState {
    static constexpr int kDefaultMeasurementKind = 2;
    static constexpr double kDefaultRange = 5.0;

    int measurementKind = kDefaultMeasurementKind;
    double ranges[4] = {kDefaultRange, kDefaultRange, kDefaultRange, kDefaultRange};
    bool changeSign = false;
    // A remembered setting, written into the next workbook.
    bool active = false;
};

// When a launcher or drop-cart fires: type 1 after a distance, 2 after a
// time.
struct CartTriggerState {
    static constexpr int kByDistance = 1;
    static constexpr int kByTime = 2;

    // Read from a workbook, and so written into the next one.
    bool set = false;
    int triggerType = 0;
    double distance = 0.0;
    double time = 0.0;
};

// A fan's or motor's output: its enable mode (2 on while recording, 0 not)
// and its amplitude.
struct AccessoryOutputState {
    static constexpr int kEnableOnRecordMode = 2;
    static constexpr double kDefaultThrust = 100.0;

    int mode = 0;
    double thrust = kDefaultThrust;
    // A remembered setting, written into the next workbook.
    bool active = false;
};

// The process-wide record of the settings of cart accessories (vector
// displays, the launcher and drop-cart triggers, fans and motors) that a
// workbook brings back, possibly before the cart is connected. A workbook
// fills it, the cart gets its settings whenever it and its accessories
// connect, and the next workbook carries the remembered settings, not the
// cart's current ones. Data-engine thread only; no lock.
class DeviceStateStore {
public:
    // Output types of the cart's driven accessories.
    static constexpr int kFanOutputType = 7;
    static constexpr int kMotorOutputType = 12;

    // The process's store. Tests make their own.
    static DeviceStateStore& Instance();
    DeviceStateStore() = default;

    // ---- The workbook's device-state element ----
    // Whether anything is remembered: an active entry or a set trigger.
    bool HasStateToSave() const;
    // Appends the remembered settings to the element.
    void SaveToXml(QDomElement& element) const;
    // Reads the element back and sends what it can to the hardware's carts
    // (null: nothing is sent). Values it cannot use are logged and skipped.
    void LoadFromXml(const QDomElement& element, Drosk::IDrosk* hardware);

    bool HasActiveVectorDisplayState() const;
    bool HasActiveFanState() const;
    bool HasActiveMotorState() const;
    QVector<QUuid> GetActiveVectorDisplayKeys() const;
    static QVector<QUuid> GetActiveOutputKeys(const QMap<QUuid, AccessoryOutputState>& outputs);

    // ---- Operations on the hardware ----
    // Sends the interface's remembered (else default) vector-display
    // setting; with acquire, the vector display is held for this use.
    void ApplyVectorDisplay(Drosk::IInterface* interface, bool acquire);
    // A fan (type 7) or motor (type 12) output seen for the first time gets
    // a default entry and the default thrust and mode; false for other
    // types. An absent report keeps the remembered setting.
    bool SetAccessoryPresent(const QUuid& outputId, int outputType, bool present, Drosk::IDrosk* hardware);
    // Remembers the fan's setting; the first time, the output is held.
    bool StoreFanState(const QUuid& outputId, double thrust, int mode, Drosk::IDrosk* hardware);
    // The setting of an old workbook's fan element, remembered and sent to
    // the fan (the first one in reach for a null id), which is left off.
    bool ApplyLegacyFanState(const QUuid& outputId, double thrust, int mode, Drosk::IDrosk* hardware);
    // Whether some interface of the hardware has an accessory of the kind
    // attached or held.
    bool IsAccessoryKindActive(int accessoryKind, const Drosk::IDrosk* hardware) const;

    // ---- The library shim's events ----
    // The launcher trigger, when one is remembered and the interface carries
    // a launcher.
    void ApplyLauncherTrigger(Drosk::IInterface& interface) const;
    // What the library shim's reset forgets: every entry and the launcher
    // trigger. The drop-cart trigger stays.
    void Clear();

    const QMap<QUuid, AccessoryOutputState>& Fans() const { return m_fans; }
    const QMap<QUuid, AccessoryOutputState>& Motors() const { return m_motors; }

private:
    void LoadVectorDisplay(const QDomElement& element, Drosk::IDrosk* hardware);
    void LoadTrigger(const QDomElement& element, const QString& prefix, const QString& timeAttribute,
                     int accessoryKind, CartTriggerState& trigger, Drosk::IDrosk* hardware);
    static void LoadOutputStates(const QDomElement& parent, const QString& tag,
                                 QMap<QUuid, AccessoryOutputState>& outputs, Drosk::IDrosk* hardware);

    QMap<QUuid, VectorDisplayState> m_vectorDisplays;
    CartTriggerState m_launcherTrigger;
    CartTriggerState m_dropCartTrigger;
    QMap<QUuid, AccessoryOutputState> m_fans;
    QMap<QUuid, AccessoryOutputState> m_motors;
};
