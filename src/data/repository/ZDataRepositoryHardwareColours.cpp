/*
 * When an interface of the one kind handled here switches between subtypes 1 and 2, its sensors'
 * columns change between red and blue. The columns are gathered through the hardware measurement
 * behind each live sensor column, then checked as one group, and written only after that, so
 * either the whole group changes colour or none of it does.
 */
#include "data/repository/ZDataRepository.h"

#include "core/support/ColorValue.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/repository/IHardwareColumns.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"

namespace {

// The interface kind whose subtype goes with its sensors' colour: subtype 1
// red, subtype 2 blue.
constexpr int SubtypedInterfaceType = 1029;
constexpr ColorValue SubtypeOneColour = 0xFFFF0000;
constexpr ColorValue SubtypeTwoColour = 0xFF0000FF;

// The colour the columns take, or nothing when the switch keeps theirs.
bool NewSubtypeColour(int oldSubtype, int newSubtype, ColorValue common, ColorValue& colour)
{
    // Switch and present colour must both fit: going from 1 to 2 turns 0xFFFF0000 into 0xFF0000FF,
    // while a change from 1 to 3, or a column of another colour, returns false and leaves the
    // colour argument as it was.
    if (oldSubtype == 1 && newSubtype == 2 && common == SubtypeOneColour)
        colour = SubtypeTwoColour;
    else if (oldSubtype == 2 && newSubtype == 1 && common == SubtypeTwoColour)
        colour = SubtypeOneColour;
    else
        return false;
    return true;
}

}  // namespace

void ZDataRepository::RecolourInterfaceColumns(const Drosk::IInterface* interface, int oldSubtype, int newSubtype)
{
    if (interface == nullptr || interface->GetType() != SubtypedInterfaceType || oldSubtype == 0 ||
        m_hardwareColumns == nullptr)
        return;
    QList<ZDataMeasurement*> columns;
    for (ZDataSource* source : LiveSensorColumns()) {
        const Drosk::IMeasurement* measurement = m_hardwareColumns->GetHardwareMeasurement(source);
        const Drosk::ISensor* sensor = measurement != nullptr ? measurement->GetSensor() : nullptr;
        auto* column = dynamic_cast<ZDataMeasurement*>(source);
        if (column != nullptr && sensor != nullptr && sensor->GetInterface() == interface)
            columns.append(column);
    }
    // Taking the first column below needs a list that is not empty.
    if (columns.isEmpty())
        return;
    // Only a colour nobody chose and no data shows yet follows the subtype.
    const ColorValue common = columns.first()->GetPreferredColor();
    for (const ZDataMeasurement* column : columns) {
        if (column->HasData() || !column->GetUsePreferredColor() || column->GetPreferredColor() != common)
            return;
    }
    ColorValue colour = common;
    if (!NewSubtypeColour(oldSubtype, newSubtype, common, colour))
        return;
    for (ZDataMeasurement* column : columns)
        column->SetPreferredColor(colour);
}
