/*
 * Finds out which sensors a logger recorded, asks whether to download, and replays each log file
 * into those sensors. Run drives it in that order: file counts, sensor ids from the datasheet
 * files, the query, then the log files one at a time. Each log file is read whole into memory
 * before the parser sees it, so a broken transfer delivers nothing. The parser calls back into a
 * replay sink, which passes data to the current sensor and raises the run's start.
 */
#include "hardware/wired/sensorbus/logger/TrevaxoLoggedDataRetrieval.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>

#include "hardware/api/IDrosk.h"
#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/interfaces/IInterfaceHost.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/logger/TrevaxoLogParser.h"

namespace {

constexpr int kTrevaxoFileNumberMask = 0xFFF;
// The digital timers' samples are not decoded by their sensors.
constexpr int kTrevaxoUndecodedTimerIds[] = {1128, 1129};

int DatasheetFileNumber(int k)
{
    // File 3 becomes 0x1003; the mask keeps the index out of the base's bits.
    return TrevaxoLoggedDataRetrieval::kDatasheetFileBase | (k & kTrevaxoFileNumberMask);
}

int LogFileNumber(int k)
{
    return TrevaxoLoggedDataRetrieval::kLogFileBase | (k & kTrevaxoFileNumberMask);
}

// Seconds since the logger's epoch, 2000-01-01 00:00:00 local time, as a
// local date and time (whole milliseconds, cut towards zero).
QDateTime LoggerTime(double seconds)
{
    // Worked out once, on the first call, and reused after that.
    static const qint64 epochMs = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    // Adds elapsed milliseconds to the epoch: 1.2345 seconds become 1234 ms.
    return QDateTime::fromMSecsSinceEpoch(epochMs + qint64(std::trunc(seconds * 1000.0)), Qt::LocalTime);
}

// Delivers a log file's contents to the logged sensors and raises the
// run's start.
class TrevaxoReplayToSensors final : public ITrevaxoLogSink {
public:
    // Keeps a reference to the sensor list, which must outlive this object.
    TrevaxoReplayToSensors(Drosk::IDrosk& hardware, const std::vector<QuarvoSensor*>& sensors, bool option)
        : m_hardware(hardware), m_sensors(sensors), m_option(option)
    {
    }

    void OnRunStart(double startSeconds, double endSeconds) override
    {
        Drosk::StartLoggedDataRunArgs args(LoggerTime(startSeconds), LoggerTime(endSeconds), m_option);
        m_hardware.LoggedDataRunStarted.Raise(m_hardware, args);
    }

    bool OnSensorSelect(int sensorId) override
    {
        // If several sensors share the id, the first in the list is taken.
        const auto found = std::find_if(m_sensors.begin(), m_sensors.end(),
                                        [sensorId](const QuarvoSensor* sensor) { return sensor->GetId() == sensorId; });
        // An unknown id clears the current sensor, and the false answer makes the parser hold back
        // its data. The callbacks below rely on that and use m_current without a check.
        m_current = found != m_sensors.end() ? *found : nullptr;
        return m_current != nullptr;
    }

    void OnValue(int measurementId, double time, double value) override
    {
        // A value for a measurement the sensor does not have is dropped.
        if (QuarvoMeasurement* measurement = m_current->FindMeasurementById(measurementId)) {
            const MacroSamplePair sample{time, value};
            measurement->DeliverSamples(&sample, 1);
        }
    }

    void OnCalibration(int measurementId, const double* values, int count) override
    {
        QuarvoMeasurement* measurement = m_current->FindMeasurementById(measurementId);
        QuarvoMeasurementMacro* macro = measurement ? measurement->GetMacro() : nullptr;
        if (!macro)
            return;
        // Surplus values are ignored, and parameters without a value are not touched.
        for (int i = 0; i < std::min(count, QuarvoMeasurementMacro::ParamCount); ++i)
            macro->SetParam(i, values[i]);
    }

    void OnRawSamples(double period, const std::uint8_t* payload, int length) override
    {
        // The period is passed on for the undecoded timers too; only the decoding is skipped for
        // them.
        m_current->SetSampleRate(period);
        if (std::find(std::begin(kTrevaxoUndecodedTimerIds), std::end(kTrevaxoUndecodedTimerIds), m_current->GetId()) ==
            std::end(kTrevaxoUndecodedTimerIds))
            m_current->DecodeSamples(payload, length, false);
    }

private:
    Drosk::IDrosk& m_hardware;
    const std::vector<QuarvoSensor*>& m_sensors;
    bool m_option;
    QuarvoSensor* m_current = nullptr;
};

}  // namespace

TrevaxoLoggedDataRetrieval::TrevaxoLoggedDataRetrieval(QuadrinDriver& driver, Drosk::IDrosk* hardware,
                                                       IInterfaceHost* host)
    : m_driver(driver), m_hardware(hardware), m_host(host)
{
}

