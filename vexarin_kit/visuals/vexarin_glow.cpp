#include "vexarin_kit/visuals/vexarin_glow.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Per keyframe: shadow A (x, y, blur, opacity), then shadow B.
constexpr std::array<std::array<qreal, 8>, 3> keyframes = {{
    {0, 6, 18, 0.14, 0, 18, 38, 0.10},
    {-8, 10, 24, 0.20, 12, 24, 46, 0.11},
    {9, 7, 20, 0.15, -10, 22, 42, 0.15},
}};

constexpr QRgb glowColour = 0xFF30B5F8;

// The farthest any shadow reaches past the child: offset plus three standard deviations of blur.
constexpr qreal maxReach = 24 + 3 * 46 / 2.0 + 2;

std::chrono::milliseconds steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

// Paints the shadows under the glow's own rendering; an effect may draw past the widget's edges,
// so the glow takes no room in the layout.
class VexarinGlow::Effect : public QGraphicsEffect {
public:
    explicit Effect(VexarinGlow *glow) : QGraphicsEffect(glow), m_glow(glow) {}

    QRectF boundingRectFor(const QRectF &rect) const override
    {
        return rect.adjusted(-maxReach, -maxReach, maxReach, maxReach);
    }

    const VexarinShadowCache &cache() const { return m_cache; }

    // Where a shadow leaves a mark, in the glow's coordinates.
    QRect reach(const PaintedShadow &shadow)
    {
        return m_cache.shadow(m_glow->size(), shadow.blur, shadow.colour)
            .visibleRect(shadow.opacity / 256.0)
            .translated(shadow.offset);
    }

protected:
    void draw(QPainter *painter) override
    {
        const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
        const qreal opacity = painter->opacity();
        for (const PaintedShadow &s : m_glow->painted()) {
            const VexarinShadowCache::Shadow &shadow = m_cache.shadow(box.size().toSize(), s.blur, s.colour);
            const QRect visible = shadow.visibleRect(s.opacity / 256.0);
            if (visible.isEmpty())
                continue;
            painter->setOpacity(opacity * s.opacity / 256.0);
            painter->drawImage(box.topLeft() + QPointF(s.offset + visible.topLeft()), shadow.image,
                               QRectF(visible.translated(-shadow.origin)));
        }
        painter->setOpacity(opacity);
        drawSource(painter);
    }

private:
    VexarinGlow *m_glow;
    VexarinShadowCache m_cache;
};

bool VexarinGlow::platformAnimationsDisabled()
{
#ifdef Q_OS_WIN
    // Windows reports its "show animations" setting through the general UI effect.
    return !QApplication::isEffectEnabled(Qt::UI_General);
#else
    // Qt 6.4 reports no effects at all on Linux, which says nothing about the user's wish.
    return false;
#endif
}

VexarinGlow::VexarinGlow(QWidget *child, QWidget *parent, Options options)
    : QWidget(parent), m_child(child),
      m_disabledSource(options.animationsDisabled ? std::move(options.animationsDisabled)
                                                  : std::function<bool()>(&VexarinGlow::platformAnimationsDisabled)),
      m_clock(options.clock ? std::move(options.clock) : Options::Clock(&steadyNow))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child)
        layout->addWidget(m_child);

    m_frames = new QTimer(this);
    m_frames->setInterval(options.frameMs);
    connect(m_frames, &QTimer::timeout, this, &VexarinGlow::nextFrame);

    m_effect = new Effect(this);
    setGraphicsEffect(m_effect);
    m_disabled = m_disabledSource();
}

VexarinGlow::~VexarinGlow()
{
    m_frames->stop();
}

