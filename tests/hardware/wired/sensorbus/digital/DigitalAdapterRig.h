#pragma once

#include <QtXml/QDomDocument>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"

namespace DigitalTestSupport {

// A hardware root that finds the rig's sensors by identity and counts the
// events the adapter raises.
class DigitalDrosk final : public TestSupport::FakeDrosk, public ZEventHandlerHost {
public:
    DigitalDrosk()
    {
        using Self = DigitalDrosk;
        InterfaceAdded.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::InterfaceEventArgs&>(this, &Self::OnInterfaceAdded));
        HardwareError.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::ErrorEventArgs&>(this, &Self::OnError));
        ChannelConnected.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::ChannelEventArgs&>(this, &Self::OnChannelConnected));
        ChannelDisconnected.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::ChannelEventArgs&>(this, &Self::OnChannelGone));
    }
    Drosk::ISensor* FindSensorByUuid(const QUuid& id) const override
    {
        const auto found = byUuid.find(id);
        return found == byUuid.end() ? nullptr : found->second;
    }

    // The manager hands its service to the hub when asked for it.
    Drosk::IDigitalInterface* GetDigitalInterface() override
    {
        ++digitalInterfaceRequests;
        if (onDigitalInterfaceRequest)
            onDigitalInterfaceRequest();
        return nullptr;
    }

    QString GetLabelTextC() const override { return QStringLiteral("Gate %1"); }

    std::map<QUuid, Drosk::ISensor*> byUuid;
    std::function<void()> onDigitalInterfaceRequest;
    int digitalInterfaceRequests = 0;
    int interfacesAdded = 0;
    std::vector<int> errorCodes;
    std::vector<int> connectedChannels;
    std::vector<int> disconnectedChannels;

private:
    void OnInterfaceAdded(Drosk::IDrosk&, Drosk::InterfaceEventArgs&) { ++interfacesAdded; }
    void OnError(Drosk::IDrosk&, Drosk::ErrorEventArgs& args) { errorCodes.push_back(args.code); }
    void OnChannelConnected(Drosk::IDrosk&, Drosk::ChannelEventArgs& args)
    {
        connectedChannels.push_back(args.channel->GetIndex());
    }
    void OnChannelGone(Drosk::IDrosk&, Drosk::ChannelEventArgs& args)
    {
        disconnectedChannels.push_back(args.channel->GetIndex());
    }
};

// The wired-bus interface a timer sits on, as the adapter reaches it: the
// probe state, the parameters sent and the factory calibration read.
class TimerHomeInterface final : public QuarvoInterface {
public:
    TimerHomeInterface() : QuarvoInterface(2) {}
    // The rig owns the timers: the base must not delete them.
    ~TimerHomeInterface() override
    {
        for (QuarvoInterfaceChannel* port : GetChannelList())
            port->SetSensor(nullptr);
    }
    // Every port answers: the timers on them are connected.
    bool IsChannelConnected(const Drosk::IInterfaceChannel*) const override { return true; }
    // A port of index 0 holding the timer, as a timer sits on its interface.
    void PutOnPort(QuarvoSensor* timer)
    {
        AppendChannel(std::make_unique<QuarvoInterfaceChannel>(0, this));
        QuarvoInterfaceChannel* port = GetChannelList().back();
        port->SetSensor(timer);
        timer->SetChannels({port});
    }
    int GetProbeState(const QuarvoSensor*) const override { return probeState; }
    bool SetSensorParameter(int channelIndex, int word, double valueBytes) override
    {
        parameters.push_back({channelIndex, word, int(valueBytes)});
        return true;
    }
    bool ReadFactoryCalibration(int, int, std::vector<double>& values) override
    {
        values.insert(values.end(), calibration.begin(), calibration.end());
        return calibrationReadable;
    }

    struct Parameter {
        int port;
        int word;
        int bytes;
        bool operator==(const Parameter& other) const
        {
            return port == other.port && word == other.word && bytes == other.bytes;
        }
    };
    int probeState = 0;
    std::vector<Parameter> parameters;
    std::vector<double> calibration;
    bool calibrationReadable = true;
};

// Takes what the adapter hands the digital timing service.
class RecordingTimingService final : public IDigitalTimingService {
public:
    bool DispatchTransition(const DigitalTransition& transition) override
    {
        transitions.push_back(transition);
        return true;
    }
    bool IsChannelInCustomTimer(const QuarvoInterfaceChannel* channel) const override
    {
        return channel && customChannels.count(channel->GetIndex()) != 0;
    }
    void UpdateDigitalChannels() override { ++updates; }

    std::vector<DigitalTransition> transitions;
    std::map<int, bool> customChannels;
    int updates = 0;
};

// An adapter under a counting root, with timers made on the home interface.
class DigitalAdapterRig {
public:
    DigitalAdapterRig() { adapter.SetTimingService(&service); }
    ~DigitalAdapterRig() { adapter.ResetInterface(); }

    QuarvoSensor* MakeTimer(int id)
    {
        SensorEnvironment environment;
        environment.hardware = &hardware;
        sensors.push_back(std::make_unique<QuarvoSensor>(id, environment));
        QuarvoSensor* timer = sensors.back().get();
        timer->AttachToInterface(&home);
        home.PutOnPort(timer);
        hardware.byUuid[timer->GetUuid()] = timer;
        return timer;
    }
    static QDomElement Element(QDomDocument& document, const QString& xml)
    {
        document.setContent(xml);
        return document.documentElement();
    }

    DigitalDrosk hardware;
    TimerHomeInterface home;
    RecordingTimingService service;
    std::vector<std::unique_ptr<QuarvoSensor>> sensors;
    QuadrinDigitalInterface adapter{InterfaceEnvironment{&hardware, nullptr}};
};

}  // namespace DigitalTestSupport
