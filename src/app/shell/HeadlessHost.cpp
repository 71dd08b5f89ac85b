#include "app/shell/HeadlessHost.h"

#include "app/bridge/ApplicationService.h"
#include "app/bridge/IJavascriptSink.h"
#include "app/shell/CloseRequests.h"
#include "app/shell/KelvaneViewModel.h"
#include "app/shell/StandardInputReader.h"
#include "app/shell/StdoutPageChannel.h"
#include "core/events/ZDelegate.h"
#include "core/files/Log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

void RequestHeadlessClose(bool)
{
    CloseRequests::Request();
}

}  // namespace

int RunHeadlessHost(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // A reader that went away shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    StartLog(QStringLiteral("Kelvane"));
    if (!CloseRequests::Install()) {
        qCritical("main: no pipe for shut-down requests");
        return EXIT_FAILURE;
    }

    StdoutPageChannel page(STDOUT_FILENO);
    page.SetClosedHandler(&CloseRequests::Request);
    IJavascriptSink::SetInstance(&page);

    KelvaneViewModel viewModel;
    viewModel.StartDispatcher(QLocale::system().uiLanguages());
    ApplicationService::AppCloseRequested.AddHandler(ZOneArgStaticDelegate<bool>(&RequestHeadlessClose));

    CloseRequests closeRequests([] { QCoreApplication::quit(); });

    StandardInputReader input(
        STDIN_FILENO, [&viewModel](std::string line) { viewModel.PostRequest(std::move(line)); },
        &CloseRequests::Request);
    input.Start();

    application.exec();

    input.Stop();
    viewModel.Shutdown();
    ApplicationService::AppCloseRequested.RemoveHandler(ZOneArgStaticDelegate<bool>(&RequestHeadlessClose));
    IJavascriptSink::SetInstance(nullptr);
    page.Close();
    if (viewModel.DrainTimedOut()) {
        // Handlers still run on threads that must not be torn down.
        std::_Exit(EXIT_FAILURE);
    }
    return EXIT_SUCCESS;
}
