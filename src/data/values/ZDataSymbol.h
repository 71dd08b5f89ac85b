#pragma once

#include "core/support/ColorValue.h"
#include "core/support/ISavable.h"

// The plot symbol of a data set: a marker shape and a colour. New data sets
// take the next symbol of a process-wide automatic sequence, which cycles the
// shapes 0 to 8 and the colours of a process-wide palette. The sequence and
// the palette are unguarded: they are used from the data-engine thread only.
class ZDataSymbol : public ISavable {
public:
    // Shape 6 and the last palette colour; fills the default palette (six
    // colours without alpha) when the palette is empty.
    ZDataSymbol();
    ZDataSymbol(const ZDataSymbol&) = default;
    ZDataSymbol& operator=(const ZDataSymbol&) = default;
    ~ZDataSymbol() override = default;

    // Advances the shape and the palette colour and answers a symbol with them.
    static ZDataSymbol NextSymbol();

    // A default symbol without a marker (shape -1), made at start-up.
    static const ZDataSymbol NoMarker;

    int GetShape() const { return m_shape; }  // 0 to 8; -1 no marker
    int GetSecondAttribute() const { return m_secondAttribute; }
    ColorValue GetColor() const { return m_color; }  // kNoColor: no colour
    // The palette entry the colour came from; -1 once shape or colour was set.
    int GetPaletteIndex() const { return m_paletteIndex; }
    ColorValue GetSecondColor() const { return m_secondColor; }

    // A change detaches the symbol from the palette.
    void SetShape(int shape);
    void SetColor(ColorValue color);

    // Only shape and colour count.
    bool operator!=(const ZDataSymbol& other) const;

    // Advances the shape counter (wrapping after 8) and answers it.
    static int NextShape();
    // Advances the palette cursor (wrapping at the end) and answers its colour.
    static ColorValue NextPaletteColor();
    // The next automatic symbol gets shape 0 and the first palette colour.
    static void ResetAutomaticSequence();
    // Replaces the palette by the 51 colours of the application and resets
    // the sequence.
    static void SetExtendedPalette();

    // Writes "Shape" and "RGBColor" (unsigned decimal).
    void SaveToXml(QDomElement& element) const override;
    // Reads "Shape" when present, and the colour from a "Color" child ("A",
    // "R", "G", "B") or else from "RGBColor"; what is absent is kept. False
    // for a null element.
    bool LoadFromXml(const QDomElement& element) override;

private:
    ZDataSymbol(int shape, ColorValue color, int paletteIndex);

    int m_shape;
    int m_secondAttribute = 64;
    ColorValue m_color;
    int m_paletteIndex;
    ColorValue m_secondColor = 0;
};
