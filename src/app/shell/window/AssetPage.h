#pragma once

#include <QtWebEngineWidgets/QWebEnginePage>

#include <functional>

// The page of the front end: it stays on the asset origin, opens no other
// windows, and grants permissions to the asset origin alone.
class AssetPage : public QWebEnginePage {
public:
    explicit AssetPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // Granted to the asset origin, denied to any other.
    static PermissionPolicy PermissionPolicyFor(const QUrl& origin);

    // Told before a main-frame navigation to another document is let through.
    void SetDocumentChangeHandler(std::function<void()> handler) { m_onDocumentChange = std::move(handler); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    void OnPermissionRequested(const QUrl& origin, Feature feature);

    std::function<void()> m_onDocumentChange;
};
