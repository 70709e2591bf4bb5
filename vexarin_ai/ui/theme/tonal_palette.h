#pragma once

#include <QColor>

namespace lumaroq {

// The colours of one hue and colourfulness at every tone from 0 (black) to 100 (white). Tone is
// CIE lightness L*, hue and chroma are those of CIE LCh(ab); a chroma the sRGB gamut cannot hold at
// a tone is reduced until it fits, so every tone keeps the palette's hue.
class TonalPalette {
public:
    TonalPalette(qreal hue, qreal chroma) : m_hue(hue), m_chroma(chroma) {}
    static TonalPalette of(const QColor &colour);

    QColor tone(qreal t) const;
    qreal hue() const { return m_hue; }
    qreal chroma() const { return m_chroma; }

    // CIE L*, C and h of an sRGB colour (D65).
    struct Lch {
        qreal l = 0, c = 0, h = 0;
    };
    static Lch lchOf(const QColor &colour);

private:
    qreal m_hue;
    qreal m_chroma;
};

} // namespace lumaroq
