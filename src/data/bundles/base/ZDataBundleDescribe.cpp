#include "data/bundles/base/ZDataBundle.h"

#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZSmoothAdapter.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/bundles/base/BundleShared.h"
#include "data/bundles/base/IBundleDescriptionWriter.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/datasets/IDataInfo.h"
#include "data/inputs/ZDataInput.h"
#include "data/sources/IDataSource.h"
#include "data/values/UnitIds.h"
#include "data/values/ZAdapterSettings.h"

#include <QtCore/QStringList>

namespace {

// Node kinds of the description tree.
constexpr int InputNode = 0;
constexpr int BundleNode = 1;
constexpr int DataSetNode = 2;
constexpr int MarkNode = 3;
constexpr int QuickCalculationNode = 4;
constexpr int AdapterNode = 5;
constexpr int UnitNode = 6;
constexpr int OtherNode = 7;


QString Address(const void* pointer)
{
    return QString::number(reinterpret_cast<quintptr>(pointer), 16);
}

QString AlignmentModeName(int mode)
{
    static const QStringList names = {QStringLiteral("none"), QStringLiteral("by index"),
                                      QStringLiteral("by own independent"), QStringLiteral("by time input")};
    return mode >= 0 && mode < names.size() ? names.at(mode) : QString::number(mode);
}

QString OffsetText(double offset)
{
    return QStringLiteral("+%1").arg(offset >= 0.0 ? QString::number(offset) : QString::number(offset, 'g', 6));
}

QString QuickCalculationText(int type)
{
    static const QStringList texts = {QStringLiteral("q²"),   QStringLiteral("q³"),  QStringLiteral("√ q"),
                                      QStringLiteral("1/q"),  QStringLiteral("1/q²"), QStringLiteral("-q"),
                                      QStringLiteral("ln(q)")};
    return type >= 1 && type <= texts.size() ? texts.at(type - 1) : QStringLiteral("QC?");
}

QString UnitText(int unit, const ZData::IDataSource* source)
{
    if (unit == CustomUnit)
        return QStringLiteral("[%1]").arg(source != nullptr ? source->GetUnitName() : QString());
    return GetUnitName(unit);
}

QString UnitConverterText(const ZDataAdapter& adapter, const ZData::IDataSource* source)
{
    const auto* converter = dynamic_cast<const ZUnitConverterAdapter*>(&adapter);
    if (converter == nullptr)
        return QStringLiteral("uc");
    return UnitText(converter->GetConverter().GetBaseUnit(), source) + QStringLiteral("->") +
           UnitText(converter->GetConverter().GetConverterUnit(), source);
}

QString OffsetAdapterText(const ZDataAdapter& adapter)
{
    const auto* offset = dynamic_cast<const ZAdapterOffset*>(&adapter);
    return OffsetText(offset != nullptr ? offset->GetOffset() : 0.0);
}

}  // namespace

