/*
 * Splits transfer URLs into a TransferAddress, with a separate path for downloads, uploads and the
 * cloud store. The two port readers in the unnamed namespace share one range check but accept
 * different texts, so a download port may carry a fraction and an upload port may not.
 * CloudStoreAddress builds on SplitUploadDestination and then sets the port and path itself. A
 * refused input comes back as nullopt, and no state is kept between calls.
 */
#include "app/bridge/transfers/TransferAddress.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;
constexpr int kPlainHttpPort = 80;
constexpr int kTlsPort = 443;
constexpr std::size_t kCloudStoreKeyLength = 22;

bool IsInPortRange(double port, int lowest = kLowestPort)
{
    // The bound is exclusive at 65536, so 65535.5 passes and is later cut to 65535. The finite
    // check matters because from_chars also reads "inf" and "nan".
    return std::isfinite(port) && port >= lowest && port < kHighestPort + 1;
}

// Decimal, a fraction allowed and dropped after the range check; 0 (also
// written "0.5") stands for the scheme's own port, as no port does.
std::optional<int> ReadDecimalPort(std::string_view text)
{
    double port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port, std::chars_format::fixed);
    // The end test refuses trailing text such as "80x", and an empty text already fails in
    // from_chars, so "host:" is refused rather than read as port 0.
    if (error != std::errc() || end != text.data() + text.size() || !IsInPortRange(port, 0))
        return std::nullopt;
    return static_cast<int>(std::trunc(port));
}

// Decimal digits only.
std::optional<int> ReadIntegerPort(std::string_view text)
{
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // A value such as 70000 fits an int and is caught by the range check; a longer one that
    // overflows int is reported by from_chars. A minus sign parses, but the lower bound of 1
    // refuses it.
    if (error != std::errc() || end != text.data() + text.size() || !IsInPortRange(port))
        return std::nullopt;
    return port;
}

// Drops at most one scheme, matched in lower case only. The result is a view into the caller's
// text, which must outlive it.
std::string_view WithoutLeadingScheme(std::string_view text)
{
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (text.starts_with(scheme))
            return text.substr(scheme.size());
    }
    return text;
}

// Letters and digits need no percent-encoding, so a key that passes can go into the query as it
// is.
bool IsCloudStoreKey(std::string_view key)
{
    return key.size() == kCloudStoreKeyLength && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

}  // namespace

std::optional<TransferAddress> SplitDownloadUrl(const std::string& url)
{
    TransferAddress address;
    std::size_t hostStart = 0;
    if (const std::size_t plain = url.find("http://"); plain != std::string::npos) {
        hostStart = plain + 7;
    } else if (const std::size_t secure = url.find("https://"); secure != std::string::npos) {
        hostStart = secure + 8;
        address.secure = true;
    }
    const std::size_t hostEnd = url.find('/', hostStart);
    // Without a "/" hostEnd is npos; the length is then huge and substr cuts it to the rest of the
    // text.
    std::string_view host = std::string_view(url).substr(hostStart, hostEnd - hostStart);
    if (hostEnd != std::string::npos)
        address.path = url.substr(hostEnd);
    if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        const std::optional<int> port = ReadDecimalPort(host.substr(colon + 1));
        if (!port)
            return std::nullopt;
        address.port = *port;
        host = host.substr(0, colon);
    }
    if (host.empty())
        return std::nullopt;
    address.host = std::string(host);
    return address;
}

std::optional<TransferAddress> SplitUploadDestination(const std::string& destination, bool secure)
{
    const std::string_view text = WithoutLeadingScheme(destination);
    const std::size_t colon = text.find(':');
    const std::size_t separator = text.find_first_of("/\\");
    TransferAddress address;
    address.secure = secure;
    address.port = kPlainHttpPort;
    // npos is larger than any position, so a missing ":" loses this comparison and a missing
    // separator wins it. For "cam.local:8080/up" the colon is at 9 and the separator at 14, giving
    // host "cam.local", port text "8080" and path "/up".
    const std::size_t hostEnd = colon < separator ? colon : separator;
    address.host = std::string(text.substr(0, hostEnd));
    if (separator != std::string_view::npos)
        address.path = std::string(text.substr(separator));
    if (colon < separator) {
        const std::size_t portEnd = separator == std::string_view::npos ? text.size() : separator;
        const std::optional<int> port = ReadIntegerPort(text.substr(colon + 1, portEnd - colon - 1));
        if (!port)
            return std::nullopt;
        address.port = *port;
    }
    if (address.host.empty())
        return std::nullopt;
    return address;
}

std::optional<TransferAddress> CloudStoreAddress()
{
    const QByteArray host = qgetenv("KELVANE_CLOUD_STORE_HOST");
    const QByteArray key = qgetenv("KELVANE_CLOUD_STORE_KEY");
    if (host.isEmpty() || !IsCloudStoreKey(std::string_view(key.constData(), key.size())))
        return std::nullopt;
    std::optional<TransferAddress> address = SplitUploadDestination(host.toStdString(), true);
    // The host setting may not bring a path of its own, since the store's path is filled in below.
    if (!address || !address->path.empty())
        return std::nullopt;
    // SplitUploadDestination has put in 80 for a host without a colon, which would be the wrong
    // default for TLS.
    if (!host.contains(':'))
        address->port = kTlsPort;
    address->path = "/api/store/S3?key=" + key.toStdString() + "&filename=temp.vrlab";
    return address;
}
