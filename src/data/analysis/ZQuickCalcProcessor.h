#pragma once

#include "data/values/ZDataResultCode.h"

#include <memory>

class ZDataValue;

// One fixed operation of a quick calculation: a forward transform applied
// to the values read and its inverse applied to the values written, both in
// place. They change only a valid real number (the squaring reads also an
// imaginary one) and leave any other value as it was.
//
// This base is the default: it changes nothing and answers InvalidValue
// (12), so that single-value reads of a column without an operation say so.
class ZQuickCalcProcessor {
public:
    virtual ~ZQuickCalcProcessor() = default;

    virtual int GetType() const { return -1; }
    virtual ZDataResultCode Apply(ZDataValue& value) const;
    virtual ZDataResultCode Unapply(ZDataValue& value) const;

    // The shared default that adapters without an operation point to;
    // never deleted.
    static ZQuickCalcProcessor* Default();
    // A new processor of the type code (1 to 7, 9, 10); null for the others,
    // which take the default.
    static std::unique_ptr<ZQuickCalcProcessor> Create(int type);
};