void ZDataBundle::Describe(IBundleDescriptionWriter& writer, int level, IBundleDescriptionNode* parent, int index)
{
    const QString text = QStringLiteral("Bundle(0x%1)\nAligned:%2")
                             .arg(Address(this), AlignmentModeName(m_effectiveAlignmentMode)) +
                         QStringLiteral("\nlast index=%1").arg(m_lastAlignedIndex);
    IBundleDescriptionNode* bundleNode = writer.AddNode(level, BundleNode, text, parent);
    if (bundleNode == nullptr)
        return;
    bundleNode->SetIndex(index);
    for (int i = 0; i < GetInputCount(); ++i) {
        ZDataInput* input = GetInput(i);
        ZData::IDataSource* source = input->GetDataSource();
        IBundleDescriptionNode* linkParent = bundleNode;
        int linkLevel = level + 1;
        for (ZDataAdapter* link = input; link != nullptr && linkParent != nullptr; link = link->GetUpstream()) {
            int kind = OtherNode;
            QString linkText;
            ZDataBundle* calculationBundle = nullptr;
            switch (link->GetAdapterType()) {
            case ZDataAdapterType::DataSet: {
                kind = DataSetNode;
                ZData::IDataInfo* dataSet = input->GetDataInfo();
                if (dataSet != nullptr && source != nullptr) {
                    linkText = QStringLiteral("%1 (0x%2)").arg(source->GetLongName(), Address(link)) +
                               QStringLiteral("\n%1/%2:%3")
                                   .arg(dataSet->GetDataSetID().toString().left(10))
                                   .arg(dataSet->GetDataGroupType())
                                   .arg(dataSet->GetDataGroupNumber()) +
                               QStringLiteral("\n%1").arg(link->GetSampleCount());
                    if (auto* calculation = dynamic_cast<ZCalculationMeasurement*>(source))
                        calculationBundle =
                            dynamic_cast<ZDataBundle*>(calculation->GetDataSetBundle(dataSet->GetDataSetID()));
                } else if (dataSet != nullptr) {
                    linkText = dataSet->GetName();
                } else {
                    linkText = QStringLiteral("DS%1").arg(i);
                }
                break;
            }
            case ZDataAdapterType::Constant:
                kind = BundleNode;
                linkText = QStringLiteral("Const%1").arg(i);
                break;
            case ZDataAdapterType::Selection:
                kind = MarkNode;
                linkText = QStringLiteral("sel");
                break;
            case ZDataAdapterType::UnitConverter:
                kind = UnitNode;
                linkText = UnitConverterText(*link, source);
                break;
            case ZDataAdapterType::DataInput:
                kind = InputNode;
                linkText = QStringLiteral("Input %1(0x%2)").arg(i).arg(Address(link));
                if (source != nullptr)
                    linkText += QStringLiteral("\n%1\n").arg(source->GetLongName()) +
                                source->GetEUID().toString().left(10);
                break;
            case 1005:
                kind = AdapterNode;
                linkText = QStringLiteral("CA%1").arg(i);
                break;
            case ZDataAdapterType::QuickCalculation:
                kind = QuickCalculationNode;
                linkText = QuickCalculationText(link->GetAdapterSettings().first.toInt());
                break;
            case ZDataAdapterType::UserOffset:
                kind = MarkNode;
                linkText = OffsetAdapterText(*link);
                break;
            case ZDataAdapterType::ConditionTester:
                kind = MarkNode;
                linkText = QStringLiteral("Start Stop Condition");
                break;
            case ZDataAdapterType::SoftTrigger:
                kind = MarkNode;
                linkText = QStringLiteral("Soft Triger");
                break;
            case ZDataAdapterType::Smooth: {
                kind = AdapterNode;
                const auto* smoothing = dynamic_cast<const ZSmoothAdapter*>(link);
                linkText = QStringLiteral("smooth(%1)").arg(smoothing != nullptr ? smoothing->GetSmoothPoints() : 0);
                break;
            }
            case ZDataAdapterType::Frame: {
                kind = BundleNode;
                int first = -1;
                int count = 0;
                double start = 0.0;
                input->GetFrameRange(first, count, start);
                linkText = first >= 0 ? QStringLiteral("Frame*") : QStringLiteral("Frame.");
                break;
            }
            case ZDataAdapterType::ZeroOffset:
                kind = AdapterNode;
                linkText = OffsetAdapterText(*link);
                break;
            case ZDataAdapterType::PreviewFixedValue:
            case ZDataAdapterType::PreviewFixedLength:
            case ZDataAdapterType::PreviewSlidingWindow:
            case ZDataAdapterType::PreviewFixedStringValue:
            case ZDataAdapterType::DateTimeOffset:
                linkText = link->GetDebugText();
                break;
            default:
                break;
            }
            IBundleDescriptionNode* node = writer.AddNode(linkLevel, kind, linkText, linkParent);
            if (node != nullptr && link == input)
                node->SetIndex(source != nullptr ? source->GetUseCount() : 0);
            // A calculation's own bundle hangs below its data set; one that
            // reads this bundle back is not walked again.
            if (node != nullptr && calculationBundle != nullptr && calculationBundle != this)
                calculationBundle->Describe(writer, linkLevel + 1, node, i);
            linkParent = node;
            ++linkLevel;
        }
    }
}
