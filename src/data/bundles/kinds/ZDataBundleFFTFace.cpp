/*
 * Divides the bundle interface between two stores: the private source bundle, which holds the time
 * and signal columns, and this bundle's two outputs, which hold the spectrum. The meaning of an
 * input index therefore depends on the call: for binding, tracking, locking and selections it
 * names an input of the source bundle, while for point reads and writes it names an output.
 * Frequencies stay stored in hertz, and GetPoint and GetPoints divide them by the divisor that
 * ApplyFrequencyUnit chose, so a change of unit needs no new transform. TakeSnapshot draws on both
 * stores, taking the spectrum from the outputs and the signal's identity and units from the source
 * bundle.
 */
#include "data/bundles/kinds/ZDataBundleFFT.h"

#include "data/bundles/base/BundleShared.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/ZDataSource.h"
#include "data/storage/IDataStorage.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"
#include "data/values/ZUnitConverter.h"

#include <algorithm>
#include <memory>

// What the FFT face answers about the signal is its source bundle's answer;
// without a source bundle a query gives its empty answer and a command does
// nothing. The point reads read the two outputs.

namespace {

// The data-group type of a copy of the raw signal.
constexpr int RawSignalGroupType = 8;

}  // namespace

int ZDataBundleFFT::GetAlignmentMode()
{
    return m_sourceBundle != nullptr ? m_sourceBundle->GetAlignmentMode() : 0;
}

void ZDataBundleFFT::SetAlignmentMode(int mode)
{
    if (m_sourceBundle != nullptr)
        m_sourceBundle->SetAlignmentMode(mode);
}

// Without a source bundle the base class decides here, so the result is not a fixed 0 as in the
// tracking mode calls below.
int ZDataBundleFFT::SetAllInputsTracking(bool stay)
{
    return m_sourceBundle != nullptr ? m_sourceBundle->SetAllInputsTracking(stay)
                                     : ZDataBundleFace::SetAllInputsTracking(stay);
}

void ZDataBundleFFT::ClearInputSource(int i)
{
    if (m_sourceBundle != nullptr)
        m_sourceBundle->ClearInputSource(i);
}

bool ZDataBundleFFT::SetInputAdapterSettings(int i, const ZAdapterSettings& settings)
{
    return m_sourceBundle != nullptr && m_sourceBundle->SetInputAdapterSettings(i, settings);
}

void ZDataBundleFFT::RebindInput(int i, const QUuid& dataSetId)
{
    if (m_sourceBundle != nullptr)
        m_sourceBundle->RebindInput(i, dataSetId);
}

void ZDataBundleFFT::UnlockInput(int i)
{
    if (m_sourceBundle != nullptr)
        m_sourceBundle->UnlockInput(i);
}

void ZDataBundleFFT::LockInput(int i)
{
    if (m_sourceBundle != nullptr)
        m_sourceBundle->LockInput(i);
}

bool ZDataBundleFFT::IsInputLocked(int i)
{
    return m_sourceBundle != nullptr && m_sourceBundle->IsInputLocked(i);
}

void ZDataBundleFFT::SetInputTrackingMode(int i, int mode)
{
    if (m_sourceBundle != nullptr)
        m_sourceBundle->SetInputTrackingMode(i, mode);
}

int ZDataBundleFFT::GetInputTrackingMode(int i)
{
    return m_sourceBundle != nullptr ? m_sourceBundle->GetInputTrackingMode(i) : 0;
}

int ZDataBundleFFT::SetAllInputTrackingMode(int mode)
{
    return m_sourceBundle != nullptr ? m_sourceBundle->SetAllInputTrackingMode(mode) : 0;
}

int ZDataBundleFFT::GetAllInputTrackingMode()
{
    return m_sourceBundle != nullptr ? m_sourceBundle->GetAllInputTrackingMode() : 0;
}

bool ZDataBundleFFT::InputHasSource(int i)
{
    return m_sourceBundle != nullptr && m_sourceBundle->InputHasSource(i);
}

bool ZDataBundleFFT::InputHasDataSetSource(int i)
{
    return m_sourceBundle != nullptr && m_sourceBundle->InputHasDataSetSource(i);
}

ZDataToken ZDataBundleFFT::GetInputToken(int i)
{
    return m_sourceBundle != nullptr ? m_sourceBundle->GetInputToken(i) : ZDataToken();
}

