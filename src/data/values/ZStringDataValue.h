#pragma once

#include <QtCore/QString>

class ZDataValue;
class ZNumberFormatter;

// The text twin of ZDataValue: an attribute word (kind 0 empty or 2 text, and
// the same flags) and a text. Used by text columns and the string cache.
//
// Raw record, little-endian, no padding, no terminator: the attribute word
// (u32), n = the text's byte count (i32, 2 × its UTF-16 code units), then the
// n bytes of code units; n + 8 bytes in all.
class ZStringDataValue {
public:
    static constexpr int RawHeaderSize = 8;

    ZStringDataValue() = default;
    // That text with the attributes of a text value.
    explicit ZStringDataValue(const QString& text);

    // The text; kind text, flags kept.
    ZStringDataValue& operator=(const QString& text);

    // Empty for an empty value; otherwise the number's text in fixed
    // decimals (at least 8, more when the number has more) with the value's
    // flags as a text value. An imaginary value gives the text of NaN.
    explicit ZStringDataValue(const ZDataValue& value);
    ZStringDataValue& operator=(const ZDataValue& value);
    // The number's text made by the formatter, uncached, with the value's
    // flags as a text value; an empty value is not singled out.
    void AssignFormatted(const ZDataValue& value, const ZNumberFormatter& formatter);

    void Clear();

    quint32 GetAttributes() const { return m_attributes; }
    void SetAttributes(quint32 attributes) { m_attributes = attributes; }
    bool IsPresent() const;
    const QString& GetText() const { return m_text; }

    // Bytes of this value's raw record.
    int GetRawSize() const;
    // Writes the raw record into at least GetRawSize() bytes; answers its size.
    int ToRaw(char* bytes) const;
    // Reads one raw record from the available bytes and answers its size. A
    // record that does not fit there, or has a negative byte count, is
    // refused: the answer is 0 and the value is cleared.
    int FromRaw(const char* bytes, qint64 available);

private:
    quint32 m_attributes = 0;
    QString m_text;
};
