/*
 * Copies the rows that X and Y currently show into new data sets of the inputs' own measurements.
 * TakeSnapshot works out one name for both and sends the inputs that pass IsCopied through
 * CopyInputToSnapshot, X before Y. The id travels by reference: it starts null, a successful copy
 * sets it, and a following copy hands it on when its own data set is created, which ties the two
 * together. A copy that fails returns a result code and leaves the id as it was.
 */
#include "data/bundles/kinds/ZDataBundle2D.h"

#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/sources/IDataSource.h"
#include "data/storage/IDataStorage.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataResultCode.h"

#include <memory>

// Snapshots copy what X and Y show into new data sets of group type 9 of
// their own columns, both under one id.

namespace {

constexpr int SnapshotGroupType = ZDataMeasurement::ScopeSnapshotGroupType;
// Time, index and type-1008 columns are laid out by their owners; a copy
// of them would be no snapshot of anything.
bool IsCopied(const ZDataInput* input)
{
    // A null input and an input without a source both count as not copied, so TakeSnapshot may
    // pass its inputs unchecked and dereference those that pass.
    const ZData::IDataSource* source = input != nullptr ? input->GetDataSource() : nullptr;
    if (source == nullptr)
        return false;
    const int type = source->GetDataSourceType();
    return type != ZDataSourceType::Time && type != ZDataSourceType::Index &&
           type != ZDataSourceType::IndependentReserved;
}

}  // namespace

int ZDataBundle2D::TakeSnapshot(QUuid& id, int groupNumber, const QString& nameTemplate)
{
    id = QUuid();
    QString name = nameTemplate;
    // Y names the snapshot when it has data info; otherwise X does. Without info on either, the
    // template is used as it stands, placeholders included.
    ZDataInput* named = m_yInput != nullptr && m_yInput->GetDataInfo() != nullptr ? m_yInput : m_xInput;
    const ZData::IDataInfo* info = named != nullptr ? named->GetDataInfo() : nullptr;
    if (info != nullptr) {
        ZDataMeasurement* measurement = MeasurementOf(named);
        const int number = measurement != nullptr ? measurement->NextSnapshotNumber(
                                                        info->GetDataGroupType(), info->GetDataGroupNumber(),
                                                        SnapshotGroupType)
                                                  : 1;
        // A template "%1 - %2" with a data set named "Force" and number 3 becomes "Force - 3".
        name = QString(nameTemplate)
                   .replace(QStringLiteral("%1"), info->GetName())
                   .replace(QStringLiteral("%2"), QString::number(number));
    }
    // Stays InvalidOperation when neither input qualifies, for example when both show time;
    // otherwise it ends as the code of the last input tried.
    int result = CodeNumber(ZDataResultCode::InvalidOperation);
    for (ZDataInput* input : {m_xInput, m_yInput}) {
        if (IsCopied(input))
            result = CopyInputToSnapshot(*input, id, groupNumber, name);
    }
    return result;
}

int ZDataBundle2D::CopyInputToSnapshot(ZDataInput& input, QUuid& id, int groupNumber, const QString& name)
{
    ZDataMeasurement* measurement = input.IsSourceMeasurement() != nullptr ? MeasurementOf(&input) : nullptr;
    const ZData::IDataInfo* info = input.GetDataInfo();
    auto* dataSet = measurement != nullptr && info != nullptr
                        ? dynamic_cast<ZDataSet*>(measurement->GetDataSet(info->GetDataSetID()))
                        : nullptr;
    if (dataSet == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    const bool completedOnly = TrackedDataGroup() == 1;
    const unsigned rows = completedOnly ? dataSet->GetEndIndex() : dataSet->GetSampleCount();
    if (rows == 0)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    // Without a frame the block runs from row 0 over the aligned rows; a first frame row other
    // than -1 replaces both start and length.
    int first = 0;
    int count = GetAlignedCount();
    int frameFirst = -1;
    int frameCount = 0;
    double frameStart = 0.0;
    input.GetFrameRange(frameFirst, frameCount, frameStart);
    if (frameFirst != -1) {
        first = frameFirst;
        count = frameCount;
    }
    std::unique_ptr<IDataStorage> independent;
    std::unique_ptr<IDataStorage> dependent;
    const ZDataResultCode code = dataSet->CopyBlockToNewStorages(static_cast<unsigned>(first),
                                                                 static_cast<unsigned>(count), &independent,
                                                                 &dependent, completedOnly);
    if (code != ZDataResultCode::NoError)
        return CodeNumber(code);
    QUuid made;
    // The release() calls give up ownership of both storages here, so the unique_ptrs free them
    // only on the earlier return.
    measurement->CreateDataSetWithStorages(made, SnapshotGroupType, groupNumber, id, name,
                                           dataSet->GetIndependentVariableType(), false, independent.release(),
                                           dependent.release(), QString());
    if (made.isNull())
        return CodeNumber(ZDataResultCode::NoDataConnection);
    if (ZDataSet* copy = measurement->GetDataSetByID(made))
        copy->SetFrameStartValue(frameStart);
    id = made;
    return CodeNumber(ZDataResultCode::NoError);
}
