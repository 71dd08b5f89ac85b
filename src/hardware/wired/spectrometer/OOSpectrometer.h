#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <vector>

class UsbDriver;
struct SpectrometerModel;

// The protocol object of a USB spectrometer: it knows the models by product
// id and speaks their three protocols over a USB driver (vendor requests for
// the maker's own, single-byte bulk commands, framed packets with a CRC).
// Every operation takes the object's mutex, so the acquisition thread and the
// other callers never interleave transfers, and fails without a driver or
// where the protocol does not offer it. Does not own the driver.
class OOSpectrometer {
public:
    OOSpectrometer();
    OOSpectrometer(const OOSpectrometer&) = delete;
    OOSpectrometer& operator=(const OOSpectrometer&) = delete;

    // Null detaches (true). Otherwise copies the model's row, reads the
    // status and initialises the device; false for an unknown product id or
    // a failed status read.
    bool Attach(UsbDriver* driver);
    UsbDriver* GetDriver() const;
    bool IsAttached() const { return GetDriver() != nullptr; }

    bool QueryStatus();
    // An information slot's text (slot 0 .. 15; protocol 3 has one text).
    bool ReadInfoString(int slot, QString& text);
    bool ReadSerialNumber(QString& serial);
    // The maker's spectrometer only: the pixel-to-wavelength block.
    bool ReadCalibrationBlock(std::uint8_t* buffer, int size, int& count);
    bool SetIntegrationTime(int microseconds);
    bool SetOutput(int index, bool on);
    bool SetControl32(int value);
    bool SetControl33(int value);
    bool SetIndexedControl34(int index, int value);
    // One spectrum in percent of the detector's range: exactly (bytes read) /
    // 2 values. A short or failed read fails and leaves the list alone.
    bool ReadSpectrum(QVector<double>& values);

    QString GetModelName() const;
    int GetPixelCount() const;
    int GetProtocol() const;
    bool IsHighSpeed() const;
    bool IsWireless() const;
    double GetLowerLimit() const;
    double GetUpperLimit() const;

private:
    bool QueryStatusLocked();
    bool Initialise();
    // A single-byte command with its arguments to the command endpoint.
    bool SendCommand(std::initializer_list<std::uint8_t> bytes);
    bool ReadAnswer(std::uint8_t* buffer, int length, int& actual);
    // Protocol 3: a frame out and the answer frame in. With an answer wanted
    // the request has no payload and the answer's payload (cut to n) goes to
    // buffer; otherwise the n bytes of buffer are the payload.
    bool SendFramedRequest(std::uint8_t packetType, bool answerWanted, std::uint8_t* buffer, int n, int& answered);
    bool ReadRawSpectrum(int& byteCount);
    int DeviceIntegrationTime(int microseconds) const;

    mutable std::mutex m_mutex;
    UsbDriver* m_driver = nullptr;
    QString m_modelName;
    bool m_highSpeed = false;
    std::uint8_t m_responseEndpoint = 0;
    std::uint8_t m_commandEndpoint = 0;
    std::uint8_t m_spectrumEndpoint = 0;
    std::uint8_t m_firstSpectrumEndpoint = 0;
    int m_pixelCount = 0;
    int m_protocol = 0;
    int m_productId = 0;
    bool m_wireless = false;
    double m_lowerLimit = 0;
    double m_upperLimit = 0;
    // Reused by every spectrum read, so the sample path does not allocate.
    std::vector<std::uint8_t> m_spectrumBytes;
    std::vector<std::uint8_t> m_frame;
};