bool TrevaxoLoggedDataRetrieval::Run()
{
    std::uint16_t counts[2] = {};
    // A failed read counts as an empty logger, even if part of the array was filled.
    if (!m_driver.ReadLoggedFileCounts(counts, 2))
        counts[0] = counts[1] = 0;
    const int datasheetFiles = counts[0];
    const int logFiles = counts[1];
    // The helpers below use m_hardware without a check and depend on this one.
    if (datasheetFiles == 0 || logFiles == 0 || !m_hardware)
        return false;

    std::vector<QuarvoSensor*> sensors;
    // File numbers on the device start at 1.
    for (int k = 1; k <= datasheetFiles; ++k)
        if (QuarvoSensor* sensor = SensorOfDatasheetFile(k))
            sensors.push_back(sensor);
    // Comes before the query, so nobody is asked about a download that no sensor could receive.
    if (sensors.empty()) {
        qDebug() << "RetrieveLoggedTrevaxoData: No valid sensors were found";
        return false;
    }

    Drosk::DownloadLoggedDataQueryArgs query;
    m_hardware->DownloadLoggedDataQuery.Raise(*m_hardware, query);
    // The answer is read as soon as Raise returns, so a handler has to set it during the call.
    if (!query.accept)
        return false;

    for (int k = 1; k <= logFiles; ++k) {
        const QByteArray bytes = ReadLogFile(k);
        // A file that failed or has no bytes raises neither a start nor an end event.
        if (!bytes.isEmpty())
            ReplayLogFile(bytes, sensors, query.option);
    }
    return true;
}

QuarvoSensor* TrevaxoLoggedDataRetrieval::SensorOfDatasheetFile(int k)
{
    const int file = DatasheetFileNumber(k);
    if (!m_driver.SetLoggedFilePosition(file, 0, 0)) {
        // The messages count from 0, so file 1 is reported as 0.
        qDebug().noquote() << QStringLiteral(
                                  "RetrieveLoggedTrevaxoData: failed to set file position for datasheet file %1")
                                  .arg(k - 1);
        return nullptr;
    }
    std::uint8_t id[2] = {};
    int got = 0;
    if (!m_driver.ReadLoggedFile(file, id, 2, &got) || got != 2) {
        qDebug().noquote()
            << QStringLiteral("RetrieveLoggedTrevaxoData: Failed to read sensor ID from datasheet file %1").arg(k - 1);
        return nullptr;
    }
    const int sensorId = qFromLittleEndian<quint16>(id);
    // An id of 0 names no sensor and is passed over without a message.
    if (sensorId == 0)
        return nullptr;
    // A sensor the host already has is preferred; adding one by id is the fallback.
    if (m_host)
        if (QuarvoSensor* unconnected = m_host->FindUnconnectedSensorById(sensorId))
            return unconnected;
    // The cast gives null for a sensor of another type, and Run leaves nulls out of its list.
    return dynamic_cast<QuarvoSensor*>(m_hardware->AddSensorById(sensorId));
}

QByteArray TrevaxoLoggedDataRetrieval::ReadLogFile(int k)
{
    const int file = LogFileNumber(k);
    std::uint32_t size = 0;
    // Checked before the buffer is allocated, so a wrong size cannot ask for a huge block; it also
    // makes the conversion to int below exact.
    if (!m_driver.GetLoggedFileSize(file, size) || size > std::uint32_t(kMaxLogFileBytes)) {
        qDebug() << "RetrieveLoggedTrevaxoData: Failed to get log file size";
        return {};
    }
    // The position is set once. The reads below pass no offset and count on each one continuing
    // where the last stopped.
    if (!m_driver.SetLoggedFilePosition(file, 0, 0)) {
        qDebug() << "RetrieveLoggedTrevaxoData: Failed to set log file position";
        return {};
    }
    QByteArray bytes(int(size), '\0');
    for (int at = 0; at < bytes.size();) {
        // 10000 bytes are read as 4096, 4096 and 1808.
        const int piece = std::min(bytes.size() - at, kReadPieceBytes);
        int got = 0;
        if (!m_driver.ReadLoggedFile(file, bytes.data() + at, piece, &got) || got != piece) {
            qDebug() << "RetrieveLoggedTrevaxoData: Failed to read log file data";
            // Drops the pieces already read, so that no partial run is replayed.
            return {};
        }
        at += piece;
    }
    return bytes;
}

void TrevaxoLoggedDataRetrieval::ReplayLogFile(const QByteArray& bytes, const std::vector<QuarvoSensor*>& sensors,
                                               bool option)
{
    TrevaxoReplayToSensors replay(*m_hardware, sensors, option);
    Drosk::EndLoggedDataRunArgs end;
    // The start event is raised from inside Parse at the first time stamp. The end event has to
    // wait for Parse to return, which is also when the name is known.
    end.runName = TrevaxoLogParser::Parse(bytes, replay);
    m_hardware->LoggedDataRunEnded.Raise(*m_hardware, end);
}
