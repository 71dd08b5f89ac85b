#pragma once

#include <QtCore/QString>

namespace SimulatedDevices {

// The cuvette a demo puts into the light path of kelvane-sim's spectrometer,
// outside the page's requests: a file in the common data folder the program
// and the page share ($KELVANE_HOME when set), "sim-cuvette", that holds the
// sample's absorbance as a number.
// kelvane-page writes it between readings; the simulated spectrometer reads
// it for every spectrum it takes and dims its light by 10^-A.
namespace CuvetteFile {

// The file's path.
QString Path();

// Puts a cuvette of that absorbance in, replacing the file whole (a reader
// never sees half of it); false with the reason when it cannot.
bool Write(double absorbance, QString& error);

// The absorbance of the cuvette in the path; 0 (the light passes whole)
// when there is none or the file holds no number.
double Read();

}  // namespace CuvetteFile

}  // namespace SimulatedDevices
