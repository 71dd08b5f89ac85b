#include "app/shell/window/PageBridge.h"

PageBridge::PageBridge(std::function<void(const QJsonValue&)> onMessage, std::function<void()> onReady,
                       QObject* parent)
    : QObject(parent), m_onMessage(std::move(onMessage)), m_onReady(std::move(onReady))
{
}

void PageBridge::post(const QJsonValue& message)
{
    m_onMessage(message);
}

void PageBridge::ready()
{
    m_onReady();
}
