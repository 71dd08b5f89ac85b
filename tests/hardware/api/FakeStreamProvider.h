/*
 * Names a stream provider for tests that adds nothing to Drosk::IDataStreamProvider.
 */
#pragma once

#include "hardware/api/IDataStreamProvider.h"

namespace TestSupport {

class FakeStreamProvider : public Drosk::IDataStreamProvider {};

}  // namespace TestSupport
