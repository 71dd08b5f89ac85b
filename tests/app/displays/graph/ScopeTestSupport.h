#pragma once

// Scope and FFT views made by the registry on the real engine: the shipped
// datasheets with the computer's sensors (the sound sensor 2014 among them),
// the hardware manager and its frame mode, the experiment controller and
// its settings, on the simulated clock.
#include "app/displays/graph/FFTViewModel.h"
#include "app/displays/graph/GraphTestSupport.h"
#include "app/displays/graph/ScopeViewModel.h"
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"

#include "data/repository/IRepository.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoTriggerState.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace ScopeTestSupport {

inline constexpr int kSoundSensorId = 2014;
inline constexpr char kPlotArea[] = "{00000001-0000-4000-8000-000000000001}";

using GraphTestSupport::IdText;

// The options as one line, for comparisons with a readable failure.
inline std::string Describe(const ScopeTriggerOptions& options)
{
    std::ostringstream text;
    text.precision(17);
    text << "source " << IdText(options.SwitchingDataSource) << ", threshold " << options.Threshold.ToDouble() << " ("
         << options.Threshold.GetUnit() << "), trigger " << options.TriggerMode << ", frame " << options.FrameMode
         << ", pre " << options.PreTrigger.ToDouble() << ", post " << options.PostTrigger.ToDouble() << ", one-shot "
         << options.OneShot << ", rate " << options.SampleRate.ToDouble() << " (" << options.SampleRate.GetUnit()
         << ")";
    return text.str();
}

// The "TriggerOptions" object of a request; the members are JSON texts.
struct RequestOptions {
    std::string source = "\"\"";
    std::string threshold = R"({"UnitType":0,"Value":0.25})";
    std::string triggerMode = "2";
    std::string frameMode = "1";
    std::string lengths = R"({"PreTrigger":0.1,"PostTrigger":0.4})";
    std::string oneShot = "true";
    std::string sampleRate = R"({"Value":10000,"UnitType":7936})";

    std::string Json() const
    {
        return R"({"SwitchingDataSource":)" + source + R"(,"Threshold":)" + threshold + R"(,"TriggerMode":)" +
               triggerMode + R"(,"FrameMode":)" + frameMode + R"(,"DataLength":)" + lengths + R"(,"OneShot":)" +
               oneShot + R"(,"SampleRate":)" + sampleRate + "}";
    }
};

class ScopeOverEngine : public ExperimentTestSupport::ExperimentViewModelFixture {
protected:
    void PrepareResources() override { ASSERT_TRUE(ExperimentTestSupport::ListBuiltInSensorsAsOnBoard(SensorsFolder())); }

