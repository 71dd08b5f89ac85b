// The desktop's file dialogs, asked from a worker as the file handler does,
// while the GUI thread runs; a timer plays the user.
#include "platform/dialogs/widgets/QtWidgetsFileDialogs.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using Platform::FileDialogRequest;

// Runs the dialog on a worker and, once it is open on the GUI thread, hands
// it to the user; answers the dialog's path.
std::string ShowFromWorker(const FileDialogRequest& request, const std::function<void(QFileDialog&)>& user)
{
    Platform::QtWidgetsFileDialogs dialogs;
    std::string path;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        path = dialogs.Show(request);
        done = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&user, &poll] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            user(*dialog);
        }
    });
    poll.start(20);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done)
            loop.quit();
    });
    check.start(10);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    return path;
}

TEST(QtWidgetsFileDialogs, TheSaveDialogOffersTheTypesAndAddsTheSuffix)
{
    QTemporaryDir folder;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = "Save lab";
    request.initialFolder = folder.path().toStdString();
    request.defaultName = "run";
    request.defaultSuffix = "vrlab";
    request.types = {{"*.vrlab", "application/zip", "Labs"}, {"*.csv;*.txt", "text/plain", "Text"}};
    request.confirmOverwrite = true;
    QStringList filters;
    QString suffix;
    bool confirms = false;
    const std::string path = ShowFromWorker(request, [&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        suffix = dialog.defaultSuffix();
        confirms = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        EXPECT_EQ(dialog.windowTitle(), "Save lab");
        static_cast<QDialog&>(dialog).accept();  // QFileDialog hides it
    });
    EXPECT_EQ(filters, (QStringList{"Labs (*.vrlab)", "Text (*.csv *.txt)"}));
    EXPECT_EQ(suffix, "vrlab");
    EXPECT_TRUE(confirms);
    EXPECT_EQ(path, folder.path().toStdString() + "/run.vrlab");
}

TEST(QtWidgetsFileDialogs, ACancelledDialogAnswersAnEmptyPath)
{
    FileDialogRequest request;
    request.title = "Open";
    EXPECT_EQ(ShowFromWorker(request, [](QFileDialog& dialog) { dialog.reject(); }), "");
}

}  // namespace
