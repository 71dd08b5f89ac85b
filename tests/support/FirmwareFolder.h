#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// A fresh folder of generated firmware files for one test.
class FirmwareFolder {
public:
    // The file's path in the folder.
    QString Path(const QString& name) const { return m_folder.path() + QLatin1Char('/') + name; }
    // Writes the file and answers its path.
    QString Write(const QString& name, const QByteArray& content) const;
    // The lines, each with "\n".
    QString WriteLines(const QString& name, const QList<QByteArray>& lines) const;

private:
    QTemporaryDir m_folder;
};
