#pragma once

#include <QtCore/QByteArray>

#include <vector>

namespace Drosk {
class IDrosk;
}  // namespace Drosk

class IInterfaceHost;
class QuadrinDriver;
class QuarvoSensor;

// Fetches what a Trevaxo logger recorded away from the computer: the
// sensors named by its datasheet files (found among the manager's
// unconnected sensors or added from the datasheets), then, when a handler
// of the manager's download query accepts, every log file replayed as one
// run between the manager's run-start and run-end events. Nothing on the
// device is changed. Runs on the thread that attaches devices.
class TrevaxoLoggedDataRetrieval {
public:
    static constexpr int kDatasheetFileBase = 0x1000;
    static constexpr int kLogFileBase = 0x2000;
    static constexpr int kMaxLogFileBytes = 0x20000;
    static constexpr int kReadPieceBytes = 4096;

    TrevaxoLoggedDataRetrieval(QuadrinDriver& driver, Drosk::IDrosk* hardware, IInterfaceHost* host);

    // False when the logger holds no datasheet or log files, no logged
    // sensor is known, or nobody asked for the download; true otherwise,
    // whatever single files failed (those are logged and passed over).
    bool Run();

private:
    QuarvoSensor* SensorOfDatasheetFile(int k);
    // The whole log file, or empty when it cannot be read completely.
    QByteArray ReadLogFile(int k);
    void ReplayLogFile(const QByteArray& bytes, const std::vector<QuarvoSensor*>& sensors, bool option);

    QuadrinDriver& m_driver;
    Drosk::IDrosk* m_hardware;
    IInterfaceHost* m_host;
};
