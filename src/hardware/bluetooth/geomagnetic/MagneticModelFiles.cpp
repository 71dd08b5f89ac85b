/*
 * Reads magnetic model files in two text formats into MagModel records. MAG_ReadCoefficientFile
 * looks at the first character and passes a '%' file to MAG_ReadShdfModels; otherwise it reads the
 * file twice, once to find the degree and size the arrays, once to fill them. Both readers store
 * values through StoreCoefficients, which drops a line whose indexes do not fit the allocated
 * arrays.
 */
#include "hardware/bluetooth/geomagnetic/MagneticModel.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// The scan width in "%31s" below repeats this number and must change with it, since the name
// buffer has just one more byte for the terminator.
constexpr std::size_t ModelNameLength = 31;

std::string BoundedName(const char* text)
{
    return std::string(text, strnlen(text, ModelNameLength));
}

// Stores one coefficient line's values when its indexes fit the model; a
// coefficient file is replaceable, so nothing in it may write outside.
bool StoreCoefficients(MagModel& model, int n, int m, double g, double h, double gDot, double hDot)
{
    if (n < 0 || m < 0 || m > n || n > model.maxDegree)
        return false;
    // Terms lie row by row: degree 2, order 1 is at 2 * 3 / 2 + 1 = 4. The readers ignore the
    // result, so a refused line is simply skipped.
    const long index = static_cast<long>(n) * (n + 1) / 2 + m;
    if (index >= static_cast<long>(model.g.size()))
        return false;
    model.g[index] = g;
    model.h[index] = h;
    model.gDot[index] = gDot;
    model.hDot[index] = hDot;
    return true;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // compare stops at the end of a shorter text, so a line shorter than the prefix does not
    // match.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The largest degree a coefficient file declares before its end marker:
// the leading integers of the lines after the first.
int DeclaredDegree(std::ifstream& file)
{
    std::string line;
    std::getline(file, line);
    int degree = 0;
    while (std::getline(file, line)) {
        char* end = nullptr;
        // strtol skips leading blanks and stops at the largest long on overflow, so an end marker
        // made of a long row of nines still compares as at least 99999. A line without a leading
        // number, such as an empty one, ends the search as well.
        const long leading = std::strtol(line.c_str(), &end, 10);
        if (end == line.c_str() || leading >= 99999)
            break;
        if (leading >= 1 && leading > degree)
            degree = static_cast<int>(leading);
    }
    return degree;
}

// The header keys of the spherical-harmonic data format that shape a model.
struct ShdfHeader {
    std::string modelName;
    double startYear = 0.0;
    double endYear = 0.0;
    int staticDegree = 0;
    int secVarDegree = 0;
    // The degree the model's arrays were made for: the header may name a
    // larger one later, which must not reach past them.
    int allocatedDegree = 0;

    // Called once all of a model's lines are read, at the next header or the end of the file.
    // Until then maxDegree holds the allocated degree, which StoreCoefficients checks against.
    // With arrays made for 12, a static degree of 15 becomes 12 and a secular degree of 8 stays 8.
    void Apply(MagModel& model) const
    {
        model.modelName = modelName.substr(0, ModelNameLength);
        model.epoch = startYear;
        model.maxDegree = std::min(staticDegree, allocatedDegree);
        model.maxSecVarDegree = std::min(secVarDegree, model.maxDegree);
        model.endDate = endYear;
        model.secularVariationUsed = secVarDegree > 0;
    }
};

void TrimTrailingSpace(std::string& line)
{
    // This also removes the carriage return of files with Windows line ends. The cast is needed
    // because isspace is undefined for negative char values.
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
}

} // namespace

long MagTermCount(int degree)
{
    // Degree 12 gives 78 + 12 = 90, the last index; MAG_AllocateModelMemory adds the one element
    // for index 0.
    return static_cast<long>(degree) * (degree + 1) / 2 + degree;
}

int MAG_ReadCoefficientFile(const std::string& path, std::vector<std::unique_ptr<MagModel>>& models, int count)
{
    std::ifstream file(path);
    if (!file)
        return 0;
    std::string firstLine;
    std::getline(file, firstLine);
    if (!firstLine.empty() && firstLine[0] == '%') {
        file.close();
        // Any positive answer counts as success, including count + 1 for a file with more models
        // than asked for.
        return MAG_ReadShdfModels(path, models, count) > 0 ? 1 : 0;
    }
    if (count != 1)
        return 0;

    // Reading the first line of a very short file may leave the stream failed, and seekg would
    // then do nothing.
    file.clear();
    file.seekg(0);
    const int degree = DeclaredDegree(file);
    if (degree < 1 || degree > MagMaxDegree) {
        qWarning().noquote() << "MAG_ReadCoefficientFile: no usable degree in" << QString::fromStdString(path);
        return 0;
    }
    std::unique_ptr<MagModel> model = MAG_AllocateModelMemory(MagTermCount(degree));
    if (!model)
        return 0;
    model->maxDegree = degree;
    model->maxSecVarDegree = degree;

    std::ifstream data(path);
    if (!data) {
        MAG_PrintError(20);
        return 0;
    }
    std::string line;
    std::getline(data, line);
    char name[ModelNameLength + 1] = {};
    double epoch = 0.0;
    // If the line does not parse, the epoch stays 0 and the name empty; reading goes on.
    std::sscanf(line.c_str(), "%lf%31s", &epoch, name);
    model->epoch = epoch;
    model->modelName = BoundedName(name);
    while (std::getline(data, line)) {
        if (StartsWith(line, "9999"))
            break;
        int n = 0;
        int m = 0;
        double g = 0.0, h = 0.0, gDot = 0.0, hDot = 0.0;
        // All six numbers must be there, also for order 0, or the line is skipped.
        if (std::sscanf(line.c_str(), "%d%d%lf%lf%lf%lf", &n, &m, &g, &h, &gDot, &hDot) == 6)
            StoreCoefficients(*model, n, m, g, h, gDot, hDot);
    }
    model->endDate = model->epoch + 5;
    // The caller's vector is changed only here, so a coefficient file that fails leaves it as it
    // was.
    models.resize(1);
    models[0] = std::move(model);
    return 1;
}

