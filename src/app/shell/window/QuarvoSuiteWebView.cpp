#include "app/shell/window/QuarvoSuiteWebView.h"

#include "app/shell/FileOpenScript.h"
#include "app/shell/QuarvoSuiteDispatcher.h"
#include "app/shell/window/AssetPage.h"
#include "app/shell/window/AssetScheme.h"
#include "app/shell/window/PageBridge.h"
#include "core/events/EventSubscription.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QtGlobal>
#include <QtWebChannel/QWebChannel>
#include <QtWebEngineWidgets/QWebEngineProfile>
#include <QtWebEngineWidgets/QWebEngineScript>
#include <QtWebEngineWidgets/QWebEngineScriptCollection>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QVBoxLayout>

namespace {

// Gives the page chrome.webview.postMessage before its own scripts run and
// keeps what it posts in order until the channel is up. It reports ready
// once the channel is up and the document's own scripts have run, so the
// first script the program sends finds the page's functions defined.
constexpr const char* kPageBridgeScript = R"js(
(function () {
  'use strict';
  var queued = [];
  var bridge = null;
  function post(message) {
    if (bridge) bridge.post(message); else queued.push(message);
  }
  window.chrome = window.chrome || {};
  window.chrome.webview = { postMessage: post };
  function connect() {
    if (!(window.qt && window.qt.webChannelTransport)) { setTimeout(connect, 1); return; }
    new QWebChannel(window.qt.webChannelTransport, function (channel) {
      var early = queued;
      queued = [];
      bridge = channel.objects.kelvaneBridge;
      early.forEach(function (message) { bridge.post(message); });
      if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', function () { bridge.ready(); });
      else
        bridge.ready();
    });
  }
  connect();
})();
)js";

QString PageBridgeScriptSource()
{
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!channelScript.open(QIODevice::ReadOnly))
        qCritical("QuarvoSuiteWebView: the web channel's script is missing");
    return QString::fromUtf8(channelScript.readAll()) + QString::fromUtf8(kPageBridgeScript);
}

// The script's value as JSON text; undefined (also what a script that threw
// gives) becomes null.
std::string ScriptResultJson(const QVariant& result)
{
    const QByteArray array = QJsonDocument(QJsonArray{QJsonValue::fromVariant(result)}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).toStdString();
}

}  // namespace

QuarvoSuiteWebView::QuarvoSuiteWebView(const QString& assetFolder, QWidget* parent)
    : QWidget(parent),
      m_profile(new QWebEngineProfile(this)),
      m_schemeHandler(new AssetSchemeHandler(assetFolder, this)),
      m_view(new QWebEngineView(this)),
      m_page(new AssetPage(m_profile, m_view)),
      m_channel(new QWebChannel(m_page)),
      m_bridge(new PageBridge([this](const QJsonValue& message) { OnPageMessage(message); },
                              [this] { OnPageReady(); }, m_channel)),
      m_connection([this](const std::string& script, ResultReceiver receiver) { RunInDocument(script, receiver); })
{
    IJavascriptSink::SetInstance(this);
    m_profile->installUrlSchemeHandler(AssetScheme::kScheme, m_schemeHandler);

    QWebEngineScript bridgeScript;
    bridgeScript.setName(QStringLiteral("kelvane-page-bridge"));
    bridgeScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bridgeScript.setWorldId(QWebEngineScript::MainWorld);
    bridgeScript.setRunsOnSubFrames(false);
    bridgeScript.setSourceCode(PageBridgeScriptSource());
    m_page->scripts().insert(bridgeScript);

    m_channel->registerObject(QString::fromLatin1(PageBridge::kObjectName), m_bridge);
    m_page->setWebChannel(m_channel);
    m_page->SetDocumentChangeHandler([this] { m_connection.DocumentChanged(); });

    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

QuarvoSuiteWebView::~QuarvoSuiteWebView()
{
    // Waits for the scripts in flight to leave RunScript.
    IJavascriptSink::SetInstance(nullptr);
    if (m_dispatcher != nullptr)
        SetDispatcherSubscribed(false);
    // The page goes before its profile.
    delete m_view;
}

void QuarvoSuiteWebView::OnNavigatedTo(QuarvoSuiteDispatcher* dataContext)
{
    if (m_dispatcher != nullptr)
        SetDispatcherSubscribed(false);
    m_dispatcher = dataContext;
    if (m_dispatcher == nullptr) {
        qWarning("QuarvoSuiteWebView::OnNavigatedTo: Error -> DataContext is null");
        return;
    }
    SetDispatcherSubscribed(true);
}

void QuarvoSuiteWebView::SetDispatcherSubscribed(bool subscribe)
{
    SetSubscribed(m_dispatcher->PropertyChanged,
                  ZOneArgDelegate<QuarvoSuiteWebView, QuarvoSuiteWebView, QString>(
                      this, &QuarvoSuiteWebView::OnDispatcherPropertyChanged),
                  subscribe);
    SetSubscribed(m_dispatcher->FileActivated,
                  ZOneArgDelegate<QuarvoSuiteWebView, QuarvoSuiteWebView, QStringList>(
                      this, &QuarvoSuiteWebView::OnFileActivated),
                  subscribe);
}

void QuarvoSuiteWebView::Open()
{
    m_view->setUrl(AssetScheme::StartPage());
}

void QuarvoSuiteWebView::RunScript(const std::string& script)
{
    m_queue.Post([this, script] { RunOnPage(script, {}); }, Qt::HighEventPriority);
}

void QuarvoSuiteWebView::RunScriptForResult(ResultReceiver receiver, const std::string& script)
{
    m_queue.Post([this, script, receiver = std::move(receiver)] { RunOnPage(script, receiver); },
                 Qt::HighEventPriority);
}

void QuarvoSuiteWebView::RunOnPage(const std::string& script, ResultReceiver receiver)
{
    m_connection.Submit(script, std::move(receiver));
}

void QuarvoSuiteWebView::RunInDocument(const std::string& script, ResultReceiver receiver)
{
    if (m_dispatcher != nullptr && m_dispatcher->IsAllowedToClose())
        return;
    const QString source = QString::fromStdString(script);
    if (!receiver) {
        m_page->runJavaScript(source);
        return;
    }
    m_page->runJavaScript(source, [receiver = std::move(receiver)](const QVariant& result) {
        receiver(ScriptResultJson(result));
    });
}

void QuarvoSuiteWebView::OnPageMessage(const QJsonValue& message)
{
    if (!AssetScheme::IsAssetOrigin(m_page->url())) {
        qWarning("QuarvoSuiteWebView::OnPageMessage: dropped a message of %s", m_page->url().toEncoded().constData());
        return;
    }
    m_connection.MessageReceived();
    if (!message.isString() || m_dispatcher == nullptr)
        return;
    m_dispatcher->PostRequest(message.toString().toStdString());
}

void QuarvoSuiteWebView::OnPageReady()
{
    m_connection.ChannelUp(AssetScheme::IsAssetOrigin(m_page->url()));
}

void QuarvoSuiteWebView::OnDispatcherPropertyChanged(QString propertyName)
{
    if (propertyName != QLatin1String(QuarvoSuiteDispatcher::kIsAllowedToCloseProperty))
        return;
    m_dispatcher->Shutdown();
    m_view->stop();
    m_view->close();
}

void QuarvoSuiteWebView::OnFileActivated(QStringList files)
{
    m_queue.Post(
        [this, files] {
            if (!files.isEmpty())
                RunScript(BuildFileOpenScript(files.first()));
        },
        Qt::LowEventPriority);
}

