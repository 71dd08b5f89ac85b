#pragma once

#include "platform/dialogs/IFileDialogs.h"

#include <QtCore/QPointer>

class QWidget;

namespace Platform {

// The desktop's file dialogs through Qt Widgets. A dialog runs on the
// application's GUI thread, modal to the owner window; a worker that asks
// waits until the user has chosen. Without an application object every
// dialog is cancelled. Built into the window library only, since nothing
// else links Qt Widgets.
class QtWidgetsFileDialogs final : public IFileDialogs {
public:
    // The owner may be null or go away first; then the dialogs have none.
    explicit QtWidgetsFileDialogs(QWidget* owner = nullptr);

    std::string Show(const FileDialogRequest& request) override;

private:
    std::string ShowOnGuiThread(const FileDialogRequest& request);

    QPointer<QWidget> m_owner;
};

}  // namespace Platform
