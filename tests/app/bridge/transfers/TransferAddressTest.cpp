#include "app/bridge/transfers/TransferAddress.h"

#include <QtCore/QtGlobal>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct AddressCase {
    const char* text;
    std::optional<TransferAddress> address;
};

TEST(TransferAddress, DownloadUrlsAreSplitAtSchemeHostPortAndPath)
{
    const AddressCase cases[] = {
        {"http://lab.example/files/a.vrlab", TransferAddress{"lab.example", 0, "/files/a.vrlab", false}},
        {"https://lab.example:8443/p?x=1", TransferAddress{"lab.example", 8443, "/p?x=1", true}},
        {"https://lab.example:8443.9/p", TransferAddress{"lab.example", 8443, "/p", true}},
        {"http://lab.example", TransferAddress{"lab.example", 0, "", false}},
        {"lab.example/a", TransferAddress{"lab.example", 0, "/a", false}},
        // The first "http://" counts wherever it is, before any "https://".
        {"see https://a.example/http://b.example/c", TransferAddress{"b.example", 0, "/c", false}},
        {"http://h:65535/", TransferAddress{"h", 65535, "/", false}},
        // Port 0 is the scheme's own, as no port is.
        {"http://h:0/", TransferAddress{"h", 0, "/", false}},
        {"https://h:0.5/p", TransferAddress{"h", 0, "/p", true}},
        {"http://h:65536/", std::nullopt},
        {"http://h:-1/", std::nullopt},
        {"http://h:80x/", std::nullopt},
        {"http://h:/", std::nullopt},
        {"http://h:1e3/", std::nullopt},
        {"http://h:nan/", std::nullopt},
        {"http:///path", std::nullopt},
        {"", std::nullopt},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(SplitDownloadUrl(c.text), c.address) << c.text;
}

TEST(TransferAddress, UploadDestinationsDropTheSchemeAndTakeTlsFromTheFlag)
{
    const AddressCase cases[] = {
        {"store.example:8080/api/put", TransferAddress{"store.example", 8080, "/api/put", false}},
        {"https://store.example", TransferAddress{"store.example", 80, "", false}},
        {"http://store.example\\up", TransferAddress{"store.example", 80, "\\up", false}},
        {"store.example/up/a:b", TransferAddress{"store.example", 80, "/up/a:b", false}},
        {"store.example:9000", TransferAddress{"store.example", 9000, "", false}},
        {"x https://store.example", std::nullopt},
        {"store.example:0/a", std::nullopt},
        {"store.example:80.5/a", std::nullopt},
        {"store.example:70000", std::nullopt},
        {":8080/a", std::nullopt},
        {"/a", std::nullopt},
        {"", std::nullopt},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(SplitUploadDestination(c.text, false), c.address) << c.text;
    EXPECT_EQ(SplitUploadDestination("http://store.example/a", true),
              (TransferAddress{"store.example", 80, "/a", true}));
}

// Sets the cloud store's settings for the life of the object.
class CloudStoreSettings {
public:
    CloudStoreSettings(const char* host, const char* key)
    {
        Put("KELVANE_CLOUD_STORE_HOST", host);
        Put("KELVANE_CLOUD_STORE_KEY", key);
    }
    ~CloudStoreSettings()
    {
        qunsetenv("KELVANE_CLOUD_STORE_HOST");
        qunsetenv("KELVANE_CLOUD_STORE_KEY");
    }

private:
    static void Put(const char* name, const char* value)
    {
        if (value != nullptr)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
};

TEST(TransferAddress, TheCloudStoreComesFromItsSettingsOverTls)
{
    const char* key = "Ab3dEf6hIj9lMn2pQr5tUv";
    struct Case {
        const char* host;
        const char* key;
        std::optional<TransferAddress> address;
    };
    const std::string path = std::string("/api/store/S3?key=") + key + "&filename=temp.vrlab";
    const Case cases[] = {
        {"store.example", key, TransferAddress{"store.example", 443, path, true}},
        {"https://store.example:8443", key, TransferAddress{"store.example", 8443, path, true}},
        {nullptr, key, std::nullopt},
        {"store.example", nullptr, std::nullopt},
        {"store.example", "short", std::nullopt},
        {"store.example", "Ab3dEf6hIj9lMn2pQr5t&v", std::nullopt},
        {"store.example/elsewhere", key, std::nullopt},
    };
    for (const Case& c : cases) {
        const CloudStoreSettings settings(c.host, c.key);
        EXPECT_EQ(CloudStoreAddress(), c.address) << (c.host ? c.host : "no host") << " " << (c.key ? c.key : "");
    }
}

}  // namespace
