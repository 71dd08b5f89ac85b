#pragma once

#include <QtCore/QMap>
#include <QtCore/QUuid>

namespace ZData {
class IDataBundle;
}

// How the rows of a bundle over live inputs follow one another in time: the
// interval between aligned rows and the sample period they are taken at, in
// seconds.
struct BundleTimeSync {
    double interval = 0.0;
    double samplePeriod = 0.0;
};

// The time synchronisations of bundles over live inputs, by bundle id. One
// is made when first asked for, from the slowest live input's sample period
// (aligned rows cannot come faster), and kept until dropped, so that a
// bundle's interval stays what its first storages were made for.
//
// Data-engine thread only.
class BundleTimeSyncs {
public:
    // Null for null, and while no input of the bundle is live with a period
    // above 0.
    static const BundleTimeSync* Find(ZData::IDataBundle* bundle);
    static void Remove(ZData::IDataBundle* bundle);

private:
    static QMap<QUuid, BundleTimeSync>& Kept();
};
