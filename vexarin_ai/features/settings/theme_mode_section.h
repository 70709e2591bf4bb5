#pragma once

#include "vexarin_ai/l10n/app_strings.h"

#include <QFrame>

namespace lumaroq {

class AppServices;
class SegmentedButton;

// The appearance section: a card titled "Theme" with the System, Light and Dark segments. The
// selected segment is the program's theme mode and follows its later changes; choosing another
// switches the whole program at once and stores the choice, choosing the selected one does nothing.
//
// Key texts: "setting-theme", its segments "setting-theme-system", "setting-theme-light",
// "setting-theme-dark".
class ThemeModeSection : public QFrame {
    Q_OBJECT
public:
    explicit ThemeModeSection(AppServices &services, const AppStrings &strings, QWidget *parent = nullptr);

    SegmentedButton *segments() const { return m_segments; }

private:
    AppServices &m_services;
    SegmentedButton *m_segments;
};

} // namespace lumaroq
