#pragma once

#include "hardware/bluetooth/QuarvoBLEDriver.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace HardwareTestSupport {

// A wireless sensor's probe as records by tag: reads answer what was stored
// (or written), writes store, and each command can be made to fail.
class FakeBLEDriver final : public QuarvoBLEDriver {
public:
    bool ReadNvr(int recordTag, quint8* buffer, int maxBytes, int* count) override
    {
        ++reads;
        const auto record = records.find(recordTag);
        if (readFails || record == records.end())
            return false;
        const int copied = std::min(maxBytes, int(record->second.size()));
        std::memcpy(buffer, record->second.data(), size_t(copied));
        *count = copied;
        return true;
    }
    bool WriteNvr(int recordTag, const quint8* bytes, int length) override
    {
        ++writes;
        if (writeFails)
            return false;
        std::vector<quint8>& record = records[recordTag];
        record.assign(bytes, bytes + length);
        if (corruptsWrites)
            record.back() ^= 0xFF;
        return true;
    }
    bool WriteOdoCapCoefficients(const OdoCapCoefficients& values) override
    {
        capCoefficients.push_back(values);
        return !writeFails;
    }

    std::map<int, std::vector<quint8>> records;
    std::vector<OdoCapCoefficients> capCoefficients;
    bool readFails = false;
    bool writeFails = false;
    // The probe keeps another last byte than it was sent.
    bool corruptsWrites = false;
    int reads = 0;
    int writes = 0;
};

}  // namespace HardwareTestSupport
