#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

class QWebEnginePage;

namespace WindowTestSupport {

// The tests' own look into a page: runs a script there directly (not through
// the program's sink) and waits for its value.
QVariant Evaluate(QWebEnginePage* page, const QString& script, int timeoutMs = 5000);

// Waits until the script's value is true.
bool WaitForScript(QWebEnginePage* page, const QString& script, int timeoutMs = 10000);

// A copy of the test page in a fresh folder, beside a file outside it and
// with a link in it that leads out.
class AssetFolderCopy {
public:
    AssetFolderCopy();
    QString Path() const { return m_folder + QStringLiteral("/www"); }

private:
    QString m_folder;
};

}  // namespace WindowTestSupport
