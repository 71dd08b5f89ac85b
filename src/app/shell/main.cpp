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
#include <QtCore/QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

// Every reason to stop writes a byte here; the main thread reads the pipe
// and leaves its event loop. Safe from a signal handler and from any thread.
int g_shutdownPipe[2] = {-1, -1};

void RequestShutdown()
{
    const char requested = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_shutdownPipe[1], &requested, 1);
}

void OnTerminationSignal(int)
{
    RequestShutdown();
}

void OnAppCloseRequested(bool)
{
    RequestShutdown();
}

bool InstallShutdownRequests()
{
    if (::pipe(g_shutdownPipe) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // A reader that went away shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    StartLog(QStringLiteral("Kelvane"));
    if (!InstallShutdownRequests()) {
        qCritical("main: no pipe for shut-down requests");
        return EXIT_FAILURE;
    }

    StdoutPageChannel page(STDOUT_FILENO);
    page.SetClosedHandler(&RequestShutdown);
    IJavascriptSink::SetInstance(&page);

    KelvaneViewModel viewModel;
    viewModel.StartDispatcher(QLocale::system().uiLanguages());
    ApplicationService::AppCloseRequested.AddHandler(ZOneArgStaticDelegate<bool>(&OnAppCloseRequested));

    QSocketNotifier shutdownRequested(g_shutdownPipe[0], QSocketNotifier::Read);
    QObject::connect(&shutdownRequested, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });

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
