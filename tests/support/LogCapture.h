#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <mutex>

namespace TestSupport {

// Records every Qt log message while it lives, from any thread, so tests can
// assert on exact log lines. Captures nest: the innermost one receives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Messages in arrival order, without type or stamp.
    QStringList Messages() const;
    // Messages of one Qt message type.
    QStringList Messages(QtMsgType type) const;
    // How many messages are exactly this text.
    int Count(const QString& message) const;
    // Whether some message contains this text.
    bool Contains(const QString& fragment) const;
    void Clear();

private:
    struct Entry {
        QtMsgType type;
        QString message;
    };
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // A standard mutex, so ThreadSanitizer sees the ordering it gives.
    mutable std::mutex m_mutex;
    QList<Entry> m_entries;
    QtMessageHandler m_previousHandler;
    LogCapture* m_outer;
};

}  // namespace TestSupport
