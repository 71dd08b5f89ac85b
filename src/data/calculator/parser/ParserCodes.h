#pragma once

#include <QtCore/QtGlobal>

// The analysis code of a formula that does not parse.
constexpr quint32 kSyntaxErrorCode = 3;
// The scope of the experimental constants.
constexpr int kConstantsScope = 2;
