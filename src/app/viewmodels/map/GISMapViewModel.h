#pragma once

#include "app/viewmodels/ViewModelBase.h"
#include "data/bundles/base/IDataBundleOwner.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>

class ZDataToken;

namespace Drosk {
class IDrosk;
class IMeasurement;
class ISensor;
class SensorEventArgs;
}  // namespace Drosk

namespace ZData {
class IDataBundlenD;
class ZDataStatsEventArgs;
class ZInputDataSetChangedEventArgs;
}  // namespace ZData

// The back end of the page's map (view-model type 13): one n-dimensional
// bundle whose inputs are a GPS sensor's longitude (0) and latitude (1) and
// a measurement attached to the track (2), all read for one run. The page
// binds the sensor and the measurement, reads positions, lists runs with
// their symbols and asks for the current position; the map follows GPS
// sensors that connect and disconnect and pushes data changes and the
// attached measurement's extremes. Each run keeps a symbol ("circle",
// "diamond", "square" in turn), saved with the workbook.
class GISMapViewModel : public ViewModelBase, public ZData::IDataBundleOwner {
public:
    static constexpr int kType = 13;
    // The bundle's inputs.
    static constexpr int kLongitudeInput = 0;
    static constexpr int kLatitudeInput = 1;
    static constexpr int kAttachedInput = 2;
    static constexpr int kInputCount = 3;
    // The GPS sensor kinds: the first two are also bound when they connect,
    // the third only when the page asks and neither of the others is there.
    // Kind 2038 gives longitude and latitude as measurements 6 and 5, the
    // others as 1 and 0.
    static constexpr int kGpsSensorWithFarPosition = 2038;
    static constexpr int kGpsSensor = 237;
    static constexpr int kGpsSensorAskedOnly = 2017;

    explicit GISMapViewModel(const QUuid& id);
    ~GISMapViewModel() override;

    // Codes 1 to 6; any other code, and a missing or mistyped key, leave the
    // result true.
    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override;
    // "RunSymbolMap" with one "RunAndSymbol" per run, and "CurrentRunSymbol".
    void SaveToXml(QDomElement& element) override;
    void LoadFromXml(const QDomElement& element) override;
    // A run added to the longitude column gets the next symbol; a deleted
    // run loses its own.
    void OnRunAdded(ZData::IDataMeasurement& measurement, ZData::ZDataSetAddedEventArgs& args) override;
    void OnRunDeleted(ZData::IDataMeasurement& measurement, ZData::ZDataSetDeletedEventArgs& args) override;

    // ---- bundle owner ----
    QString GetOwnerName() override { return QStringLiteral("GISMapViewModel"); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return true; }

    // ---- requests ----
    // Code 1: binds longitude and latitude to the first GPS sensor's
    // measurements for the run.
    void ConnectGpsSensor(int runNumber, JsonObject& result);
    // Code 2: binds the attached measurement for the run, and the position
    // to the run the measurement's data set belongs to.
    void AttachMeasurement(const QUuid& measurementEuid, int unitType, int runNumber, JsonObject& result);
    // Code 3: up to count position rows from first; {"DataError": 8} while
    // the bundle lacks the attached measurement. Negative indexes and counts
    // read as 0; no more rows are read than the inputs hold.
    void ReadPositions(int runNumber, int first, int count, JSONRPCResponse& reply);
    // Code 4: the whole run with the attached measurement's extremes, read in
    // blocks; the bindings are restored afterwards.
    void ReadWholeRun(int runNumber, JSONRPCResponse& reply);
    // Code 5: the runs the longitude column and the measurement share.
    void ListRuns(const QUuid& measurementEuid, JsonObject& result);
    // Code 6.
    void ReadCurrentPosition(JsonObject& result);

    // ---- notices ----
    void OnPositionDataChanged(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args);
    void OnInputDataSetChanged(ZData::IDataBundle& bundle, ZData::ZInputDataSetChangedEventArgs& args);
    void OnStatisticsComplete(ZData::IDataBundle& bundle, ZData::ZDataStatsEventArgs& args);
    void OnSensorConnected(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnSensorDisconnected(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);

    // The run's symbol; -1 when it has none.
    int RunSymbol(unsigned runNumber) const { return m_runSymbols.value(runNumber, -1); }
    int NextRunSymbol() const { return m_nextRunSymbol; }
    ZData::IDataBundlenD* Bundle() const { return m_bundle; }

private:
    // Hands the next symbol to the run, whether or not it had one.
    int AssignRunSymbol(unsigned runNumber);
    // The bundle holds all three inputs.
    bool HasAllInputs() const;
    // Binds the input to the column's data set of the run (live data for a
    // run without an id), in the unit given.
    void BindInput(int input, const QUuid& columnEuid, const QUuid& runId, int unitType);
    // Binds the input again to its own column for the run.
    void RebindInputToRun(int input, const QUuid& runId);
    // Binds longitude and latitude to the sensor's position measurements.
    // The current values go into result when it is given and the sensor is
    // connected.
    void BindSensorPosition(const Drosk::ISensor& sensor, const QUuid& runId, JsonObject* result);
    void SubscribeDataChanges();
    void UnsubscribeDataChanges();
    // Appends the position rows of [first, first + count) and reports how
    // many values input 0 delivered; false when a text read failed while
    // the position holds data.
    bool AppendPositionRows(int first, int count, bool live, JsonArray& rows, int& longitudeDelivered);
    void AddPreview(JsonObject& result);

    ZData::IDataBundlenD* m_bundle = nullptr;
    // The hardware root the sensor events came from, to unsubscribe from.
    Drosk::IDrosk* m_hardware = nullptr;
    int m_nextRunSymbol = 0;
    QMap<unsigned, int> m_runSymbols;
};

// "circle", "diamond" and "square" for symbols 0 to 2; "" for any other.
QString MapRunSymbolText(int symbol);
// The run's id; null (the column's live data) for run 0 and for numbers no
// run can have.
QUuid MapRunId(int runNumber);
// The run number of the data set the token names; 0 when it names none.
int MapRunNumberOfToken(const ZDataToken& token);
