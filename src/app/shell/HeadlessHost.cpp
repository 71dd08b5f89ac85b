/*
 * Runs the back end without a window and owns its whole life, from the command line to the exit
 * code. Request lines come in on the input reader's thread and are posted to the view model, while
 * scripts leave through the page channel installed as the sink. A signal, the end of input, a
 * failed write and the application's own close request all meet in CloseRequests::Request, which
 * ends the event loop. Teardown then follows a fixed order.
 */
#include "app/shell/HeadlessHost.h"

#include "app/bridge/ApplicationService.h"
#include "app/bridge/IJavascriptSink.h"
#include "app/shell/CloseRequests.h"
#include "app/shell/FileOpenScript.h"
#include "app/shell/KelvaneViewModel.h"
#include "app/shell/ShellArguments.h"
#include "app/shell/ShellStart.h"
#include "app/shell/StandardInputReader.h"
#include "app/shell/StdoutPageChannel.h"
#include "core/events/ZDelegate.h"
#include "core/files/Log.h"
#include "platform/appinstance/SingleInstance.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

void RequestHeadlessClose(bool)
{
    // Goes through the pipe instead of quitting here, so the thread that raises the event does not
    // matter.
    CloseRequests::Request();
}

// A later start's file reaches the page as it does in the window.
void ForwardFileActivation(const Platform::Activation& activation)
{
    if (activation.kind == Platform::Activation::Kind::File && !activation.files.isEmpty())
        IJavascriptSink::ExecuteJavascript(BuildFileOpenScript(activation.files.first()));
}

}  // namespace

int RunHeadlessHost(int argc, char** argv)
{
    const ShellArguments parsed = ParseShellArguments(ProgramArguments(argc, argv).mid(1));
    if (!parsed.error.isEmpty())
        return ExitWithMessage(parsed.error, kUsageExitCode);
    Platform::SingleInstance instance(InstanceFolder());
    int exitCode = EXIT_SUCCESS;
    // Has to come before the QCoreApplication below: the hand-over makes one of its own, and only
    // one may exist at a time.
    if (!ClaimInstanceOrHandOver(instance, parsed.files, argc, argv, exitCode)) {
        // Failures have already printed their message in ClaimInstanceOrHandOver; a successful
        // hand-over has not.
        if (exitCode == EXIT_SUCCESS)
            ExitWithMessage(QStringLiteral("the program runs already; this start was handed to it"), exitCode);
        return exitCode;
    }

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
    // Installed before the back end starts, so its first scripts already have a channel.
    IJavascriptSink::SetInstance(&page);

    KelvaneViewModel viewModel;
    viewModel.StartDispatcher(QLocale::system().uiLanguages());
    ApplicationService::AppCloseRequested.AddHandler(ZOneArgStaticDelegate<bool>(&RequestHeadlessClose));
    instance.Listen(&ForwardFileActivation);

    // A request made since Install is still waiting in the pipe, so it ends the loop as soon as
    // exec runs.
    CloseRequests closeRequests([] { QCoreApplication::quit(); });

    StandardInputReader input(
        STDIN_FILENO, [&viewModel](std::string line) { viewModel.PostRequest(std::move(line)); },
        &CloseRequests::Request);
    input.Start();

    application.exec();

    // Input stops first, so no new request is posted. The back end then shuts down with the sink
    // still set, which lets late replies reach the page, and Close writes out what is queued
    // before it returns.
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
