/*
 * Writes the bundle's modes and inputs to an XML element and reads them back. Whole-bundle and
 * single-input calls share WriteInputElement and ReadInputElement, so both use one format. Loading
 * a bundle fills inputs that already exist, matched by their saved index, and creates none. Each
 * input is bound to its column first and then gets its tracking mode, number format, accuracy and
 * adapters. A whole-bundle load keeps m_binding set throughout and resets the alignment once at
 * the end.
 */
#include "data/bundles/base/ZDataBundle.h"

#include "core/support/XmlAttributes.h"
#include "core/text/ZNumberFormatter.h"
#include "core/text/ZNumberFormatterXml.h"
#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZUnitConverterAdapter.h"
#include "data/analysis/ZQuickCalcAdapter.h"
#include "data/inputs/ZDataInput.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"

#include <QtCore/QDebug>
#include <QtXml/QDomDocument>

#include <memory>
#include <vector>

namespace {

const QString BundleInputTag = QStringLiteral("BundleInput");
const QString DataAdapterTag = QStringLiteral("DataAdapter");
const QString AdapterTypeAttribute = QStringLiteral("DataAdapterType");

// Written with braces, a form that the QUuid constructor in ReadId accepts.
QString IdText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces);
}

// Missing or unparsable text reads as the null id.
QUuid ReadId(const QDomElement& element, const QString& name)
{
    return QUuid(element.attribute(name));
}

// "TRUE" or "1" for true; a tracking mode saved as a flag gives 3 or 0.
bool ReadTrackingFlag(const QDomElement& element, const QString& name, int& mode)
{
    // False means that the attribute is absent and mode is untouched; callers then turn to the
    // attribute that holds the mode as a number.
    if (!element.hasAttribute(name))
        return false;
    bool locked = false;
    ReadBoolAttribute(element, name, locked);
    mode = locked ? 3 : 0;
    return true;
}

int ReadIntOr(const QDomElement& element, const QString& name, int fallback)
{
    // Starts as the fallback, so that value remains when nothing is read into it.
    int value = fallback;
    ReadIntAttribute(element, name, value);
    return value;
}

using MadeAdapters = std::vector<std::unique_ptr<ZDataAdapter>>;

// Loads a saved adapter into the input's adapter of that type, or into one
// this load made already, or into a new one that joins the chain later.
template <class Adapter, class Make>
void LoadAdapterElement(ZDataInput& input, int type, const QDomElement& element, MadeAdapters& made, Make make)
{
    // The search goes from the input's chain to the adapters made so far. A second saved element
    // of the same type therefore loads into the same adapter as the first, and no duplicate is
    // made.
    auto* target = dynamic_cast<Adapter*>(input.FindAdapterOfType(type, true));
    for (auto it = made.begin(); target == nullptr && it != made.end(); ++it) {
        if ((*it)->GetAdapterType() == type)
            target = dynamic_cast<Adapter*>(it->get());
    }
    if (target == nullptr) {
        made.push_back(make());
        // The static cast rests on make() returning an Adapter; the type of the list does not
        // enforce it.
        target = static_cast<Adapter*>(made.back().get());
    }
    target->LoadFromXml(element);
}

// The chain puts an adapter nearer the input than those of its own rank, so
// the made ones join farthest first and come back in their saved order. One
// whose saved rank the chain refuses is dropped (the chain logs it).
void AddMadeAdapters(ZDataInput& input, MadeAdapters& made)
{
    // WriteInputElement walks away from the input, so the first saved adapter is the nearest one.
    // Three of equal rank are added third, second, first, and the first ends up next to the input
    // again.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        input.AddUpstreamAdapter(it->get());
        // A downstream neighbour shows that the chain took the adapter. Only then is ownership
        // given up; otherwise the unique_ptr still deletes it.
        if ((*it)->GetDownstream() != nullptr)
            it->release();
    }
}

// Missing or not a number gives 0; a mode no aligner knows would leave the
// bundle unaligned for ever, so it falls back to the constructor's default.
int ReadAlignmentMode(const QDomElement& element)
{
    // Read as unsigned, so text such as "-1" also gives 0 and one upper bound is enough. The check
    // needs ByTimeInput to be the largest mode.
    const unsigned mode = element.attribute(QStringLiteral("BundleAlignmentMode")).toUInt();
    if (mode <= static_cast<unsigned>(ZDataBundle::ByTimeInput))
        return static_cast<int>(mode);
    qWarning().noquote() << QStringLiteral("ZDataBundle::LoadFromXml: unknown alignment mode %1, aligning by index")
                                .arg(mode);
    return ZDataBundle::ByIndex;
}

}  // namespace

