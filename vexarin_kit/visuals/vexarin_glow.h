#pragma once

#include "vexarin_kit/visuals/vexarin_shadow_cache.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <chrono>
#include <functional>

class QTimer;

// One soft shadow of a plain rectangle: colour (with its opacity), offset, blur radius, spread.
struct VexarinShadow {
    QColor color;
    QPointF offset;
    qreal blur = 0.0;
    qreal spread = 0.0;

    bool operator==(const VexarinShadow &other) const = default;
};

// How a glow is made; tests replace the setting and the clock.
struct VexarinGlowOptions {
    using Clock = std::function<std::chrono::milliseconds()>;

    // Whether the platform asks for no animations, asked again whenever the platform's settings may
    // have changed. Default: VexarinGlow::platformAnimationsDisabled.
    std::function<bool()> animationsDisabled;
    // A monotonic clock that places the loop. Default: the steady clock.
    Clock clock;
    // How often the glow looks whether its picture changed. The fastest shadow moves some six pixels
    // a second and a frame shows whole pixels: at ten frames a second it moves less than one a frame.
    int frameMs = 100;
};

// A soft blue glow that drifts slowly around its child, over an 11-second loop, while it is shown
// and animations are allowed. With animations turned off on the platform it stays still at its first
// keyframe.
//
// What it costs: the shadows are blurred once for each blur radius they pass through and kept
// (VexarinShadowCache); a frame comes every frameMs, as often as the slow drift needs and not as
// often as the screen could show, and repaints only where a shadow's picture changed, nothing when
// none did; and the loop is paused, with no timer left, while the glow is hidden, also by a
// minimised window, and goes on from where it stood when the glow shows again.
class VexarinGlow : public QWidget {
    Q_OBJECT
public:
    using Options = VexarinGlowOptions;

    // Whether the platform asks for no animations; false when it does not say.
    static bool platformAnimationsDisabled();

    // The glow owns the child and fills itself with it.
    explicit VexarinGlow(QWidget *child, QWidget *parent = nullptr, Options options = {});
    ~VexarinGlow() override;

    QWidget *child() const { return m_child; }

    // The three shadows, base first, for an animation value v in [0, 1].
    static QList<VexarinShadow> shadowsAt(qreal v, bool dark);

    // The shadows of the frame shown now.
    QList<VexarinShadow> currentShadows() const;
    bool animating() const;
    bool animationsDisabled() const { return m_disabled; }
    // The loop's value now, from 0 to 1; the next frame shows it.
    qreal value() const;

    const VexarinShadowCache &shadowCache() const;

    // Reads the platform's setting again and starts or stops the loop to match.
    void refreshAnimationSetting();

    static constexpr int periodMs = 11000;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A shadow as it is painted: at a whole pixel, with its kept image's blur, at the painter's
    // opacity in 256ths. Two frames whose shadows paint alike look alike.
    struct PaintedShadow {
        QPoint offset;
        qreal blur = 0.0;
        QRgb colour = 0;
        int opacity = 0;

        bool operator==(const PaintedShadow &other) const = default;
    };

    bool dark() const;
    void syncLoop();
    void nextFrame();
    QList<PaintedShadow> painted() const;
    std::chrono::milliseconds elapsed() const;

    QWidget *m_child = nullptr;
    QTimer *m_frames = nullptr;
    class Effect;
    Effect *m_effect = nullptr;
    std::function<bool()> m_disabledSource;
    Options::Clock m_clock;
    bool m_disabled = false;
    // Shown in the window: between a show and a hide event, which a minimised window sends too.
    bool m_shown = false;
    // The loop's time before the current run, and the clock when that run began.
    std::chrono::milliseconds m_before {0};
    std::chrono::milliseconds m_runSince {0};
    // The loop's value at the frame shown: every paint until the next frame shows that one, so that
    // a repaint of a part of it leaves no seam.
    qreal m_frameValue = 0.0;
};
