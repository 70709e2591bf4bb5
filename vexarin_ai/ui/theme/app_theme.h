#pragma once

#include "vexarin_ai/ui/theme/tonal_scheme.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"
#include "vexarin_kit/visuals/vexarin_cut_input_border.h"
#include "vexarin_kit/visuals/vexarin_text_theme.h"

#include <QFont>
#include <QPalette>

namespace lumaroq {

// The complete look of one brightness: colour roles, the house type, and the house shape of every
// kind of control. Built afresh each time it is asked for; `HouseStyle` paints controls from it.
struct AppTheme {
    static constexpr QRgb seed = 0xFF3087CE;

    bool isDark = false;
    TonalScheme colors;          // the scheme from the seed, with the house roles laid over it
    QColor pageBackground;
    QColor shellBackground;      // behind the sidebar and the side panel, setting them apart from the chat
    QColor cardShadow;
    QColor divider;              // transparent: dividers keep their room but are not seen

    VexarinTextTheme text;
    QFont defaultFont;           // the body medium style, family "Inter"
    QFont buttonFont;            // large label at weight 600
    QFont topBarTitleFont;       // large title in the display family at weight 700
    QColor topBarBackground;
    QColor topBarForeground;

    // Shapes (cut lengths in logical pixels).
    VexarinCutBorder buttonShape;       // filled, outlined, text and icon buttons
    VexarinBorderSide outlinedButtonSide;
    VexarinCutBorder listTileShape;
    VexarinCutBorder chipShape;
    VexarinCutBorder cardShape;         // dark: with a hairline stroke inside the edge
    VexarinCutBorder fabShape;
    VexarinCutBorder menuShape;
    VexarinCutBorder snackBarShape;
    VexarinCutBorder dialogShape;
    VexarinCutBorder sheetShape;
    int cardElevation = 2;

    VexarinCutInputBorder fieldBorder;             // enabled and default: no stroke
    VexarinCutInputBorder fieldFocusedBorder;
    VexarinCutInputBorder fieldErrorBorder;
    VexarinCutInputBorder fieldFocusedErrorBorder;
    QColor fieldFill;
    QColor fieldHint;

    QColor chipBackground;
    // The mark of the keyboard's place on a control that shows no field's stroke: a stroke inside its shape.
    VexarinBorderSide focusRing;

    static AppTheme light();
    static AppTheme dark();
    static AppTheme of(bool dark);

    // The colour roles as a palette for every widget, disabled texts at reduced opacity.
    QPalette palette() const;

private:
    static AppTheme build(bool dark);
};

} // namespace lumaroq
