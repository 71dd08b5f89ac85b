#pragma once

#include <QtCore/QtGlobal>

// Where a device family keeps the unique ID by which the firmware manager
// recognises it after a switch into its boot loader.
struct UniqueIdPlace {
    enum Kind {
        // The family keeps none: reading gives 0, writing fails.
        None,
        // Four bytes of device memory.
        Memory,
        // The flash word; it takes an ID only while erased.
        Flash,
        ExternalMemory,
        // The device's ID block: the ID little-endian and 12 zero bytes.
        IdBlock,
        // The family needs no ID: writing succeeds without a request.
        NothingToWrite,
    };
    Kind kind = None;
    quint32 address = 0;
};

// What the device reported of itself that decides the place: the first
// character of its device-information text, its major version and a
// generation (the hardware generation when reading, component 0's when
// writing).
struct UniqueIdDeviceFacts {
    char mode = '\0';
    int major = 0;
    int generation = 0;
};

UniqueIdPlace UniqueIdReadPlace(int productId, const UniqueIdDeviceFacts& facts);
UniqueIdPlace UniqueIdWritePlace(int productId, const UniqueIdDeviceFacts& facts);

// A new unique ID from the millisecond tick: (tick << 8) | a process-wide
// counter's low byte, never 0 (which means none).
quint32 MakeUniqueId(quint32 tickMs);
