/*
 * Deals with the tokens that name an input's column and data set. It binds an input by column id,
 * maps a built-in independent column to the repository's token for its kind, and finds the token
 * of deleted data through the recovery listeners, so that a caller can still name what an input
 * read before the deletion.
 */
#include "data/bundles/base/ZDataBundle.h"

#include "data/bundles/base/TokenWithUnit.h"
#include "data/bundles/recovery/ZRecoverableDataListener.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"

void ZDataBundle::SetInputSourceById(int i, const QUuid& euid)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* source = repository != nullptr ? repository->GetDataSource(euid) : nullptr;
    // Without a repository the source is null and is bound as such. The input's present data set
    // id is passed along.
    BindInput(input, source, input->GetSourceToken().GetDataSetID(), false, true, false);
}

ZDataToken ZDataBundle::BuiltInIndependentToken(const ZData::IDataSource& source)
{
    const auto* independent = dynamic_cast<const ZData::IIndependentMeasurement*>(&source);
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    // The null token means "not a built-in column"; WriteInputElement relies on it to keep the
    // input's own id.
    if (!IsIndependentSourceType(source.GetDataSourceType()) || independent == nullptr || repository == nullptr)
        return ZDataToken();
    return repository->GetIndependentSourceToken(independent->GetIndependentKind());
}

ZDataToken ZDataBundle::GetInputTokenIncludingDeleted(int i, bool includeDeleted) const
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return ZDataToken();
    ZDataToken token = input->GetSourceToken();
    if (!includeDeleted)
        return token;
    const ZRecoverableDataListener* keeper = nullptr;
    // A null column id points to a deleted column, a null data set id alone to a deleted data set.
    // With both ids present nothing is missing, and the input's token is returned as it is.
    if (token.GetEUID().isNull()) {
        keeper = NewestListener(i, ZRecoverableDataListener::DataSourceDeleted, nullptr);
    } else if (token.GetDataSetID().isNull()) {
        // The newest data-set listener that watches this very column.
        for (auto it = m_recoveryListeners.rbegin(); it != m_recoveryListeners.rend(); ++it) {
            const ZRecoverableDataListener& listener = **it;
            if (listener.GetInputIndex() == i && listener.GetMode() == ZRecoverableDataListener::DataSetDeleted &&
                listener.GetSource() != nullptr && listener.GetSource()->GetEUID() == token.GetEUID()) {
                keeper = &listener;
                break;
            }
        }
    }
    if (keeper == nullptr || keeper->GetSource() == nullptr)
        return token;
    // Taken from the input's token before the swap, so that a unit set there (anything but -1)
    // carries over to the recovered token.
    const int unit = token.GetUnitType();
    ZDataToken kept = keeper->GetSource()->GetDataToken();
    kept.SetDataSetID(keeper->GetDataSetId());
    return unit != -1 ? TokenWithUnit(kept, unit) : kept;
}
