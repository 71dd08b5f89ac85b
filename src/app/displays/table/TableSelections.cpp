/*
 * Carries out cell selection on the bundle and reports which follow-up actions make sense. A
 * rectangle of cells becomes a row range on the input of each covered column, while columns
 * outside it lose their selection. Excluding, including or deleting then works on the inputs that
 * hold a selection at that moment, so it depends on what an earlier request left in the bundle.
 * Both requests fold the touched inputs into one set of flags for the reply. The flag helpers use
 * the bundle unchecked, so callers test it first.
 */
#include "app/displays/table/TableViewModel.h"

#include "app/viewmodels/JsonKeys.h"
#include "core/support/ZExperimentUIDManager.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QList>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// These values are compared with the action number passed in, so they must not be renumbered; 2
// has no entry and gets the failure reply.
enum TableSelectionAction { kExclude = 0, kInclude = 1, kDelete = 3, kDeleteExcluded = 4 };


}  // namespace

bool TableViewModel::ClearColumnSelection(int column)
{
    const std::optional<int> input = m_columns.InputOfColumn(column);
    if (m_bundle == nullptr || !input)
        return false;
    const std::vector<ZSelection> selections = m_bundle->GetInputSelections(*input);
    if (selections.empty())
        return false;
    m_bundle->DeleteSelection(*input, selections.front().GetId());
    return true;
}

// hasData turns true once the input has both a selection and a data set; the return value also
// needs excluded values within the first selection's rows.
bool TableViewModel::HasExcludedDataInSelection(int input, bool& hasData)
{
    hasData = false;
    const std::vector<ZSelection> selections = m_bundle->GetInputSelections(input);
    if (selections.empty())
        return false;
    ZData::IDataInfo* dataSet = DataSetOfInput(input);
    if (dataSet == nullptr)
        return false;
    hasData = true;
    quint32 first = 0;
    quint32 last = 0;
    selections.front().GetSortedIndexRange(first, last);
    return dataSet->HasExcludedInRange(first, last);
}

// Flags only go from false to true here, so calls for several inputs add up to one answer for the
// table. Skipping hasSelectedData once hasExcludedInSelection is set loses nothing, because
// excluded rows are found only where hasData was set too.
void TableViewModel::EvaluateSelectionFlags(int input, TableSelectionFlags& flags)
{
    ZData::IDataSource* source = m_bundle->GetInputDataSource(input);
    if (source == nullptr || IsIndependentSourceType(static_cast<quint32>(source->GetDataSourceType())))
        return;
    if (!flags.hasExcludedInSelection) {
        bool hasData = false;
        flags.hasExcludedInSelection = HasExcludedDataInSelection(input, hasData);
        flags.hasSelectedData = flags.hasSelectedData || hasData;
    }
    if (!flags.hasExcluded) {
        ZData::IDataInfo* dataSet = DataSetOfInput(input);
        flags.hasExcluded = dataSet != nullptr && dataSet->HasExcludedValues();
    }
}

JsonObject TableViewModel::TableSelectionFlags::ToJson() const
{
    return JsonObject{{"hasDepSelData", hasSelectedData},
                      {"hasExclData", hasExcluded},
                      {"hasExclDataSel", hasExcludedInSelection}};
}

