#include "app/shell/window/AssetScheme.h"

#include "app/shell/AssetPath.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtGlobal>
#include <QtWebEngineCore/QWebEngineUrlRequestJob>
#include <QtWebEngineCore/QWebEngineUrlScheme>

namespace AssetScheme {

QUrl StartPage()
{
    return QUrl(QStringLiteral("%1://%2/index.html").arg(QLatin1String(kScheme), QLatin1String(kHost)));
}

bool IsAssetOrigin(const QUrl& url)
{
    return url.scheme() == QLatin1String(kScheme) && url.host() == QLatin1String(kHost);
}

void Register()
{
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so the page gets what secure origins get; no CORS flag, so no
    // other origin may fetch the front end's files.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace AssetScheme

AssetSchemeHandler::AssetSchemeHandler(const QString& assetFolder, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_canonicalRoot(QFileInfo(assetFolder).canonicalFilePath())
{
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != QByteArrayLiteral("GET") || !AssetScheme::IsAssetOrigin(url)) {
        qWarning("AssetSchemeHandler::requestStarted: refused %s %s", job->requestMethod().constData(),
                 url.toEncoded().constData());
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const AssetLookup lookup = LookUpAsset(m_canonicalRoot, url.path(QUrl::FullyEncoded).toLatin1());
    switch (lookup.outcome) {
    case AssetLookup::Outcome::Refused:
        qWarning("AssetSchemeHandler::requestStarted: refused %s", url.toEncoded().constData());
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    case AssetLookup::Outcome::Missing:
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    case AssetLookup::Outcome::Found:
        break;
    }
    // The job owns the file and closes it when it is done with the reply.
    auto* file = new QFile(lookup.filePath, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(AssetMimeType(lookup.filePath), file);
}
