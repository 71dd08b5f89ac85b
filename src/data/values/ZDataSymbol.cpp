#include "data/values/ZDataSymbol.h"

#include <QtCore/QVector>

#include <array>

namespace {

constexpr int ShapeCount = 9;
constexpr int DefaultShape = 6;

// Constant-initialised, so symbols made during start-up find them.
constexpr std::array<ColorValue, 6> DefaultPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00};

constexpr std::array<ColorValue, 51> ExtendedPalette = {
    0xFF7F00FF, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF00FF, 0xFFFF7F00,
    0xFFC84242, 0xFF4242C8, 0xFF42C842, 0xFFC842C8, 0xFF42C8C8, 0xFFC88542, 0xFF4285C8, 0xFFC84285, 0xFF42C885,
    0xFF8542C8, 0xFF85C842,
    0xFFC80000, 0xFF0000C8, 0xFF00C800, 0xFFC800C8, 0xFF00C8C8, 0xFFC86400, 0xFF0064C8, 0xFFC80064, 0xFF00C864,
    0xFF6400C8, 0xFF64C800,
    0xFFB43C3C, 0xFF3C3CB4, 0xFF3CB43C, 0xFFB43CB4, 0xFF3CB4B4, 0xFFB4783C, 0xFF3C78B4, 0xFFB43C78, 0xFF3CB478,
    0xFF783CB4, 0xFF78B43C,
    0xFFB40000, 0xFF0000B4, 0xFF00B400, 0xFFB400B4, 0xFF00B4B4, 0xFFB45A00, 0xFF005AB4, 0xFFB4005A, 0xFF00B45A,
    0xFF5A00B4, 0xFF5AB400,
};

struct AutomaticSequence {
    QVector<ColorValue> palette;
    int shapeCounter = DefaultShape;
    int paletteCursor = -1;
    ColorValue currentColor = kNoColor;
};

AutomaticSequence& Sequence()
{
    static AutomaticSequence sequence;
    return sequence;
}

// Every symbol is made from a palette, so an empty one gets the default
// colours first.
const QVector<ColorValue>& Palette()
{
    QVector<ColorValue>& palette = Sequence().palette;
    if (palette.isEmpty())
        palette = QVector<ColorValue>(DefaultPalette.begin(), DefaultPalette.end());
    return palette;
}

const QString ShapeAttribute = QStringLiteral("Shape");
const QString RGBColorAttribute = QStringLiteral("RGBColor");
const QString ColorTag = QStringLiteral("Color");

ColorValue ReadColorChannels(const QDomElement& color)
{
    const auto channel = [&color](const char* name, int shift) {
        return static_cast<ColorValue>(color.attribute(QLatin1String(name)).toInt()) << shift;
    };
    return channel("A", 24) + channel("R", 16) + channel("G", 8) + channel("B", 0);
}

}  // namespace

const ZDataSymbol ZDataSymbol::NoMarker = [] {
    ZDataSymbol symbol;
    symbol.m_shape = -1;
    return symbol;
}();

ZDataSymbol::ZDataSymbol()
    : m_shape(DefaultShape), m_color(Palette().last()), m_paletteIndex(Palette().size() - 1)
{
}

ZDataSymbol::ZDataSymbol(int shape, ColorValue color, int paletteIndex)
    : m_shape(shape), m_color(color), m_paletteIndex(paletteIndex)
{
}

ZDataSymbol ZDataSymbol::NextSymbol()
{
    NextShape();
    NextPaletteColor();
    const AutomaticSequence& sequence = Sequence();
    return ZDataSymbol(sequence.shapeCounter, sequence.currentColor, sequence.paletteCursor);
}

void ZDataSymbol::SetShape(int shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    m_paletteIndex = -1;
}

void ZDataSymbol::SetColor(ColorValue color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_paletteIndex = -1;
}

bool ZDataSymbol::operator!=(const ZDataSymbol& other) const
{
    return m_shape != other.m_shape || m_color != other.m_color;
}

int ZDataSymbol::NextShape()
{
    AutomaticSequence& sequence = Sequence();
    if (++sequence.shapeCounter >= ShapeCount)
        sequence.shapeCounter = 0;
    return sequence.shapeCounter;
}

ColorValue ZDataSymbol::NextPaletteColor()
{
    const QVector<ColorValue>& palette = Palette();
    AutomaticSequence& sequence = Sequence();
    if (++sequence.paletteCursor >= palette.size() || sequence.paletteCursor < 0)
        sequence.paletteCursor = 0;
    sequence.currentColor = palette.at(sequence.paletteCursor);
    return sequence.currentColor;
}

void ZDataSymbol::ResetAutomaticSequence()
{
    AutomaticSequence& sequence = Sequence();
    sequence.shapeCounter = ShapeCount;
    sequence.paletteCursor = sequence.palette.size() - 1;
}

void ZDataSymbol::SetExtendedPalette()
{
    Sequence().palette = QVector<ColorValue>(ExtendedPalette.begin(), ExtendedPalette.end());
    ResetAutomaticSequence();
}

void ZDataSymbol::SaveToXml(QDomElement& element) const
{
    element.setAttribute(ShapeAttribute, m_shape);
    element.setAttribute(RGBColorAttribute, m_color);
}

bool ZDataSymbol::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    if (element.hasAttribute(ShapeAttribute))
        m_shape = element.attribute(ShapeAttribute).toInt();
    const QDomElement color = element.firstChildElement(ColorTag);
    if (!color.isNull())
        m_color = ReadColorChannels(color);
    else if (element.hasAttribute(RGBColorAttribute))
        m_color = element.attribute(RGBColorAttribute).toUInt();
    return true;
}
