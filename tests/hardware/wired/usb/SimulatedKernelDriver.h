#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "hardware/wired/usb/QuarvoUsbDriver.h"
#include "platform/usb/KernelDeviceFiles.h"

namespace WiredTestSupport {

// The maker's kernel USB driver as its I/O control codes show it: device
// objects by name, each with a descriptor, a product answer, a frame
// counter and pipe numbers for the endpoints it knows. Every open, close
// and call is recorded.
class SimulatedKernelDriver final : public Platform::KernelDeviceFiles {
public:
    struct Device {
        QByteArray descriptor;
        std::optional<QByteArray> productAnswer;
        QByteArray frameAnswer = QByteArray::fromHex("2a000000");
        // Endpoint address to pipe number.
        std::map<int, std::int32_t> pipes;
    };
    struct Call {
        int channel;
        std::uint32_t code;
        QByteArray input;
    };

    static Device Plain(int vendorId, int productId, std::optional<QByteArray> productAnswer = std::nullopt)
    {
        Device device;
        device.descriptor = Descriptor(vendorId, productId);
        device.productAnswer = std::move(productAnswer);
        return device;
    }
    static QByteArray Descriptor(int vendorId, int productId)
    {
        QByteArray descriptor(18, '\0');
        descriptor[0] = 18;
        descriptor[8] = char(vendorId);
        descriptor[9] = char(vendorId >> 8);
        descriptor[10] = char(productId);
        descriptor[11] = char(productId >> 8);
        return descriptor;
    }

    std::unique_ptr<Platform::KernelDeviceChannel> Open(const QString& name) override
    {
        opened << name;
        if (!devices.count(name))
            return nullptr;
        ++openChannels;
        return std::make_unique<Channel>(*this, name, nextChannel++);
    }

    std::map<QString, Device> devices;
    QStringList opened;
    std::vector<Call> calls;
    int openChannels = 0;

private:
    class Channel final : public Platform::KernelDeviceChannel {
    public:
        Channel(SimulatedKernelDriver& driver, QString name, int number)
            : m_driver(driver), m_name(std::move(name)), m_number(number)
        {
        }
        ~Channel() override { --m_driver.openChannels; }
        bool IoControl(std::uint32_t code, const void* input, int inputLength, void* output, int outputLength,
                       int& returned) override
        {
            returned = 0;
            m_driver.calls.push_back({m_number, code, QByteArray(static_cast<const char*>(input), inputLength)});
            const auto it = m_driver.devices.find(m_name);
            if (it == m_driver.devices.end())
                return false;
            const Device& device = it->second;
            switch (code) {
            case QuarvoUsbDriver::kGetDeviceDescriptor: return Give(device.descriptor, output, outputLength, returned);
            case QuarvoUsbDriver::kGetFrameNumber: return Give(device.frameAnswer, output, outputLength, returned);
            case QuarvoUsbDriver::kVendorRequest: {
                const auto* record = static_cast<const std::uint8_t*>(input);
                if (record[0] == 0) {
                    returned = outputLength;
                    return true;
                }
                return record[4] == 0xED && device.productAnswer
                       && Give(*device.productAnswer, output, outputLength, returned);
            }
            case QuarvoUsbDriver::kGetPipeNumber: {
                const auto* record = static_cast<const std::uint8_t*>(input);
                const int endpoint = (record[0] << 7) | record[1];
                const auto pipe = device.pipes.find(endpoint);
                if (pipe == device.pipes.end())
                    return false;
                std::memcpy(output, &pipe->second, 4);
                returned = 4;
                return true;
            }
            default: {
                std::int32_t pipe = -1;
                std::memcpy(&pipe, input, 4);
                returned = code == QuarvoUsbDriver::kBulkRead || code == QuarvoUsbDriver::kBulkWrite ? outputLength : 0;
                return pipe >= 0;
            }
            }
        }
        int Number() const { return m_number; }

    private:
        static bool Give(const QByteArray& answer, void* output, int outputLength, int& returned)
        {
            returned = std::min(outputLength, int(answer.size()));
            std::memcpy(output, answer.constData(), std::size_t(returned));
            return true;
        }

        SimulatedKernelDriver& m_driver;
        QString m_name;
        int m_number;
    };

    int nextChannel = 1;
};

}  // namespace WiredTestSupport
