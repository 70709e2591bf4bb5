#pragma once

#include "vexarin_ai/features/settings/settings_sections.h"

#include <QAbstractButton>

namespace lumaroq {

// One entry of the wide settings page's navigation column: the section's icon and label on one
// line, cut with an ellipsis. The selected entry has a highlighted house-shaped background, its icon
// in the primary colour and its label semi-bold. It keeps its selection as a button's checked state,
// but a reader meets a button that reports whether it is selected, not a check box.
//
// Key text: "settings-nav-" followed by the section's name.
class SettingsNavItem : public QAbstractButton {
    Q_OBJECT
public:
    SettingsNavItem(SettingsSection section, const QString &label, bool selected, QWidget *parent = nullptr);

    SettingsSection section() const { return m_section; }
    bool selected() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The selection changes only through the page, never by a click on its own.
    void nextCheckState() override {}

private:
    QFont labelFont() const;

    SettingsSection m_section;
};

} // namespace lumaroq
