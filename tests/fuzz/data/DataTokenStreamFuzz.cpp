// A data token's stream form, as bundles and the page hand it back: any
// bytes make a token, and its stream form reads back to the same token.
#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

#include "data/values/ZDataToken.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    const ZDataToken token(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    const ZDataToken again(token.ToByteArray());
    if (again.GetEUID() != token.GetEUID() || again.GetDataSetID() != token.GetDataSetID() ||
        again.GetDataSourceType() != token.GetDataSourceType() || again.GetUnitType() != token.GetUnitType())
        std::abort();
    return 0;
}
