#include "data/bundles/base/ZDataBundleFace.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/analysis/ZQuickCalcAdapter.h"
#include "data/bundles/base/BundleShared.h"
#include "data/bundles/base/IBundleDescriptionWriter.h"
#include "data/bundles/base/TokenWithUnit.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/UnitIds.h"
#include "data/values/ZAdapterSettings.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZPhysicalQuantity.h"
#include "data/values/ZStringDataValue.h"

namespace {

constexpr int NoDataConnection = static_cast<int>(ZDataResultCode::NoDataConnection);
constexpr int WithChannelName = 0x1;
constexpr int AsQuickCalculation = 0x4;

// The matches GetUnitForToken tries, strictest first.
constexpr int UnitTokenFlags[] = {0x30, 0x10, 0x01};

}  // namespace

// ---- Persistence and description ----

void ZDataBundleFace::DescribeBundle(IBundleDescriptionWriter& writer, int index)
{
    Describe(writer, 0, nullptr, index);
}

void ZDataBundleFace::DescribeBundleSet(IBundleDescriptionWriter& writer, const QList<ZData::IDataBundle*>& bundles,
                                        const QList<int>& indices)
{
    if (bundles.isEmpty())
        return;
    IBundleDescriptionNode* set = writer.AddNode(0, 2, QStringLiteral("BundleSet"), nullptr);
    if (set == nullptr)
        return;
    for (int k = 0; k < bundles.size(); ++k) {
        if (auto* bundle = dynamic_cast<ZDataBundle*>(bundles.at(k)))
            bundle->Describe(writer, 1, set, k < indices.size() ? indices.at(k) : k);
    }
}

// ---- More modes ----

const ZData::IDataInfo* ZDataBundleFace::AttachedDataSet(int i) const
{
    ZDataInput* input = GetInput(i);
    return input != nullptr && !input->IsUnlinked() ? input->GetDataInfo() : nullptr;
}

bool ZDataBundleFace::IsInputDataSetCollecting(int i) const
{
    // The data set's recording flag: set while a recording fills it, not
    // while values are only monitored.
    const ZData::IDataInfo* dataSet = AttachedDataSet(i);
    return dataSet != nullptr && dataSet->IsLive();
}

bool ZDataBundleFace::IsAnyInputCollecting()
{
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i) {
        if (IsInputDataSetCollecting(i))
            return true;
    }
    return false;
}

bool ZDataBundleFace::IsAnyInputTimedFill()
{
    for (int i = 0; i < ZDataBundle::GetInputCount(); ++i) {
        const ZData::IDataInfo* dataSet = GetInput(i)->GetDataInfo();
        if (!AreInputsDetached() && dataSet != nullptr && dataSet->IsReplayLimited())
            return true;
    }
    return false;
}

// ---- More reads of an input ----

int ZDataBundleFace::GetInputValueTexts(int i, int first, int count, QVector<ZStringDataValue>& texts)
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return InputIndexInvalid;
    texts.clear();
    for (int row = first; row < first + count; ++row) {
        ZStringDataValue text;
        const ZDataResultCode code = input->GetDependentValueText(static_cast<unsigned>(row), text);
        if (code != ZDataResultCode::NoError)
            return static_cast<int>(code);
        texts.append(text);
    }
    return 0;
}

int ZDataBundleFace::GetInputValues(int i, int first, int count, QVector<ZDataValue>& values)
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return InputIndexInvalid;
    unsigned read = count > 0 ? static_cast<unsigned>(count) : 0U;
    return static_cast<int>(input->GetDependentValues(static_cast<unsigned>(first), read, values));
}

int ZDataBundleFace::QueryInputRow(int i, int row, int count, bool& empty)
{
    // Callers pass their own row indices; a bad input is still answered
    // rather than read.
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return InputIndexInvalid;
    unsigned rows = count > 0 ? static_cast<unsigned>(count) : 0U;
    return static_cast<int>(input->IsBlockEmpty(static_cast<unsigned>(row), rows, empty));
}

