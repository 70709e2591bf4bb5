#pragma once

#include "vexarin_ai/features/settings/settings_context.h"
#include "vexarin_ai/features/settings/settings_sections.h"
#include "vexarin_ai/ui/page_frame.h"

#include <QList>

#include <optional>

class QScrollArea;

namespace lumaroq {

// The settings page: the account, the assistant with its notes, the theme, and where the program
// has them the desktop cards and the desktop bridge. Its layout follows its width at every resize:
// from 840 wide a navigation column beside the chosen section; below that a card of the sections,
// each of which opens a page of its own with the same objects. The chosen section lives as long as
// the page and starts at the account; while it is not present the account is shown, and it comes
// back when its section does.
//
// Key texts: "settings-page", "settings-back", "settings-title"; wide: "settings-nav" with its
// "settings-nav-<section>" items, "settings-page-<section>" (the shown section's scrolling column)
// and "settings-page-title"; narrow: "settings-sections" with its "settings-section-<section>" rows.
class SettingsScreen : public PageFrame {
    Q_OBJECT
public:
    static constexpr int wideFrom = 840;

    explicit SettingsScreen(SettingsContext context, QWidget *parent = nullptr);

    bool wide() const { return m_builtWide.value_or(false); }
    SettingsSection selected() const { return m_selected; }
    // The section the wide layout shows: the chosen one while it is present, else the account.
    SettingsSection shown() const;
    QList<SettingsSection> sections() const { return settingsSectionsOf(m_context); }

    // The bridge's device service provided above the page (null: none); the page follows it.
    void setDeviceService(DeviceService *device);
    // As a tap on its navigation item (wide) or its row (narrow) does.
    void choose(SettingsSection section);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followDevice();
    void build();
    void buildWide();
    void buildNarrow();
    void fillNav();
    void fillPage();
    void placePage();
    void openSection(SettingsSection section);

    SettingsContext m_context;
    SettingsSection m_selected = SettingsSection::account;
    int m_narrowContentWidth;
    std::optional<bool> m_builtWide;
    QList<SettingsSection> m_builtSections;
    std::optional<SettingsSection> m_builtShown;
    QScrollArea *m_navScroll = nullptr;
    QScrollArea *m_pageScroll = nullptr;
    QMetaObject::Connection m_deviceChanged;
    QMetaObject::Connection m_deviceGone;
};

} // namespace lumaroq
