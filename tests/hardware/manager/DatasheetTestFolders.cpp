/*
 * Gives datasheet tests a resource folder of their own and puts the global resource path and
 * language back afterwards. TemporaryResourceFolder copies a fixture's Sensors files into a
 * temporary directory, while its ResourceFolderScope member redirects the program there. Both
 * settings are process-wide, so nested scopes must end in the reverse order of their making.
 */
#include "hardware/manager/DatasheetTestFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include "core/files/ApplicationFolders.h"
#include "core/text/ZLocaleSettings.h"
#include "support/Fixtures.h"

namespace TestSupport {

ResourceFolderScope::ResourceFolderScope(const QString& folder)
    : m_previousPath(GetCommonResourcePath()),
      m_previousLanguage(ZLocaleSettings::Instance().GetLanguageAbbreviation()),
      m_previousLanguageId(ZLocaleSettings::Instance().GetLanguageId())
{
    // The initialisers have already saved the old path and language by now; saving them after this
    // call would record the new ones.
    SetCommonResourcePath(folder);
    ZLocaleSettings::Instance().SetLanguage(QStringLiteral("enu"), 9, 1);
}

ResourceFolderScope::~ResourceFolderScope()
{
    SetCommonResourcePath(m_previousPath);
    // The saved id is split back into the two numbers SetLanguage takes: the low ten bits and the
    // rest. For example 1033 gives 9 and 1.
    ZLocaleSettings::Instance().SetLanguage(m_previousLanguage, m_previousLanguageId & 0x3FF,
                                            m_previousLanguageId >> 10);
}

QString HardwareFixtureFolder(const QString& fixture)
{
    return FixturePath(QStringLiteral("hardware/") + fixture);
}

TemporaryResourceFolder::TemporaryResourceFolder(const QString& fixture)
{
    const QDir source(HardwareFixtureFolder(fixture) + QStringLiteral("/Sensors"));
    // QFile::copy makes no directories, so the target must exist before the loop.
    QDir(m_folder.path()).mkpath(QStringLiteral("Sensors"));
    for (const QString& name : source.entryList(QDir::Files))
        EXPECT_TRUE(QFile::copy(source.filePath(name), SensorsFile(name))) << name.toStdString();
}

QString TemporaryResourceFolder::SensorsFile(const QString& name) const
{
    return m_folder.path() + QStringLiteral("/Sensors/") + name;
}

void TemporaryResourceFolder::Write(const QString& relative, const QByteArray& bytes) const
{
    const QString path = m_folder.path() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // On failure this returns from Write only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

}  // namespace TestSupport