    // A view of the type made through the page's channel, as the page does.
    std::string CreateThroughPage(int type)
    {
        const JsonValue created = Ask("ViewModelHandler", "CreateViewModel", R"({"Type":)" + std::to_string(type) + "}");
        EXPECT_TRUE(created.IsObject());
        return created.IsObject() ? created.AsObject().at("ViewModelID").AsString() : std::string();
    }
    template <class View = ScopeViewModel>
    View* Find(const std::string& id)
    {
        View* view = nullptr;
        OnEngine([&] {
            view = dynamic_cast<View*>(
                ViewModelHandler::Instance()->FindViewModel(QUuid::fromString(QString::fromStdString(id))));
        });
        return view;
    }
    // One "ViewModelRequest" to the view; params without the braces.
    JsonValue AskView(const std::string& id, const std::string& members)
    {
        return Ask("ViewModelHandler", "ViewModelRequest", R"({"ViewModelID":")" + id + "\"," + members + "}");
    }
    JsonValue SetTriggerOptions(const std::string& id, const RequestOptions& options)
    {
        return AskView(id, R"("Function":19,"TriggerOptions":)" + options.Json());
    }
    // A Y axis that shows the column, in the one plot area; its id.
    std::string ShowOnYAxis(const std::string& id, const QUuid& column, int unitType)
    {
        AskView(id, R"("Function":39,"PlotAreaID":")" + std::string(kPlotArea) + "\"");
        const JsonValue axis = AskView(id, R"("Function":2,"MeasurementEUID":")" + IdText(column) +
                                               R"(","UnitType":)" + std::to_string(unitType) + R"(,"PlotAreaID":")" +
                                               kPlotArea + "\"");
        EXPECT_TRUE(axis.IsObject() && axis.AsObject().count("AxisID"));
        return axis.IsObject() && axis.AsObject().count("AxisID") ? axis.AsObject().at("AxisID").AsString() : "";
    }
    void ShowOnXAxis(const std::string& id, const QUuid& column)
    {
        AskView(id, R"("Function":1,"MeasurementEUID":")" + IdText(column) + R"(","UnitType":)" +
                        std::to_string(ColumnUnit(column)));
    }
    // The data interface of run 1 of the axis's column; its id.
    std::string ConnectRun1(const std::string& id, const std::string& axisId, const QUuid& column)
    {
        return ConnectRun(id, axisId, column, 1);
    }
    std::string ConnectRun(const std::string& id, const std::string& axisId, const QUuid& column, int run)
    {
        const JsonValue connected =
            AskView(id, R"("Function":4,"RunNumber":)" + std::to_string(run) + R"(,"SpecialRunNumber":0,"AxisID":")" +
                            axisId + R"(","MeasurementID":")" + IdText(column) + "\"");
        EXPECT_TRUE(connected.IsObject() && connected.AsObject().count("DataInterfaceID"));
        return connected.IsObject() && connected.AsObject().count("DataInterfaceID")
                   ? connected.AsObject().at("DataInterfaceID").AsString()
                   : "";
    }
    // A typed column with rows in run 1.
    QUuid UserColumn(const QString& name)
    {
        QUuid euid;
        OnEngine([&] {
            ZData::IDataMeasurement* column =
                GraphTestSupport::MakeUserColumn(*ZData::IRepository::Instance(), name, {1.0, 2.0, 3.0, 4.0});
            ASSERT_NE(column, nullptr);
            euid = column->GetEUID();
        });
        return euid;
    }

    // The newest run of the experiment: the one recorded last, or being
    // recorded. Earlier tests of the process may have recorded others.
    int LatestRun()
    {
        int latest = 0;
        OnEngine([&] {
            for (int run : ZExperimentControl::Instance()->GetRunNumbers())
                latest = std::max(latest, run);
        });
        return latest;
    }

    Drosk::ISensor* Sound()
    {
        Drosk::ISensor* sensor = nullptr;
        OnEngine([&] { sensor = QuarvoHardware::Instance()->FindSensorById(kSoundSensorId); });
        return sensor;
    }
    // The sound sensor's first measurement: its column's EUID and unit.
    Drosk::IMeasurement* SoundMeasurement()
    {
        Drosk::IMeasurement* measurement = nullptr;
        OnEngine([&] {
            if (Drosk::ISensor* sound = QuarvoHardware::Instance()->FindSensorById(kSoundSensorId))
                measurement = sound->GetMeasurements().front();
        });
        return measurement;
    }
    int ColumnUnit(const QUuid& euid)
    {
        int unit = 0;
        OnEngine([&] {
            if (ZData::IDataSource* column = ZData::IRepository::Instance()->GetDataSource(euid))
                unit = column->GetDataToken().GetUnitType();
        });
        return unit;
    }
    void ShowSoundOnYAxis(const std::string& id)
    {
        const QUuid column = SoundMeasurement()->GetUuid();
        ShowOnYAxis(id, column, ColumnUnit(column));
    }

    QuarvoTriggerState& FrameMode()
    {
        return dynamic_cast<QuarvoTriggerState&>(*QuarvoHardware::Instance()->GetFrameMode());
    }
};

}  // namespace ScopeTestSupport