QList<VexarinShadow> VexarinGlow::shadowsAt(qreal v, bool dark)
{
    QList<VexarinShadow> shadows;
    if (dark) {
        QColor base(0xFF93C8EE);
        base.setAlphaF(0.3f);
        shadows.append({.color = base, .offset = {0, 0}, .blur = 0.5});
    } else {
        QColor base(0xFF0F172A);
        base.setAlphaF(0.05f);
        shadows.append({.color = base, .offset = {0, 1}, .blur = 1});
    }

    const qreal p = 3.0 * std::clamp(v, 0.0, 1.0);
    const qreal whole = std::floor(p);
    const int k = int(whole) % 3;
    const qreal u = p - whole;
    const auto &from = keyframes[size_t(k)];
    const auto &to = keyframes[size_t((k + 1) % 3)];
    const qreal gain = dark ? 1.3 : 1.0;
    for (int s = 0; s < 2; ++s) {
        qreal n[4];
        for (int i = 0; i < 4; ++i) {
            const size_t at = size_t(s * 4 + i);
            n[i] = from[at] + (to[at] - from[at]) * u;
        }
        QColor colour(glowColour);
        colour.setAlphaF(float(std::clamp(n[3] * gain, 0.0, 1.0)));
        shadows.append({.color = colour, .offset = {n[0], n[1]}, .blur = n[2]});
    }
    return shadows;
}

std::chrono::milliseconds VexarinGlow::elapsed() const
{
    return animating() ? m_before + (m_clock() - m_runSince) : m_before;
}

qreal VexarinGlow::value() const
{
    return qreal(elapsed().count() % periodMs) / periodMs;
}

QList<VexarinShadow> VexarinGlow::currentShadows() const
{
    return shadowsAt(m_disabled ? 0.0 : m_frameValue, dark());
}

QList<VexarinGlow::PaintedShadow> VexarinGlow::painted() const
{
    QList<PaintedShadow> shadows;
    for (const VexarinShadow &s : currentShadows())
        shadows.append({.offset = s.offset.toPoint(),
                        .blur = VexarinShadowCache::blurRadiusKey(s.blur),
                        .colour = s.color.rgb(),
                        .opacity = qRound(s.color.alphaF() * 256)});
    return shadows;
}

void VexarinGlow::nextFrame()
{
    const QList<PaintedShadow> before = painted();
    m_frameValue = value();
    const QList<PaintedShadow> after = painted();
    QRegion changed;
    for (qsizetype i = 0; i < after.size(); ++i)
        if (before[i] != after[i])
            changed += m_effect->reach(before[i]) | m_effect->reach(after[i]);
    if (changed.isEmpty())
        return;
    // Only the shadows move; the child is not laid out or rebuilt again. The glow's own update would
    // repaint all that the effect could ever reach: the parent repaints what changed.
    if (QWidget *parent = parentWidget())
        parent->update(changed.translated(pos()));
    else
        m_effect->update();
}

bool VexarinGlow::animating() const
{
    return m_frames->isActive();
}

const VexarinShadowCache &VexarinGlow::shadowCache() const
{
    return m_effect->cache();
}

void VexarinGlow::refreshAnimationSetting()
{
    m_disabled = m_disabledSource();
    syncLoop();
    m_frameValue = value();
    m_effect->update();
}

void VexarinGlow::syncLoop()
{
    const bool wanted = !m_disabled && m_shown;
    if (wanted && !animating()) {
        m_runSince = m_clock();
        m_frames->start();
    } else if (!wanted && animating()) {
        m_before = elapsed();
        m_frames->stop();
    }
    if (m_disabled)
        m_before = std::chrono::milliseconds(0);
    // Kept within one loop, so that a glow shown for weeks counts from a small number.
    m_before %= periodMs;
}

bool VexarinGlow::dark() const
{
    return palette().color(QPalette::Window).lightness() < 128;
}

void VexarinGlow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_shown = true;
    refreshAnimationSetting();
}

void VexarinGlow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_shown = false;
    syncLoop();
}

void VexarinGlow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::ThemeChange:
        refreshAnimationSetting();
        break;
    default:
        break;
    }
}
