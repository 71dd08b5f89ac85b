#include "platform/dialogs/widgets/QtWidgetsFileDialogs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtWidgets/QFileDialog>

namespace Platform {

namespace {

// "Labs (*.vrlab *.qmbl)": Qt separates a filter's patterns with blanks
// where the page writes ";".
QStringList QtNameFilters(const std::vector<FileExtension>& types)
{
    QStringList filters;
    for (const FileExtension& type : types) {
        const QString patterns = QString::fromStdString(type.fileExtension).replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QString::fromStdString(type.description) + QStringLiteral(" (") + patterns.simplified() +
                       QLatin1Char(')');
    }
    return filters;
}

}  // namespace

QtWidgetsFileDialogs::QtWidgetsFileDialogs(QWidget* owner) : m_owner(owner) {}

std::string QtWidgetsFileDialogs::Show(const FileDialogRequest& request)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return std::string();
    if (QThread::currentThread() == application->thread())
        return ShowOnGuiThread(request);
    std::string path;
    QMetaObject::invokeMethod(
        application, [this, &request, &path] { path = ShowOnGuiThread(request); }, Qt::BlockingQueuedConnection);
    return path;
}

std::string QtWidgetsFileDialogs::ShowOnGuiThread(const FileDialogRequest& request)
{
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    QFileDialog dialog(m_owner.data(), QString::fromStdString(request.title),
                       QString::fromStdString(request.initialFolder));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.types.empty())
        dialog.setNameFilters(QtNameFilters(request.types));
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!request.defaultName.empty())
        dialog.selectFile(QString::fromStdString(request.defaultName));
    if (dialog.exec() != QDialog::Accepted)
        return std::string();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
}

}  // namespace Platform
