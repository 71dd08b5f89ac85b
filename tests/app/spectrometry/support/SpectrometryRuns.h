#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <vector>

class SpectrometerController;

namespace ZData {
class IDataParameterControl;
}  // namespace ZData

namespace SpectrometryTestSupport {

// Runs as a recording leaves them, made by hand: a row of the parameter
// manager numbered like a recorded run, the controller's run parameters
// written for it, and data sets of the run on the module's columns, each
// with the run's id as its data-set id, as the recording gives them.
class SpectrometryRuns {
public:
    // The controller's run parameters in their order.
    enum Parameter : std::size_t {
        MeasType,
        RunType,
        SpecRunNum,
        SolnRun,
        ConcRun,
        ConcGroup,
        Wavelength,
        WavelengthText,
        IntegrationTime,
        ScansToAverage,
        SmoothAmount,
        SGSmoothing,
        SGSmoothLock,
        Bandwidth,
    };
    // The independent kinds of a data set.
    static constexpr int TimeValues = 1;
    static constexpr int Wavelengths = 6;

    explicit SpectrometryRuns(SpectrometerController& controller);

    // A new run named "<name>" (or "Run <n>"); its number.
    unsigned AddRun(const QString& name = QString());
    QUuid RunId(unsigned run) const;
    void Write(unsigned run, Parameter parameter, const QVariant& value);
    // A run of that measurement and run type.
    unsigned AddRunOfKind(int measType, int runType, const QString& name = QString());
    // A data set of data group (groupType, number) on the column holding
    // the points; the data set's id (null when none could be made).
    static QUuid AddDataSet(const QUuid& column, int groupType, int number, const QUuid& id, const QString& name,
                            int independentType, const std::vector<double>& independent,
                            const std::vector<double>& values);
    // The run's data set (group (1, run)) on the column.
    QUuid AddRunData(const QUuid& column, unsigned run, int independentType, const std::vector<double>& independent,
                     const std::vector<double>& values);

private:
    SpectrometerController& m_controller;
    ZData::IDataParameterControl* m_parameters;
    unsigned m_lastRun = 0;
};

}  // namespace SpectrometryTestSupport
