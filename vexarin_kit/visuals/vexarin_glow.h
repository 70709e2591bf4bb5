#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// One soft shadow of a plain rectangle: colour (with its opacity), offset, blur radius, spread.
struct VexarinShadow {
    QColor color;
    QPointF offset;
    qreal blur = 0.0;
    qreal spread = 0.0;

    bool operator==(const VexarinShadow &other) const = default;
};

// A soft blue glow that drifts slowly around its child, over an 11-second loop. With animations
// turned off on the platform it stays still at its first keyframe.
class VexarinGlow : public QWidget {
    Q_OBJECT
public:
    // Whether the platform asks for no animations; false when it does not say.
    static bool platformAnimationsDisabled();

    // The glow owns the child and fills itself with it. `animationsDisabled` is asked again whenever
    // the platform's settings may have changed.
    explicit VexarinGlow(QWidget *child, QWidget *parent = nullptr,
                         std::function<bool()> animationsDisabled = &VexarinGlow::platformAnimationsDisabled);
    ~VexarinGlow() override;

    QWidget *child() const { return m_child; }

    // The three shadows, base first, for an animation value v in [0, 1].
    static QList<VexarinShadow> shadowsAt(qreal v, bool dark);

    // The shadows drawn now.
    QList<VexarinShadow> currentShadows() const;
    bool animating() const;
    bool animationsDisabled() const { return m_disabled; }
    qreal value() const { return m_value; }

    // Reads the platform's setting again and starts or stops the loop to match.
    void refreshAnimationSetting();

    static constexpr int periodMs = 11000;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool dark() const;
    void syncLoop();

    QWidget *m_child = nullptr;
    QVariantAnimation *m_loop = nullptr;
    class Effect;
    Effect *m_effect = nullptr;
    std::function<bool()> m_disabledSource;
    bool m_disabled = false;
    qreal m_value = 0.0;
};
