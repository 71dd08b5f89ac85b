// A block of base64 value records written into a data set from the page:
// the first 6 bytes give the first index (2 bytes), the count (3 bytes) and
// whether the independent block comes too (1 byte); the rest is the text.
// Whatever they say, the write answers a code and stays inside the mapping.
#include <cstdint>

#include "fuzz/data/DataSetWorkout.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6 || size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const unsigned first = data[0] | (data[1] << 8);
    const unsigned count = data[2] | (data[3] << 8) | (data[4] << 16);
    const bool withIndependent = (data[5] & 1) != 0;
    const QByteArray text(reinterpret_cast<const char*>(data + 6), static_cast<int>(size - 6));
    TestSupport::FakeDataSetContainer owner;
    const std::unique_ptr<ZDataSet> dataSet = FuzzSupport::MakeStoredDataSet(owner, 8);
    dataSet->WriteEncodedBlock(first, count, withIndependent, text);
    FuzzSupport::WorkOut(*dataSet);
    return 0;
}
