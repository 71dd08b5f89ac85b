#pragma once

#include <QtCore/QStringList>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"

namespace HardwareTestSupport {

// Records the connection events of the hardware manager by name, and answers
// its logged-data question. Subscribing changes what the manager does (it
// raises some events only for subscribers), so tests add it where wanted.
class ConnectionEventLog final : public ZEventHandlerHost {
public:
    explicit ConnectionEventLog(Drosk::IDrosk& hardware)
    {
        using Self = ConnectionEventLog;
        using Drosk::IDrosk;
        using InterfaceDelegate = ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::InterfaceEventArgs&>;
        using ChannelDelegate = ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::ChannelEventArgs&>;
        hardware.InterfaceConnected.AddHandler(InterfaceDelegate(this, &Self::OnConnected));
        hardware.InterfaceDisconnected.AddHandler(InterfaceDelegate(this, &Self::OnDisconnected));
        hardware.ChannelConnected.AddHandler(ChannelDelegate(this, &Self::OnChannelConnected));
        hardware.ChannelDisconnected.AddHandler(ChannelDelegate(this, &Self::OnChannelDisconnected));
        hardware.ConnectAndHarvestDataQuery.AddHandler(
            ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::ConnectAndHarvestDataQueryEventArgs&>(this, &Self::OnHarvest));
    }

    int Count(const QString& name) const { return events.count(name); }

    QStringList events;
    // What the user answers when asked whether to connect.
    bool connectAnswer = true;

private:
    void OnConnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs&) { events.append(QStringLiteral("InterfaceConnected")); }
    void OnDisconnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs&)
    {
        events.append(QStringLiteral("InterfaceDisconnected"));
    }
    void OnChannelConnected(Drosk::IDrosk&, Drosk::ChannelEventArgs&) { events.append(QStringLiteral("ChannelConnected")); }
    void OnChannelDisconnected(Drosk::IDrosk&, Drosk::ChannelEventArgs&)
    {
        events.append(QStringLiteral("ChannelDisconnected"));
    }
    void OnHarvest(Drosk::IDrosk&, Drosk::ConnectAndHarvestDataQueryEventArgs& query)
    {
        events.append(QStringLiteral("ConnectAndHarvestDataQuery"));
        query.connect = connectAnswer;
    }
};

}  // namespace HardwareTestSupport
