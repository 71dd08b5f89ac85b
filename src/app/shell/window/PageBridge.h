#pragma once

#include <QtCore/QJsonValue>
#include <QtCore/QObject>

#include <functional>

// The native object the page's injected script talks to over the web
// channel: the page's messages, and its word that the channel is up for the
// current document.
class PageBridge : public QObject {
    Q_OBJECT

public:
    // The name the script finds the object under.
    static constexpr const char* kObjectName = "kelvaneBridge";

    PageBridge(std::function<void(const QJsonValue&)> onMessage, std::function<void()> onReady,
               QObject* parent = nullptr);

public Q_SLOTS:
    // A message the page posted, whatever its JSON kind.
    void post(const QJsonValue& message);
    void ready();

private:
    std::function<void(const QJsonValue&)> m_onMessage;
    std::function<void()> m_onReady;
};
