/*
 * Builds the script that raises the page's file event, passing the path through
 * AppendScriptLiteralText before it enters the quoted literal.
 */
#include "app/shell/FileOpenScript.h"

#include "app/bridge/PageScriptText.h"

std::string BuildFileOpenScript(const QString& filePath)
{
    std::string script = "window.dispatchEvent(new CustomEvent('";
    script += kFileOpenEvent;
    script += "',{detail:{filePath:'";
    AppendScriptLiteralText(filePath.toStdString(), script);
    script += "'}}));";
    return script;
}
