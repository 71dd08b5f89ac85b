#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <vector>

namespace Drosk {

class IInterface;
class IInterfaceChannel;

// What the data library reads of a hardware sensor. The sensor model
// completes the face.
class ISensorInfo {
public:
    // The sensor's display name.
    virtual void GetName(QString& name) const = 0;
    // The sensor type id.
    virtual int GetId() const = 0;
    virtual QUuid GetUuid() const = 0;
    virtual bool IsConnected() const = 0;
    // Connected, attached, and its interface reports ready.
    virtual bool IsInterfaceReady() const = 0;
    virtual bool IsPhotogateTimer() const = 0;
    // Seconds: the actual period, or the requested one when actual is false.
    virtual double GetSampleRate(bool actual) const = 0;

protected:
    ~ISensorInfo() = default;
};

// Every component passes sensors as this face.
class ISensor : public ISensorInfo {
public:
    // The interface that holds the sensor; null when none does.
    virtual IInterface* GetInterface() const = 0;

    // ---- Rates and start preparation, as the experiment control asks
    // them (periods in seconds); the sensor model overrides what it knows ----
    // The longest allowed period; 0 or less when the sensor gives none.
    virtual double GetMinSampleRate() const { return 0.0; }
    // The shortest allowed period, through the interface's limit and the
    // fast-monitor (burst) limit when asked; 0 when the sensor gives none.
    virtual double GetMaxSampleRate(bool limitByInterface, bool burst) const
    {
        static_cast<void>(limitByInterface);
        static_cast<void>(burst);
        return 0.0;
    }
    // 0 when the period was taken; otherwise refused, nothing changed.
    virtual int SetSampleRate(double period)
    {
        static_cast<void>(period);
        return 1;
    }
    // Whether the sensor samples on a clock it shares with the sensors of
    // GetRateLinkedSensors; the arguments are not looked at.
    virtual bool SharesSampleRate(double period, bool flag) const
    {
        static_cast<void>(period);
        static_cast<void>(flag);
        return false;
    }
    // The sensors that the sensor's interface samples together with it.
    virtual QVector<ISensor*> GetRateLinkedSensors() const { return {}; }
    virtual bool GetZeroOnStart() const { return false; }
    // The start preparation (zeroing and related steps); its answer.
    virtual bool ResetForStart() { return false; }
    // Connected, and its interface reports a condition that blocks sampling.
    virtual bool IsSensorBlocked() const { return false; }
    // Whether the sensor's period can be set (it gives a fastest period).
    virtual bool HasSettableSampleRate() const { return GetMaxSampleRate(false, false) > 0.0; }
    // The only or first-channel sensor of its interface, or on an interface
    // that groups no channels.
    virtual bool IsPrimarySensor() const { return true; }

    // ---- What the library shim reads and asks; the sensor model overrides
    // them ----
    virtual bool SupportsZeroOnStart() const { return false; }
    virtual bool IsUserTurnedOn() const { return false; }
    // Zeroes the sensor; true on success.
    virtual bool Zero() { return false; }
    // The channel or port decoration of the sensor's name; empty when none.
    virtual QString GetChannelText() const { return {}; }
    // The sensor's place among its interface's sensors when the interface
    // orders them.
    virtual int GetChannelOrder() const { return 0; }
    // The channels the sensor occupies, in order.
    virtual const std::vector<IInterfaceChannel*>& GetChannels() const
    {
        static const std::vector<IInterfaceChannel*> none;
        return none;
    }
    // Makes the sensor take part in sampling, or not.
    virtual void SetActive(bool active) { static_cast<void>(active); }

protected:
    ~ISensor() = default;
};

}  // namespace Drosk
