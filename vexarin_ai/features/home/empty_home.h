#pragma once

#include "vexarin_ai/features/home/suggestion_panel.h"
#include "vexarin_ai/l10n/app_localizations.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace lumaroq {

class FlowLayout;
class SuggestionGroupChip;

// The start screen of a conversation without messages: the product mark in its glow, the greeting,
// the content handed in (the chat's notices and composer), the suggestion groups' chips and, under
// them, the open group's panel. The column ("empty-home") is centred, at most 760 wide, and scrolls
// when taller than the view.
//
// Picking a suggestion closes the panel and hands the text to `suggest`; nothing is sent. One group
// is open at a time; Escape, pressed anywhere inside while a group is open, closes the panel and
// goes no further; with no group open it passes on to the chat around.
class EmptyHome : public QWidget {
    Q_OBJECT
public:
    using Suggest = std::function<void(const QString &text)>;

    // bridgeProvided: the desktop bridge's device service is there, so the Blender group shows.
    EmptyHome(const AppLocalizations &l10n, QWidget *content, Suggest suggest, bool bridgeProvided,
              QWidget *parent = nullptr);
    ~EmptyHome() override;

    const std::optional<QString> &openGroup() const { return m_open; }
    QStringList shownGroups() const;
    QWidget *content() const { return m_content; }
    // The open group's panel, or null.
    SuggestionPanel *panel() const { return m_panel; }
    QWidget *panelArea() const { return m_panelArea; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // Opens the group, or closes it when it is the open one.
    void toggle(const QString &groupId);
    void close();
    // Escape with a group open closes it and is handled; anything else is not.
    bool handleKey(const QKeyEvent &event);

    static constexpr int panelAnimationMs = 180;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildPanel();
    void placePanel();
    int panelTargetHeight() const;
    void updateMargins();
    void scrollPanelIntoView();

    AppLocalizations m_l10n;
    Suggest m_suggest;
    QPointer<QWidget> m_content;
    QScrollArea *m_scroll;
    QWidget *m_inner;
    QVBoxLayout *m_innerLayout;
    QWidget *m_column;
    FlowLayout *m_chips;
    QList<std::pair<QString, SuggestionGroupChip *>> m_chipViews;
    QWidget *m_panelArea;
    QPointer<SuggestionPanel> m_panel;
    QVariantAnimation *m_panelHeight;
    QVariantAnimation *m_scrollAnimation;
    std::optional<QString> m_open;
    // The opened panel's end is not yet in the scroll range's reach.
    bool m_revealing = false;
};

} // namespace lumaroq
