/*
 * Turns a bundle's statistics into the text lines and numbers a graph page shows. The page's
 * choice arrives as a set of bits, is translated to the graph's own bits and is kept per data
 * interface in m_statisticsFlags. That stored choice then drives both ways out: the direct reply
 * to the request, and the event pushed when a bundle finishes new statistics. Both build their
 * lists through the same method, so the choice must be stored before a list is built.
 */
#include "app/displays/graph/GraphViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/text/StringTable.h"
#include "core/text/ZNumberFormatter.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "hardware/manager/IHWResourceInfo.h"

#include <cmath>
#include <limits>

namespace {

// A statistic the page can ask for: its bit in the graph's choice, its
// entry in the result and its type code.
struct GraphStatisticRow {
    int bit;
    int position;
    int type;
};

constexpr int kGraphAreaPosition = 6;
const GraphStatisticRow kGraphStatisticRows[] = {
    {0x01, ZDataStatsResult::Minimum, 20191},
    {0x02, ZDataStatsResult::Maximum, 20187},
    {0x04, ZDataStatsResult::Mean, 20189},
    {0x08, ZDataStatsResult::StandardDeviation, 20201},
    {0x10, ZDataStatsResult::Total, 20193},
    {0x40, kGraphAreaPosition, 20195},
};

// The page's bits (count, minimum, maximum, mean, SD, -, -, area) in the
// graph's order; 0x20 and 0x40 are not the page's to set.
int GraphStatisticBitsOfPage(int pageBits)
{
    // Bits without a pair here are dropped. Page bits 0x0B (0x01, 0x02 and 0x08) become 0x10, 0x01
    // and 0x04, together 0x15.
    constexpr std::pair<int, int> kPageToGraph[] = {{0x01, 0x10}, {0x02, 0x01}, {0x04, 0x02},
                                                     {0x08, 0x04}, {0x10, 0x08}, {0x80, 0x40}};
    int bits = 0;
    for (const auto& [page, graph] : kPageToGraph)
        bits |= (pageBits & page) != 0 ? graph : 0;
    return bits;
}

QString GraphStatisticName(int type)
{
    switch (type) {
    case 20187:
        return QStringLiteral("Max");
    case 20189:
        return QStringLiteral("Mean");
    case 20191:
        return QStringLiteral("Min");
    case 20193:
        return QStringLiteral("Count");
    case 20195:
        return QStringLiteral("Area");
    case 20201:
        return QStringLiteral("SD");
    default:
        return QStringLiteral("Default");
    }
}

double GraphStatisticNumber(const ZPhysicalQuantity& value)
{
    // An imaginary quantity has no number to send, so NaN holds its place and the values stay in
    // step with the lines.
    return value.IsImaginary() ? std::numeric_limits<double>::quiet_NaN() : value.GetStoredValue();
}

}  // namespace

void GraphViewModel::SetDataInterfaceStatistics(const QUuid& axisId, const QUuid& interfaceId, int pageBits,
                                                JSONRPCResponse& reply)
{
    ZData::IDataBundle* bundle = m_dataInterfaces.value(interfaceId);
    // An unknown axis or interface also forgets the earlier choice, so later completions for that
    // interface push nothing, and the reply is an empty object.
    if (!m_yAxes.contains(axisId) || bundle == nullptr) {
        m_statisticsFlags.remove(interfaceId);
        reply.result = JsonObject{};
        return;
    }
    m_statisticsFlags[interfaceId] = GraphStatisticBitsOfPage(pageBits);
    QStringList lines;
    QVector<double> values;
    BuildStatisticsList(interfaceId, bundle->GetInputStatistics(1), lines, values);
    JsonArray lineArray;
    for (const QString& line : lines)
        lineArray.emplace_back(HandlerParams::Utf8(line));
    JsonArray valueArray;
    for (double value : values)
        valueArray.emplace_back(value);
    reply.result = JsonObject{{"StatisticsList", std::move(lineArray)}, {"StatisticsValues", std::move(valueArray)}};
}

void GraphViewModel::BuildStatisticsList(const QUuid& interfaceId, const ZDataStatsResult& result, QStringList& lines,
                                         QVector<double>& values)
{
    const auto flags = m_statisticsFlags.constFind(interfaceId);
    if (flags == m_statisticsFlags.constEnd() || !m_dataInterfaces.contains(interfaceId))
        return;
    // The table's order decides the output order, whatever the order of the page's bits: graph
    // bits 0x15 give Min, Mean, Count.
    for (const GraphStatisticRow& row : kGraphStatisticRows) {
        if ((*flags & row.bit) == 0)
            continue;
        // A result shorter than the row's position gives a default quantity instead of a read past
        // the end.
        const ZPhysicalQuantity value =
            row.position < result.Quantities.size() ? result.Quantities[row.position] : ZPhysicalQuantity();
        lines.append(FormatStatisticLine(row.type, value));
        values.append(GraphStatisticNumber(value));
    }
}

QString GraphViewModel::FormatStatisticLine(int statisticType, const ZPhysicalQuantity& value)
{
    // An invalid value still gets a line, with -- in place of the number, so the counts of lines
    // and values match.
    const QString number = value.IsValid()
                               ? ZNumberFormatter::FormatDouble(value.GetStoredValue(), true, 6, false, false)
                               : QStringLiteral("--");
    const QString unit = IHWResourceInfo::UnitDisplayName(value.GetUnit());
    QString shortTemplate = QStringLiteral("%1: %2");
    QString longTemplate = QStringLiteral("%1: %2 %3");
    // Keeps a Hebrew interface's line in left-to-right order after the name.
    if (StringTable::GetString(3) == QLatin1String("heb")) {
        // Index 3 is just behind the three characters "%1:", so the mark lands between the colon
        // and the space.
        shortTemplate.insert(3, QChar(0x200E));
        longTemplate.insert(3, QChar(0x200E));
    }
    const QString name = GraphStatisticName(statisticType);
    // The several-argument arg fills all places in one pass, so a percent sequence inside a name
    // or unit is not taken for a place marker.
    return unit.isEmpty() ? shortTemplate.arg(name, number) : longTemplate.arg(name, number, unit);
}

void GraphViewModel::OnStatisticsComplete(ZData::IDataBundle& bundle, ZData::ZDataStatsEventArgs& args)
{
    const QUuid interfaceId = bundle.GetBundleId();
    const auto flags = m_statisticsFlags.constFind(interfaceId);
    // A choice of 0 still passes while m_statisticsEnabled is set; the event then carries two
    // empty lists.
    if (flags == m_statisticsFlags.constEnd() || args.result.State != 1 || args.inputIndex != 1 ||
        (*flags == 0 && !m_statisticsEnabled))
        return;
    QStringList lines;
    QVector<double> values;
    BuildStatisticsList(interfaceId, args.result, lines, values);
    std::string valueText;
    for (double value : values) {
        if (!valueText.empty())
            valueText += ';';
        AppendScriptNumber(value, valueText);
    }
    PushEvent("StatisticsComplete",
              FormatEventBody("StatisticsList:'%1',StatisticsValues:'%2',DataInterfaceID:'%3'",
                              {lines.join(QLatin1Char(';')), ScriptFragment{valueText},
                               HandlerParams::EuidText(interfaceId)}));
}
