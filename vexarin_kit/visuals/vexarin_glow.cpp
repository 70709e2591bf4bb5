#include "vexarin_kit/visuals/vexarin_glow.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>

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

// A blurred copy of a rectangle's coverage, computed exactly: a Gaussian blur of a box is the
// product of two one-dimensional error-function ramps.
QImage shadowImage(const QSizeF &size, qreal blur, const QColor &colour, QPointF *origin)
{
    const qreal sigma = blur / 2.0;
    const qreal pad = std::ceil(3.0 * sigma) + 1.0;
    const int w = int(std::ceil(size.width() + 2 * pad));
    const int h = int(std::ceil(size.height() + 2 * pad));
    *origin = QPointF(-pad, -pad);
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
    const auto ramp = [sigma, pad](int n, qreal extent) {
        std::vector<qreal> out(size_t(std::max(n, 1)));
        for (int i = 0; i < n; ++i) {
            const qreal x = i + 0.5 - pad;
            if (sigma <= 0.0) {
                out[size_t(i)] = (x >= 0 && x <= extent) ? 1.0 : 0.0;
                continue;
            }
            const qreal k = 1.0 / (sigma * std::sqrt(2.0));
            out[size_t(i)] = 0.5 * (std::erf(x * k) - std::erf((x - extent) * k));
        }
        return out;
    };
    const auto fx = ramp(w, size.width());
    const auto fy = ramp(h, size.height());
    const qreal alpha = colour.alphaF();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const qreal a = std::clamp(alpha * fx[size_t(x)] * fy[size_t(y)], 0.0, 1.0);
            line[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), int(std::lround(a * 255))));
        }
    }
    return image;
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

protected:
    void draw(QPainter *painter) override
    {
        const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
        for (const VexarinShadow &s : m_glow->currentShadows()) {
            QPointF origin;
            const QImage image = shadowImage(box.size(), s.blur, s.color, &origin);
            painter->drawImage(box.topLeft() + s.offset + origin, image);
        }
        drawSource(painter);
    }

private:
    VexarinGlow *m_glow;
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

VexarinGlow::VexarinGlow(QWidget *child, QWidget *parent, std::function<bool()> animationsDisabled)
    : QWidget(parent), m_child(child), m_disabledSource(std::move(animationsDisabled))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child)
        layout->addWidget(m_child);

    m_loop = new QVariantAnimation(this);
    m_loop->setStartValue(0.0);
    m_loop->setEndValue(1.0);
    m_loop->setDuration(periodMs);
    m_loop->setLoopCount(-1);
    connect(m_loop, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_value = v.toReal();
        // Only the shadows move; the child is not laid out or rebuilt again.
        m_effect->update();
    });

    m_effect = new Effect(this);
    setGraphicsEffect(m_effect);
    m_disabled = m_disabledSource ? m_disabledSource() : false;
}

VexarinGlow::~VexarinGlow()
{
    m_loop->stop();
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

QList<VexarinShadow> VexarinGlow::currentShadows() const
{
    return shadowsAt(m_disabled ? 0.0 : m_value, dark());
}

bool VexarinGlow::animating() const
{
    return m_loop->state() == QAbstractAnimation::Running;
}

void VexarinGlow::refreshAnimationSetting()
{
    m_disabled = m_disabledSource ? m_disabledSource() : false;
    syncLoop();
    m_effect->update();
}

void VexarinGlow::syncLoop()
{
    const bool wanted = !m_disabled && isVisible();
    if (wanted && m_loop->state() != QAbstractAnimation::Running) {
        m_loop->start();
    } else if (!wanted && m_loop->state() != QAbstractAnimation::Stopped) {
        m_loop->stop();
        if (m_disabled)
            m_value = 0.0;
    }
}

bool VexarinGlow::dark() const
{
    return palette().color(QPalette::Window).lightness() < 128;
}

void VexarinGlow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshAnimationSetting();
}

void VexarinGlow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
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
