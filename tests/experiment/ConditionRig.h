#pragma once

#include "core/text/LabelTemplates.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/storage/StagingFolder.h"
#include "data/values/ZUnitsDatabase.h"
#include "hardware/api/FakeHardwareMeasurement.h"
#include "support/FakeHardwareResources.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <cfloat>
#include <utility>
#include <vector>

namespace ExperimentTestSupport {

// Length units: metres (0x0500) and centimetres (0x0501).
inline constexpr int Metres = 0x0500;
inline constexpr int Centimetres = 0x0501;

// The process's repository with one real sensor column (in metres) over a
// fake hardware measurement, for conditions to watch; destroyed after the
// test.
class ConditionRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZUnitsDatabase::Load();
        measurement.unitType = Metres;
        measurement.defaultUnit = Metres;
        m_savedLabels = GetLabelTemplates();
        SetLabelTemplates(LabelTemplates::Standard());
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        ASSERT_NE(repository, nullptr);
        sensor.interface = &interface;
        measurement.live = false;
        column = new ZSensorMeasurement(measurement.uuid);
        ASSERT_TRUE(column->AttachHardwareMeasurement(&measurement));
        repository->AddDataSource(column);
    }
    void TearDown() override
    {
        ZDataRepository::Destroy();
        SetLabelTemplates(m_savedLabels);
    }

    // Opens run 1 so that delivered samples reach the column's data set.
    void Record() { repository->GetRunControl()->StartRecording(1, 1, QString(), 1, 0.0, false, DBL_MAX); }
    // Delivers (time, value) pairs as one block and lets the notices through.
    void Deliver(const std::vector<std::pair<double, double>>& samples)
    {
        std::vector<double> pairs;
        for (const auto& [time, value] : samples) {
            pairs.push_back(time);
            pairs.push_back(value);
        }
        measurement.Deliver(pairs.data(), static_cast<int>(samples.size()));
        QCoreApplication::processEvents();
    }
    QUuid SourceId() const { return measurement.uuid; }

    TestSupport::FakeDatasheetDatabase units{QStringLiteral(
        R"(<Datasheets><Sensors/><Units><UnitGroup ID="5" Tag="Length" Default="m">)"
        R"(<Unit ID="0" Tag="m" Scale="1" Offset="0"/><Unit ID="1" Tag="cm" Scale="100" Offset="0"/>)"
        R"(</UnitGroup></Units></Datasheets>)")};
    TestSupport::StagingFolder staging;
    TestSupport::FakeInterface interface;
    TestSupport::FakeSensor sensor;
    TestSupport::FakeHardwareMeasurement measurement{&sensor};
    ZDataRepository* repository = nullptr;
    ZSensorMeasurement* column = nullptr;

private:
    LabelTemplates m_savedLabels;
};

}  // namespace ExperimentTestSupport
