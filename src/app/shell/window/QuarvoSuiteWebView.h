#pragma once

#include "app/bridge/IJavascriptSink.h"
#include "app/shell/UiThreadQueue.h"
#include "app/shell/window/PageConnection.h"
#include "core/events/ZEventHandlerHost.h"

#include <QtCore/QJsonValue>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <string>

class AssetPage;
class AssetSchemeHandler;
class PageBridge;
class QuarvoSuiteDispatcher;
class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;

// The view of the front end and the program's one script sink. It serves the
// asset folder under the asset scheme, hears the page's messages over a web
// channel and hands each text to the back end, and runs the back end's
// scripts in the page once the page has said that its channel is up (those
// sent after the page's first request and before that are held until then:
// PageConnection). When
// the application may close it shuts the back end down and closes the view.
class QuarvoSuiteWebView : public QWidget, public IJavascriptSink, public ZEventHandlerHost {
public:
    // Registers itself as the script sink; the page loads on Open.
    explicit QuarvoSuiteWebView(const QString& assetFolder, QWidget* parent = nullptr);
    ~QuarvoSuiteWebView() override;

    // Binds the view to the application's dispatcher (null: logged, and the
    // page's messages go nowhere).
    void OnNavigatedTo(QuarvoSuiteDispatcher* dataContext);
    // Loads the start page.
    void Open();

    // Any thread: the script runs on the UI thread, before work of lower
    // priority and after scripts that arrived earlier. Held while the page
    // has asked but is not connected yet; dropped, with no result, while the
    // page is not connected otherwise or once closing is allowed.
    void RunScript(const std::string& script) override;
    // The result as JSON text: "null" for undefined or a script that threw.
    void RunScriptForResult(ResultReceiver receiver, const std::string& script) override;

    // UI thread: the current document's channel is up.
    bool IsConnected() const { return m_connection.IsConnected(); }
    QWebEngineView* View() const { return m_view; }

private:
    void RunOnPage(const std::string& script, ResultReceiver receiver);
    void RunInDocument(const std::string& script, ResultReceiver receiver);
    void OnPageMessage(const QJsonValue& message);
    void OnPageReady();
    void OnDispatcherPropertyChanged(QString propertyName);
    void OnFileActivated(QStringList files);
    void SetDispatcherSubscribed(bool subscribe);

    QWebEngineProfile* m_profile;
    AssetSchemeHandler* m_schemeHandler;
    QWebEngineView* m_view;
    AssetPage* m_page;
    QWebChannel* m_channel;
    PageBridge* m_bridge;
    UiThreadQueue m_queue;
    QuarvoSuiteDispatcher* m_dispatcher = nullptr;
    PageConnection m_connection;
};
