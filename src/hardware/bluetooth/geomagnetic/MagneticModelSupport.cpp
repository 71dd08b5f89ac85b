/*
 * Supports the magnetic model with its constants, its height conversion, its date arithmetic and
 * its numbered messages. MAG_InitDefaults must run first, since the height conversion reads the
 * grid layout it sets. MAG_GeoidToEllipsoidHeight brings a position into the grid's range and adds
 * the height interpolated from the four surrounding grid points. MAG_DecimalYear turns a calendar
 * date into the fractional year in which the model's yearly change is counted. Failures come back
 * as false, with a warning in the log.
 */
#include "hardware/bluetooth/geomagnetic/MagneticModel.h"

#include <QtCore/QDebug>

#include <cmath>
#include <iterator>

namespace {

// A century is a leap year only when 400 divides it: 2000 is one, 1900 is not.
bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table unchecked; MAG_DecimalYear tests it before
// calling.
int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// The geoid height in metres at the position, bilinear between the four
// grid heights around it; false outside the grid.
bool GeoidHeight(const MagGeoid& geoid, double latitude, double longitude, double& height)
{
    if (!geoid.initialised || !geoid.heights) {
        MAG_PrintError(5);
        return false;
    }
    if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 360) {
        MAG_PrintError(17);
        return false;
    }
    // Columns run east from longitude 0, so western longitudes wrap: -90 becomes 270, which at 4
    // points per degree is column 1080.
    const double offsetX = (longitude < 0 ? longitude + 360 : longitude) * geoid.scaleFactor;
    // Rows run south from the north pole: latitude 90 is row 0 and -90 is row 720.
    const double offsetY = (90 - latitude) * geoid.scaleFactor;
    long column = static_cast<long>(std::floor(offsetX));
    // Longitude 360 falls exactly on the last column, which has no right neighbour. Stepping back
    // to 1439 makes dx 1, so the last column's value is still the one used. The south pole's row
    // is treated the same way.
    if (column + 1 == geoid.numberOfColumns)
        --column;
    long row = static_cast<long>(std::floor(offsetY));
    if (row + 1 == geoid.numberOfRows)
        --row;
    // The lower right of the four points has the highest index. With the default grid that is at
    // most 720 * 1441 + 1440 = 1038960, the last of the 1038961 heights.
    if (column < 0 || row < 0 || column + 1 >= geoid.numberOfColumns || row + 1 >= geoid.numberOfRows
        || (row + 1) * geoid.numberOfColumns + column + 1 >= geoid.numberOfHeights) {
        MAG_PrintError(17);
        return false;
    }
    const float* upper = geoid.heights + row * geoid.numberOfColumns + column;
    const float* lower = upper + geoid.numberOfColumns;
    const double dx = offsetX - column;
    const double dy = offsetY - row;
    const double upperHeight = upper[0] + dx * (upper[1] - upper[0]);
    const double lowerHeight = lower[0] + dx * (lower[1] - lower[0]);
    height = upperHeight + dy * (lowerHeight - upperHeight);
    return true;
}

} // namespace

// Lengths are in kilometres. The grid's heights and its initialised flag are not touched here, and
// GeoidHeight refuses to work until both are set.
void MAG_InitDefaults(MagEllipsoid& ellipsoid, MagGeoid& geoid)
{
    ellipsoid.a = 6378.137;
    ellipsoid.b = 6356.7523142;
    ellipsoid.flattening = 1 / 298.257223563;
    // From the axes, as the model's reference formulation does (the
    // flattening would give a slightly different value).
    ellipsoid.eccentricity = std::sqrt(1 - (ellipsoid.b * ellipsoid.b) / (ellipsoid.a * ellipsoid.a));
    ellipsoid.eccentricitySquared = ellipsoid.eccentricity * ellipsoid.eccentricity;
    ellipsoid.referenceRadius = 6371.2;

    // Four points per degree with both ends included: 360 * 4 + 1 columns and 180 * 4 + 1 rows,
    // whose product is numberOfHeights.
    geoid.numberOfColumns = 1441;
    geoid.numberOfRows = 721;
    geoid.headerItems = 6;
    geoid.scaleFactor = 4;
    geoid.numberOfHeights = 1038961;
    geoid.useGeoid = true;
}

