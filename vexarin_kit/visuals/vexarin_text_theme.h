#pragma once

#include <QColor>
#include <QFont>

#include <array>
#include <optional>

// One text role: its font (family, pixel size, weight, letter spacing), its line height as a
// multiple of the size, and its colour when the role sets one.
struct VexarinTextStyle {
    QFont font;
    qreal height = 1.0;
    std::optional<QColor> color;

    int pixelSize() const { return font.pixelSize(); }
    // The distance between baselines in logical pixels.
    qreal lineHeight() const { return font.pixelSize() * height; }
};

// The fifteen text roles of a text theme, from the three display sizes down to the small label.
struct VexarinTextTheme {
    enum Role {
        DisplayLarge, DisplayMedium, DisplaySmall,
        HeadlineLarge, HeadlineMedium, HeadlineSmall,
        TitleLarge, TitleMedium, TitleSmall,
        BodyLarge, BodyMedium, BodySmall,
        LabelLarge, LabelMedium, LabelSmall,
        RoleCount
    };

    std::array<VexarinTextStyle, RoleCount> styles;

    VexarinTextStyle &operator[](Role role) { return styles[size_t(role)]; }
    const VexarinTextStyle &operator[](Role role) const { return styles[size_t(role)]; }
};

// The house type scale laid over a text theme: family, size, line height and weight of every role
// are the house's, letter spacing too where the house gives one; colour and the rest stay.
VexarinTextTheme vexarinTextTheme(const VexarinTextTheme &base);
