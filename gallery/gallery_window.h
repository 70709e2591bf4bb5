#pragma once

#include "vexarin_ai/ui/theme/app_theme.h"

#include <QWidget>

namespace lumaroq {

// Every house control on one page, in one theme: for looking at the look, not part of the program.
class GalleryWindow : public QWidget {
    Q_OBJECT
public:
    explicit GalleryWindow(const AppTheme &theme, QWidget *parent = nullptr);

private:
    QWidget *buttons();
    QWidget *fields();
    QWidget *chips();
    QWidget *cards();
    QWidget *menu();
    QWidget *dialog();
    QWidget *listTiles();
    QWidget *typeScale();
    QWidget *marks();

    AppTheme m_theme;
};

} // namespace lumaroq
