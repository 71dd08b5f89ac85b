#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "support/LogCapture.h"
#include "updates/programmer/QuadrinProgrammer.h"
#include "updates/support/FirmwareLinkRig.h"

// Keeps the percentages a programmer raised.
class ProgressRecorder final : public ZEventHandlerHost {
public:
    explicit ProgressRecorder(QuadrinProgrammer& programmer)
    {
        programmer.Progress.AddHandler(ZOneArgDelegate<ProgressRecorder, ProgressRecorder, int>(
            this, &ProgressRecorder::OnProgress));
    }
    std::vector<int> values;

private:
    void OnProgress(int percent) { values.push_back(percent); }
};

// A programmer on the wired link of a simulated firmware device.
class ProgrammerFixture : public testing::Test {
protected:
    using Device = FirmwareSim::SimulatedFirmwareDevice;
    using Space = Device::Space;
    using Operation = std::function<bool(QuadrinProgrammer&)>;

    explicit ProgrammerFixture(int productId = 16) : rig(productId), programmer(rig.pause), progress(programmer)
    {
        programmer.SetLink(rig.link.get());
    }

    static QByteArray Pattern(int length)
    {
        QByteArray bytes(length, '\0');
        for (int i = 0; i < length; ++i)
            bytes[i] = char((i * 7 + i / 256) & 0xFF);
        return bytes;
    }

    // A programmer of its own on the rig's link, for one case of a table.
    std::unique_ptr<QuadrinProgrammer> ProgrammerWith(const QByteArray& image, quint8 bankMask = 0)
    {
        auto made = std::make_unique<QuadrinProgrammer>(rig.pause);
        made->SetLink(rig.link.get());
        made->SetImageBytes(image, bankMask);
        return made;
    }

    std::vector<quint32> AddressesOf(std::uint8_t request, int command = -1) const
    {
        std::vector<quint32> addresses;
        for (const auto& sent : rig.device.RequestsOf(request, command))
            addresses.push_back(request == 0xFB ? quint32(sent.index & 0xFF) << 16 | sent.value
                                                : quint32(sent.index) << 16 | sent.value);
        return addresses;
    }

    static std::vector<quint32> Steps(quint32 first, int count, quint32 step)
    {
        std::vector<quint32> addresses;
        for (int i = 0; i < count; ++i)
            addresses.push_back(first + quint32(i) * step);
        return addresses;
    }

    TestSupport::LogCapture log;
    FirmwareLinkRig rig;
    QuadrinProgrammer programmer;
    ProgressRecorder progress;
};
