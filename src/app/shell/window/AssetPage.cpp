#include "app/shell/window/AssetPage.h"

#include "app/shell/window/AssetScheme.h"

#include <QtCore/QtGlobal>
#include <QtWebEngineWidgets/QWebEngineSettings>

AssetPage::AssetPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
{
    // The front end comes from its own scheme and needs no file URLs.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &AssetPage::OnPermissionRequested);
}

bool AssetPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!AssetScheme::IsAssetOrigin(url)) {
        qWarning("AssetPage::acceptNavigationRequest: refused %s", url.toEncoded().constData());
        return false;
    }
    const bool sameDocument = url.adjusted(QUrl::RemoveFragment) == this->url().adjusted(QUrl::RemoveFragment) &&
                              url.hasFragment() && type != NavigationTypeReload;
    if (isMainFrame && !sameDocument && m_onDocumentChange)
        m_onDocumentChange();
    return true;
}

QWebEnginePage* AssetPage::createWindow(WebWindowType)
{
    return nullptr;
}

QWebEnginePage::PermissionPolicy AssetPage::PermissionPolicyFor(const QUrl& origin)
{
    return AssetScheme::IsAssetOrigin(origin) ? PermissionGrantedByUser : PermissionDeniedByUser;
}

void AssetPage::OnPermissionRequested(const QUrl& origin, Feature feature)
{
    const PermissionPolicy policy = PermissionPolicyFor(origin);
    if (policy == PermissionDeniedByUser)
        qWarning("AssetPage::OnPermissionRequested: denied to %s", origin.toEncoded().constData());
    setFeaturePermission(origin, feature, policy);
}
