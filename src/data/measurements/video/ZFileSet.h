#pragma once

#include "data/measurements/video/ZVideoSetBase.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtXml/QDomElement>

namespace ZData {
class IDataRead;
class IVideoFileDataSource;
}  // namespace ZData

// The data set of one run's video: it names one file in the staging
// "videos" folder and holds no values. Only names inside that folder are
// taken, from the program or from a workbook; the file goes with the set
// as ZVideoSetBase's file rule says.
class ZFileSet : public ZVideoSetBase {
public:
    // The file name is made from the owner's camera and video measurement,
    // or is "TempFname" without a camera.
    ZFileSet(const QUuid& id, quint32 dataGroupNumber, qint32 dataGroupType, bool readOnly,
             ZData::IVideoFileDataSource* owner);
    ~ZFileSet() override;

    ZData::IDataRead* GetDataRead() override { return nullptr; }

    // The absolute path of the video file; empty when a workbook named a
    // file outside the folder.
    virtual QString GetFileName() const { return m_fileName; }
    // A path outside the staging "videos" folder is logged and refused.
    virtual bool SetFileName(const QString& path);
    // The file name relative to the staging folder, as saved.
    QString GetRelativeFileName() const { return m_relativeFileName; }

    // "Name", "FileSetID", "FileSetDataGroupNumber", "FileName",
    // "FileSetReadOnly", "FileSetSyncOffset" (unless 0) and "DataSymbol".
    void SaveToXml(QDomElement& element) const override;
    // A "FileName" the staging folder refuses is logged and leaves the set
    // without a file. The data-group type stays.
    bool LoadFromXml(const QDomElement& element) override;

private:
    void TakeFileName(const QString& absolutePath);
    void RemoveFile() const;

    QString m_fileName;
    QString m_relativeFileName;
};
