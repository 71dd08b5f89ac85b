#pragma once

// The view-model type of the spectrometry module.
constexpr int kSpectrometryModuleViewModelType = 23532;

// Adds the spectrometry module's factory to the view-model handler; a second
// call keeps the first factory. Safe from any thread.
void RegisterSpectrometryViewModelFactory();
