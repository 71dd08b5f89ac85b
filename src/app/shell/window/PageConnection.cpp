#include "app/shell/window/PageConnection.h"

#include <QtCore/QtGlobal>

#include <utility>

PageConnection::PageConnection(Runner run) : m_run(std::move(run)) {}

void PageConnection::DocumentChanged()
{
    m_connected = false;
    m_documentAsked = false;
    m_held.clear();
}

void PageConnection::MessageReceived()
{
    m_documentAsked = true;
}

void PageConnection::ChannelUp(bool connected)
{
    m_connected = connected;
    std::vector<HeldScript> held = std::exchange(m_held, {});
    if (!m_connected)
        return;
    for (HeldScript& entry : held)
        m_run(entry.script, std::move(entry.receiver));
}

void PageConnection::Submit(const std::string& script, IJavascriptSink::ResultReceiver receiver)
{
    if (m_connected) {
        m_run(script, std::move(receiver));
        return;
    }
    if (!m_documentAsked)
        return;
    if (m_held.size() >= kMaximumHeldScripts) {
        qWarning("PageConnection::Submit: dropped a script: %zu are held for a page whose channel is not up",
                 m_held.size());
        return;
    }
    m_held.push_back({script, std::move(receiver)});
}
