// The libFuzzer program of every target: started as kelvane_fuzz_<Name> (a
// link to it), it fuzzes the target <Name>. libFuzzer brings main.
#include <QtCore/QtGlobal>

#include <cstdlib>
#include <string_view>

#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/FuzzTargets.h"

namespace {

constexpr std::string_view kProgramPrefix = "kelvane_fuzz_";

const FuzzSupport::FuzzTarget* g_target = nullptr;
QtMessageHandler g_defaultMessageHandler = nullptr;

// Millions of inputs each log a refusal or two: a long run's output would be
// the readers' warnings, burying libFuzzer's and the sanitizers' reports.
// Critical and fatal messages still go out, and Qt aborts after a fatal one.
void DropRoutineMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    g_defaultMessageHandler(type, context, message);
}

// The target the program's name gives: what follows "kelvane_fuzz_".
std::string_view TargetNameOf(std::string_view program)
{
    const std::size_t slash = program.rfind('/');
    if (slash != std::string_view::npos)
        program.remove_prefix(slash + 1);
    if (program.substr(0, kProgramPrefix.size()) == kProgramPrefix)
        program.remove_prefix(kProgramPrefix.size());
    return program;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string_view name = *argc > 0 ? TargetNameOf((*argv)[0]) : std::string_view();
    g_target = FuzzSupport::FindFuzzTarget(name);
    if (g_target == nullptr) {
        FuzzSupport::ReportUnknownTarget(name);
        std::exit(2);
    }
    g_defaultMessageHandler = qInstallMessageHandler(&DropRoutineMessages);
    FuzzSupport::EnsureEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return g_target->run(data, size);
}
