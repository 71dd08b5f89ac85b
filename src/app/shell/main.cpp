// The headless host: the back end with the page on the other side of a pipe.
// Standard input carries one JSON-RPC request per line; standard output
// carries every script for the page as one JSON string per line, and nothing
// else (the program's trace lines go to its log file).
#include "app/bridge/ApplicationService.h"
#include "app/bridge/IJavascriptSink.h"
#include "app/shell/KelvaneViewModel.h"
#include "app/shell/StandardInputReader.h"
#include "app/shell/StdoutPageChannel.h"
#include "core/events/ZDelegate.h"
#include "core/files/Log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QMetaObject>
#include <QtCore/QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char signalled = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &signalled, 1);
}

// From any thread: the main thread leaves its event loop and shuts down.
void RequestShutdown()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void OnAppCloseRequested(bool)
{
    RequestShutdown();
}

void InstallTerminationSignals()
{
    if (::pipe(g_signalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // A reader that went away shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    InstallTerminationSignals();
    StartLog(QStringLiteral("Kelvane"));

    StdoutPageChannel page(STDOUT_FILENO);
    page.SetClosedHandler(&RequestShutdown);
    IJavascriptSink::SetInstance(&page);

    KelvaneViewModel viewModel;
    viewModel.StartDispatcher(QLocale::system().uiLanguages());
    ApplicationService::AppCloseRequested.AddHandler(ZOneArgStaticDelegate<bool>(&OnAppCloseRequested));

    QSocketNotifier signalled(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalled, &QSocketNotifier::activated, [] { RequestShutdown(); });

    StandardInputReader input(
        STDIN_FILENO, [&viewModel](std::string line) { viewModel.PostRequest(std::move(line)); }, &RequestShutdown);
    input.Start();

    application.exec();

    input.Stop();
    viewModel.Shutdown();
    ApplicationService::AppCloseRequested.RemoveHandler(ZOneArgStaticDelegate<bool>(&OnAppCloseRequested));
    IJavascriptSink::SetInstance(nullptr);
    page.Close();
    if (viewModel.DrainTimedOut()) {
        // Handlers still run on threads that must not be torn down.
        std::_Exit(EXIT_FAILURE);
    }
    return EXIT_SUCCESS;
}
