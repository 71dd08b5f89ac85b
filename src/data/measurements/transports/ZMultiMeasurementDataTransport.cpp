#include "data/measurements/transports/ZMultiMeasurementDataTransport.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/measurements/transports/ZMeasurementDataTransport.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataValue.h"

ZMultiMeasurementDataTransport::ZMultiMeasurementDataTransport(bool noLimit)
    : m_blockLimit(noLimit ? 0 : DefaultBlockLimit)
{
}

ZMultiMeasurementDataTransport::~ZMultiMeasurementDataTransport() = default;

ZData::IMeasurementDataTransport* ZMultiMeasurementDataTransport::GetTransport(int index) const
{
    if (index < 0 || index >= GetTransportCount())
        return nullptr;
    return m_blocks[std::size_t(index)].get();
}

void ZMultiMeasurementDataTransport::AddMeasurement(ZData::ISensorMeasurement* measurement, ZDataSet* dataSet,
                                                    unsigned startIndex, int maximumCount)
{
    if (measurement == nullptr || dataSet == nullptr)
        return;
    const int layout = dataSet->HasUniformIndependentInterval() ? ZMeasurementDataTransport::UniformLayout
                                                                : ZMeasurementDataTransport::PairLayout;
    auto block = std::make_unique<ZMeasurementDataTransport>(layout, measurement->GetEUID(),
                                                             dataSet->GetDataSetID(), startIndex, maximumCount,
                                                             m_blockLimit, 0.0);
    ZData::IRepository* repository = ZData::IRepository::Instance();
    auto* column = repository != nullptr ? dynamic_cast<ZDataMeasurement*>(
                                               repository->FindDataMeasurement(measurement->GetEUID()))
                                         : nullptr;
    const ZDataSet* found = column != nullptr ? column->GetDataSetByID(dataSet->GetDataSetID()) : nullptr;
    if (found != nullptr)
        block->FillFrom(*found, m_blockLimit);
    else
        block->Fill(*dataSet, startIndex, 0, 0);
    if (startIndex == 0 && layout == ZMeasurementDataTransport::UniformLayout) {
        ZDataValue first;
        block->SetTimeOffset(dataSet->GetIndependentValue(0, first) == ZDataResultCode::NoError ? first.ToDouble()
                                                                                                : 0.0);
    }
    if (block->GetCount() != 0)
        m_hasData = true;
    m_blocks.push_back(std::move(block));
}

bool ZMultiMeasurementDataTransport::AddIncomingTransport(const QUuid& sourceId, const QUuid& dataSetId,
                                                          unsigned startIndex, int count, int layout,
                                                          const QByteArray& data, double timeOffset)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (repository == nullptr || repository->GetSourceWithDataSets(sourceId) == nullptr)
        return false;
    auto block = std::make_unique<ZMeasurementDataTransport>(layout, sourceId, dataSetId, startIndex, 0, count,
                                                             timeOffset);
    block->SetIncomingData(data);
    m_blocks.push_back(std::move(block));
    return true;
}
