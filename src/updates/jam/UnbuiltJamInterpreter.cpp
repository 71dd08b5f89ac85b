#include "updates/jam/UnbuiltJamInterpreter.h"

namespace {

QString NotBuiltText()
{
    return QStringLiteral("the Jam STAPL interpreter is not part of this build");
}

}  // namespace

JamInterpreter::CrcResult UnbuiltJamInterpreter::CheckCrc(const quint8*, int)
{
    // Without the interpreter no CRC can be computed; an error code, not a
    // mismatch, so nothing claims the file is damaged.
    return CrcResult{kNotBuiltErrorCode, 0, 0};
}

bool UnbuiltJamInterpreter::GetNoteField(const quint8*, int, int, QString*, QString*)
{
    return false;
}

JamInterpreter::Execution UnbuiltJamInterpreter::Execute(CJAM&, quint8*, int, const QString&, const QStringList&)
{
    return Execution{kNotBuiltErrorCode, 0, 0};
}

QString UnbuiltJamInterpreter::ErrorText(int) const
{
    return NotBuiltText();
}

QString UnbuiltJamInterpreter::Unavailability() const
{
    return NotBuiltText();
}

UnbuiltJamInterpreter& UnbuiltJamInterpreter::Instance()
{
    static UnbuiltJamInterpreter interpreter;
    return interpreter;
}
