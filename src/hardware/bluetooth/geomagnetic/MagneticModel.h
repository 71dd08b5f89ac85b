#pragma once

#include <memory>
#include <string>
#include <vector>

// The World Magnetic Model: a spherical-harmonic model of the main field with
// linear secular variation, read from the published coefficient files, and
// its synthesis at a point, as the model's technical report formulates it.
// The routines are plain functions over plain records; a failing routine
// logs its numbered message (never on standard output, which carries the
// request channel) and answers 0, false or null.

// Coefficients of one model, index n(n+1)/2 + m for degree n and order m.
struct MagModel {
    double editionDate = 0.0;
    double epoch = 0.0;
    // At most 31 characters.
    std::string modelName;
    // Gauss coefficients in nT and their secular variation in nT per year.
    std::vector<double> g, h, gDot, hDot;
    int maxDegree = 0;
    int maxSecVarDegree = 0;
    // Set by the spherical-harmonic data-format reader only.
    bool secularVariationUsed = false;
    double endDate = 0.0;
};

// WGS 84, with the model's reference radius; lengths in km.
struct MagEllipsoid {
    double a = 0.0;
    double b = 0.0;
    double flattening = 0.0;
    double eccentricitySquared = 0.0;
    double eccentricity = 0.0;
    double referenceRadius = 0.0;
};

// Geoid heights in metres over a grid of 4 cells per degree: rows from
// latitude +90 to -90, columns from longitude 0 to 360 east. The grid is
// the caller's (the program's is EmbeddedGeoid); without the use flag the
// heights above geoid and ellipsoid are equal.
struct MagGeoid {
    int numberOfColumns = 0;
    int numberOfRows = 0;
    int headerItems = 0;
    int scaleFactor = 0;
    long numberOfHeights = 0;
    bool useGeoid = false;
    bool initialised = false;
    const float* heights = nullptr;
};

// Latitude and longitude in degrees, heights in km.
struct MagGeodetic {
    double latitude = 0.0;
    double longitude = 0.0;
    double heightAboveEllipsoid = 0.0;
    double heightAboveGeoid = 0.0;
};

// Geocentric latitude in degrees, radius in km.
struct MagSpherical {
    double longitude = 0.0;
    double geocentricLatitude = 0.0;
    double radius = 0.0;
};

struct MagDate {
    int year = 0;
    int month = 0;
    int day = 0;
    double decimalYear = 0.0;
};

// X north, Y east, Z down, in nT.
struct MagFieldVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Declination D (east positive) and inclination I in degrees; intensities
// in nT.
struct MagElements {
    double declination = 0.0;
    double inclination = 0.0;
    double f = 0.0;
    double h = 0.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Schmidt semi-normalised associated Legendre functions of the sine of the
// geocentric latitude, and their derivatives with respect to latitude.
struct MagLegendre {
    std::vector<double> pcup;
    std::vector<double> dPcup;
};

// Relative radius powers (re / r)^(n + 2) and cos, sin of m times the
// longitude, for n and m from 0 to the degree.
struct MagSphericalArrays {
    std::vector<double> relativeRadiusPower;
    std::vector<double> cosMLambda;
    std::vector<double> sinMLambda;
};

// Working space of one synthesis, sized for a degree once and reused.
struct MagSynthesisSpace {
    MagLegendre legendre;
    MagSphericalArrays arrays;
    std::vector<double> poleLegendre;
};

// The index of the last term of a model of degree n: n(n+1)/2 + n.
long MagTermCount(int degree);
// The highest degree a coefficient file may declare: beyond it the file is
// refused rather than allocated.
constexpr int MagMaxDegree = 1000;

// Reads WMM.COF into models[0], or a spherical-harmonic data-format file
// (first character '%') into up to count models. 1 on success; 0 when the
// file cannot be opened, count is not 1 for a coefficient file, or the file
// gives no usable model.
int MAG_ReadCoefficientFile(const std::string& path, std::vector<std::unique_ptr<MagModel>>& models, int count);
// The number of models read; -1 when the file cannot be opened, -2 on a data
// line before any degree, count + 1 when the file holds more models.
int MAG_ReadShdfModels(const std::string& path, std::vector<std::unique_ptr<MagModel>>& models, int count);

// A model whose four arrays hold terms + 1 zeros; null when the memory
// cannot be had (message 2).
std::unique_ptr<MagModel> MAG_AllocateModelMemory(long terms);
// Sizes the arrays of a synthesis of the degree; false (message 1) when the
// memory cannot be had.
bool MAG_LegendreFunctionMemory(long terms, MagLegendre& legendre);
bool MAG_SphericalArrays(int degree, MagSphericalArrays& arrays);

void MAG_InitDefaults(MagEllipsoid& ellipsoid, MagGeoid& geoid);
// Fills the height above the ellipsoid from the height above the geoid.
bool MAG_GeoidToEllipsoidHeight(MagGeodetic& position, const MagGeoid& geoid);
// Sets date.decimalYear; false for a month outside 0-12 or an invalid day.
bool MAG_DecimalYear(MagDate& date);
void MAG_ToSphericalCoords(const MagEllipsoid& ellipsoid, const MagGeodetic& geodetic, MagSpherical& spherical);
// Moves the model to the decimal year into timed, whose arrays must hold
// the model's terms.
bool MAG_ModelAtDate(const MagDate& date, const MagModel& model, MagModel& timed);
// The field and its elements at the point; space is sized as needed.
bool MAG_ComputeField(const MagEllipsoid& ellipsoid, const MagSpherical& spherical, const MagGeodetic& geodetic,
                      const MagModel& model, MagSynthesisSpace& space, MagElements& elements);

bool MAG_PcupLow(double sinLatitude, int degree, MagLegendre& legendre);
bool MAG_PcupHigh(double sinLatitude, int degree, MagLegendre& legendre);
// The east component at the geographic poles, where dividing by the cosine
// of the latitude fails.
double MAG_SummationSpecial(const MagModel& model, const MagSpherical& spherical, const MagSphericalArrays& arrays,
                            std::vector<double>& poleLegendre);
MagElements MAG_GeomagneticElements(const MagFieldVector& field);

// Logs the numbered message; other numbers log nothing.
void MAG_PrintError(int number);
