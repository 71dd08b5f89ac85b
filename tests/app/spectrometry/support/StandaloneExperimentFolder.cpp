/*
 * Prepares a spectrometer experiment on disk and reads back what became of it. Construction leaves
 * an empty config folder, the write methods place the experiment and state texts there, and the
 * read methods return the current bytes or the parsed state. Two static builders wrap fragments
 * given by a test into complete documents and touch no file.
 */
#include "app/spectrometry/support/StandaloneExperimentFolder.h"

#include "app/bridge/workbook/WorkbookStaging.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace SpectrometryTestSupport {

namespace {

// Returns void because the fatal assertions require it. A failure ends only this helper, so the
// calling test carries on, marked as failed.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(text), text.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // The marker sets a file that cannot be opened apart from an empty one, which gives empty
    // bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

StandaloneExperimentFolder::StandaloneExperimentFolder()
    : m_folder(WorkbookStaging::ConfigFolder(WorkbookStaging::WorkbookFolderName()))
{
    // Removes the folder itself along with its contents, hence the mkpath that follows.
    QDir(m_folder).removeRecursively();
    EXPECT_TRUE(QDir().mkpath(m_folder));
}

QString StandaloneExperimentFolder::MainPath() const
{
    return m_folder + QStringLiteral("/main.xml");
}

QString StandaloneExperimentFolder::StatePath() const
{
    return m_folder + QLatin1Char('/') + QLatin1String(kStateFileName);
}

void StandaloneExperimentFolder::WriteMain(const QByteArray& text) const
{
    WriteFile(MainPath(), text);
}

void StandaloneExperimentFolder::WriteState(const QByteArray& text) const
{
    WriteFile(StatePath(), text);
}

QByteArray StandaloneExperimentFolder::MainBytes() const
{
    return ReadFile(MainPath());
}

QByteArray StandaloneExperimentFolder::StateBytes() const
{
    return ReadFile(StatePath());
}

JsonValue StandaloneExperimentFolder::State() const
{
    const QByteArray bytes = StateBytes();
    JsonValue value;
    // A missing state file arrives here as "<missing>", which is not JSON, and so ends in the same
    // default value as a damaged one.
    if (ReadJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), value) !=
        JsonReadError::None)
        return JsonValue();
    return value;
}

QByteArray StandaloneExperimentFolder::Experiment(const QString& pages, const QString& otherChildren)
{
    // Null and empty differ: QString() leaves the element out, while an empty non-null string
    // gives "<PageManager></PageManager>".
    const QString pageManager =
        pages.isNull() ? QString() : QStringLiteral("<PageManager>%1</PageManager>").arg(pages);
    // Both texts are passed to one arg() call, so a "%2" inside otherChildren is not taken for a
    // placeholder.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<SpectrometerExperiment>%1<Workspace><Controller/>%2</Workspace></SpectrometerExperiment>\n")
        .arg(otherChildren, pageManager)
        .toUtf8();
}

QByteArray StandaloneExperimentFolder::ModuleState(const std::string& members)
{
    // Members come without outer braces: "a":1 becomes {"moduleState":{"a":1}}, and an empty
    // string gives an empty object.
    return QByteArray::fromStdString("{\"moduleState\":{" + members + "}}");
}

}  // namespace SpectrometryTestSupport