void TableViewModel::SelectCells(int firstColumn, int firstRow, int columnCount, int rowCount, bool withStatistics,
                                 const QUuid& scopeId, JSONRPCResponse& reply)
{
    if (m_bundle == nullptr) {
        reply.result = JsonObject{{JsonKeys::success, false}};
        return;
    }
    // The first selection request fixes the scope; a scopeId passed later is ignored while one is
    // set.
    if (m_selectionScope.isNull()) {
        m_selectionScope = scopeId.isNull() ? ZExperimentUIDManager::Instance().CreateUID() : scopeId;
        m_bundle->SetSelectionScope(m_selectionScope);
    }
    // The rectangle is clipped to the columns there and to rows from 0 on.
    const int n = m_columns.ColumnCount();
    // The sums use long long so that large arguments cannot overflow int. With 4 columns,
    // firstColumn -1 and columnCount 3 give lastColumn 1 and c0 0; firstColumn 2 and columnCount 5
    // give min(6, 3) = 3.
    const long long lastColumn =
        std::min<long long>(static_cast<long long>(firstColumn) + columnCount - 1, static_cast<long long>(n) - 1);
    const long long lastRow = static_cast<long long>(firstRow) + rowCount - 1;
    const int c0 = std::max(0, firstColumn);
    const int r0 = std::max(0, firstRow);
    TableSelectionFlags flags;
    if (columnCount > 0 && rowCount > 0 && c0 <= lastColumn && lastRow >= r0) {
        for (int c = 0; c < c0; ++c)
            ClearColumnSelection(c);
        for (int c = c0; c <= lastColumn; ++c) {
            const int k = m_columns.InputOfColumn(c).value_or(-1);
            std::vector<ZSelection> selections = m_bundle->GetInputSelections(k);
            if (!selections.empty()) {
                ZSelection& selection = selections.front();
                selection.SetActive(true);
                selection.SelectAll();
                selection.SetIndexRange(static_cast<quint32>(r0), static_cast<quint32>(lastRow));
                // The edited selection sits in the local vector, so it is handed back to the
                // bundle here.
                m_bundle->UpdateSelection(k, selection, 1);
            } else {
                m_bundle->GetInputSelection(k, r0, static_cast<int>(lastRow));
            }
            EvaluateSelectionFlags(k, flags);
        }
        for (int c = static_cast<int>(lastColumn) + 1; c < n; ++c)
            ClearColumnSelection(c);
    } else {
        // An empty rectangle, or one wholly outside the table, deselects everything and still
        // succeeds, with all flags false.
        for (int c = 0; c < n; ++c)
            ClearColumnSelection(c);
    }
    JsonObject result{{JsonKeys::success, true}, {"SelExclDataState", flags.ToJson()}};
    if (withStatistics)
        GetTableStatistics(result);
    reply.result = std::move(result);
}

void TableViewModel::ExcludeDeleteSelection(int action, JSONRPCResponse& reply)
{
    // The failure reply is set first, so each early return below leaves a valid answer.
    reply.result = JsonObject{{JsonKeys::success, false}};
    if (m_bundle == nullptr)
        return;
    QList<int> inputs;
    for (int c = 0; c < m_columns.ColumnCount(); ++c) {
        const int k = m_columns.InputOfColumn(c).value_or(-1);
        if (m_bundle->GetInputSelectionCount(k) > 0)
            inputs.append(k);
    }
    if (inputs.isEmpty())
        return;
    int error = 0;
    switch (action) {
    case kExclude: error = m_bundle->ExcludeSelectedData(inputs); break;
    case kDelete: error = m_bundle->DeleteSelectedData(inputs); break;
    case kDeleteExcluded: error = m_bundle->DeleteExcludedSelectedData(inputs); break;
    // Including takes explicit row ranges instead of the input list, one for each selection of
    // each input.
    case kInclude: {
        QList<ZBundleIndexRange> ranges;
        for (int k : inputs) {
            for (const ZSelection& selection : m_bundle->GetInputSelections(k)) {
                quint32 first = 0;
                quint32 last = 0;
                selection.GetSortedIndexRange(first, last);
                ranges.append(ZBundleIndexRange{k, static_cast<int>(first), static_cast<int>(last), true});
            }
        }
        if (ranges.isEmpty())
            return;
        error = m_bundle->IncludeRanges(ranges);
        break;
    }
    default: return;
    }
    if (error != 0)
        return;
    TableSelectionFlags flags;
    for (int k : inputs)
        EvaluateSelectionFlags(k, flags);
    reply.result = JsonObject{{JsonKeys::success, true}, {"SelExclDataState", flags.ToJson()}};
}
