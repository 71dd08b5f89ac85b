#include "data/datasets/ZDataSet.h"

#include "core/support/XmlAttributes.h"
#include "data/analysis/ZDataStats.h"
#include "data/measurements/base/IDataSetContainer.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"

#include <QtCore/QDebug>

namespace {
constexpr qint32 NoDataGroup = 4095;

const QString kNameAttribute = QStringLiteral("Name");
const QString kIndependentVariableTypeAttribute = QStringLiteral("DataSetIndVarType");
const QString kDataSetIdAttribute = QStringLiteral("DataSetID");
const QString kGroupNumberAttribute = QStringLiteral("DataGroupNumber");
const QString kGroupAttribute = QStringLiteral("DataGroup");
const QString kReadOnlyAttribute = QStringLiteral("DataSetReadOnly");
const QString kZeroOffsetAttribute = QStringLiteral("ZeroOffsetValue");
const QString kDataHasBeenDeletedAttribute = QStringLiteral("DataHasBeenDeleted");
const QString kSymbolTag = QStringLiteral("DataSymbol");
const QString kSegmentTag = QStringLiteral("DataSegmentElement");
const QString kStatisticsTag = QStringLiteral("Statistics");
// A colour of the data set's own element, which keeps the colour its symbol
// read against the owner's preferred one.
const QString kColorTag = QStringLiteral("Color");
const QString kColorAttribute = QStringLiteral("RGBColor");

// The fallback segment of a workbook that names none.
constexpr int kTextStorageKind = -1;
constexpr unsigned kFallbackCapacity = 10;
constexpr double kFallbackEpsilon = 1e-9;

void SaveSymbol(QDomElement& element, const ZDataSymbol* symbol)
{
    QDomElement symbolElement = AppendChildElement(element, kSymbolTag);
    if (symbol != nullptr)
        symbol->SaveToXml(symbolElement);
}

// Reads the "DataSymbol" child, when there is one, into the symbol. A new
// symbol, and with alwaysAdvance every symbol, first takes the next
// automatic symbol, so that the sequence moves on as for a new data set.
void LoadSymbol(const QDomElement& element, std::unique_ptr<ZDataSymbol>& symbol, bool alwaysAdvance)
{
    const QDomElement symbolElement = element.firstChildElement(kSymbolTag);
    if (symbolElement.isNull())
        return;
    const bool isNew = !symbol;
    // The empty element a data set without a symbol writes: it still has
    // none, and takes the next automatic one when first asked.
    if (isNew && !symbolElement.hasAttributes() && !symbolElement.hasChildNodes())
        return;
    if (isNew)
        symbol = std::make_unique<ZDataSymbol>();
    if (isNew || alwaysAdvance)
        *symbol = ZDataSymbol::NextSymbol();
    symbol->LoadFromXml(symbolElement);
}

qint32 ReadGroupNumber(const QDomElement& element)
{
    // Unsigned in the file; what does not parse reads as 0.
    return static_cast<qint32>(element.attribute(kGroupNumberAttribute).toUInt());
}
}  // namespace

void ZDataSet::SetZeroOffsetValue(double value)
{
    m_zeroOffsetValue = value;
}

double ZDataSet::GetZeroOffsetValue() const
{
    return m_zeroOffsetValue;
}

void ZDataSet::SaveAttributes(QDomElement& element) const
{
    element.setAttribute(kNameAttribute, m_name);
    element.setAttribute(kIndependentVariableTypeAttribute, QString::number(m_independentVariableType));
    element.setAttribute(kDataSetIdAttribute, m_dataSetId.toString());
    element.setAttribute(kGroupNumberAttribute, QString::number(static_cast<quint32>(m_dataGroupNumber)));
    element.setAttribute(kGroupAttribute, QString::number(m_dataGroupType));
    WriteBoolAttribute(element, kReadOnlyAttribute, m_readOnly);
    WriteDoubleAttribute(element, kZeroOffsetAttribute, m_zeroOffsetValue);
    WriteBoolAttribute(element, kDataHasBeenDeletedAttribute, m_dataHasBeenDeleted);
    SaveSymbol(element, m_symbol.get());
}

