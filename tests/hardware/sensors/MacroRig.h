/*
 * Builds one sensor from XML attribute text and keeps what its macros deliver, so that tests can
 * compare whole series of samples. Add creates a measurement, its macro and a recorder; Link then
 * joins the macros into the list, and Process feeds that list raw bytes. Results come back through
 * the measurement's event to DeliveryRecorder, whose copies stay readable after the event has
 * returned. The order is Add, then Link, then Process.
 */
#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/sensors/MacroSamplePair.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoMacroList.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <initializer_list>
#include <map>
#include <vector>

namespace TestSupport {

// Every delivery of one measurement (or every record of its current-value
// event): each call's pairs, copied while the event is raised.
class DeliveryRecorder : public ZEventHandlerHost {
public:
    using SampleEvent = ZEvent<Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs&> Drosk::IDataStreamProvider::*;

    // The handler is bound to this object's address, so a recorder must stay where it was built.
    // MacroRig therefore holds it behind a unique_ptr.
    explicit DeliveryRecorder(QuarvoMeasurement& measurement, SampleEvent event = &Drosk::IDataStreamProvider::NewData)
    {
        (measurement.*event).AddHandler(
            ZTwoArgDelegate<DeliveryRecorder, DeliveryRecorder, Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs&>(
                this, &DeliveryRecorder::OnNewData));
    }

    std::vector<std::vector<MacroSamplePair>> calls;
    // Where each call's records lay, to see that they point into storage.
    std::vector<const double*> addresses;

    std::vector<MacroSamplePair> All() const
    {
        std::vector<MacroSamplePair> all;
        for (const auto& call : calls)
            all.insert(all.end(), call.begin(), call.end());
        return all;
    }
    std::vector<double> Values() const
    {
        std::vector<double> values;
        for (const MacroSamplePair& pair : All())
            values.push_back(pair.value);
        return values;
    }
    std::vector<double> Times() const
    {
        std::vector<double> times;
        for (const MacroSamplePair& pair : All())
            times.push_back(pair.time);
        return times;
    }

private:
    void OnNewData(Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs& args)
    {
        // count is a number of pairs, not of doubles: pair i lies at 2 * i and 2 * i + 1, so a
        // count of 3 reads indices 0 to 5. A count of 0 still adds an empty call.
        std::vector<MacroSamplePair> pairs;
        for (int i = 0; i < args.count; ++i)
            pairs.push_back({args.samples[2 * i], args.samples[2 * i + 1]});
        calls.push_back(pairs);
        addresses.push_back(args.samples);
    }
};

// One sensor with measurements built from Measurement elements, its macro
// list, and a recorder on every measurement.
class MacroRig {
public:
    explicit MacroRig(int sensorId = 1) : sensor(sensorId) {}

    // attributes: the element's attributes as XML text, e.g.
    // Type="RawAnalog" DataSize="2".
    QuarvoMeasurement& Add(int id, const QString& attributes, const MeasurementMacroServices& services = {})
    {
        // The sensor receives the measurement before the macro is created, because some kinds set
        // themselves up by the sensor's id. Use a new id for each call: emplace would keep the
        // first recorder of a repeated one.
        QuarvoMeasurement* measurement = sensor.AddMeasurement(std::make_unique<QuarvoMeasurement>(id));
        measurement->SetMacro(CreateMeasurementMacro(Element(attributes), measurement, services));
        recorders.emplace(id, std::make_unique<DeliveryRecorder>(*measurement));
        return *measurement;
    }

    bool Link() { return LinkMacroList(list, sensor.GetMeasurementList(true)); }

    // The id must have been added already; nothing is checked here, whereas Deliveries throws
    // std::out_of_range for an unknown id.
    QuarvoMeasurementMacro& Macro(int id) { return *sensor.FindMeasurementById(id)->GetMacro(); }
    DeliveryRecorder& Deliveries(int id) { return *recorders.at(id); }

    // The default period is a power of two, so sample times such as 7 * 0.125 = 0.875 are exact
    // doubles.
    void Process(std::initializer_list<quint8> bytes, double period = 0.125, double start = 0.0, bool logged = false)
    {
        const std::vector<quint8> data(bytes);
        list.ProcessPacket(data.data(), static_cast<int>(data.size()), period, start, logged);
    }

    static QDomElement Element(const QString& attributes)
    {
        // Shared by all calls: the next call replaces the content, so finish with one element
        // before asking for another.
        static QDomDocument document;
        document.setContent(QStringLiteral("<Measurement %1/>").arg(attributes));
        return document.documentElement();
    }

    // Members are destroyed in reverse order, so the recorders go before the list and the sensor.
    QuarvoSensor sensor;
    QuarvoMacroList list;
    std::map<int, std::unique_ptr<DeliveryRecorder>> recorders;
};

}  // namespace TestSupport
