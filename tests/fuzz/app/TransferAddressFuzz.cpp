// Transfer addresses from the page: the bytes as a download URL and as an
// upload destination, plain and secure. Each is split or refused; a split
// has a host and, when given, a port in 1-65535.
#include "app/bridge/transfers/TransferAddress.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <cstdlib>
#include <string>

namespace {

void RequireSoundTransferAddress(const std::optional<TransferAddress>& address)
{
    if (address && (address->host.empty() || address->port < 0 || address->port > 65535))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    RequireSoundTransferAddress(SplitDownloadUrl(text));
    for (const bool secure : {false, true}) {
        const std::optional<TransferAddress> upload = SplitUploadDestination(text, secure);
        RequireSoundTransferAddress(upload);
        if (upload && (upload->secure != secure || upload->port == 0))
            std::abort();
    }
    return 0;
}