void ZDataBundle::SaveToXml(QDomElement& element)
{
    if (element.isNull())
        return;
    // The chosen mode is saved, not the effective one, which LoadFromXml has computed again.
    WriteIntAttribute(element, QStringLiteral("BundleAlignmentMode"), m_alignmentMode);
    WriteIntAttribute(element, QStringLiteral("BundleGenericTokenMode"), m_genericTokenMode);
    WriteIntAttribute(element, QStringLiteral("BundleBurstMode"), m_burstMode);
    WriteIntAttribute(element, QStringLiteral("AllInputTrackingMode"), m_allInputTrackingMode);
    // Every input is written, bound or not; its place is kept by the BundleIndex attribute, not by
    // the order of the elements.
    for (const auto& input : m_inputs) {
        QDomElement child = AppendChildElement(element, BundleInputTag);
        WriteInputElement(input.get(), child);
    }
}

void ZDataBundle::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return;
    // Marks the load as under way until the last line. The null check stands before it, so no
    // early return leaves the flag set.
    m_binding = true;
    // Stored as read: the setters would realign and announce each change.
    m_alignmentMode = ReadAlignmentMode(element);
    // A missing attribute gives 0 for this mode and the next, whereas the tracking mode below
    // starts from its present value.
    m_genericTokenMode = element.attribute(QStringLiteral("BundleGenericTokenMode")).toInt();
    m_burstMode = element.attribute(QStringLiteral("BundleBurstMode")).toInt();
    int tracking = m_allInputTrackingMode;
    if (!ReadTrackingFlag(element, QStringLiteral("BundleAllInputLocked"), tracking))
        ReadIntAttribute(element, QStringLiteral("AllInputTrackingMode"), tracking);
    m_allInputTrackingMode = tracking;
    for (QDomElement child = element.firstChildElement(BundleInputTag); !child.isNull();
         child = child.nextSiblingElement(BundleInputTag)) {
        bool parsed = true;
        // A missing index counts as 0, while one that cannot be parsed skips the element. With
        // three inputs, indexes 0 to 2 are read and 3 is passed over.
        const unsigned index = child.attribute(QStringLiteral("BundleIndex"), QStringLiteral("0")).toUInt(&parsed);
        // The owner made the inputs; an element for none of them is skipped.
        if (parsed && index < static_cast<unsigned>(GetInputCount()))
            ReadInputElement(GetInput(static_cast<int>(index)), child);
    }
    // Changes queued while the inputs were bound are dropped in favour of one full reset. The
    // effective mode is computed before the reset, so that the reset works with the mode just
    // loaded. With detached inputs all of this is left out.
    if (!m_inputsDetached) {
        m_changeQueue.Clear();
        ComputeEffectiveAlignmentMode();
        ResetAlignment(9, 0, false);
        ProcessPendingChanges();
    }
    m_binding = false;
}

// An index without an input leaves the element unchanged.
void ZDataBundle::SaveInputToXml(int i, QDomElement& element)
{
    if (IsValidInput(i))
        WriteInputElement(GetInput(i), element);
}

// The input is chosen by i alone; a BundleIndex in the element is ignored. Unlike LoadFromXml,
// this neither sets m_binding nor resets the alignment itself.
void ZDataBundle::LoadInputFromXml(int i, const QDomElement& element)
{
    if (IsValidInput(i))
        ReadInputElement(GetInput(i), element);
}

