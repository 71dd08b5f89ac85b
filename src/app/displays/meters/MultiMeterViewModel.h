#pragma once

#include "app/displays/meters/MultiMeterBarInfo.h"
#include "app/viewmodels/ViewModelBase.h"
#include "data/bundles/base/IDataBundleOwner.h"

#include <QtCore/QUuid>

#include <vector>

class ZDataToken;

namespace ZData {
class IDataBundle1D;
class ZDataStatsEventArgs;
class ZInputDataSetChangedEventArgs;
}  // namespace ZData

// The page's request codes of the multi-meter.
enum class MultiMeterViewModelFunction {
    AddIndependentAxis = 1,
    AddDependentAxis = 2,
    SetDependentAxis = 3,
    SetAxisBounds = 5,
    ConnectBarToData = 6,
    ReadData = 7,
    AddOrientedAxis = 9,
    EchoGenericIntValue = 13,
    DisconnectAllBars = 17,
    SetAxisLocked = 18,
};

// The back end of the page's bar meter (view-model type 12): a row of bars,
// each the latest value of one column of one run, drawn against one value
// axis. Each bar reads a one-column bundle; the bundles are made as bars are
// asked for and kept until the meter goes. Only one bar, the first bound to
// a column, is followed as the view model's data interface. The page pulls
// the values when a bar's data changed. Everything runs on the data-engine
// thread.
class MultiMeterViewModel : public ViewModelBase, public ZData::IDataBundleOwner {
public:
    static constexpr int kType = 12;

    explicit MultiMeterViewModel(const QUuid& id);
    ~MultiMeterViewModel() override;

    void HandleRequest(const JsonObject& params, JSONRPCResponse& reply) override;
    // One "DataBundle" element per bundle, in bar order.
    void SaveToXml(QDomElement& element) override;
    // The "DataBundle" elements go to the bundles in order, as long as both
    // last.
    void LoadFromXml(const QDomElement& element) override;
    void OnInputDataSourceChanged(ZData::IDataBundle& bundle, ZData::ZInputDataSourceChangedEventArgs& args) override;

    // ---- bundle owner ----
    QString GetOwnerName() override { return QStringLiteral("MultiMeterViewModel"); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return true; }

    // ---- bundle events ----
    void OnInputDataSetChanged(ZData::IDataBundle& bundle, ZData::ZInputDataSetChangedEventArgs& args);
    void OnBundleStatistics(ZData::IDataBundle& bundle, ZData::ZDataStatsEventArgs& args);

    // ---- bars ----
    // Binds the first ids.size() bars to the columns of the run (0: the run
    // the bars show), each in its unit (one unit serves all), unbinds the
    // rest and answers the bars.
    void ConnectBarsToData(const std::vector<QUuid>& ids, const std::vector<int>& units, int runNumber,
                           bool initialization, JSONRPCResponse& reply);
    // The latest value of every bar in use, with a statistic when asked.
    void ReadBarValues(bool withStatistics, int statisticType, JSONRPCResponse& reply);
    void DisconnectAllBars(JSONRPCResponse& reply);
    // The bar's position; -1 for a bundle that is not one of the bars.
    int IndexOfBundle(const ZData::IDataBundle& bundle) const;

    // ---- read access for tests ----
    int BarCount() const { return m_barCount; }
    int BundleCount() const { return static_cast<int>(m_bars.size()); }
    ZData::IDataBundle1D* Bar(int index) const { return m_bars.at(static_cast<std::size_t>(index)); }
    int ConnectedBarIndex() const { return m_connectedBarIndex; }
    QUuid AxisId() const { return m_axisId; }
    bool AxisIsLocked() const { return m_axisLocked; }
    double AxisMinimum() const { return m_axisMinimum; }
    double AxisMaximum() const { return m_axisMaximum; }

private:
    ZData::IDataBundle1D* AddBar();
    void ReleaseBar(ZData::IDataBundle1D* bundle);
    // Binds bar i to the token and describes it; the first bar bound to a
    // column becomes the connected one.
    void ConnectBar(int index, const ZDataToken& token, MultiMeterBarInfo& info);
    // Describes the bar from the data set it reads; answers whether its value
    // widened the axis.
    bool ReadBarValue(int index, bool withStatistics, int statisticType, MultiMeterBarInfo& info);
    QString GetBarStatisticText(int index, int statisticType);
    void FollowBarColors(bool follow);
    bool IsConnectedBar(const ZData::IDataBundle& bundle) const;
    // "DataInterfaceMeasurementChanged" with the run the bundle reads.
    void PushMeasurementChanged(ZData::IDataBundle& bundle, const QUuid& euid);
    void PushMeasurementChanged(ZData::IDataBundle& bundle, const QUuid& euid, int runNumber);
    // Takes the value into the axis range; answers whether a bound moved.
    bool WidenAxisTo(double value);
    void ConvertAxisBounds(int oldUnit, int newUnit, bool rescale);
    void PushAxisBoundsChanged();

    void HandleAxisId(int function, const JsonObject& params, JSONRPCResponse& reply);
    void HandleSetAxisBounds(const JsonObject& params, JSONRPCResponse& reply);
    void HandleConnectBarToData(const JsonObject& params, JSONRPCResponse& reply);
    void HandleReadData(const JsonObject& params, JSONRPCResponse& reply);
    void HandleOrientedAxis(const JsonObject& params, JSONRPCResponse& reply);
    void HandleSetAxisLocked(const JsonObject& params, JSONRPCResponse& reply);

    std::vector<ZData::IDataBundle1D*> m_bars;
    int m_barCount = 1;
    int m_connectedBarIndex = -1;
    QUuid m_axisId;
    bool m_axisLocked = false;
    double m_axisMinimum = 0.0;
    double m_axisMaximum = 0.0;
};
