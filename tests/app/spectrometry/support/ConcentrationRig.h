#pragma once

#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"
#include "app/spectrometry/support/JsonTexts.h"
#include "app/spectrometry/support/SpectrometryRig.h"
#include "app/bridge/JsonValue.h"

#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <string>
#include <vector>

class SpectrometerController;

namespace SpectrometryTestSupport {

// What a run of the module is, as its recording marks it.
struct RunMarks {
    int measType = 1;
    int runType = 2;
    int solutionRun = 0;
};

// The spectrometry module started over the rig with a simulated spectrometer
// and the calculator, so that concentration calculations are made and
// computed by the real calculator on its threads. Runs are made through the
// experiment control and marked with the module's run parameters as the
// recording marks them; the absorbance (or intensity) values of a run are
// written into its data set of the spectrometer's column.
class ConcentrationRig : public SpectrometryRig {
protected:
    void SetUp() override;
    void TearDown() override;

    // The reply of one request; params without the braces.
    JsonValue Ask(const std::string& members);
    std::string AskText(const std::string& members);

    // A new run of the experiment control, named "Run <n>", marked as given;
    // its SpecRunNum is its own number unless told otherwise.
    int MakeRun(const RunMarks& marks);
    void SetRunParameter(int run, std::size_t parameter, const QVariant& value);
    // Writes the values at times 0, 1, 2, ... into the run's data set of the
    // absorbance-at-wavelength column (or the intensity column).
    void WriteRunValues(int run, const std::vector<double>& values, bool absorbance = true);
    // The values the column's current data set holds once its calculation
    // settled (NaN for an empty row).
    std::vector<double> SettledValues(const QUuid& column, std::size_t count);
    // The formula text of the workbook's calculation with that EUID.
    QString FormulaOf(const QUuid& calculation) const;
    QUuid AbsorbanceColumn() const;
    QUuid IntensityColumn() const;
    QUuid RunIdOf(int run) const;

    SpectrometerController* m_controller = nullptr;
    SpectrometryModuleViewModel m_viewModel{QUuid::createUuid()};
};

// One member of an object reply as JSON text; "<missing>" when absent.
std::string MemberText(const JsonValue& reply, const std::string& key);

}  // namespace SpectrometryTestSupport
