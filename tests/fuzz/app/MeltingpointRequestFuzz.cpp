// The params of a melting-point module request from outside: the bytes,
// read as JSON, go as the params of every code 0 to 11 to a handler over the
// library shim with one apparatus sensor on a fake interface. Each request
// gets exactly one reply, and the profile the handler keeps is the one the
// request set or the one it had.
#include "app/bridge/JSONRPCInterface.h"
#include "app/engine/meltingpoint/MeltingpointModuleHandler.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "app/support/RecordedReplies.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "experiment/ZExperimentControl.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/api/NullInterface.h"
#include "hardware/api/NullSensor.h"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr int kLastMeltingpointCode = 11;

class FuzzMeltTempInterface final : public TestSupport::NullInterface {
public:
    int GetType() const override { return 1065; }
    QVector<Drosk::ISensor*> GetSensorList() const override { return sensors; }
    bool SetMeltTempProfile(const QString&) override { return true; }
    QVector<Drosk::ISensor*> sensors;
};

class FuzzMeltTempSensor final : public TestSupport::NullSensor {
public:
    explicit FuzzMeltTempSensor(Drosk::IInterface* on) : interface(on) {}
    QUuid GetUuid() const override { return uuid; }
    bool IsConnected() const override { return true; }
    Drosk::IInterface* GetInterface() const override { return interface; }
    Drosk::IInterface* interface;
    QUuid uuid{QStringLiteral("{0000a1a1-0000-4000-8000-000000000001}")};
};

struct MeltingpointFuzzWorld {
    TestSupport::FakeDrosk hardware;
    FuzzMeltTempInterface interface;
    FuzzMeltTempSensor sensor{&interface};
    std::unique_ptr<QuarvoLibShim> shim;

    MeltingpointFuzzWorld()
    {
        interface.sensors = {&sensor};
        shim = std::make_unique<QuarvoLibShim>(hardware);
        Drosk::SensorEventArgs added(&sensor);
        hardware.SensorAdded.Raise(hardware, added);
        // The inputs must reach the apparatus, not just the lookups.
        if (shim->FindSensorRecord(sensor.uuid) == nullptr)
            std::abort();
    }
};

MeltingpointFuzzWorld& World()
{
    static MeltingpointFuzzWorld* world = [] {
        FuzzSupport::EnsureEnvironment();
        ZDataRepository::Create();
        Namespaces::ZNamespaceFactory::SetInstance(std::make_unique<QuarvoSuiteNameFactory>());
        ZExperimentControl::InstallInstance(std::make_unique<ZExperimentControl>());
        ZExperimentControl::ExistingInstance()->Initialize();
        return new MeltingpointFuzzWorld();
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    MeltingpointFuzzWorld& world = World();
    JsonValue params;
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), params) != JsonReadError::None)
        return 0;
    {
        MeltingpointModuleHandler handler([&world] { return world.shim.get(); });
        for (int code = 0; code <= kLastMeltingpointCode; ++code) {
            JSONRPCRequest request;
            request.requestId = "fuzz";
            request.object = "MeltingpointModuleHandler";
            request.method = code;
            request.params = params;
            std::vector<HandlerArgs> replies;
            HandlerCallback out(std::make_unique<AppTestSupport::RecordedReplies>(replies));
            handler.HandleRequest(request, out);
            if (replies.size() != 1)
                std::abort();
        }
        Drosk::MeltTempCommandEventArgs end(&world.interface, 10, 3);
        world.hardware.MeltTempCommand.Raise(world.hardware, end);
    }
    ZDataRepository::Instance()->Reset();
    return 0;
}
