#include "data/measurements/transports/ZMeasurementDataTransport.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/ZDataSource.h"
#include "data/storage/IDataStorage.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>

namespace {
// 12 bytes of a record make 16 base64 characters.
constexpr qint64 kCharactersPerRecord = 16;

ZDataMeasurement* FindMeasurement(const QUuid& sourceId)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository != nullptr ? dynamic_cast<ZDataMeasurement*>(repository->FindDataMeasurement(sourceId))
                                 : nullptr;
}

}  // namespace

ZMeasurementDataTransport::ZMeasurementDataTransport(int layout, const QUuid& sourceId, const QUuid& dataSetId,
                                                     unsigned startIndex, int maximumCount, int count,
                                                     double timeOffset)
    : m_layout(layout),
      m_sourceId(sourceId),
      m_dataSetId(dataSetId),
      m_startIndex(startIndex),
      m_maximumCount(maximumCount),
      m_count(count),
      m_timeOffset(timeOffset)
{
}

ZData::IDataMeasurement* ZMeasurementDataTransport::GetDataSource() const
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    return repository != nullptr ? repository->GetSourceWithDataSets(m_sourceId) : nullptr;
}

ZDataSet* ZMeasurementDataTransport::FindDataSet() const
{
    ZDataMeasurement* measurement = FindMeasurement(m_sourceId);
    return measurement != nullptr ? measurement->GetDataSetByID(m_dataSetId) : nullptr;
}

// ---- Outgoing ----

void ZMeasurementDataTransport::Fill(const ZDataSet& dataSet, unsigned first, unsigned count, unsigned pending)
{
    m_buffer.clear();
    m_count = 0;
    const bool withIndependent = m_layout == PairLayout;
    // The block is encoded straight into the transport's own array.
    if (count + pending == 0 ||
        dataSet.EncodeBlock(first, count, pending, withIndependent, m_buffer) != ZDataResultCode::NoError ||
        m_buffer.isEmpty()) {
        m_buffer.clear();
        return;
    }
    m_startIndex = first;
    m_count = int(m_buffer.size() / kCharactersPerRecord / (withIndependent ? 2 : 1));
}

void ZMeasurementDataTransport::FillFrom(const ZDataSet& dataSet, int perBlockLimit)
{
    unsigned readable = 0;
    unsigned committed = 0;
    dataSet.GetSampleCounts(readable, committed);
    committed = std::min(committed, readable);
    if (m_maximumCount == 0) {
        if (m_startIndex >= readable) {
            Fill(dataSet, m_startIndex, 0, 0);
            return;
        }
        unsigned count = readable - m_startIndex;
        if (perBlockLimit > 0)
            count = std::min(count, unsigned(perBlockLimit));
        Fill(dataSet, m_startIndex, count, 0);
        return;
    }
    // Every committed value from the start, then the newest pending ones:
    // the manual-sampling page asks for its whole run from index 0 each
    // time, so a block cap here would hide its later rows and its preview.
    const unsigned committedPart = m_startIndex < committed ? committed - m_startIndex : 0;
    const unsigned pending = std::min(readable - committed, unsigned(std::max(m_maximumCount, 0)));
    if (committedPart == 0)
        Fill(dataSet, readable - pending, pending, 0);
    else
        Fill(dataSet, m_startIndex, committedPart, pending);
}

// ---- Incoming ----

void ZMeasurementDataTransport::SetIncomingData(const QByteArray& data)
{
    // Bytes the array owns are shared, not copied: a block of a long run is
    // tens of megabytes. Raw data around a buffer the caller may reuse owns
    // nothing (it reports no capacity) and is copied.
    const bool ownsItsBytes = data.capacity() >= data.size();
    m_buffer = ownsItsBytes ? data : QByteArray(data.constData(), data.size());
}

int ZMeasurementDataTransport::CheckIncoming(const ZDataSet& dataSet) const
{
    if (m_layout != UniformLayout && m_layout != PairLayout)
        return CodeNumber(ZDataResultCode::InvalidOperation);
    if (m_count <= 0 || quint64(m_startIndex) + quint64(m_count) > IDataStorage::MaxElementCount)
        return CodeNumber(ZDataResultCode::InvalidIndex);
    if (!std::isfinite(m_timeOffset))
        return CodeNumber(ZDataResultCode::InvalidValue);
    const qint64 expected = qint64(m_count) * kCharactersPerRecord * (m_layout == PairLayout ? 2 : 1);
    if (qint64(m_buffer.size()) != expected)
        return CodeNumber(ZDataResultCode::StorageBufferError);
    if (dataSet.IsReadOnly()) {
        // Recorded runs keep their values; only a collection under way takes blocks.
        const ZDataMeasurement* owner = FindMeasurement(m_sourceId);
        if (owner == nullptr || owner->GetRecordingDataSet() != &dataSet)
            return CodeNumber(ZDataResultCode::DataIsReadOnly);
    }
    return CodeNumber(ZDataResultCode::NoError);
}

int ZMeasurementDataTransport::WriteToDataSet()
{
    ZDataSet* dataSet = FindDataSet();
    if (dataSet == nullptr)
        return CodeNumber(ZDataResultCode::InvalidValue);
    const int checked = CheckIncoming(*dataSet);
    if (checked != CodeNumber(ZDataResultCode::NoError)) {
        qDebug() << "ZMeasurementDataTransport::WriteToDataSet: refused a block of" << m_count << "values:"
                 << ZDataResultCodeName(ZDataResultCode(checked));
        return checked;
    }
    const ZDataResultCode written =
        dataSet->WriteEncodedBlock(m_startIndex, unsigned(m_count), m_layout == PairLayout, m_buffer);
    if (written != ZDataResultCode::NoError || m_timeOffset == 0.0)
        return CodeNumber(written);
    ZDataValue first;
    if (dataSet->GetDependentValue(0, first) != ZDataResultCode::NoError)
        return CodeNumber(written);
    return CodeNumber(dataSet->SetPoint(0, ZDataValue(m_timeOffset), first, true));
}
