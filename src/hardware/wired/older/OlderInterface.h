#pragma once

#include <vector>

#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/wired/older/OlderStreamParser.h"

class IDigitalEdgeSink;

// What the two older interfaces share: the stream buffer and parser, the
// delivery of parsed values into the sensors of their channels, edge
// reports to the digital interface service, the end of a lost stream, and
// the period limits common to both.
class OlderInterface : public QuarvoInterface, protected OlderStreamSink {
public:
    // Where the digital inputs' transitions go in place of the hardware
    // manager's digital interface service.
    void SetDigitalEdgeSink(IDigitalEdgeSink* sink) { m_edgeSink = sink; }
    // The base settings writer, always a success.
    bool SaveSettings(QDomElement& element) override;
    // Kept while a sensor's data are still wanted, as on the sensor bus.
    bool IsInUse() const override { return HoldsWantedSensors(); }

protected:
    OlderInterface(int type, const QString& name, InterfaceEnvironment environment);

    QuarvoSensor* SensorOn(int channel) const;
    // The sensor when it is attached here, else null.
    const QuarvoSensor* OwnSensor(const Drosk::ISensor* sensor) const;
    // The period within the shortest (the second when two or more of
    // channels 0 to 2 hold sensors) and 3,600 s.
    double ClampPeriod(double period, double shortest, double shortestWithTwoAnalog) const;

    OlderStreamParser& Parser() { return m_parser; }
    // Bytes just read into the parser's free space. A device armed with a
    // trigger streams only once it has fired, so the first bytes mark the
    // trigger; then they are parsed.
    void AcceptStream(int count);
    bool HasCustomTimers() const;
    // An edge record for each input of the mask whose bit changed.
    void ReportEdges(unsigned changed, unsigned state, double seconds, unsigned inputs, int firstChannel);
    // The device or its link lost data: with a trigger measurement the
    // capture of the sensors on the channels is complete; otherwise the
    // message is logged, the error event (code 3) raised and sampling
    // stopped.
    void OnStreamLost(const std::vector<int>& capturedChannels, const char* message);
    // Logs the message, raises the error event (code 3) and stops sampling.
    void ReportLostStream(const char* message);
    void SetSingleReading(bool single) { m_singleReading = single; }
    bool IsSingleReading() const { return m_singleReading; }

    // ---- OlderStreamSink ----
    // Sample by sample into the channel's sensor, one decoding each as for
    // a record of its own, so sample times and deliveries do not depend on
    // how the stream was cut into runs. The sensor is looked up for every
    // sample: a delivery's handlers may detach it.
    void OnAnalogSamples(int channel, const double* values, int valuesPerSample, int samples) override;
    void OnCountDifferences(int channel, const std::int32_t* differences, int samples) override;

private:
    OlderStreamParser m_parser;
    IDigitalEdgeSink* m_edgeSink = nullptr;
    bool m_singleReading = false;
};
