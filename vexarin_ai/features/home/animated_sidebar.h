#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace lumaroq {

class SidebarController;

// The wide layout's sidebar as it slides in and out: the sidebar (272 pixels on the shell
// background) and a 1-pixel line, 273 pixels in all, shown through a clipped box v × 273 wide. The
// sidebar keeps its full width and sits against the box's end edge, the one next to the chat, so it
// slides towards the window's edge instead of being squeezed. v runs towards 1 when the controller
// is expanded and towards 0 when collapsed, over 200 ms with an ease-out cubic curve, from wherever
// a running animation stands; the first state is shown without animation. At 0 the sidebar is not
// built at all, so nothing of it (its search field included) exists; it is built again as soon as
// the box opens.
//
// Key texts: "animated-sidebar", "sidebar" (the 273-pixel row), "sidebar-line".
class AnimatedSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int fullWidth = 273;
    static constexpr int durationMs = 200;
    using Build = std::function<QWidget *(QWidget *parent)>;

    AnimatedSidebar(SidebarController &controller, Build build, QWidget *parent = nullptr);

    qreal value() const { return m_value; }
    // The row of sidebar and line while the box is open, else null.
    QWidget *row() const { return m_row; }
    // The sidebar that `build` made, while the box is open.
    QWidget *sidebar() const { return m_sidebar; }
    bool animating() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void follow();
    void setValue(qreal value);
    void place();
    void applyColours();

    QPointer<SidebarController> m_controller;
    Build m_build;
    QVariantAnimation *m_animation;
    qreal m_value;
    QPointer<QWidget> m_row;
    QPointer<QWidget> m_sidebar;
};

} // namespace lumaroq
