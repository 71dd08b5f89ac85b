#pragma once

#include <QtCore/QVariant>

class ZDataValue;
class ZStringDataValue;

// Describes one adapter of a chain without handing out the adapter: consumers
// ask for an adapter to be added, changed or removed with it, and every
// adapter describes itself in it. The parameters keep the QVariant type they
// were given (int, unsigned int, double or QString); what they mean depends on
// the adapter type.
struct ZAdapterSettings {
    enum Action : int {
        None = 0,  // how an adapter describes itself
        Add = 1,
        Remove = 2,
        Change = 3,
        AddOrChange = 4,
    };

    int action = None;
    int adapterType = 0;
    int rank = 0;  // orders the chain
    QVariant first = QVariant(0.0);
    QVariant second = QVariant(0.0);
    QVariant third;

    // The null value: what the settings query answers for an adapter type
    // that a chain does not hold.
    static const ZAdapterSettings Null;

    static ZAdapterSettings MakeRemoveRequest(int adapterType);
    static ZAdapterSettings MakeSmoothingRequest(int points);
    static ZAdapterSettings MakeQuickCalcRequest(int parameter);
    // The third parameter is the value as a double (NaN for an imaginary one).
    static ZAdapterSettings MakePreviewFixedValueRequest(unsigned a, unsigned b, const ZDataValue& value);
    static ZAdapterSettings MakePreviewFixedLengthRequest(unsigned a, double x);
    static ZAdapterSettings MakePreviewSlidingWindowRequest(unsigned a, unsigned b);
    static ZAdapterSettings MakePreviewFixedStringRequest(unsigned a, unsigned b, const ZStringDataValue& text);
};