bool ZDataBundleFace::InputHasOrderedValues(int i)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr || input->HasOutput() || !input->HasDataSetSource())
        return false;
    const ZData::IDataInfo* dataSet = input->GetDataInfo();
    return dataSet != nullptr && dataSet->HasOrderedIndependentValues();
}

int ZDataBundleFace::GetInputDisplayRange(int i, ZDataValue& low, ZDataValue& high)
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return InputIndexInvalid;
    if (input->GetDataSource() == nullptr)
        return NoDataConnection;
    return static_cast<int>(input->GetDefaultDisplayRange(low, high));
}

int ZDataBundleFace::GetInputTypicalRange(int i, ZDataValue& low, ZDataValue& high)
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return InputIndexInvalid;
    return static_cast<int>(input->GetTypicalRange(low, high));
}

bool ZDataBundleFace::GetInputSymbol(int i, ZDataSymbol& symbol)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr && input->GetDataSymbol(symbol);
}

// ---- Tokens, names and units ----

ZDataToken ZDataBundleFace::GetInputGenericToken(int i)
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return ZDataToken();
    ZDataToken token = input->GetSourceToken();
    if (const ZData::IDataSource* source = input->GetDataSource()) {
        const ZDataToken builtIn = BuiltInIndependentToken(*source);
        if (!builtIn.GetEUID().isNull())
            token.SetEUID(builtIn.GetEUID());
    }
    return token;
}

ZDataToken ZDataBundleFace::GetInputSourceToken(int i)
{
    const ZDataInput* input = GetInput(i);
    const ZData::IDataSource* source = input != nullptr ? input->GetDataSource() : nullptr;
    if (source == nullptr)
        return ZDataToken();
    ZDataToken token = BuiltInIndependentToken(*source);
    if (token.GetEUID().isNull())
        token = source->GetDataToken();
    return TokenWithUnit(token, input->GetUnitID());
}

int ZDataBundleFace::GetUnitForToken(ZDataToken& token)
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr)
        return 0;
    for (const int flags : UnitTokenFlags) {
        for (int i = 0; i < ZDataBundle::GetInputCount(); ++i) {
            if (repository->TokensMatch(GetInput(i)->GetSourceToken(), token, flags)) {
                const int unit = GetInputUnitID(i);
                token = TokenWithUnit(token, unit);
                return unit;
            }
        }
    }
    return 0;
}

void ZDataBundleFace::GetInputUnitName(int i, QString& name)
{
    const int unit = GetInputUnitID(i);
    if (unit == CustomUnit) {
        if (const ZData::IDataSource* source = GetInputDataSource(i))
            name = source->GetUnitName();
        return;
    }
    name = GetUnitName(unit);
}

QString ZDataBundleFace::DecorateForQuickCalculation(int i, const QString& text, int flags, bool unitForm)
{
    // An empty name stays empty rather than becoming a bare template.
    if ((flags & AsQuickCalculation) == 0 || text.isEmpty())
        return text;
    ZDataInput* input = GetInput(i);
    const ZDataAdapter* quick =
        input != nullptr ? input->FindAdapterOfType(ZDataAdapterType::QuickCalculation, true) : nullptr;
    if (quick == nullptr)
        return text;
    return ZQuickCalcAdapter::DecorateName(quick->GetAdapterSettings().first.toInt(), text, unitForm);
}

QString ZDataBundleFace::GetInputDisplayName(int i, int form, int flags)
{
    const ZData::IDataSource* source = GetInputDataSource(i);
    if (source == nullptr)
        return QString();
    return DecorateForQuickCalculation(i, source->GetName(form, 0), flags, false);
}

QString ZDataBundleFace::DecorateInputName(int i, const QString& text, int flags)
{
    QString decorated = text;
    const ZData::IDataSource* source = GetInputDataSource(i);
    if ((flags & WithChannelName) != 0 && source != nullptr && !source->GetChannelIDName().isEmpty())
        decorated = QStringLiteral("%1 %2").arg(decorated, source->GetChannelIDName());
    return DecorateForQuickCalculation(i, decorated, flags, false);
}

