#pragma once

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <memory>

#include "core/files/ApplicationFolders.h"
#include "data/datasets/ZDataSet.h"
#include "data/storage/ZDataCache.h"
#include "data/values/ZDataValue.h"

// What the data benchmarks share: one staging folder for the cache files of
// the whole run, and recorded data sets over real cache files.
namespace BenchData {

inline const QTemporaryDir& Staging()
{
    static const QTemporaryDir folder;
    // Pointed at again whenever a world with a staging folder of its own has
    // pointed it elsewhere (that folder goes with its world).
    const QDir current = GetExperimentStagingSubfolder(StagingSubfolderKind{});
    if (current.absolutePath() != QDir(folder.path()).absolutePath()) {
        SetExperimentStagingPath(QDir(folder.path()));
        CreateStagingSubfolders();
        SetRemoveStorageFilesOnClose(true);
    }
    return folder;
}

// A world's own staging folder with its subfolders, where its libraries
// record from when it is made (the caches of the whole run's folder above
// stay where they are).
class WorldStaging {
public:
    WorldStaging()
    {
        SetExperimentStagingPath(QDir(m_folder.path()));
        CreateStagingSubfolders();
        SetRemoveStorageFilesOnClose(true);
    }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
};

// A time data set holding the pairs in one segment of numeric caches.
inline std::unique_ptr<ZDataSet> MakeRecordedDataSet(const QVector<ZDataValue>& times,
                                                     const QVector<ZDataValue>& values,
                                                     const QUuid& id = QUuid::createUuid())
{
    Staging();
    auto* independent = new ZDataCache(0);
    auto* dependent = new ZDataCache(0);
    independent->AppendValues(times);
    dependent->AppendValues(values);
    return std::make_unique<ZDataSet>(id, 1, 4095, false, 1, independent, dependent, nullptr);
}

}  // namespace BenchData
