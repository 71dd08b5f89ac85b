#include "app/spectrometry/SpectrometryViewModelFactory.h"

void RegisterSpectrometryViewModelFactory() {}