ZData::IDataSource* ZDataBundleFFT::GetInputDataSource(int i)
{
    return m_sourceBundle != nullptr ? m_sourceBundle->GetInputDataSource(i) : nullptr;
}

ZData::IDataRead* ZDataBundleFFT::GetInputUpstream(int i)
{
    return m_sourceBundle != nullptr ? m_sourceBundle->GetInputUpstream(i) : nullptr;
}

void ZDataBundleFFT::SetSelectionScope(const QUuid& scopeId)
{
    if (m_sourceBundle != nullptr)
        m_sourceBundle->SetSelectionScope(scopeId);
}

void ZDataBundleFFT::UpdateSelection(int i, ZSelection& selection, int updateKind)
{
    if (m_sourceBundle != nullptr)
        m_sourceBundle->UpdateSelection(i, selection, updateKind);
}

void ZDataBundleFFT::DeleteSelection(int i, const QUuid& selectionId)
{
    if (m_sourceBundle != nullptr)
        m_sourceBundle->DeleteSelection(i, selectionId);
}

// The source bundle only gates this answer. The base class's implementation produces it, unlike
// the neighbouring calls that ask the source bundle directly.
bool ZDataBundleFFT::InputHasActiveSelection(int i)
{
    return m_sourceBundle != nullptr && ZDataBundleFace::InputHasActiveSelection(i);
}

void ZDataBundleFFT::SetBurstMode(int mode)
{
    if (m_sourceBundle != nullptr)
        m_sourceBundle->SetBurstMode(mode);
}

int ZDataBundleFFT::GetBurstMode()
{
    return m_sourceBundle != nullptr ? m_sourceBundle->GetBurstMode() : 0;
}

// ---- The FFT's own answers ----

int ZDataBundleFFT::GetAlignedCount()
{
    // A count of 0 makes the row checks in GetPointText, GetPoint and GetPoints reject every row,
    // so those reads stop before they reach the outputs.
    if (m_allocationFailed)
        return 0;
    // With the larger count as the bound, a row can pass the check and still lie past the end of
    // the shorter output. The readers therefore also pass on the result codes of the outputs.
    return static_cast<int>(
        std::max(GetInput(FrequencyOutput)->GetSampleCount(), GetInput(MagnitudeOutput)->GetSampleCount()));
}

int ZDataBundleFFT::SetInputDisplayUnit(int i, int unit)
{
    // Index 0 is settled here even without a source bundle and is never forwarded, so choosing
    // kilohertz for the spectrum leaves the unit of the source's time column alone. Other indexes
    // set the unit in the source bundle, where TakeSnapshot later reads the signal's unit.
    if (i == FrequencyOutput) {
        ApplyFrequencyUnit(unit);
        return 0;
    }
    return m_sourceBundle != nullptr ? m_sourceBundle->SetInputDisplayUnit(i, unit)
                                     : CodeNumber(ZDataResultCode::InvalidOperation);
}

void ZDataBundleFFT::ApplyFrequencyUnit(int unit)
{
    // The unit is recorded even when it is outside the table, and GetInputUnitID then reports it.
    m_independentAxisUnitType = unit;
    // Hertz, kilohertz, megahertz, gigahertz; other units keep the divisor.
    static constexpr double Divisors[] = {1.0, 1e3, 1e6, 1e9};
    // The four units are consecutive numbers from HertzUnit. For example, 7937 gives index 1 and
    // divisor 1e3, so a stored 2500 Hz is read as 2.5, while 7940 falls outside the range and must
    // not index the table.
    if (unit >= HertzUnit && unit < HertzUnit + 4)
        m_unitDivisor = Divisors[unit - HertzUnit];
}

int ZDataBundleFFT::GetInputUnitID(int i)
{
    return i == FrequencyOutput ? m_independentAxisUnitType : ZDataBundleFace::GetInputUnitID(i);
}

int ZDataBundleFFT::GetInputSourceType(int i)
{
    return i == FrequencyOutput ? FrequencySourceType : ZDataBundleFace::GetInputSourceType(i);
}

// ---- Point reads ----

unsigned ZDataBundleFFT::GetPointCount()
{
    // Counts committed samples only, whereas GetAlignedCount, which bounds the row reads, uses the
    // full sample counts. The two can differ, so neither should be swapped for the other.
    if (m_allocationFailed)
        return 0;
    return std::max(GetInput(FrequencyOutput)->GetCommittedSampleCount(),
                    GetInput(MagnitudeOutput)->GetCommittedSampleCount());
}

