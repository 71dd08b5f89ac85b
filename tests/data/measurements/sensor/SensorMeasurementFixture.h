#pragma once

#include "core/text/LabelTemplates.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/repository/StorageMakingRepository.h"
#include "data/storage/StagingFolder.h"
#include "hardware/api/FakeHardwareMeasurement.h"

#include <gtest/gtest.h>

#include <QtCore/QUuid>

namespace TestSupport {

// A sensor column beside a hardware measurement of a sensor on an interface,
// with a repository that makes storages and the standard label patterns.
class SensorMeasurementFixture : public ::testing::Test {
protected:
    SensorMeasurementFixture() : m_savedLabels(GetLabelTemplates())
    {
        SetLabelTemplates(LabelTemplates::Standard());
        sensor.interface = &interface;
    }
    ~SensorMeasurementFixture() override { SetLabelTemplates(m_savedLabels); }

    // Records into a new run data set of that id; answers it, null when none.
    ZDataSet* StartRun(const QUuid& runId, int runNumber = 1, int state = 1)
    {
        column.SetRecordingState(runId, ZDataMeasurement::RunGroupType, runNumber, state, 0.0, false, 0.0, true);
        return column.GetDataSetByID(runId);
    }

    StagingFolder staging;
    StorageMakingRepository repository;
    FakeInterface interface;
    FakeSensor sensor;
    FakeHardwareMeasurement hardware{&sensor};
    ZSensorMeasurement column{hardware.uuid};

private:
    LabelTemplates m_savedLabels;
};

}  // namespace TestSupport
