#pragma once

#include "app/viewmodels/ViewModelBase.h"
#include "data/bundles/base/IDataBundleOwner.h"

#include <QtCore/QUuid>

class ZDataToken;

namespace ZData {
class IDataBundle1D;
class ZDataStatsEventArgs;
class ZInputDataSetChangedEventArgs;
}  // namespace ZData

// The page's request codes of the digits meter.
enum class DigitsMeterViewModelFunction {
    ConnectToData = 1,
    GetCurrentDataValue = 2,
    ReadStatistics = 3,
    RequestStatistics = 4,
    ConnectAuxToData = 5,
    EchoGenericIntValue = 6,
};

// The back end of the page's digits display (view-model types 5, 6 and 14):
// the latest value, or one statistic, of one column of one run, and on type
// 14 a second value beside it. Each value reads a one-column bundle; the
// main one is the view model's data interface from the start. The page pulls
// the value when the data changed. It is not saved with the workbook.
// Everything runs on the data-engine thread.
class DigitsMeterViewModel : public ViewModelBase, public ZData::IDataBundleOwner {
public:
    static constexpr int kAuxiliaryType = 14;

    DigitsMeterViewModel(const QUuid& id, int type);
    ~DigitsMeterViewModel() override;

    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override;
    // One "DataBundle" element with the main bundle.
    void SaveToXml(QDomElement& element) override;
    void LoadFromXml(const QDomElement& element) override;
    void OnInputDataSourceChanged(ZData::IDataBundle& bundle, ZData::ZInputDataSourceChangedEventArgs& args) override;

    // ---- bundle owner ----
    QString GetOwnerName() override { return QStringLiteral("DigitsMeterViewModel"); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return true; }

    // ---- bundle events ----
    void OnInputDataSetChanged(ZData::IDataBundle& bundle, ZData::ZInputDataSetChangedEventArgs& args);
    void OnBundleStatistics(ZData::IDataBundle& bundle, ZData::ZDataStatsEventArgs& args);

    // The statistic index of a statistic flag: 1 the count, 2 the minimum,
    // 4 the maximum, 8 and 64 the mean, 16 the deviation, 32 entry 5; any
    // other flag the count.
    static int StatisticFlagToIndex(int flag);

    // ---- read access for tests ----
    ZData::IDataBundle1D* MainBundle() const { return m_mainBundle; }
    ZData::IDataBundle1D* AuxBundle() const { return m_auxBundle; }
    int PendingStatisticsRequests() const { return m_pendingStatisticsRequests; }

private:
    ZData::IDataBundle1D* MakeValueBundle();
    void ReleaseValueBundle(ZData::IDataBundle1D* bundle);
    // The token of the column's data set of the run; deleted tells whether
    // the column is one the engine deleted.
    static ZDataToken MakeToken(const QUuid& euid, const QUuid& runId, int unitType, bool& deleted);
    // Binds the bundle (null: none to bind) and describes what it reads.
    void ConnectBundle(ZData::IDataBundle1D* bundle, ZDataToken token, bool deleted, JSONRPCResponse& reply);
    void ReplyCurrentValue(bool includeUnitName, JSONRPCResponse& reply);
    void ReplyStatisticValue(int index, JSONRPCResponse& reply);
    JsonArray GetStatisticsArray();
    void SubscribeStatistics(bool subscribe);

    void HandleConnect(DigitsMeterViewModelFunction function, const JsonObject& params, JSONRPCResponse& reply);
    void HandleGetCurrentDataValue(const JsonObject& params, JSONRPCResponse& reply);
    void HandleRequestStatistics(JSONRPCResponse& reply);

    ZData::IDataBundle1D* m_mainBundle = nullptr;
    ZData::IDataBundle1D* m_auxBundle = nullptr;
    int m_pendingStatisticsRequests = 0;
};
