/*
 * Computes the magnetic field at a point from a spherical harmonic model. The caller converts the
 * position with MAG_ToSphericalCoords, moves the coefficients to the date with MAG_ModelAtDate and
 * passes both to MAG_ComputeField. That fills the radius powers, the longitude sines and cosines
 * and the Legendre functions in a reusable work space, sums the terms, and turns the result into
 * the local geodetic frame. Coefficients and Legendre values share one triangular layout given by
 * TermIndex, so their arrays must be sized for the same degree.
 */
#include "hardware/bluetooth/geomagnetic/MagneticModel.h"

#include <QtCore/QDebug>

#include <cmath>
#include <new>

namespace {

constexpr double DegreesToRadians = M_PI / 180.0;

// Packs the triangle of degree n and order m row by row: (1,0) is 1, (1,1) is 2, (2,0) is 3 and
// (3,2) is 8. Slot 0 belongs to degree 0.
long TermIndex(int n, int m)
{
    return static_cast<long>(n) * (n + 1) / 2 + m;
}

// Sets both vectors to size zeros, dropping old contents. When memory runs out for the second, the
// first has already been resized, so after false neither should be relied on.
template <typename Vector>
bool ResizeAll(std::size_t size, Vector& first, Vector& second)
{
    try {
        first.assign(size, 0.0);
        second.assign(size, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

// Allocates one slot more than terms, so that terms itself is a valid index. The degree is not set
// here, only the four coefficient arrays, all zero. Null is returned for a negative count or when
// an array cannot be allocated.
std::unique_ptr<MagModel> MAG_AllocateModelMemory(long terms)
{
    if (terms < 0) {
        MAG_PrintError(2);
        return nullptr;
    }
    auto model = std::make_unique<MagModel>();
    const auto size = static_cast<std::size_t>(terms) + 1;
    if (!ResizeAll(size, model->g, model->h) || !ResizeAll(size, model->gDot, model->hDot)) {
        MAG_PrintError(2);
        return nullptr;
    }
    return model;
}

bool MAG_LegendreFunctionMemory(long terms, MagLegendre& legendre)
{
    if (terms < 0 || !ResizeAll(static_cast<std::size_t>(terms) + 1, legendre.pcup, legendre.dPcup)) {
        MAG_PrintError(1);
        return false;
    }
    return true;
}

// Arrays run from 0 to degree inclusive; a negative degree is treated as 0. Failure is reported by
// the return value alone, without a message.
bool MAG_SphericalArrays(int degree, MagSphericalArrays& arrays)
{
    const auto size = static_cast<std::size_t>(degree < 0 ? 0 : degree) + 1;
    try {
        arrays.relativeRadiusPower.assign(size, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ResizeAll(size, arrays.cosMLambda, arrays.sinMLambda);
}

// Turns a height above the ellipsoid into a distance from the earth's centre, and the geodetic
// latitude into the geocentric one. The height must be in the unit of the ellipsoid's axes,
// kilometres. Longitude is the same in both systems.
void MAG_ToSphericalCoords(const MagEllipsoid& ellipsoid, const MagGeodetic& geodetic, MagSpherical& spherical)
{
    const double cosLatitude = std::cos(geodetic.latitude * DegreesToRadians);
    const double sinLatitude = std::sin(geodetic.latitude * DegreesToRadians);
    // Radius of curvature of the prime vertical.
    const double rc = ellipsoid.a / std::sqrt(1.0 - ellipsoid.eccentricitySquared * sinLatitude * sinLatitude);
    const double xp = (rc + geodetic.heightAboveEllipsoid) * cosLatitude;
    // The factor accounts for the flattening: at height 0 the pole gives the short axis b, while
    // the equator, through xp, gives the long axis a.
    const double zp = (rc * (1.0 - ellipsoid.eccentricitySquared) + geodetic.heightAboveEllipsoid) * sinLatitude;
    spherical.radius = std::sqrt(xp * xp + zp * zp);
    spherical.geocentricLatitude = std::asin(zp / spherical.radius) / DegreesToRadians;
    spherical.longitude = geodetic.longitude;
}

// Moves the main coefficients linearly from the model's epoch to the date. The timed model must
// already be allocated for the degree. Only the length of g is checked, so h, gDot and hDot must
// be as long, as MAG_AllocateModelMemory makes them.
bool MAG_ModelAtDate(const MagDate& date, const MagModel& model, MagModel& timed)
{
    const long terms = MagTermCount(model.maxDegree);
    if (static_cast<long>(timed.g.size()) <= terms || static_cast<long>(model.g.size()) <= terms)
        return false;
    timed.editionDate = model.editionDate;
    timed.epoch = model.epoch;
    timed.maxDegree = model.maxDegree;
    timed.maxSecVarDegree = model.maxSecVarDegree;
    timed.modelName = model.modelName;
    timed.endDate = model.endDate;
    // With epoch 2020 and date 2022.5 a coefficient moves by 2.5 times its yearly change. A date
    // before the epoch gives a negative factor and extrapolates backwards.
    const double years = date.decimalYear - model.epoch;
    for (int n = 1; n <= model.maxDegree; ++n) {
        for (int m = 0; m <= n; ++m) {
            const long index = TermIndex(n, m);
            timed.g[index] = model.g[index];
            timed.h[index] = model.h[index];
            // Above maxSecVarDegree the coefficients are taken as constant, and the timed model's
            // change slots are left as they were.
            if (n <= model.maxSecVarDegree) {
                timed.g[index] += years * model.gDot[index];
                timed.h[index] += years * model.hDot[index];
                timed.gDot[index] = model.gDot[index];
                timed.hDot[index] = model.hDot[index];
            }
        }
    }
    return true;
}

// Fills the Legendre functions of x, the sine of the latitude, and their derivatives by latitude.
// A first pass runs the plain recursion, a second normalises. Nothing is divided by the cosine, so
// this also works at the poles, where MAG_PcupHigh cannot.
bool MAG_PcupLow(double x, int degree, MagLegendre& legendre)
{
    std::vector<double>& pcup = legendre.pcup;
    std::vector<double>& dPcup = legendre.dPcup;
    if (static_cast<long>(pcup.size()) <= MagTermCount(degree))
        return false;
    pcup[0] = 1.0;
    dPcup[0] = 0.0;
    // The functions of the colatitude by recursion, the derivative with
    // respect to the colatitude; normalised and turned to latitude below.
    const double z = std::sqrt((1.0 - x) * (1.0 + x));
    for (int n = 1; n <= degree; ++n) {
        for (int m = 0; m <= n; ++m) {
            const long index = TermIndex(n, m);
            // A diagonal term comes from the diagonal term before it; rows must therefore be
            // filled in rising order of n.
            if (n == m) {
                const long previous = TermIndex(n - 1, m - 1);
                pcup[index] = z * pcup[previous];
                dPcup[index] = z * dPcup[previous] + x * pcup[previous];
            } else if (n == 1 && m == 0) {
                pcup[index] = x * pcup[0];
                dPcup[index] = x * dPcup[0] - z * pcup[0];
            } else {
                const long previous = TermIndex(n - 1, m);
                // With m equal to n - 1 there is no term of order m two rows back, so the
                // recursion has one step only.
                if (m > n - 2) {
                    pcup[index] = x * pcup[previous];
                    dPcup[index] = x * dPcup[previous] - z * pcup[previous];
                } else {
                    const long twoBack = TermIndex(n - 2, m);
                    // For n = 3 and m = 1 this is (4 - 1) / (5 * 3) = 0.2.
                    const double k = static_cast<double>((n - 1) * (n - 1) - m * m) / ((2 * n - 1) * (2 * n - 3));
                    pcup[index] = x * pcup[previous] - k * pcup[twoBack];
                    dPcup[index] = x * dPcup[previous] - z * pcup[previous] - k * dPcup[twoBack];
                }
            }
        }
    }
    // Schmidt quasi-normalisation, factor by factor.
    double zonalNorm = 1.0;
    for (int n = 1; n <= degree; ++n) {
        // The running product is 1, 1.5, 2.5 for n = 1, 2, 3.
        zonalNorm *= static_cast<double>(2 * n - 1) / n;
        double norm = zonalNorm;
        for (int m = 0; m <= n; ++m) {
            // The factor for order m builds on that of m - 1, and order 1 carries an extra 2 under
            // the root. For n = 2, m = 1 it is 1.5 * sqrt(4 / 3), the square root of 3.
            if (m > 0)
                norm *= std::sqrt(static_cast<double>((n - m + 1) * (m == 1 ? 2 : 1)) / (n + m));
            const long index = TermIndex(n, m);
            pcup[index] *= norm;
            // Colatitude falls as latitude rises, hence the change of sign.
            dPcup[index] = -dPcup[index] * norm;
        }
    }
    return true;
}

// Gives the same values as MAG_PcupLow for high degrees, working column by column along the order
// m. The derivatives divide by the cosine of the latitude, which is why the poles are refused.
bool MAG_PcupHigh(double x, int degree, MagLegendre& legendre)
{
    if (std::fabs(x) == 1.0) {
        qWarning("Error in PcupHigh: derivative cannot be calculated at poles\n");
        return false;
    }
    if (degree < 1 || static_cast<long>(legendre.pcup.size()) <= MagTermCount(degree))
        return false;
    std::vector<double>& pcup = legendre.pcup;
    std::vector<double>& dPcup = legendre.dPcup;
    // The fully normalised recursion of Holmes and Featherstone, scaled so
    // that high orders do not underflow.
    const long terms = MagTermCount(degree) + 1;
    // f1 and f2 hold the recursion factors under the same index as the term they produce; root
    // holds the square roots up to 2 * degree + 1.
    std::vector<double> f1(terms + 1), f2(terms + 1), root(2 * degree + 2);
    for (int n = 0; n < 2 * degree + 2; ++n)
        root[n] = std::sqrt(static_cast<double>(n));
    // Starts on term (1,1), so that the first increment lands on (2,0).
    long k = 2;
    for (int n = 2; n <= degree; ++n) {
        ++k;
        f1[k] = static_cast<double>(2 * n - 1) / n;
        f2[k] = static_cast<double>(n - 1) / n;
        for (int m = 1; m <= n - 2; ++m) {
            ++k;
            f1[k] = (2 * n - 1) / root[n + m] / root[n - m];
            f2[k] = root[n - m - 1] * root[n + m - 1] / root[n + m] / root[n - m];
        }
        // Skips (n,n-1) and (n,n), which have their own formulas below and need no factors.
        k += 2;
    }
    const double z = std::sqrt((1.0 - x) * (1.0 + x));
    double pm2 = 1.0;
    pcup[0] = 1.0;
    dPcup[0] = 0.0;
    double pm1 = x;
    pcup[1] = pm1;
    // This is already the derivative by latitude, so no sign is turned at the end as in
    // MAG_PcupLow.
    dPcup[1] = z;
    k = 1;
    for (int n = 2; n <= degree; ++n) {
        // Adding n goes from (n-1,m) to (n,m), one row down in the same column: 1, 3, 6 for order
        // 0.
        k += n;
        const double plm = f1[k] * x * pm1 - f2[k] * pm2;
        pcup[k] = plm;
        dPcup[k] = n * (pm1 - x * plm) / z;
        pm2 = pm1;
        pm1 = plm;
    }
    // The recursion runs on values made tiny by this factor, and rescale undoes it when a result
    // is stored. The power of the cosine is kept in rescale, so it does not enter the recursion
    // itself.
    const double scale = 1.0e-280;
    double pmm = root[2] * scale;
    double rescale = 1.0 / scale;
    long start = 0;
    int m = 1;
    for (; m <= degree - 1; ++m) {
        rescale *= z;
        // Steps along the diagonal to (m,m): 2, 5, 9.
        start += m + 1;
        pmm = pmm * root[2 * m + 1] / root[2 * m];
        pcup[start] = pmm * rescale / root[2 * m + 1];
        dPcup[start] = -(m * x * pcup[start] / z);
        pm2 = pmm / root[2 * m + 1];
        // The term just below the diagonal, (m+1,m), from which the inner loop goes on down the
        // column.
        k = start + m + 1;
        pm1 = x * root[2 * m + 1] * pm2;
        pcup[k] = pm1 * rescale;
        dPcup[k] = ((pm2 * rescale) * root[2 * m + 1] - x * (m + 1) * pcup[k]) / z;
        for (int n = m + 2; n <= degree; ++n) {
            k += n;
            const double plm = x * f1[k] * pm1 - f2[k] * pm2;
            pcup[k] = plm * rescale;
            dPcup[k] = (root[n + m] * root[n - m] * (pm1 * rescale) - n * x * pcup[k]) / z;
            pm2 = pm1;
            pm1 = plm;
        }
    }
    // The loop leaves m equal to degree. The last diagonal term has nothing below it, so it is
    // finished here alone; for degree 1 this is the only diagonal term.
    rescale *= z;
    start += m + 1;
    pmm /= root[2 * degree];
    pcup[start] = pmm * rescale;
    dPcup[start] = -(degree * x * pcup[start] / z);
    return true;
}

// The east component at a pole, where the usual sum would have to be divided by a vanishing
// cosine. Only order 1 survives there, so poleLegendre holds the order 1 functions with that
// cosine already divided out. The radius powers and longitude arrays must have been filled by
// MAG_ComputeField.
double MAG_SummationSpecial(const MagModel& model, const MagSpherical& spherical, const MagSphericalArrays& arrays,
                            std::vector<double>& poleLegendre)
{
    const int degree = model.maxDegree;
    poleLegendre.assign(static_cast<std::size_t>(degree) + 1, 0.0);
    poleLegendre[0] = 1.0;
    const double sinLatitude = std::sin(spherical.geocentricLatitude * DegreesToRadians);
    double zonalNorm = 1.0;
    double east = 0.0;
    for (int n = 1; n <= degree; ++n) {
        const long index = TermIndex(n, 1);
        const double nextZonalNorm = zonalNorm * (2 * n - 1) / n;
        // The same normalisation MAG_PcupLow reaches for m = 1.
        const double sectoralNorm = nextZonalNorm * std::sqrt(n * 2.0 / (n + 1));
        zonalNorm = nextZonalNorm;
        if (n == 1) {
            poleLegendre[n] = poleLegendre[n - 1];
        } else {
            const double k = static_cast<double>((n - 1) * (n - 1) - 1) / ((2 * n - 1) * (2 * n - 3));
            poleLegendre[n] = sinLatitude * poleLegendre[n - 1] - k * poleLegendre[n - 2];
        }
        east += arrays.relativeRadiusPower[n]
                * (model.g[index] * arrays.sinMLambda[1] - model.h[index] * arrays.cosMLambda[1]) * poleLegendre[n]
                * sectoralNorm;
    }
    return east;
}

// Derives the strengths and angles from the north, east and down components; angles are in
// degrees. Equal positive x and y give a declination of 45, and a field pointing down has a
// positive inclination.
MagElements MAG_GeomagneticElements(const MagFieldVector& field)
{
    MagElements elements;
    elements.x = field.x;
    elements.y = field.y;
    elements.z = field.z;
    elements.h = std::sqrt(field.x * field.x + field.y * field.y);
    elements.f = std::sqrt(elements.h * elements.h + field.z * field.z);
    elements.declination = std::atan2(field.y, field.x) / DegreesToRadians;
    elements.inclination = std::atan2(field.z, elements.h) / DegreesToRadians;
    return elements;
}

// Both positions must describe the same point, as their latitude difference turns the result. The
// work space may be kept between calls and fits itself to the model's degree. On false the
// elements are unchanged.
bool MAG_ComputeField(const MagEllipsoid& ellipsoid, const MagSpherical& spherical, const MagGeodetic& geodetic,
                      const MagModel& model, MagSynthesisSpace& space, MagElements& elements)
{
    const int degree = model.maxDegree;
    if (degree < 1 || static_cast<long>(model.g.size()) <= MagTermCount(degree))
        return false;
    MagSphericalArrays& arrays = space.arrays;
    // Memory is allocated again only when the degree differs from that of the last call.
    if (arrays.relativeRadiusPower.size() != static_cast<std::size_t>(degree) + 1
        && !MAG_SphericalArrays(degree, arrays))
        return false;
    if (space.legendre.pcup.size() != static_cast<std::size_t>(MagTermCount(degree)) + 1
        && !MAG_LegendreFunctionMemory(MagTermCount(degree), space.legendre))
        return false;

    const double ratio = ellipsoid.referenceRadius / spherical.radius;
    // Starting from the square makes entry n the power n + 2 of the ratio.
    arrays.relativeRadiusPower[0] = ratio * ratio;
    for (int n = 1; n <= degree; ++n)
        arrays.relativeRadiusPower[n] = arrays.relativeRadiusPower[n - 1] * ratio;
    const double cosLambda = std::cos(spherical.longitude * DegreesToRadians);
    const double sinLambda = std::sin(spherical.longitude * DegreesToRadians);
    arrays.cosMLambda[0] = 1.0;
    arrays.sinMLambda[0] = 0.0;
    arrays.cosMLambda[1] = cosLambda;
    arrays.sinMLambda[1] = sinLambda;
    // Angle addition gives the sine and cosine of each multiple from the previous one, without
    // further calls to the trigonometric functions.
    for (int m = 2; m <= degree; ++m) {
        arrays.cosMLambda[m] = arrays.cosMLambda[m - 1] * cosLambda - arrays.sinMLambda[m - 1] * sinLambda;
        arrays.sinMLambda[m] = arrays.cosMLambda[m - 1] * sinLambda + arrays.sinMLambda[m - 1] * cosLambda;
    }

    const double sinLatitude = std::sin(spherical.geocentricLatitude * DegreesToRadians);
    // MAG_PcupHigh is taken only above degree 16 and away from the poles. The margin is about
    // 0.0008 degrees of latitude around each pole.
    const bool legendreDone = degree <= 16 || 1.0 - std::fabs(sinLatitude) < 1.0e-10
                                  ? MAG_PcupLow(sinLatitude, degree, space.legendre)
                                  : MAG_PcupHigh(sinLatitude, degree, space.legendre);
    if (!legendreDone)
        return false;

    const std::vector<double>& pcup = space.legendre.pcup;
    const std::vector<double>& dPcup = space.legendre.dPcup;
    double bx = 0.0;
    double by = 0.0;
    double bz = 0.0;
    for (int n = 1; n <= degree; ++n) {
        for (int m = 0; m <= n; ++m) {
            const long index = TermIndex(n, m);
            const double power = arrays.relativeRadiusPower[n];
            const double cosTerm = model.g[index] * arrays.cosMLambda[m] + model.h[index] * arrays.sinMLambda[m];
            bz -= power * cosTerm * (n + 1) * pcup[index];
            by += power * (model.g[index] * arrays.sinMLambda[m] - model.h[index] * arrays.cosMLambda[m]) * m
                  * pcup[index];
            bx -= power * cosTerm * dPcup[index];
        }
    }
    const double cosLatitude = std::cos(spherical.geocentricLatitude * DegreesToRadians);
    // The east sum still carries a factor of the cosine of the latitude. Close to the pole that
    // division would blow up rounding errors, so the sum is formed anew without the factor.
    if (std::fabs(cosLatitude) > 1.0e-10)
        by /= cosLatitude;
    else
        by = MAG_SummationSpecial(model, spherical, arrays, space.poleLegendre);

    // From the geocentric to the geodetic frame.
    const double psi = (spherical.geocentricLatitude - geodetic.latitude) * DegreesToRadians;
    MagFieldVector field;
    // Rotates north and down by the small angle between the two verticals; the east component lies
    // on the axis of rotation and stays.
    field.x = bx * std::cos(psi) - bz * std::sin(psi);
    field.y = by;
    field.z = bx * std::sin(psi) + bz * std::cos(psi);
    elements = MAG_GeomagneticElements(field);
    return true;
}
