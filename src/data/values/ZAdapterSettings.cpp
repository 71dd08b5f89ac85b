#include "data/values/ZAdapterSettings.h"

#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

namespace {

// The adapter types and ranks these requests ask for.
struct AdapterSlot {
    int adapterType;
    int rank;
};
constexpr AdapterSlot QuickCalculation{1006, 75};
constexpr AdapterSlot Smoothing{1010, 49};
constexpr AdapterSlot PreviewFixedValue{1013, 1};
constexpr AdapterSlot PreviewFixedLength{1014, 2};
constexpr AdapterSlot PreviewSlidingWindow{1015, 3};
constexpr AdapterSlot PreviewFixedString{1016, 4};

ZAdapterSettings MakeAddOrChange(AdapterSlot slot, QVariant first, QVariant second = QVariant(0.0),
                                 QVariant third = QVariant())
{
    ZAdapterSettings settings;
    settings.action = ZAdapterSettings::AddOrChange;
    settings.adapterType = slot.adapterType;
    settings.rank = slot.rank;
    settings.first = std::move(first);
    settings.second = std::move(second);
    settings.third = std::move(third);
    return settings;
}

}  // namespace

const ZAdapterSettings ZAdapterSettings::Null;

ZAdapterSettings ZAdapterSettings::MakeRemoveRequest(int adapterType)
{
    ZAdapterSettings settings;
    settings.action = Remove;
    settings.adapterType = adapterType;
    return settings;
}

ZAdapterSettings ZAdapterSettings::MakeSmoothingRequest(int points)
{
    return MakeAddOrChange(Smoothing, points);
}

ZAdapterSettings ZAdapterSettings::MakeQuickCalcRequest(int parameter)
{
    return MakeAddOrChange(QuickCalculation, parameter);
}

ZAdapterSettings ZAdapterSettings::MakePreviewFixedValueRequest(unsigned a, unsigned b, const ZDataValue& value)
{
    return MakeAddOrChange(PreviewFixedValue, a, b, value.ToDouble());
}

ZAdapterSettings ZAdapterSettings::MakePreviewFixedLengthRequest(unsigned a, double x)
{
    return MakeAddOrChange(PreviewFixedLength, a, x);
}

ZAdapterSettings ZAdapterSettings::MakePreviewSlidingWindowRequest(unsigned a, unsigned b)
{
    return MakeAddOrChange(PreviewSlidingWindow, a, b);
}

ZAdapterSettings ZAdapterSettings::MakePreviewFixedStringRequest(unsigned a, unsigned b, const ZStringDataValue& text)
{
    return MakeAddOrChange(PreviewFixedString, a, b, text.GetText());
}
