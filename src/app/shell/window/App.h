#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class MainWindow;

namespace Platform {
class SingleInstance;
}

// The windowed program, first instance: the log, later starts' activations,
// close requests from signals, and the main window over the front end.
class App {
public:
    // The instance key is held.
    App(Platform::SingleInstance& instance, const QString& assetFolder, const QStringList& arguments);
    // Logs "App::~App" last.
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs until the window has closed; the exit code.
    int Run();

private:
    Platform::SingleInstance& m_instance;
    const QString m_assetFolder;
    std::unique_ptr<MainWindow> m_window;
};

// The program's entry without --stdio: hands the start to a running
// instance, or opens the window. The exit code.
int RunWindowedApp(int argc, char** argv);
