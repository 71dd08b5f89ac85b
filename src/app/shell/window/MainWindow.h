#pragma once

#include "app/shell/UiThreadQueue.h"
#include "core/events/ZEventHandlerHost.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QMainWindow>

#include <memory>

class KelvaneViewModel;
class QCloseEvent;
class QStackedWidget;
class QuarvoSuiteWebView;

// The program's window. It shows a loading page while the back end starts,
// then the front end's view; it closes only once the view model allows it,
// and until then each attempt to close asks the front end
// ("QuilletConstants.promptOnClose()", whose answer false allows it).
class MainWindow : public QMainWindow, public ZEventHandlerHost {
public:
    // Why a close attempt was made: a signal may close past a prompt that was
    // left unanswered.
    enum class CloseCause { Window, Signal, Page };

    static constexpr const char* kPromptScript = "QuilletConstants.promptOnClose()";
    static constexpr int kUnansweredPromptLimitMs = 10000;

    // Starts the back end once the window has painted, then shows the view
    // on the front end of the asset folder.
    explicit MainWindow(const QString& assetFolder, QWidget* parent = nullptr);
    ~MainWindow() override;

    KelvaneViewModel& ViewModel() const { return *m_viewModel; }
    // Null while the loading page shows.
    QuarvoSuiteWebView* WebView() const { return m_webView; }

    // Any thread: a close attempt, made on the UI thread before the work
    // queued there at lower priority.
    void RequestClose(CloseCause cause);
    // Any thread: brings the window to the front, then hands the files to the
    // view model, which relays them to the page.
    void ActivateForFiles(const QStringList& files);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ContinueStart();
    void ProcessApplicationCloseEvent(CloseCause cause);
    void OnPromptAnswered(const std::string& answer);
    void AllowAndClose();
    void OnAppCloseRequested(bool);

    const QString m_assetFolder;
    std::unique_ptr<KelvaneViewModel> m_viewModel;
    QStackedWidget* m_pages;
    QuarvoSuiteWebView* m_webView = nullptr;
    UiThreadQueue m_queue;
    // Runs from the first prompt sent until an answer comes.
    QElapsedTimer m_promptWaiting;
};
