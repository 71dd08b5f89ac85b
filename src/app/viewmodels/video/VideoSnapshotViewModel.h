#pragma once

#include "app/viewmodels/ViewModelBase.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace ZData {
class IDataRead;
class IVideoDataSource;
class ZDataChangedEventArgs;
}  // namespace ZData

// The back end of the page's snapshot viewer (view-model type 17): it
// follows one picture column and one of its runs, steps through the run's
// still pictures (first, previous, next, last, or the one nearest a time)
// and answers each as a JPEG data URL with its time texts. It follows the
// column's runs coming and going and announces every picture added to the
// followed run. Picture names come from the workbook, so a picture is read
// only from inside the staging "images" folder.
class VideoSnapshotViewModel : public ViewModelBase {
public:
    static constexpr int kType = 17;
    // Pictures above this size are not sent to the page.
    static constexpr qint64 kLargestImageBytes = 16 * 1024 * 1024;

    explicit VideoSnapshotViewModel(const QUuid& id);
    ~VideoSnapshotViewModel() override;

    // Codes 1 to 11. Without a numeric "Function" the result stays true;
    // otherwise it becomes an object. A required member missing or of the
    // wrong kind raises ViewModelRequestError before anything changes.
    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override;
    // One "VideoSnapshotInfo" child: "EUID", "DataSetID", "RunNumber", "Index".
    void SaveToXml(QDomElement& element) override;
    // Reads the followed column and run back and follows the column's runs
    // again; the picture additions are followed from the next connect.
    void LoadFromXml(const QDomElement& element) override;
    // The followed column's run added: the viewer moves to it.
    void OnRunAdded(ZData::IDataMeasurement& measurement, ZData::ZDataSetAddedEventArgs& args) override;
    // The followed run deleted: the viewer moves to the column's latest run.
    void OnRunDeleted(ZData::IDataMeasurement& measurement, ZData::ZDataSetDeletedEventArgs& args) override;

    // ---- requests ----
    // Follows the column and its run (0: the latest run); an id that names
    // no picture column answers the null id and run 0 and changes nothing.
    void ConnectToVideoSource(const QUuid& euid, int runNumber, JsonObject& result);
    // The first picture column of the repository's summary; null when none.
    static QUuid FindFirstVideoSource();
    // Answers the picture at the current index, clamped to the pictures held.
    // previous: the index stepped from (-1: none), whose time, with the
    // page's current time, gives the time code.
    void ReadSnapshot(JsonObject& result, int previous, double currentTime);
    void ReadSnapshotTimes(JsonObject& result);
    void ReadRunList(JsonObject& result);
    // Code 9: the picture nearest the time; nothing when none is found.
    void ReadSnapshotAtTime(double time, JsonObject& result);

    // ---- notices ----
    void OnSnapshotAdded(ZData::IDataRead& set, ZData::ZDataChangedEventArgs& args);
    void UnsubscribeSnapshotAdded(ZData::IVideoDataSource& source);

    QUuid GetMeasurementEUID() const { return m_measurementEuid; }
    QUuid GetDataSetID() const { return m_dataSetId; }
    int GetRunNumber() const { return m_runNumber; }
    int GetCurrentIndex() const { return m_currentIndex; }
    void SetCurrentIndex(int index) { m_currentIndex = index; }

private:
    // The followed picture column, when it still exists.
    ZData::IVideoDataSource* FollowedSource() const;
    // The followed run's picture set; null when any part is missing.
    ZData::IDataRead* FollowedSnapshotSet() const;
    // Moves to the data set of the run (0: the latest run) and tells the
    // page; false when the column has no such run.
    bool MoveToRun(ZData::IVideoDataSource& source, int runNumber);
    void PushDataSetChanged(int runNumber) const;

    QUuid m_measurementEuid;
    QUuid m_dataSetId;
    int m_runNumber = 0;
    int m_currentIndex = -1;
};

// The staged picture's bytes as a data URL of the type its bytes show (PNG
// or JPEG, whatever the file's name says); nothing when the file is
// missing, unreadable, larger than the limit or of neither type.
std::optional<std::string> SnapshotImageDataUrl(const QString& path);
// The short and long elapsed-time texts of a time in seconds, from whole
// milliseconds rounded half away from zero; nothing for a time that is not
// finite or beyond the milliseconds a text can hold.
std::optional<QString> SnapshotShortTime(double seconds);
std::optional<QString> SnapshotLongTime(double seconds);
