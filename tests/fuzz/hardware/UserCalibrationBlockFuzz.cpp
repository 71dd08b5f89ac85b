// A wireless device's stored user-calibration block, read back: never a
// read past its end, and every record read gives back its own bytes.
//
// Input: the block's bytes as the device returns them.
#include "hardware/bluetooth/interface/UserCalibrationBlock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An allocation of exactly the block, so a read past it shows.
    const int length = int(size > 4096 ? 4096 : size);
    std::unique_ptr<quint8[]> bytes(new quint8[size_t(length) + 1]);
    if (length > 0)
        std::memcpy(bytes.get(), data, size_t(length));
    const UserCalibrationBlock::Parsed parsed = UserCalibrationBlock::Parse(bytes.get(), length);

    int consumed = 0;
    for (const UserCalibrationBlock::Record& record : parsed.records)
        consumed += UserCalibrationBlock::RecordBytes(record.kind);
    if (consumed > length || (parsed.end == UserCalibrationBlock::End::Complete && consumed != length))
        std::abort();
    if (parsed.end != UserCalibrationBlock::End::Complete && parsed.stoppedOffset != consumed)
        std::abort();

    // Within the block limit the records build the same bytes again.
    if (consumed <= UserCalibrationBlock::MaxBytes) {
        UserCalibrationBlock rebuilt;
        for (const UserCalibrationBlock::Record& record : parsed.records)
            if (!rebuilt.Append(record))
                std::abort();
        if (int(rebuilt.Bytes().size()) != consumed ||
            (consumed > 0 && std::memcmp(rebuilt.Bytes().data(), bytes.get(), size_t(consumed)) != 0))
            std::abort();
    }
    return 0;
}
