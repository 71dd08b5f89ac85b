#pragma once

#include "app/bridge/JsonValue.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <string>

namespace SpectrometryTestSupport {

// A stand-alone spectrometer experiment as the workbook's open places it:
// "main.xml" and the module-state file in the staging workbook's config
// folder, which is emptied first. The texts come from the small builders
// below, so that a test names only the pages and members it is about.
class StandaloneExperimentFolder {
public:
    static constexpr char kStateFileName[] = "SpectrometryModule.json";

    StandaloneExperimentFolder();

    // The staging workbook's config folder.
    QString Folder() const { return m_folder; }
    QString MainPath() const;
    QString StatePath() const;

    void WriteMain(const QByteArray& text) const;
    void WriteState(const QByteArray& text) const;
    QByteArray MainBytes() const;
    QByteArray StateBytes() const;
    // The module state as the import wrote it back; null when it does not
    // read.
    JsonValue State() const;

    // "main.xml" with the root "SpectrometerExperiment" holding the other
    // children first, then "Workspace" with "PageManager" holding the
    // pages (no "PageManager" when pages is null).
    static QByteArray Experiment(const QString& pages, const QString& otherChildren = QString());
    // The module-state document: {"moduleState": {<members>}}.
    static QByteArray ModuleState(const std::string& members);

private:
    QString m_folder;
};

}  // namespace SpectrometryTestSupport
