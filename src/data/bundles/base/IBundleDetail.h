#pragma once

#include "core/events/ZEvent.h"
#include "data/bundles/base/ZBundleEventArgs.h"

#include <QtCore/QUuid>

#include <functional>

class ZDataInput;

namespace ZData {
class IDataBundle;
}

// The inside view of a bundle for those that work with its inputs directly
// (calculated columns, the repository): its inputs, its master and the read
// face of the same bundle.
class IBundleDetail {
public:
    // The alignment was reset; raised only when it has subscribers.
    ZEvent<IBundleDetail&, ZAlignmentResetEventArgs&> AlignmentReset;
    // The bundle is being destroyed; raised only when it has subscribers.
    ZEvent<IBundleDetail&, ZNullTypelist> Destroyed;

    virtual QUuid GetBundleId() const = 0;
    virtual int GetInputCount() const = 0;
    // Null for a bad index.
    virtual ZDataInput* GetInput(int i) const = 0;
    // Recomputes the mode in force and the master; answers the start offset
    // of the master's data set (of the own independent input's without a
    // master; 1.0 with neither).
    virtual double PrepareMaster() = 0;
    // The sample period of the master's data set, else of the own
    // independent input's; 0 when neither reports one.
    virtual double GetMasterPeriod() const = 0;
    // 0 one-dimensional, 1 two-dimensional, 2 n-dimensional, 3 FFT, 4 curve
    // fit, 5 histogram.
    virtual int GetBundleKind() const = 0;
    virtual void SetBurstMode(int mode) = 0;
    virtual int GetBurstMode() const = 0;
    // The kind's read face of this bundle.
    virtual ZData::IDataBundle* GetDataBundle() = 0;
    // Runs a change that someone outside the bundle makes to an input's
    // adapter chain (adding, removing or deleting an adapter) while no
    // statistics worker of the bundle reads a chain; the workers start again
    // once the change is made.
    virtual void ChangeAdapterChain(ZDataInput& input, const std::function<void()>& change) = 0;

protected:
    ~IBundleDetail() = default;
};