// A small state machine: the first '%' line after data, or at the start, opens a new model, and
// further '%' lines add to its header. Blank and '#' lines do not end a header; any other line
// does.
int MAG_ReadShdfModels(const std::string& path, std::vector<std::unique_ptr<MagModel>>& models, int count)
{
    std::ifstream file(path);
    if (!file) {
        qWarning().noquote() << "File open error" << std::strerror(errno);
        return -1;
    }
    models.clear();
    ShdfHeader header;
    bool inHeader = false;
    bool allocated = false;
    std::string line;
    while (std::getline(file, line)) {
        TrimTrailingSpace(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '%') {
            if (!inHeader) {
                // The finished model gets its header values before the header is reset for the
                // next one.
                if (!models.empty() && models.back())
                    header.Apply(*models.back());
                if (static_cast<int>(models.size()) == count) {
                    qWarning("Header limit exceeded - too many models in model file. (%d)\n", count + 1);
                    return count + 1;
                }
                // The slot stays null until a usable degree key arrives, and allocated tells the
                // data lines whether they may use it.
                models.push_back(nullptr);
                header = ShdfHeader{};
                allocated = false;
                inHeader = true;
            }
            const std::string content = line.substr(1);
            // Points just past the key inside content, so the pointer is good only while content
            // lives.
            const auto value = [&content](const char* key) { return content.c_str() + std::strlen(key); };
            if (StartsWith(content, "ModelName: "))
                header.modelName = BoundedName(value("ModelName: "));
            else if (StartsWith(content, "ModelStartYear: "))
                header.startYear = std::atof(value("ModelStartYear: "));
            else if (StartsWith(content, "ModelEndYear: "))
                header.endYear = std::atof(value("ModelEndYear: "));
            else if (StartsWith(content, "IntStaticDeg: ") || StartsWith(content, "IntSecVarDeg: ")) {
                const bool isStatic = StartsWith(content, "IntStaticDeg: ");
                const int degree = std::atoi(value(isStatic ? "IntStaticDeg: " : "IntSecVarDeg: "));
                (isStatic ? header.staticDegree : header.secVarDegree) = degree;
                // The first degree from 1 to MagMaxDegree, from either key, sizes the arrays;
                // later degree keys change only the header.
                if (!allocated && degree > 0 && degree <= MagMaxDegree) {
                    models.back() = MAG_AllocateModelMemory(MagTermCount(degree));
                    if (!models.back())
                        return 0;
                    models.back()->maxDegree = degree;
                    header.allocatedDegree = degree;
                    allocated = true;
                }
            }
            // The other keys (publisher, dates, radius, normalisation) shape
            // nothing the synthesis uses.
            continue;
        }
        inHeader = false;
        char letter = 0;
        int n = 0;
        int m = 0;
        if (std::sscanf(line.c_str(), "%c,%d,%d", &letter, &n, &m) != 3)
            continue;
        if (!allocated) {
            qWarning("Degree not found in model. Memory cannot be allocated.\n");
            return -2;
        }
        double g = 0.0, h = 0.0, gDot = 0.0, hDot = 0.0;
        // Order 0 has no h terms and the file leaves their fields empty: "I,2,0,-2500.0,,-11.5,"
        // gives g = -2500.0 and gDot = -11.5, with h and hDot left at 0. The double comma in the
        // format matches the empty field.
        const bool read = m != 0 ? std::sscanf(line.c_str(), "%c,%d,%d,%lf,%lf,%lf,%lf", &letter, &n, &m, &g, &h,
                                               &gDot, &hDot) == 7
                                 : std::sscanf(line.c_str(), "%c,%d,%d,%lf,,%lf,", &letter, &n, &m, &g, &gDot) == 5;
        if (read)
            StoreCoefficients(*models.back(), n, m, g, h, gDot, hDot);
    }
    if (models.empty() || !models.back())
        return 0;
    header.Apply(*models.back());
    // One model without arrays fails the whole file; otherwise all models take the end year of the
    // last one.
    for (const std::unique_ptr<MagModel>& model : models) {
        if (!model)
            return 0;
        model->endDate = models.back()->endDate;
    }
    return static_cast<int>(models.size());
}
