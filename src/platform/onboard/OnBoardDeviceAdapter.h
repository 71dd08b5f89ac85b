#pragma once

#include <QtCore/QtGlobal>

#include <vector>

namespace Platform {

// One built-in sensor of the computer as the on-board interface drives it:
// started with a sample period, it hands out fixed-size sample records, one
// per elapsed period. Records are little-endian; their layout belongs to the
// adapter (see OnBoardSignalSources.h for the Linux ones). Used on the
// hardware library's thread only.
class OnBoardDeviceAdapter {
public:
    virtual ~OnBoardDeviceAdapter() = default;

    // Bytes in one sample record.
    virtual int RecordSize() const = 0;
    // Begins a new series: the next record is sample 0 at the start time.
    virtual void Start(double samplePeriodSeconds) = 0;
    virtual void Stop() = 0;
    // Replaces the contents with the whole records ready now; false, and
    // empty, when there are none. The storage is reused from call to call.
    virtual bool ReadSamples(std::vector<quint8>& records) = 0;
    // Lets go of the platform device; the owner deletes the adapter later.
    virtual void Close() = 0;

    // ---- The sound adapter ----
    virtual void Reopen() {}
    // The platform has a sound device this adapter can (re)connect to.
    virtual bool IsOpen() const { return false; }
    virtual void SetOptions(int /*options*/) {}
    // A scope view's sampling: the period and post-trigger length in
    // seconds, then how the trigger fires and at which level.
    virtual void SetScopeTiming(double /*periodSeconds*/, double /*postTriggerSeconds*/) {}
    virtual void SetScopeTrigger(int /*triggerMode*/, double /*threshold*/) {}

    // ---- The adapter whose sensor can be absent ----
    virtual bool IsSensorPresent() const { return true; }
};

}  // namespace Platform
