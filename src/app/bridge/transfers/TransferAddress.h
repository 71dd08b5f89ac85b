#pragma once

#include <optional>
#include <string>

// Where a download or an upload goes: the host, the port (0 for the
// scheme's own), the request path with its query, and whether it is TLS.
struct TransferAddress {
    std::string host;
    int port = 0;
    std::string path;
    bool secure = false;

    bool operator==(const TransferAddress& other) const = default;
};

// A download URL: the host follows the first "http://" (plain) or, failing
// that, the first "https://" (TLS), or starts the text (plain); it runs to
// the next "/", where the path begins (empty without one). A ":" in the host
// starts the port, a decimal number of which only the whole part counts; no
// ":" gives port 0, the scheme's own, and so does a port text of 0. Nothing
// for an empty host, or a port text that is not a number or is outside
// 0-65535.
std::optional<TransferAddress> SplitDownloadUrl(const std::string& url);

// An upload destination: a leading "http://" or "https://" is dropped (the
// scheme does not choose TLS, secure does). The host runs to the first ":"
// or, without one, to the first "/" or "\"; after a ":" comes the port, in
// decimal digits, up to that separator, and the path is the rest from the
// separator on. Without a ":" the port is 80. A separator before the first
// ":" ends the host there, the ":" being part of the path. Nothing for an
// empty host or a port that is not 1-65535.
std::optional<TransferAddress> SplitUploadDestination(const std::string& destination, bool secure);

// The cloud file store the page's plain "upload" goes to: its host (with an
// optional ":" port, 443 otherwise) and its 22-letter-or-digit access key are
// the settings KELVANE_CLOUD_STORE_HOST and KELVANE_CLOUD_STORE_KEY. Over TLS
// to "/api/store/S3?key=<key>&filename=temp.vrlab". Nothing when either
// setting is missing or malformed. The key is a secret: never log the path.
std::optional<TransferAddress> CloudStoreAddress();
