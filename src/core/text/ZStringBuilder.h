#pragma once

#include <QtCore/QString>
#include <QtCore/QTextStream>

// A text stream that writes into a text of its own, for building multi-line
// texts such as settings summaries.
class ZStringBuilder : public QTextStream {
public:
    ZStringBuilder();
    ZStringBuilder(const ZStringBuilder&) = delete;
    ZStringBuilder& operator=(const ZStringBuilder&) = delete;

    // Everything written so far.
    const QString& GetString();

private:
    QString m_text;
};
