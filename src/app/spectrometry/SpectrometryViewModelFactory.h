#pragma once

// The view-model type of the spectrometry module.
constexpr int kSpectrometryModuleViewModelType = 23532;

// Adds the spectrometry module's factory to the view-model handler once, on
// the back-end thread. Until the module's view model exists there is no
// factory to add, and it adds nothing.
void RegisterSpectrometryViewModelFactory();
