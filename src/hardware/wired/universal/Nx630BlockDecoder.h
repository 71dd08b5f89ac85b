#pragma once

#include "hardware/wired/universal/Nx630Calibration.h"

#include <array>
#include <cstdint>
#include <vector>

// What the blocks of the stream carry, told to the interface.
class Nx630BlockSink {
public:
    virtual ~Nx630BlockSink() = default;
    // The values of one scan entry, in volts scaled for the channel. For the
    // larger model's channel 11, `second` holds its second signal (else
    // null).
    virtual void OnAnalogValues(int channel, const double* values, const double* second, int count) = 0;
    virtual void OnMinuteTick() = 0;
    // kind: 0 rising edge, 1 falling edge, 2 count, 3 time measurement.
    virtual void OnDigitalEvent(int channel, int kind, std::uint32_t value) = 0;
    // One value of a channel (blocks of channel and value).
    virtual void OnChannelValue(int channel, double value) = 0;
    virtual void OnPortData(int port, const std::uint8_t* bytes, int length) = 0;
    virtual void OnTriggerPosition(std::uint32_t sampleIndex) = 0;
    virtual void OnTriggerFired() = 0;
    // Sampling ends after these two.
    virtual void OnDeviceOverflow() = 0;
    virtual void OnSensorDisconnect(std::int32_t source) = 0;
};

// One entry of the scan list as the decoder converts it.
struct Nx630ScanEntry {
    // FreeEntry of the scan list: converted, delivered to nobody.
    int channel = 0;
    // Volts subtracted after conversion: the converter's offset (minus any
    // offset the channel adds).
    double offset = 0.0;
    // The channel's scaling after conversion.
    double scale = 1.0;
};

// Turns block payloads into values for the sink. Analog scans are converted
// from ADC codes with the calibration, aligned in time across the scan (the
// entries from the third on, towards the first of their scan), and scaled;
// no allocation after Configure. Channels beyond the channel count are
// ignored, and a block whose count or divisor is 0 is skipped.
class Nx630BlockDecoder {
public:
    struct Settings {
        bool larger = true;
        Nx630Calibration::AdcScale adc;
        std::vector<Nx630ScanEntry> entries;
        // Between the conversions of a pair and the analog period, s.
        double spacing = 0.0;
        double period = 0.0;
        int channelCount = 0;
        int firstDigital = 0;
        int lastDigital = -1;
        // Per channel: the scaling after conversion (types 10 and 11).
        std::vector<double> channelScales;
    };

    Nx630BlockDecoder();
    void Configure(const Settings& settings);
    // The next analog block starts the alignment history afresh.
    void Restart() { m_firstBlock = true; }

    // The payload holds the length rounded up to whole words. Returns false
    // when the block ends the poll (overflow, disconnect).
    bool Decode(int type, const std::uint8_t* payload, int length, Nx630BlockSink& sink);

    // The 16-bit scan block alone: the number of scans decoded; the values of
    // entry j follow Values(j).
    int DecodeCodes(const std::uint8_t* payload, int length);
    const double* Values(int entry) const { return m_values.data() + std::size_t(entry) * std::size_t(m_scans); }

private:
    template <class Code>
    int DecodeScans(int scans, Code code);
    void DeliverAnalog(int scans, Nx630BlockSink& sink) const;
    void DecodeDigital(const std::uint8_t* payload, int length, Nx630BlockSink& sink) const;
    void DecodeChannelValues(const std::uint8_t* payload, int length, Nx630BlockSink& sink) const;
    void DecodeDifferences(const std::uint8_t* payload, int length, Nx630BlockSink& sink) const;
    double ChannelScale(int channel) const;

    Settings m_settings;
    std::vector<double> m_weights;
    std::vector<double> m_history;
    std::vector<double> m_values;
    int m_scans = 0;
    bool m_firstBlock = true;
};
