#pragma once

#include <QtCore/QList>
#include <QtCore/QUuid>

class ZDataInput;
class ZDataToken;

namespace ZData {
class IIndependentMeasurement;
class ZDataChangedEventArgs;
class ZDataSetAddedEventArgs;
class ZDataSetDeletedEventArgs;
class ZDataSetSingletonValueChangedEventArgs;
class ZDataSourceDeletedEventArgs;
class ZDataSourceTypeChangingArgs;
class ZDataStatsEventArgs;
class ZDataTypeChangedEventArgs;
class ZErrorOptionsChangedEventArgs;
class ZIndependentVariableTypeChangedEventArgs;
class ZInputNumberFormatterChangedEventArgs;
class ZUnitChangedEventArgs;
}  // namespace ZData

// The face of a bundle that its inputs report to. Every notice names the
// input first; none of their results is relied on. The inputs call the
// notices on the owner's thread, where the bundle lives.
class IInputOwner {
public:
    // The input's measurement created a data set.
    virtual void OnInputDataSetAdded(ZDataInput& input, ZData::ZDataSetAddedEventArgs& args) = 0;
    // The data set the input reads was deleted.
    virtual void OnInputDataSetDeleted(ZDataInput& input, ZData::ZDataSetDeletedEventArgs& args) = 0;
    // The input's source changed its unit.
    virtual void OnInputUnitChanged(ZDataInput& input, ZData::ZUnitChangedEventArgs& args) = 0;
    virtual void OnInputDataSourceDeleted(ZDataInput& input, ZData::ZDataSourceDeletedEventArgs& args) = 0;
    // The input's source is about to become a column of another type.
    virtual void OnInputDataSourceTypeChanging(ZDataInput& input, ZData::ZDataSourceTypeChangingArgs& args) = 0;
    // A change notice reached the bottom of the input's chain.
    virtual void OnInputDataChanged(ZDataInput& input, ZData::ZDataChangedEventArgs& args) = 0;
    // An index range of the input was edited.
    virtual void OnInputEdited(ZDataInput& input, ZData::ZDataChangedEventArgs& args) = 0;
    // The chain's fill of the data set began, and completed.
    virtual void OnInputLiveStarted(ZDataInput& input) = 0;
    virtual void OnInputLiveStopped(ZDataInput& input) = 0;
    // A user-entered source turned between numbers and text.
    virtual void OnInputDataTypeChanged(ZDataInput& input, ZData::ZDataTypeChangedEventArgs& args) = 0;
    // The input's statistics, completed by the input.
    virtual void OnInputStatsChanged(ZDataInput& input, ZData::ZDataStatsEventArgs& args) = 0;
    virtual void OnInputNumberFormatterChanged(ZDataInput& input,
                                               ZData::ZInputNumberFormatterChangedEventArgs& args) = 0;
    virtual void OnInputSingletonValueChanged(ZDataInput& input,
                                              ZData::ZDataSetSingletonValueChangedEventArgs& args) = 0;
    virtual void OnInputIndependentVariableTypeChanged(ZDataInput& input,
                                                       ZData::ZIndependentVariableTypeChangedEventArgs& args) = 0;
    virtual void OnInputErrorOptionsChanged(ZDataInput& input, ZData::ZErrorOptionsChangedEventArgs& args) = 0;
    // Replaces the bundle's independent sources by a copy of the list;
    // nothing when it is the same list.
    virtual void SetIndependentSources(const QList<ZData::IIndependentMeasurement*>& sources) = 0;
    // How a data set is chosen for an input bound without one.
    virtual int GetGenericTokenMode() const = 0;
    // No alignment pass is running.
    virtual bool IsAlignmentIdle() const = 0;
    virtual bool HasSelections() const = 0;
    // The data set of the token's source that an input's lower (limit 1) or
    // upper (limit 0) error input is to read; null when none fits.
    virtual QUuid ResolveErrorDataSetToken(int inputIndex, int limit, const ZDataToken& token) = 0;

    virtual ~IInputOwner() = default;
};