// On failure heightAboveEllipsoid keeps its old value.
bool MAG_GeoidToEllipsoidHeight(MagGeodetic& position, const MagGeoid& geoid)
{
    if (!geoid.useGeoid) {
        position.heightAboveEllipsoid = position.heightAboveGeoid;
        return true;
    }
    if (!std::isfinite(position.latitude) || !std::isfinite(position.longitude)) {
        qWarning("MAG_GeoidToEllipsoidHeight: the position is not a number");
        return false;
    }
    // Reduced once into (0, 360]: stepping down by 360 never ends for a
    // huge latitude.
    double colatitude = std::fabs(90 - position.latitude);
    if (colatitude > 360) {
        colatitude = std::fmod(colatitude, 360.0);
        if (colatitude == 0.0)
            colatitude = 360.0;
    }
    double longitude = position.longitude;
    if (colatitude > 180) {
        colatitude -= 180;
        longitude += 180;
    }
    const double latitude = 90 - colatitude;
    // A single turn is enough for 370, which becomes 10. A longitude still outside -180 to 360
    // after it is refused by GeoidHeight.
    if (longitude > 360)
        longitude -= 360;
    if (longitude < -180)
        longitude += 360;
    double height = 0.0;
    if (!GeoidHeight(geoid, latitude, longitude, height))
        return false;
    // The grid holds metres, the position kilometres.
    position.heightAboveEllipsoid = position.heightAboveGeoid + height / 1000;
    return true;
}

bool MAG_DecimalYear(MagDate& date)
{
    // Month 0 stands for a bare year; the day is then ignored.
    if (date.month == 0) {
        date.decimalYear = date.year;
        return true;
    }
    if (date.month < 1 || date.month > 12) {
        qWarning("\nError: The Month entered is invalid, valid months are '1 to 12'\n");
        return false;
    }
    const int monthDays = DaysInMonth(date.year, date.month);
    if (date.day < 1 || date.day > monthDays) {
        qWarning("\nThe number of days in month %d is %d\n", date.month, monthDays);
        qWarning("\nError: The day entered is invalid\n");
        return false;
    }
    int dayOfYear = date.day;
    for (int month = 1; month < date.month; ++month)
        dayOfYear += DaysInMonth(date.year, month);
    // The first of January gives the whole year exactly. The first of March 2024 is day 61, so the
    // result is 2024 + 60 / 366, about 2024.164.
    date.decimalYear = date.year + (dayOfYear - 1) / (IsLeapYear(date.year) ? 366.0 : 365.0);
    return true;
}

// Numbers start at 1 and follow the order of the table, so a message inserted in the middle would
// renumber the later ones. An unknown number prints nothing.
void MAG_PrintError(int number)
{
    static const char* const messages[] = {
        "\nError allocating in MAG_LegendreFunctionMemory.\n",
        "\nError allocating in MAG_AllocateModelMemory.\n",
        "\nError allocating in MAG_InitializeGeoid\n",
        "\nError in setting default values.\n",
        "\nError initializing Geoid.\n",
        "\nError opening WMM.COF\n.",
        "\nError opening WMMSV.COF\n.",
        "\nError reading Magnetic Model.\n",
        "\nError printing Command Prompt introduction.\n",
        "\nError converting from geodetic co-ordinates to spherical co-ordinates.\n",
        "\nError in time modifying the Magnetic model\n",
        "\nError in Geomagnetic\n",
        "\nError printing user data\n",
        "\nError allocating in MAG_SummationSpecial\n",
        "\nError allocating in MAG_SecVarSummationSpecial\n",
        "\nError in opening EGM9615.BIN file\n",
        "\nError: Latitude OR Longitude out of range in MAG_GetGeoidHeight\n",
        "\nError allocating in MAG_PcupHigh\n",
        "\nError allocating in MAG_PcupLow\n",
        "\nError opening coefficient file\n",
        "\nError: UnitDepth too large\n",
        "\nYour system needs Big endian version of EGM9615.BIN.  \n"
        "Get the big-endian geoid file from the model's publisher.\n"
        "Replace the existing EGM9615.BIN file with the downloaded one\n",
    };
    if (number >= 1 && number <= static_cast<int>(std::size(messages)))
        qWarning("%s", messages[number - 1]);
}
