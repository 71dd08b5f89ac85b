// Build-time tool: turns the EGM96 15-minute geoid of Debian's proj-data
// (GTX: a big-endian header, then big-endian float32 heights in rows from
// the south) into the grid the magnetic model reads: 721 rows from +90 to
// -90, 1441 columns from 0 to 360 east (the last repeating the first), in
// the machine's own float order. Any difference from the expected file
// fails the build rather than building in a wrong geoid.
//   GeoidGridTool <egm96_15.gtx> <output>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kSourceRows = 721;
constexpr int kSourceColumns = 1440;
constexpr int kHeaderBytes = 40;
constexpr std::size_t kSourceBytes = kHeaderBytes + std::size_t(kSourceRows) * kSourceColumns * 4;
constexpr int kGridColumns = kSourceColumns + 1;
constexpr float kSouthPole = -29.53385f;
constexpr float kNorthPole = 13.60625f;
constexpr float kPoleTolerance = 5e-5f;

std::uint64_t BigEndian(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

double BigEndianDouble(const unsigned char* bytes)
{
    return std::bit_cast<double>(BigEndian(bytes, 8));
}

float BigEndianFloat(const unsigned char* bytes)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(BigEndian(bytes, 4)));
}

int Refuse(const char* what)
{
    std::fprintf(stderr, "GeoidGridTool: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Refuse("usage: GeoidGridTool <egm96_15.gtx> <output>");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return Refuse("the geoid file cannot be opened (Debian: proj-data, scripts/deps installs it)");
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (file.size() != kSourceBytes)
        return Refuse("the geoid file is not 4,153,000 bytes");
    const double lowerLatitude = BigEndianDouble(file.data());
    const double lowerLongitude = BigEndianDouble(file.data() + 8);
    const double latitudeStep = BigEndianDouble(file.data() + 16);
    const double longitudeStep = BigEndianDouble(file.data() + 24);
    const auto rows = static_cast<std::int32_t>(BigEndian(file.data() + 32, 4));
    const auto columns = static_cast<std::int32_t>(BigEndian(file.data() + 36, 4));
    if (lowerLatitude != -90.0 || lowerLongitude != -180.0 || latitudeStep != 0.25 || longitudeStep != 0.25
        || rows != kSourceRows || columns != kSourceColumns)
        return Refuse("the geoid file's header is not the 15-minute grid from -90, -180");
    const auto source = [&file](int row, int column) {
        return BigEndianFloat(file.data() + kHeaderBytes + (std::size_t(row) * kSourceColumns + column) * 4);
    };
    for (int column = 0; column < kSourceColumns; ++column)
        if (std::fabs(source(0, column) - kSouthPole) > kPoleTolerance
            || std::fabs(source(kSourceRows - 1, column) - kNorthPole) > kPoleTolerance)
            return Refuse("the geoid file's pole rows are not -29.53385 and 13.60625");

    // Row r is latitude 90 - r / 4, column c longitude c / 4 east; the file's
    // columns start at -180.
    std::vector<float> grid(std::size_t(kSourceRows) * kGridColumns);
    for (int row = 0; row < kSourceRows; ++row)
        for (int column = 0; column < kGridColumns; ++column)
            grid[std::size_t(row) * kGridColumns + column] =
                source(kSourceRows - 1 - row, (column + kSourceColumns / 2) % kSourceColumns);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(grid.data()), std::streamsize(grid.size() * sizeof(float)));
    out.close();
    if (!out)
        return Refuse("the grid could not be written");
    return 0;
}