QString ZDataBundleFace::GetInputUnitText(int i, int flags)
{
    QString unit;
    GetInputUnitName(i, unit);
    return DecorateForQuickCalculation(i, unit, flags, true);
}

// ---- Number formats ----

void ZDataBundleFace::SetInputNumberFormatter(int i, const ZNumberFormatter& formatter)
{
    if (ZDataInput* input = GetInput(i))
        input->SetNumberFormatter(formatter, false);
}

ZNumberFormatter ZDataBundleFace::GetInputNumberFormatter(int i)
{
    ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetEffectiveNumberFormatter(-1) : ZNumberFormatter();
}

ZNumberFormatter ZDataBundleFace::GetSourceNumberFormatter(int i)
{
    const ZData::IDataSource* source = GetInputDataSource(i);
    return source != nullptr ? source->GetNumberFormatter() : ZNumberFormatter();
}

void ZDataBundleFace::UseSourceNumberFormatter(int i)
{
    if (ZDataInput* input = GetInput(i))
        input->UseSourceNumberFormatter();
}

bool ZDataBundleFace::IsUsingSourceNumberFormatter(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr && input->IsUsingSourceNumberFormatter();
}

ZNumberFormatter ZDataBundleFace::GetInputNumberFormatterFor(int i, int which)
{
    ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetEffectiveNumberFormatter(which) : ZNumberFormatter();
}

ZNumberFormatter ZDataBundleFace::GetInputEffectiveNumberFormatter(int i)
{
    return GetInputNumberFormatter(i);
}

void ZDataBundleFace::SetInputErrorNumberFormatter(int i, const ZNumberFormatter& formatter)
{
    if (ZDataInput* input = GetInput(i))
        input->SetErrorInputsNumberFormatter(formatter);
}

// ---- Accuracy and error bars ----

int ZDataBundleFace::RefreshInputAccuracy(int i)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return ZDataBundle::GetInputCount();
    input->ReloadAccuracyFromSource();
    return 0;
}

double ZDataBundleFace::GetInputErrorValue(int i, int row, int which)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetErrorBarValue(row, which) : 0.0;
}

double ZDataBundleFace::GetInputAccuracyBound(int i, int which, int type)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetSourceAccuracyLimit(type, which) : 0.0;
}

double ZDataBundleFace::GetInputAccuracyValue(int i, int which)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetAccuracyValue(which) : 0.0;
}

void ZDataBundleFace::SetInputAccuracyLimit(int i, int which, double value)
{
    if (ZDataInput* input = GetInput(i))
        input->SetAccuracyLimit(which, value);
}

ZDataToken ZDataBundleFace::GetInputErrorDataSetToken(int i, int which)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetErrorDataSetToken(which) : ZDataToken();
}

void ZDataBundleFace::SetInputErrorDataSet(int i, int which, const ZDataToken& token)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return;
    ZDataToken bound = token;
    if (bound.GetDataSetID().isNull())
        bound.SetDataSetID(ResolveErrorDataSetToken(i, which, token));
    input->SetErrorDataSets(bound, which);
}

ZDataToken ZDataBundleFace::GetInputAccuracyToken(int i, int which)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetSourceErrorReference(which) : ZDataToken();
}

int ZDataBundleFace::GetInputAccuracyDefault(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetSourceAccuracyType() : 0;
}

int ZDataBundleFace::GetInputAccuracyType(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetAccuracyType() : 0;
}

void ZDataBundleFace::SetInputAccuracyType(int i, int type)
{
    if (ZDataInput* input = GetInput(i))
        input->SetAccuracyType(type);
}

int ZDataBundleFace::SetInputUseGlobalAccuracy(int i, bool use)
{
    ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return ZDataBundle::GetInputCount();
    const bool before = input->IsUsingGlobalDefaultAccuracy();
    input->SetUsingGlobalDefaultAccuracy(use);
    if (before != use) {
        ZData::ZErrorOptionsChangedEventArgs args(i, input->GetErrorBarsShown(), true, -1, 0.0,
                                                  input->GetAccuracyType());
        RaiseErrorOptionsChanged(args);
    }
    return before ? 1 : 0;
}

