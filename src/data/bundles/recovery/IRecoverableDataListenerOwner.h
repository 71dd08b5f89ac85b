#pragma once

class ZRecoverableDataListener;

namespace ZData {
class ZDataSetDeletedEventArgs;
class ZDataSetUndeletedEventArgs;
class ZDataSourceDeletedEventArgs;
class ZDataSourceTypeChangingArgs;
class ZDataSourceUndeletedEventArgs;
class ZUnitChangedEventArgs;
}  // namespace ZData

// The face of a bundle that its recovery listeners report to: the watched
// column or data set came back, went for good, or ended its change. Each
// notice may release the listener; the listener does nothing after it.
class IRecoverableDataListenerOwner {
public:
    virtual void OnRecoverableDataSetUndeleted(ZRecoverableDataListener& listener,
                                               ZData::ZDataSetUndeletedEventArgs& args) = 0;
    // Only a final deletion of the watched data set is forwarded.
    virtual void OnRecoverableDataSetDeleted(ZRecoverableDataListener& listener,
                                             ZData::ZDataSetDeletedEventArgs& args) = 0;
    virtual void OnRecoverableSourceUndeleted(ZRecoverableDataListener& listener,
                                              ZData::ZDataSourceUndeletedEventArgs& args) = 0;
    // Only a final deletion of the watched column is forwarded.
    virtual void OnRecoverableSourceDeleted(ZRecoverableDataListener& listener,
                                            ZData::ZDataSourceDeletedEventArgs& args) = 0;
    // The finished notice of the watched column's type change.
    virtual void OnRecoverableSourceTypeChanged(ZRecoverableDataListener& listener,
                                                ZData::ZDataSourceTypeChangingArgs& args) = 0;
    // The second notice of the watched column's unit change.
    virtual void OnRecoverableUnitChanged(ZRecoverableDataListener& listener, ZData::ZUnitChangedEventArgs& args) = 0;
    // Removes the listener from the owner's list and deletes it.
    virtual void ReleaseListener(ZRecoverableDataListener& listener) = 0;

    virtual ~IRecoverableDataListenerOwner() = default;
};