int ZDataBundleFFT::GetPointText(unsigned row, QString& x, QString& y)
{
    // Cleared before the row check, so a rejected row leaves empty texts and not those of an
    // earlier call.
    x.clear();
    y.clear();
    if (row >= static_cast<unsigned>(GetAlignedCount()))
        return CodeNumber(ZDataResultCode::InvalidIndex);
    ZStringDataValue xText;
    ZStringDataValue yText;
    const int code = CodeNumber(GetInput(FrequencyOutput)->GetDependentValueText(row, xText));
    const int yCode = CodeNumber(GetInput(MagnitudeOutput)->GetDependentValueText(row, yText));
    x = xText.GetText();
    y = yText.GetText();
    // Both texts are read and handed out even if one read fails. The frequency's code takes
    // precedence, and the magnitude's code is returned only when the frequency read gave 0.
    return code != 0 ? code : yCode;
}

int ZDataBundleFFT::GetPoint(unsigned row, ZDataValue& x, ZDataValue& y)
{
    // Reset first, so that after an invalid row both values are blank, and after a failed
    // frequency read y is still blank.
    x = ZDataValue();
    y = ZDataValue();
    if (row >= static_cast<unsigned>(GetAlignedCount()))
        return CodeNumber(ZDataResultCode::InvalidIndex);
    const int code = CodeNumber(GetInput(FrequencyOutput)->GetDependentValue(row, x));
    if (code != 0)
        return code;
    // Only a present real number is scaled. Anything else is passed through as it was read,
    // because dividing it would turn a special value into an ordinary number.
    if (x.IsPresentReal())
        x = ZDataValue(x.ToDouble() / m_unitDivisor);
    return CodeNumber(GetInput(MagnitudeOutput)->GetDependentValue(row, y));
}

int ZDataBundleFFT::GetPoints(unsigned first, unsigned& count, QVector<ZDataValue>& xs, QVector<ZDataValue>& ys)
{
    if (first >= static_cast<unsigned>(GetAlignedCount()))
        return CodeNumber(ZDataResultCode::InvalidIndex);
    QVector<ZDataValue> hertz;
    // The count is both request and result, so the frequency read gets its own copy. Otherwise its
    // result would change how many magnitudes are asked for; the caller gets back the count of the
    // magnitude read.
    unsigned xCount = count;
    const int code = CodeNumber(GetInput(FrequencyOutput)->GetDependentValues(first, xCount, hertz));
    if (code != 0)
        return code;
    const int yCode = CodeNumber(GetInput(MagnitudeOutput)->GetDependentValues(first, count, ys));
    // Scaled frequencies are appended to whatever xs already holds, and this happens even if the
    // magnitude read failed. If the frequency read failed, the method has already returned with xs
    // untouched.
    for (const ZDataValue& x : std::as_const(hertz))
        xs.append(x.IsPresentReal() ? ZDataValue(x.ToDouble() / m_unitDivisor) : x);
    return yCode;
}

int ZDataBundleFFT::GetLastPoint(ZDataValue& x, ZDataValue& y)
{
    // On an empty spectrum, 0 - 1 becomes 4294967295 as an unsigned row. GetPoint rejects it as an
    // invalid index and leaves both values blank, so no separate test for emptiness is needed.
    return GetPoint(static_cast<unsigned>(GetAlignedCount() - 1), x, y);
}

int ZDataBundleFFT::SetInputStringAtIndex(unsigned input, unsigned row, const ZDataValue& independent,
                                          const QString& text)
{
    // Writes go to the spectrum's own output with this index, not to the signal in the source
    // bundle. The row is not checked against the aligned count here.
    ZDataInput* target = GetInput(static_cast<int>(input));
    if (target == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    return CodeNumber(target->WriteStringPoint(row, independent, ZStringDataValue(text)));
}

int ZDataBundleFFT::SetInputDataAtIndex(unsigned input, unsigned row, const ZDataValue& independent,
                                        const ZDataValue& dependent)
{
    ZDataInput* target = GetInput(static_cast<int>(input));
    if (target == nullptr)
        return CodeNumber(ZDataResultCode::InputIndexInvalid);
    return CodeNumber(target->WritePoint(row, independent, dependent));
}

// ---- Snapshot ----

void ZDataBundleFFT::FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                                      bool searchDisabled)
{
    if (m_allocationFailed)
        return;
    m_nearestPoint.Find(targetX, targetY, weightX, weightY, searchDisabled);
}