bool ZDataBundleFace::GetInputUseGlobalAccuracy(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr && input->IsUsingGlobalDefaultAccuracy();
}

// ---- Statistics ----

ZDataStatsResult ZDataBundleFace::GetInputStatistics(int i)
{
    const ZDataInput* input = GetInput(i);
    return input != nullptr ? input->GetStatistics() : ZDataStatsResult();
}

int ZDataBundleFace::GetInputDataExtent(int i, ZDataValue& low, ZDataValue& high, bool& flag)
{
    const ZDataInput* input = GetInput(i);
    if (input == nullptr)
        return static_cast<int>(ZDataResultCode::InputIndexInvalid);
    const ZDataStatsResult statistics = input->GetStatistics();
    const QList<ZPhysicalQuantity>& entries = statistics.Quantities;
    if (entries.size() != ZDataStatsResult::QuantityCount || !entries[ZDataStatsResult::Minimum].IsValid() ||
        !entries[ZDataStatsResult::Maximum].IsValid()) {
        low = ZDataValue();
        high = ZDataValue();
        flag = true;
        return static_cast<int>(ZDataResultCode::ValueNotFound);
    }
    low = static_cast<const ZDataValue&>(entries[ZDataStatsResult::Minimum]);
    high = static_cast<const ZDataValue&>(entries[ZDataStatsResult::Maximum]);
    flag = false;
    return static_cast<int>(ZDataResultCode::NoError);
}

void ZDataBundleFace::PublishInputStatistics(int i)
{
    if (ZDataInput* input = GetInput(i))
        input->StartStatistics();
}

void ZDataBundleFace::RestartInputStatistics(int i)
{
    if (ZDataInput* input = GetInput(i))
        input->RestartStatistics();
}

void ZDataBundleFace::SetInputStatisticsMode(int i, int mode)
{
    if (ZDataInput* input = GetInput(i))
        input->SetStatisticsActive(mode != 0);
}

// ---- Editing ----

bool ZDataBundleFace::IsInputDirectlyEditable(int i)
{
    ZDataInput* input = GetInput(i);
    const ZData::IDataInfo* dataSet = input != nullptr ? input->GetDataInfo() : nullptr;
    return dataSet != nullptr && !dataSet->IsReadOnly() && !HasReshapingAdapter(*input);
}

bool ZDataBundleFace::HasReshapingAdapter(ZDataInput& input)
{
    for (const int type : {ZDataAdapterType::QuickCalculation, ZDataAdapterType::Smooth, ZDataAdapterType::UserOffset}) {
        if (input.FindAdapterOfType(type, true) != nullptr)
            return true;
    }
    return false;
}

// ---- The objects behind an input ----

ZDataMeasurement* ZDataBundleFace::MeasurementOfType(int i, int sourceType)
{
    ZData::IDataSource* source = GetInputDataSource(i);
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    if (source == nullptr || repository == nullptr || source->GetDataSourceType() != sourceType)
        return nullptr;
    return repository->GetDataMeasurementObject(source);
}

ZDataMeasurement* ZDataBundleFace::GetInputSensorMeasurement(int i)
{
    return MeasurementOfType(i, ZDataSourceType::SensorMeasurement);
}

ZDataMeasurement* ZDataBundleFace::GetInputCalculation(int i)
{
    return MeasurementOfType(i, ZDataSourceType::Calculation);
}

ZDataMeasurement* ZDataBundleFace::GetInputUserEntered(int i)
{
    return MeasurementOfType(i, ZDataSourceType::UserEnteredData);
}

ZDataMeasurement* ZDataBundleFace::GetInputMeasurementObject(int i)
{
    const ZData::IDataSource* source = GetInputDataSource(i);
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    if (source == nullptr || repository == nullptr)
        return nullptr;
    return repository->GetDataMeasurementObject(repository->GetDataSource(source->GetEUID()));
}

ZSingleValueDataSource* ZDataBundleFace::GetInputSingleValueObject(int i)
{
    ZData::IDataSource* source = GetInputDataSource(i);
    return source != nullptr ? ZData::IRepository::GetSingleValueSourceObject(source) : nullptr;
}
