#include "app/shell/window/MainWindow.h"

#include "app/bridge/ApplicationService.h"
#include "app/shell/KelvaneViewModel.h"
#include "app/shell/window/QuarvoSuiteWebView.h"
#include "core/events/ZDelegate.h"
#include "platform/folders/StandardFolders.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QtGlobal>
#include <QtGui/QCloseEvent>
#include <QtGui/QIcon>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>

namespace {

using AppCloseDelegate = ZOneArgDelegate<MainWindow, MainWindow, bool>;

QString WindowIconPath()
{
    return Platform::InstallationFolder() + QStringLiteral("/Assets/kelvane_logo_icon_16x16.ico");
}

}  // namespace

MainWindow::MainWindow(const QString& assetFolder, QWidget* parent)
    : QMainWindow(parent),
      m_assetFolder(assetFolder),
      m_viewModel(std::make_unique<KelvaneViewModel>()),
      m_pages(new QStackedWidget(this))
{
    setCentralWidget(m_pages);
    auto* loadingPage = new QLabel(tr("Loading…"), m_pages);
    loadingPage->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(loadingPage);
    setWindowTitle(QStringLiteral("Kelvane"));
    if (QFileInfo::exists(WindowIconPath()))
        setWindowIcon(QIcon(WindowIconPath()));
    const AppCloseDelegate onAppClose(this, &MainWindow::OnAppCloseRequested);
    if (RegistrationCount(&ApplicationService::AppCloseRequested) == 0)
        ApplicationService::AppCloseRequested.AddHandler(onAppClose);
    // After the first paint, which is queued at a higher priority.
    m_queue.Post([this] { ContinueStart(); }, Qt::LowEventPriority);
}

MainWindow::~MainWindow()
{
    ApplicationService::AppCloseRequested.RemoveHandler(AppCloseDelegate(this, &MainWindow::OnAppCloseRequested));
    delete m_webView;
    m_viewModel->Shutdown();
}

void MainWindow::ContinueStart()
{
    if (m_viewModel->IsAllowedToClose())
        return;
    m_viewModel->StartDispatcher(QLocale::system().uiLanguages());
    m_webView = new QuarvoSuiteWebView(m_assetFolder, m_pages);
    m_webView->OnNavigatedTo(m_viewModel.get());
    m_pages->addWidget(m_webView);
    m_pages->setCurrentWidget(m_webView);
    m_webView->Open();
}

void MainWindow::RequestClose(CloseCause cause)
{
    m_queue.Post([this, cause] { ProcessApplicationCloseEvent(cause); }, Qt::HighEventPriority);
}

void MainWindow::ActivateForFiles(const QStringList& files)
{
    m_queue.Post(
        [this, files] {
            show();
            raise();
            activateWindow();
            m_viewModel->OnFileActivated(files);
        },
        Qt::HighEventPriority);
}

void MainWindow::OnAppCloseRequested(bool)
{
    RequestClose(CloseCause::Page);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_viewModel->IsAllowedToClose()) {
        m_viewModel->Shutdown();
        event->accept();
        return;
    }
    event->ignore();
    RequestClose(CloseCause::Window);
}

void MainWindow::ProcessApplicationCloseEvent(CloseCause cause)
{
    // A page that has not come up cannot be asked: it has nothing to lose.
    if (m_viewModel->IsAllowedToClose() || m_webView == nullptr || !m_webView->IsConnected()) {
        AllowAndClose();
        return;
    }
    if (cause == CloseCause::Signal && m_promptWaiting.isValid() &&
        m_promptWaiting.elapsed() >= kUnansweredPromptLimitMs) {
        qWarning("MainWindow: close prompt unanswered, closing");
        AllowAndClose();
        return;
    }
    IJavascriptSink* sink = IJavascriptSink::Instance();
    if (sink == nullptr) {
        qWarning("IJavascriptSink::ExecuteJavascript has a null static instance");
        return;
    }
    if (!m_promptWaiting.isValid())
        m_promptWaiting.start();
    sink->RunScriptForResult([this](const std::string& answer) { OnPromptAnswered(answer); }, kPromptScript);
}

void MainWindow::OnPromptAnswered(const std::string& answer)
{
    m_promptWaiting.invalidate();
    if (answer == "false")
        AllowAndClose();
}

void MainWindow::AllowAndClose()
{
    // The view shuts the back end down when it hears of it.
    m_viewModel->SetIsAllowedToClose(true);
    close();
}