void ZDataBundle::WriteInputElement(ZDataInput* input, QDomElement& element)
{
    if (input == nullptr || element.isNull())
        return;
    const ZDataToken token = input->GetSourceToken();
    const ZData::IDataSource* source = input->GetDataSource();
    QUuid euid = token.GetEUID();
    // A saved time or index input names the master column, not one run's
    // copy.
    if (const ZDataToken builtIn = source != nullptr ? BuiltInIndependentToken(*source) : ZDataToken();
        !builtIn.GetEUID().isNull())
        euid = builtIn.GetEUID();
    // LoadFromXml uses this index to find the input the element belongs to.
    WriteIntAttribute(element, QStringLiteral("BundleIndex"), input->GetBundleIndex());
    element.setAttribute(QStringLiteral("BundleMeasID"), IdText(euid));
    // This stays the data set of the input's own token, even where the column id above was
    // replaced by the built-in one.
    element.setAttribute(QStringLiteral("BundleDataSetID"), IdText(token.GetDataSetID()));
    WriteIntAttribute(element, QStringLiteral("InputDataSetTrackingMode"), input->GetTrackingMode());
    // The number format is written whatever this flag says, but ReadInputElement loads it only
    // when the flag is false.
    WriteBoolAttribute(element, QStringLiteral("InputUsingDefaultNumberFormat"),
                       input->IsUsingSourceNumberFormatter());
    SaveNumberFormatterToXml(element, QString::fromLatin1(kInputNumberFormatterElement),
                             input->GetEffectiveNumberFormatter(-1));
    const int accuracyType = input->GetAccuracyType();
    WriteIntAttribute(element, QStringLiteral("AccuracyType"), accuracyType);
    // Type 3 takes its limits from columns, so MinAccuracy and MaxAccuracy hold column ids here
    // and plain numbers for the other types. A reader has to know AccuracyType before it can
    // interpret them.
    if (accuracyType == 3) {
        const ZDataToken lower = input->GetErrorDataSetToken(ZDataInput::LowerLimit);
        const ZDataToken upper = input->GetErrorDataSetToken(ZDataInput::UpperLimit);
        element.setAttribute(QStringLiteral("MinAccuracy"), IdText(lower.GetEUID()));
        element.setAttribute(QStringLiteral("MaxAccuracy"), IdText(upper.GetEUID()));
        element.setAttribute(QStringLiteral("MinErrorDataSetID"), IdText(lower.GetDataSetID()));
        element.setAttribute(QStringLiteral("MaxErrorDataSetID"), IdText(upper.GetDataSetID()));
    } else {
        WriteDoubleAttribute(element, QStringLiteral("MinAccuracy"), input->GetAccuracyValue(ZDataInput::LowerLimit));
        WriteDoubleAttribute(element, QStringLiteral("MaxAccuracy"), input->GetAccuracyValue(ZDataInput::UpperLimit));
    }
    WriteBoolAttribute(element, QStringLiteral("UsingGlobalDefaultAccuracy"), input->IsUsingGlobalDefaultAccuracy());
    // Goes from the input outwards, so the nearest adapter is saved first; AddMadeAdapters depends
    // on this order.
    for (ZDataAdapter* adapter = input->GetUpstream(); adapter != nullptr; adapter = adapter->GetUpstream()) {
        const int type = adapter->GetAdapterType();
        if (type == ZDataAdapterType::DataSet || type == ZDataAdapterType::Constant)
            continue;
        QDomElement child = AppendChildElement(element, DataAdapterTag);
        // Stored beside the adapter's own data, because LoadAdapters has to know the type before
        // it can choose the class that reads the rest.
        WriteIntAttribute(child, AdapterTypeAttribute, type);
        adapter->SaveToXml(child);
    }
}

void ZDataBundle::ReadInputElement(ZDataInput* input, const QDomElement& element)
{
    if (input == nullptr || element.isNull())
        return;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const QUuid euid = ReadId(element, QStringLiteral("BundleMeasID"));
    ZData::IDataSource* source = repository != nullptr && !euid.isNull() ? repository->GetDataSource(euid) : nullptr;
    // Comes before the settings below, so that they are applied to the input with its new column.
    // Without a repository or a readable id the source is null, and the input is bound to that.
    BindInput(input, source, ReadId(element, QStringLiteral("BundleDataSetID")), true, false, false);
    int mode = input->GetTrackingMode();
    // InputTrackLatestDataSet wins where it is present: true gives mode 3, false gives 0. The
    // numeric attribute is read only without it, and with neither the input keeps its mode.
    if (ReadTrackingFlag(element, QStringLiteral("InputTrackLatestDataSet"), mode) ||
        ReadIntAttribute(element, QStringLiteral("InputDataSetTrackingMode"), mode))
        input->SetTrackingMode(mode);
    // A missing flag counts as false, so the format stored in the element is used.
    bool useSource = false;
    ReadBoolAttribute(element, QStringLiteral("InputUsingDefaultNumberFormat"), useSource);
    if (useSource) {
        input->UseSourceNumberFormatter();
    } else {
        ZNumberFormatter formatter;
        LoadNumberFormatterFromXml(element, QString::fromLatin1(kInputNumberFormatterElement), formatter);
        input->SetNumberFormatter(formatter, false);
    }
    // MinAccuracy stands for the whole group: without it the accuracy type and both limits stay as
    // they are, whatever else the element holds.
    if (element.hasAttribute(QStringLiteral("MinAccuracy")))
        LoadAccuracy(*input, element);
    // After the limits: setting one clears the flag.
    if (element.hasAttribute(QStringLiteral("UsingGlobalDefaultAccuracy"))) {
        bool useGlobal = false;
        ReadBoolAttribute(element, QStringLiteral("UsingGlobalDefaultAccuracy"), useGlobal);
        input->SetUsingGlobalDefaultAccuracy(useGlobal);
    }
    LoadAdapters(*input, element);
}

