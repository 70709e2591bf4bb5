#include "vexarin_kit/visuals/vexarin_text_theme.h"

#include "vexarin_kit/visuals/vexarin_fonts.h"

namespace {

struct Scale {
    bool display; // the display family, else the text family
    int size;
    qreal height;
    int weight;
    std::optional<qreal> letterSpacing;
};

constexpr Scale scale[VexarinTextTheme::RoleCount] = {
    {true, 40, 1.1, 800, {}},   // display large
    {true, 40, 1.1, 800, {}},   // display medium
    {true, 40, 1.1, 800, {}},   // display small
    {true, 32, 1.2, 700, {}},   // headline large
    {true, 24, 1.25, 700, {}},  // headline medium
    {false, 20, 1.3, 600, {}},  // headline small
    {false, 20, 1.3, 600, {}},  // title large
    {false, 16, 1.6, 600, {}},  // title medium
    {false, 14, 1.5, 600, {}},  // title small
    {false, 16, 1.6, 400, {}},  // body large
    {false, 14, 1.5, 400, {}},  // body medium
    {false, 12, 1.4, 400, {}},  // body small
    {false, 14, 1.5, 500, {}},  // label large
    {false, 12, 1.4, 500, 0.6}, // label medium
    {false, 12, 1.4, 500, 0.6}, // label small
};

} // namespace

VexarinTextTheme vexarinTextTheme(const VexarinTextTheme &base)
{
    VexarinTextTheme theme = base;
    for (int i = 0; i < VexarinTextTheme::RoleCount; ++i) {
        const Scale &s = scale[i];
        VexarinTextStyle &style = theme.styles[size_t(i)];
        style.font.setFamilies({s.display ? VexarinFonts::display() : VexarinFonts::text()});
        style.font.setPixelSize(s.size);
        style.font.setWeight(QFont::Weight(s.weight));
        if (s.letterSpacing)
            style.font.setLetterSpacing(QFont::AbsoluteSpacing, *s.letterSpacing);
        style.height = s.height;
    }
    return theme;
}
