#pragma once

#include "updates/jam/JamInterpreter.h"

// Stands in for the Jam STAPL interpreter, which is not part of this build:
// every execution ends with an error that says so, so programmable-logic
// steps fail cleanly instead of reporting a programming they never did.
class UnbuiltJamInterpreter final : public JamInterpreter {
public:
    // The interpreter's "internal error" code.
    static constexpr int kNotBuiltErrorCode = 10;

    CrcResult CheckCrc(const quint8* program, int size) override;
    bool GetNoteField(const quint8* program, int size, int index, QString* key, QString* value) override;
    Execution Execute(CJAM& player, quint8* workBuffer, int workBufferSize, const QString& action,
                      const QStringList& initialisations) override;
    QString ErrorText(int errorCode) const override;
    QString Unavailability() const override;

    // The one the process uses unless a player is given another.
    static UnbuiltJamInterpreter& Instance();
};