void ZDataBundle::LoadAccuracy(ZDataInput& input, const QDomElement& element)
{
    input.SetAccuracyType(ReadIntOr(element, QStringLiteral("AccuracyType"), 0));
    // Asked of the input instead of the file, so the branch follows the type the input really
    // holds after the call above.
    if (input.GetAccuracyType() != 3) {
        // Both limits are set in any case, so one with no value in the file becomes 0.0 and does
        // not keep its former value.
        double lower = 0.0;
        double upper = 0.0;
        ReadDoubleAttribute(element, QStringLiteral("MinAccuracy"), lower);
        ReadDoubleAttribute(element, QStringLiteral("MaxAccuracy"), upper);
        input.SetAccuracyLimit(ZDataInput::LowerLimit, lower);
        input.SetAccuracyLimit(ZDataInput::UpperLimit, upper);
        return;
    }
    // MinErrorDataSetID decides for both limits: without it both data set ids are null, even if
    // MaxErrorDataSetID is there.
    const bool withDataSets = element.hasAttribute(QStringLiteral("MinErrorDataSetID"));
    const QUuid upperSet = withDataSets ? ReadId(element, QStringLiteral("MaxErrorDataSetID")) : QUuid();
    const QUuid lowerSet = withDataSets ? ReadId(element, QStringLiteral("MinErrorDataSetID")) : QUuid();
    input.SetErrorDataSets(ZDataToken(ReadId(element, QStringLiteral("MaxAccuracy")), upperSet, 0, -1),
                           ZDataInput::UpperLimit);
    input.SetErrorDataSets(ZDataToken(ReadId(element, QStringLiteral("MinAccuracy")), lowerSet, 0, -1),
                           ZDataInput::LowerLimit);
}

void ZDataBundle::LoadAdapters(ZDataInput& input, const QDomElement& element)
{
    // Held until the method returns, so it also covers the joining of the new adapters at the end.
    const StatisticsPause pause(*this);
    // Owns the new adapters while the elements are read; none of them joins the chain before the
    // loop is done.
    MadeAdapters made;
    for (QDomElement child = element.firstChildElement(DataAdapterTag); !child.isNull();
         child = child.nextSiblingElement(DataAdapterTag)) {
        const int type = ReadIntOr(child, AdapterTypeAttribute, 0);
        if (type == ZDataAdapterType::UnitConverter) {
            // Only the display unit: the base unit comes from the column.
            ZUnitConverterAdapter saved;
            // The local adapter serves only to read the element and is then discarded; its unit
            // reaches the input through SetInputDisplayUnit. If the element cannot be loaded, the
            // display unit stays.
            if (saved.LoadFromXml(child))
                SetInputDisplayUnit(input.GetBundleIndex(), saved.GetConverter().GetConverterUnit());
        } else if (type == ZDataAdapterType::QuickCalculation) {
            LoadAdapterElement<ZQuickCalcAdapter>(input, type, child, made,
                                                  [] { return std::make_unique<ZQuickCalcAdapter>(); });
        } else if (type == ZDataAdapterType::UserOffset || type == ZDataAdapterType::ZeroOffset) {
            // Both offset types share one class, so the type is given to the constructor. That
            // lets LoadAdapterElement tell them apart when it searches by type.
            LoadAdapterElement<ZAdapterOffset>(input, type, child, made,
                                               [type] { return std::make_unique<ZAdapterOffset>(type, 0.0); });
        }
        // Every other type is not restored from a file.
    }
    // Called once after all elements, because joining them in reverse needs the complete list.
    AddMadeAdapters(input, made);
}
