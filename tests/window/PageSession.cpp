/*
 * Runs scripts in a page while keeping the event loop going, and lays out the asset folder the
 * window tests serve.
 */
#include "window/PageSession.h"

#include "support/EventLoop.h"
#include "support/Fixtures.h"
#include "support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUuid>
#include <QtWebEngineWidgets/QWebEnginePage>

#include <memory>

namespace WindowTestSupport {

QVariant Evaluate(QWebEnginePage* page, const QString& script, int timeoutMs)
{
    // Shared with the callback, which may still come after a timeout has ended this call. A
    // timeout returns an invalid QVariant.
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page->runJavaScript(script, [result](const QVariant& value) { *result = {true, value}; });
    TestSupport::ProcessEventsUntil([&] { return result->first; }, timeoutMs);
    return result->second;
}

bool WaitForScript(QWebEnginePage* page, const QString& script, int timeoutMs)
{
    // Asks again until the value converts to true; an unanswered try counts as false.
    return TestSupport::ProcessEventsUntil([&] { return Evaluate(page, script, 1000).toBool(); }, timeoutMs);
}

AssetFolderCopy::AssetFolderCopy()
    : m_folder(TestSupport::TempHome::Current() + QStringLiteral("/assets-") +
               QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    const QString www = Path();
    // Also creates the parent folder, which the file outside needs.
    QDir().mkpath(www);
    for (const char* name : {"index.html", "page.js", "probe.js"})
        QFile::copy(TestSupport::FixturePath(QStringLiteral("www/") + QLatin1String(name)),
                    www + QLatin1Char('/') + QLatin1String(name));
    QFile secret(m_folder + QStringLiteral("/secret.txt"));
    if (secret.open(QIODevice::WriteOnly))
        secret.write("outside the front end");
    // The scheme test requests this link and expects a refusal.
    QFile::link(m_folder + QStringLiteral("/secret.txt"), www + QStringLiteral("/out.txt"));
}

}  // namespace WindowTestSupport
