#pragma once

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

namespace TestSupport {

// Points the common resource path at a folder and sets the language to
// "enu" while it lives; restores both afterwards.
class ResourceFolderScope {
public:
    explicit ResourceFolderScope(const QString& folder);
    ~ResourceFolderScope();
    ResourceFolderScope(const ResourceFolderScope&) = delete;
    ResourceFolderScope& operator=(const ResourceFolderScope&) = delete;

private:
    QString m_previousPath;
    QString m_previousLanguage;
    int m_previousLanguageId;
};

// A temporary resource folder holding copies of the fixture's sensors
// folder, which the test may change, and pointed at while it lives.
class TemporaryResourceFolder {
public:
    // fixture: a folder under tests/fixtures/hardware, e.g. "resources".
    explicit TemporaryResourceFolder(const QString& fixture);

    QString Path() const { return m_folder.path(); }
    QString SensorsFile(const QString& name) const;
    // Writes a file under the resource folder, making its folders.
    void Write(const QString& relative, const QByteArray& bytes) const;

private:
    QTemporaryDir m_folder;
    ResourceFolderScope m_scope{m_folder.path()};
};

// The fixture folder itself, for tests that only read.
QString HardwareFixtureFolder(const QString& fixture);

}  // namespace TestSupport
