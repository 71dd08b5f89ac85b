#pragma once

#include "data/repository/RepositoryFixture.h"

#include "core/text/LabelTemplates.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/storage/StagingFolder.h"
#include "hardware/api/FakeHardwareMeasurement.h"

#include <array>
#include <vector>

namespace TestSupport {

// A repository with two real sensor columns, one per measurement of one
// fake sensor, bound before they are registered so the masters follow them.
// The hardware outlives the repository and its columns.
class SensorColumnsTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        m_savedLabels = GetLabelTemplates();
        SetLabelTemplates(LabelTemplates::Standard());
        sensor.interface = &interface;
        for (FakeHardwareMeasurement* m : measurements) {
            m->live = false;
            auto* column = new ZSensorMeasurement(m->uuid);
            ASSERT_TRUE(column->AttachHardwareMeasurement(m));
            repository->AddDataSource(column);
            columns.push_back(column);
        }
    }
    void TearDown() override
    {
        RepositoryTest::TearDown();
        SetLabelTemplates(m_savedLabels);
    }

    StagingFolder staging;
    FakeInterface interface;
    FakeSensor sensor;
    FakeHardwareMeasurement force{&sensor};
    FakeHardwareMeasurement position{&sensor};
    const std::array<FakeHardwareMeasurement*, 2> measurements{&force, &position};
    std::vector<ZSensorMeasurement*> columns;

private:
    LabelTemplates m_savedLabels;
};

}  // namespace TestSupport
