#pragma once

// A back end over the program's own libraries (the library shim with the
// real hardware manager in timer mode, the repository, the calculator, the
// parameter manager and the experiment controller), the shipped datasheets
// and the built-in sensors the engine start restores.
#include "app/support/BackEndFixture.h"

#include "app/engine/DataEngineLibraries.h"
#include "data/storage/StagingFolder.h"
#include "support/ShippedResources.h"

#include <string>

namespace AppTestSupport {

class RealLibrariesFixture : public BackEndFixture {
protected:
    std::unique_ptr<IDataEngineLibraries> MakeLibraries() override
    {
        EXPECT_TRUE(TestSupport::CopyShippedResources(SensorsFolder()));
        return std::make_unique<DataEngineLibraries>();
    }
    void SetUp() override
    {
        BackEndFixture::SetUp();
        OnEngine([this] { ASSERT_TRUE(m_controller->IsEngineStarted()); });
    }

    JsonValue Ask(const std::string& method, const std::string& params = "{}")
    {
        return m_page->AskResult("DataEngineHandler", method, params);
    }
    // The result's member; null when the result is no object or lacks it.
    static JsonValue Member(const JsonValue& result, const std::string& key)
    {
        if (!result.IsObject() || !result.AsObject().contains(key))
            return JsonValue();
        return result.AsObject().at(key);
    }

    static std::string Text(const JsonValue& value)
    {
        std::string out;
        WriteJson(value, out);
        return out;
    }

    TestSupport::StagingFolder m_staging;
};

}  // namespace AppTestSupport
