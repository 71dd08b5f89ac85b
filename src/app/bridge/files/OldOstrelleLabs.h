#pragma once

#include <array>
#include <string_view>

// The lab files of the older curriculum that earlier installations left in
// the experiments folder's "Ostrelle" folder: a blank, the lesson code, a
// blank, the title, ".vrlab".
inline constexpr std::array<std::string_view, 10> kOldOstrelleLabFileNames = {
    " 1A Motion.vrlab",
    " 1B Free Fall.vrlab",
    " 2A Forces and Acceleration.vrlab",
    " 2B Friction.vrlab",
    " 3A Conservation of Energy.vrlab",
    " 3B Momentum and Collisions.vrlab",
    " 4A Simple Harmonic Motion.vrlab",
    " 4B Pendulum Period.vrlab",
    " 5A Gas Pressure and Volume.vrlab",
    " 5B Specific Heat.vrlab",
};

// The settings file's marker of a finished clean-up.
inline constexpr std::string_view kOldOstrelleRemovedKey = "oldOstrelleRemoved";
