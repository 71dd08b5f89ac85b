// The link adapter's receiving side takes any bytes while a request waits:
// frames are cut within 8,192 bytes, a response never fills more than the
// waiting buffer, and the stream buffer never holds more than its size.
#include "hardware/wired/usb/tarvex/IapLinkReceiver.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const int length = static_cast<int>(size);

    int closes = 0;
    IapLinkReceiver receiver([&closes] { ++closes; });
    // A guard byte after the waiting buffer shows a write past its end.
    constexpr int kWaitingBytes = 16;
    std::uint8_t answer[kWaitingBytes + 1];
    std::memset(answer, 0xA5, sizeof answer);
    receiver.BeginRequest(0x10, answer, kWaitingBytes, 0);
    // Chunks of varying size, as reads of the link deliver them.
    for (int offset = 0, chunk = 1; offset < length; offset += chunk, chunk = chunk % 13 + 1)
        receiver.Feed(data + offset, std::min(chunk, length - offset));
    if (answer[kWaitingBytes] != 0xA5)
        std::abort();
    const int received = receiver.AwaitResponse();
    if (received > kWaitingBytes)
        std::abort();

    std::vector<std::uint8_t> stream(IapLinkReceiver::StreamBufferBytes + 1);
    if (receiver.TakeStream(stream.data(), static_cast<int>(stream.size())) > IapLinkReceiver::StreamBufferBytes)
        std::abort();
    (void)closes;
    return 0;
}
