#include "core/text/ZStringBuilder.h"

ZStringBuilder::ZStringBuilder()
{
    // The base is built before the member, so it is attached here.
    setString(&m_text, QIODevice::WriteOnly);
}

const QString& ZStringBuilder::GetString()
{
    flush();
    return m_text;
}
