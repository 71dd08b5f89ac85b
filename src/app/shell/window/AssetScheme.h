#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWebEngineCore/QWebEngineUrlSchemeHandler>

class QWebEngineUrlRequestJob;

// The front end's own origin: the asset folder served under a secure custom
// scheme, "kelvane://app/...".
namespace AssetScheme {

constexpr const char* kScheme = "kelvane";
constexpr const char* kHost = "app";

// "kelvane://app/index.html"
QUrl StartPage();
// Whether the address is on the asset origin.
bool IsAssetOrigin(const QUrl& url);

// Before the application object exists, once per process.
void Register();

}  // namespace AssetScheme

// Answers the asset scheme's requests from the asset folder: GET only, a
// regular file under the root with its MIME type; a path that tries to
// leave the root is refused and logged, anything else missing.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    explicit AssetSchemeHandler(const QString& assetFolder, QObject* parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    const QString m_canonicalRoot;
};