int ZDataBundleFFT::TakeSnapshot(QUuid& id, int groupNumber, const QString& nameTemplate)
{
    if (m_sourceBundle == nullptr || m_allocationFailed)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    ZDataSource* signal = ZData::IRepository::GetDataSourceObject(m_sourceBundle->GetInputDataSource(1));
    if (signal == nullptr)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    // Converts magnitudes from the base unit of the signal's source to the unit set for input 1 of
    // the source bundle, since a magnitude is measured in the signal's unit.
    ZUnitConverter magnitudeUnits;
    magnitudeUnits.SetBaseUnit(signal->GetBaseUnit());
    magnitudeUnits.SetConverterUnit(m_sourceBundle->GetInputUnitID(1));
    // The magnitudes are passed before the frequencies, the reverse of their output numbering;
    // swapping them would exchange the two snapshot columns.
    const unsigned code = CreateSnapshotColumns(id, FFTSnapshot, static_cast<unsigned>(groupNumber), nameTemplate,
                                                *signal, 0.0, *GetInput(MagnitudeOutput),
                                                *GetInput(FrequencyOutput), &magnitudeUnits, nullptr);
    if (code != 0)
        return static_cast<int>(code);
    const ZBundleCollectionState& collection = GetCollectionState();
    // State 0 with a fast monitor as the previous state also counts, so a snapshot taken just
    // after the monitor stops still includes the raw signal. If that copy fails, its code becomes
    // the result although the spectrum step has already succeeded.
    const bool fastMonitor = collection.state == FastMonitorState ||
                             (collection.state == 0 && collection.previousState == FastMonitorState);
    return fastMonitor ? CopyRawSignal(id, groupNumber, nameTemplate) : 0;
}

int ZDataBundleFFT::CopyRawSignal(QUuid& id, int groupNumber, const QString& nameTemplate)
{
    // The group number replaces each %1 in the template: "Run %1" with group 3 becomes "Run 3".
    const QString name = QString(nameTemplate).replace(QStringLiteral("%1"), QString::number(groupNumber));
    auto* measurement = dynamic_cast<ZDataMeasurement*>(
        ZData::IRepository::GetDataSourceObject(m_sourceBundle->GetInputDataSource(1)));
    ZData::IDataRead* reader = m_sourceBundle->GetInputUpstream(1);
    const int count = m_sourceBundle->GetAlignedCount();
    if (measurement == nullptr || reader == nullptr || count <= 0)
        return CodeNumber(ZDataResultCode::NoDataConnection);
    // The reader knows only the ID of its data set, so the set itself is looked up in the
    // measurement that owns the signal.
    ZData::IDataInfo* info = reader->GetDataInfo();
    auto* dataSet = info != nullptr ? measurement->GetDataSetByID(info->GetDataSetID()) : nullptr;
    if (dataSet == nullptr)
        return CodeNumber(ZDataResultCode::StorageBufferError);
    // Takes the newest rows, at most the aligned count and at most the maximum transform size.
    // With 5000 stored and aligned rows and a maximum of 4096, copying starts at row 904 and takes
    // 4096 rows. The comparison before the subtraction keeps the unsigned result from wrapping
    // when fewer rows are stored.
    const unsigned rows = std::min<unsigned>(static_cast<unsigned>(count), m_window.GetMaximumSize());
    const unsigned stored = dataSet->GetSampleCount();
    const unsigned first = stored > rows ? stored - rows : 0;
    std::unique_ptr<IDataStorage> independent;
    std::unique_ptr<IDataStorage> dependent;
    const ZDataResultCode copied =
        dataSet->CopyBlockToNewStorages(first, stored - first, &independent, &dependent, false);
    if (copied != ZDataResultCode::NoError)
        return CodeNumber(copied);
    QUuid made;
    // Ownership of both storages leaves the unique pointers here. Success is judged by the new ID
    // alone, and the caller's ID is replaced only then; until that point it still holds the value
    // passed in.
    measurement->CreateDataSetWithStorages(made, RawSignalGroupType, groupNumber, id, name,
                                           dataSet->GetIndependentVariableType(), false, independent.release(),
                                           dependent.release(), QString());
    if (made.isNull())
        return CodeNumber(ZDataResultCode::NoDataConnection);
    id = made;
    return 0;
}
