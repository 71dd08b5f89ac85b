#include "app/shell/window/App.h"

#include "app/bridge/files/FileAdapter.h"
#include "app/shell/CloseRequests.h"
#include "app/shell/KelvaneViewModel.h"
#include "app/shell/ShellArguments.h"
#include "app/shell/ShellStart.h"
#include "app/shell/window/AssetScheme.h"
#include "app/shell/window/MainWindow.h"
#include "core/files/ApplicationFolders.h"
#include "core/files/Log.h"
#include "platform/appinstance/SingleInstance.h"
#include "platform/dialogs/widgets/QtWidgetsFileDialogs.h"
#include "platform/folders/StandardFolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QtGlobal>
#include <QtWidgets/QApplication>

#include <cstdlib>

namespace {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

App::App(Platform::SingleInstance& instance, const QString& assetFolder, const QStringList& arguments)
    : m_instance(instance), m_assetFolder(assetFolder)
{
    StartLog(QStringLiteral("Kelvane"));
    SetCommonAppPath(QDir(QString::fromStdString(FileAdapter::getAppDataFolderPath())));
    qDebug("QVector(%s)", qPrintable(arguments.join(QStringLiteral(", "))));
}

App::~App()
{
    m_window.reset();
    qDebug("App::~App");
}

int App::Run()
{
    if (!CloseRequests::Install()) {
        qCritical("App::Run: no pipe for close requests");
        return EXIT_FAILURE;
    }
    m_window = std::make_unique<MainWindow>(m_assetFolder);
    MainWindow* window = m_window.get();
    m_instance.Listen([window](const Platform::Activation& activation) {
        if (activation.kind == Platform::Activation::Kind::File)
            window->ActivateForFiles(activation.files);
    });
    CloseRequests closeRequests([window] { window->RequestClose(MainWindow::CloseCause::Signal); });
    // The page's file dialogs open over the window; handlers have finished by
    // the time the event loop returns, so none is left asking.
    Platform::QtWidgetsFileDialogs fileDialogs(window);
    Platform::InstallFileDialogs(&fileDialogs);
    window->show();
    const int exitCode = QApplication::exec();
    Platform::InstallFileDialogs(nullptr);
    if (window->ViewModel().DrainTimedOut()) {
        // Handlers still run on threads that must not be torn down.
        std::_Exit(EXIT_FAILURE);
    }
    return exitCode;
}

int RunWindowedApp(int argc, char** argv)
{
    const QStringList arguments = ProgramArguments(argc, argv);
    const ShellArguments parsed = ParseShellArguments(arguments.mid(1));
    if (!parsed.error.isEmpty())
        return ExitWithMessage(parsed.error, kUsageExitCode);

    Platform::SingleInstance instance(InstanceFolder());
    int exitCode = EXIT_SUCCESS;
    if (!ClaimInstanceOrHandOver(instance, parsed.files, argc, argv, exitCode))
        return exitCode;
    if (!HasDisplay())
        return ExitWithMessage(QStringLiteral("no display; use --stdio for the headless host"), kUsageExitCode);

    AssetScheme::Register();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    const QString assetFolder = QDir::cleanPath(
        parsed.assetFolder.isEmpty() ? Platform::InstallationFolder() + QStringLiteral("/Assets/www")
                                     : QDir(parsed.assetFolder).absolutePath());
    if (!QFileInfo(assetFolder + QStringLiteral("/index.html")).isFile()) {
        return ExitWithMessage(QStringLiteral("no front end in %1 (index.html missing); point --www at a front "
                                              "end's asset folder")
                                   .arg(assetFolder),
                               kUsageExitCode);
    }
    App app(instance, assetFolder, arguments);
    return app.Run();
}