void ZDataSet::LoadAttributes(const QDomElement& element)
{
    m_name = element.attribute(kNameAttribute);
    m_dataSetId = QUuid(element.attribute(kDataSetIdAttribute));
    m_dataGroupNumber = ReadGroupNumber(element);
    m_dataGroupType = element.attribute(kGroupAttribute).toInt();
    m_independentVariableType = element.attribute(kIndependentVariableTypeAttribute).toInt();
    // These three keep their values when the file does not name them.
    ReadBoolAttribute(element, kReadOnlyAttribute, m_readOnly);
    ReadDoubleAttribute(element, kZeroOffsetAttribute, m_zeroOffsetValue);
    ReadBoolAttribute(element, kDataHasBeenDeletedAttribute, m_dataHasBeenDeleted);
    LoadSymbol(element, m_symbol, false);
    if (m_symbol && m_owner != nullptr && m_owner->GetUsePreferredColor() &&
        element.firstChildElement(kColorTag).isNull() && !element.hasAttribute(kColorAttribute))
        m_symbol->SetColor(m_owner->GetNewDataSetColor());
    if (m_dataGroupType != NoDataGroup)
        SubscribeToRunParameters();
}

void ZDataSet::SaveGroupAndSymbol(QDomElement& element) const
{
    element.setAttribute(kGroupNumberAttribute, QString::number(static_cast<quint32>(m_dataGroupNumber)));
    SaveSymbol(element, m_symbol.get());
}

void ZDataSet::LoadGroupAndSymbol(const QDomElement& element)
{
    m_dataGroupNumber = ReadGroupNumber(element);
    LoadSymbol(element, m_symbol, true);
}

void ZDataSet::SaveToXml(QDomElement& element) const
{
    SaveAttributes(element);
    {
        // Appends may run on the sample-delivering thread meanwhile.
        ZDataSetReadLocker locker(m_lock);
        for (const auto& segment : m_segments) {
            QDomElement segmentElement = AppendChildElement(element, kSegmentTag);
            segment->SaveToXml(segmentElement);
        }
    }
    // Kept from the workbook, so that a save does not lose it.
    if (m_statistics) {
        QDomElement statisticsElement = AppendChildElement(element, kStatisticsTag);
        m_statistics->SaveToXml(statisticsElement);
    }
}

std::unique_ptr<ZDataSegment> ZDataSet::LoadSegment(const QDomElement& element, bool& complete)
{
    auto segment = std::make_unique<ZDataSegment>(nullptr, nullptr, this);
    // A storage that refused its element comes up empty and is kept.
    if (!segment->LoadFromXml(element))
        complete = false;
    if (segment->GetDependentStorage() == nullptr || segment->GetIndependentStorage() == nullptr) {
        qWarning().noquote() << QStringLiteral("ZDataSet::LoadFromXml: a segment without both storages is dropped");
        complete = false;
        return nullptr;
    }
    return segment;
}

bool ZDataSet::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    LoadAttributes(element);
    bool complete = true;
    ZDataSetWriteLocker locker(m_lock);
    DeleteDetachedCompletedSegment();
    m_liveSegment = m_completedSegment = nullptr;
    std::unique_ptr<ZDataSegment> setAside;
    if (!m_segments.empty())
        setAside = std::move(m_segments.front());
    m_segments.clear();

    for (QDomElement child = element.firstChildElement(kSegmentTag); !child.isNull();
         child = child.nextSiblingElement(kSegmentTag)) {
        if (std::unique_ptr<ZDataSegment> segment = LoadSegment(child, complete))
            m_segments.push_back(std::move(segment));
    }
    if (m_segments.empty() && setAside) {
        setAside->ClearStorages();
        m_segments.push_back(std::move(setAside));
    }
    setAside.reset();
    if (m_segments.empty()) {
        ZData::IRepository* repository = ZData::IRepository::Instance();
        std::unique_ptr<IDataStorage> dependent(repository == nullptr ? nullptr
                                                : repository->CreateDataCache(kTextStorageKind, kFallbackCapacity,
                                                                              kFallbackEpsilon, false, false));
        std::unique_ptr<IDataStorage> independent(repository == nullptr ? nullptr
                                                  : repository->CreateDataCache(kTextStorageKind, kFallbackCapacity,
                                                                                kFallbackEpsilon, false, false));
        if (dependent && independent)
            m_segments.push_back(MakeSegment(dependent.release(), independent.release()));
        else {
            qWarning().noquote() << QStringLiteral("ZDataSet::LoadFromXml: no storage for an empty data set");
            complete = false;
        }
    }
    m_liveSegment = m_completedSegment = m_segments.empty() ? nullptr : m_segments.back().get();
    RenumberSegments();

    const QDomElement statisticsElement = element.firstChildElement(kStatisticsTag);
    if (!statisticsElement.isNull()) {
        m_statistics = std::make_unique<ZDataStats>();
        m_statistics->LoadFromXml(statisticsElement);
    }
    // A loaded data set may reach its end limit again.
    m_endLimitReported = false;
    return complete;
}
