#include "vexarin_ai/features/chat/answer/math_builder.h"

#include "platform/late_library/late_library.h"
#include "platform/script_engine/script_engine.h"
#include "vexarin_ai/features/chat/answer/answer_accessible.h"
#include "vexarin_ai/features/chat/answer/script_worker.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include <cmath>

namespace lumaroq {

namespace {

// The formula's style: the surrounding text at line height 1.2.
constexpr qreal kLineHeight = 1.2;

qreal pixelSizeOf(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
}

QSizeF viewBoxOf(const QString &svg)
{
    static const QRegularExpression re(QStringLiteral("viewBox=\"([-\\d.]+) ([-\\d.]+) ([\\d.]+) ([\\d.]+)\""));
    const auto m = re.match(svg);
    if (!m.hasMatch())
        return {};
    return {m.captured(3).toDouble(), m.captured(4).toDouble()};
}

} // namespace

MathCache &MathCache::shared()
{
    static MathCache *cache = new MathCache;
    return *cache;
}

QString MathCache::keyOf(const QString &tex, bool display)
{
    return (display ? QStringLiteral("D:") : QStringLiteral("T:")) + tex;
}

const MathCache::Formula &MathCache::formula(const QString &tex, bool display)
{
    const QString key = keyOf(tex, display);
    auto it = m_formulas.find(key);
    if (it != m_formulas.end())
        return *it;
    it = m_formulas.insert(key, Formula{});
    ++m_pending;
    whenFinished(ScriptWorker::shared().texToSvg(tex, display), this,
                 [this, key](const ScriptWorker::TexResult &r) { finish(key, r.svg); });
    return *it;
}

void MathCache::finish(const QString &key, std::optional<QString> svg)
{
    --m_pending;
    Formula &f = m_formulas[key];
    const QSizeF box = svg ? viewBoxOf(*svg) : QSizeF();
    if (svg && !box.isEmpty()) {
        f.state = State::Ready;
        f.viewBox = box;
        f.svg = svg->toUtf8();
    } else {
        f.state = State::Failed;
    }
    emit ready(key);
}

QSizeF MathCache::sizeAt(const Formula &formula, qreal pixelSize)
{
    return formula.viewBox / 1000.0 * pixelSize;
}

void MathCache::paint(QPainter *painter, const QRectF &rect, const QString &tex, bool display, const QColor &colour)
{
    const QString key = keyOf(tex, display);
    const auto it = m_formulas.constFind(key);
    if (it == m_formulas.constEnd() || it->state != State::Ready)
        return;
    const QString rendererKey = key + QLatin1Char('\0') + colour.name(QColor::HexArgb);
    std::shared_ptr<SvgPicture> &renderer = m_renderers[rendererKey];
    if (!renderer) {
        // Loaded by now when the formula came from the library's typesetter.
        ScriptEngineLibrary *library = scriptEngineLibrary().instance();
        if (!library)
            return;
        QByteArray svg = it->svg;
        svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
        renderer = library->createSvgPicture(svg);
    }
    // A streamed answer repaints its formulas at every delta: they are drawn from pictures kept by their place
    // within a device pixel (so they look as drawn directly), and drawn directly only where the painter scales.
    const QTransform device = painter->deviceTransform();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (device.type() > QTransform::TxScale || !qFuzzyCompare(device.m11(), ratio)
        || !qFuzzyCompare(device.m22(), ratio)) {
        renderer->render(painter, rect);
        return;
    }
    // Where the rectangle starts within its device pixel, in eighths of a pixel.
    const QPointF at = device.map(rect.topLeft());
    const qreal px = std::round((at.x() - std::floor(at.x())) * 8) / 8;
    const qreal py = std::round((at.y() - std::floor(at.y())) * 8) / 8;
    const QSize size(int(std::ceil(rect.width() * ratio + px)), int(std::ceil(rect.height() * ratio + py)));
    if (size.isEmpty())
        return;
    const QString pictureKey = QStringLiteral("lumaroq-math:%1:%2x%3:%4:%5:%6")
                                   .arg(rendererKey)
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(px)
                                   .arg(py)
                                   .arg(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(pictureKey, &picture)) {
        picture = QPixmap(size);
        picture.fill(Qt::transparent);
        {
            QPainter p(&picture);
            renderer->render(&p, QRectF(px, py, rect.width() * ratio, rect.height() * ratio));
        }
        picture.setDevicePixelRatio(ratio);
        QPixmapCache::insert(pictureKey, picture);
    }
    painter->drawPixmap(rect.topLeft() - QPointF(px, py) / ratio, picture);
}

namespace {

// Waits for the first paint of any widget of the window (an opaque child covering the window leaves the window
// itself unpainted), then a moment more: the frames right after the first (the home's data arriving) keep the
// processor and the start's memory to themselves, and a formula asked for sooner starts the engine anyway.
class FirstFrameWarmStart : public QObject {
public:
    FirstFrameWarmStart(QWidget *owner, ScriptWorker *worker)
        : QObject(owner), m_window(owner->window()), m_worker(worker)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            constexpr int kAfterFirstFrameMs = 500;
            QTimer::singleShot(kAfterFirstFrameMs, this, [this] {
                (m_worker ? *m_worker : ScriptWorker::shared()).warmTypesetter();
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    ScriptWorker *m_worker;
};

} // namespace

void warmMathAfterFirstFrame(QWidget *widget, ScriptWorker *worker)
{
    if (widget)
        new FirstFrameWarmStart(widget, worker);
}

QTextCharFormat MathObjectHandler::format(const QString &tex, bool display, const QString &source,
                                          const QTextCharFormat &around)
{
    QTextCharFormat f = around;
    f.setObjectType(kType);
    f.setProperty(kTexProperty, tex);
    f.setProperty(kDisplayProperty, display);
    f.setProperty(kSourceProperty, source);
    f.setProperty(kKeyProperty, QStringLiteral("math-") + tex);
    f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    f.setAnchor(false);
    return f;
}

QSizeF MathObjectHandler::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const auto cf = format.toCharFormat();
    const QString tex = cf.property(kTexProperty).toString();
    const auto &f = MathCache::shared().formula(tex, cf.property(kDisplayProperty).toBool());
    const QFont font = cf.font();
    if (f.state == MathCache::State::Ready) {
        const QSizeF s = MathCache::sizeAt(f, pixelSizeOf(font));
        return {s.width(), qMax(s.height(), pixelSizeOf(font) * kLineHeight)};
    }
    const QFontMetricsF fm(font);
    return {fm.horizontalAdvance(cf.property(kSourceProperty).toString()), fm.height()};
}

void MathObjectHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                   const QTextFormat &format)
{
    const auto cf = format.toCharFormat();
    const QString tex = cf.property(kTexProperty).toString();
    const bool display = cf.property(kDisplayProperty).toBool();
    const auto &f = MathCache::shared().formula(tex, display);
    const QColor colour = cf.foreground().style() == Qt::NoBrush ? painter->pen().color() : cf.foreground().color();
    if (f.state == MathCache::State::Ready) {
        const QSizeF s = MathCache::sizeAt(f, pixelSizeOf(cf.font()));
        const QRectF r(rect.left(), rect.center().y() - s.height() / 2, s.width(), s.height());
        MathCache::shared().paint(painter, r, tex, display, colour);
        return;
    }
    painter->save();
    painter->setFont(cf.font());
    QColor c = colour;
    if (f.state == MathCache::State::Pending)
        c.setAlphaF(c.alphaF() * 0.6);
    painter->setPen(c);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      cf.property(kSourceProperty).toString());
    painter->restore();
}

// The formula itself, as wide as it is; the row centres it.
class MathDisplayRow::Formula : public QWidget {
public:
    Formula(const QString &tex, const QString &source, const QFont &font, const QColor &colour, QWidget *parent)
        : QWidget(parent), m_tex(tex), m_source(source), m_font(font), m_colour(colour)
    {
        setObjectName(QStringLiteral("math-") + tex);
    }
    const MathCache::Formula &formula() const { return MathCache::shared().formula(m_tex, true); }
    QSize sizeHint() const override
    {
        const auto &f = formula();
        if (f.state == MathCache::State::Ready) {
            const QSizeF s = MathCache::sizeAt(f, pixelSizeOf(m_font));
            return QSize(qCeil(s.width()), qCeil(s.height()));
        }
        const QFontMetrics fm(m_font);
        return QSize(fm.horizontalAdvance(m_source) + 1, fm.height());
    }
    bool failed() const { return formula().state == MathCache::State::Failed; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto &f = formula();
        if (f.state == MathCache::State::Ready) {
            const QSizeF s = MathCache::sizeAt(f, pixelSizeOf(m_font));
            const QRectF r((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
            MathCache::shared().paint(&p, r, m_tex, true, m_colour);
            return;
        }
        QColor c = m_colour;
        if (f.state == MathCache::State::Pending)
            c.setAlphaF(c.alphaF() * 0.6);
        p.setPen(c);
        p.setFont(m_font);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_source);
    }

private:
    QString m_tex;
    QString m_source;
    QFont m_font;
    QColor m_colour;
};

MathDisplayRow::MathDisplayRow(const QString &tex, const QString &source, const QFont &font, const QColor &colour,
                               QWidget *parent)
    : QScrollArea(parent), m_tex(tex), m_formula(new Formula(tex, source, font, colour, this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setWidget(m_formula);
    // The row shows the answer's background through it.
    viewport()->setAutoFillBackground(false);
    m_formula->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setViewportMargins(0, 6, 0, 6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    installAnswerAccessibility();
    const QString key = MathCache::keyOf(tex, true);
    connect(&MathCache::shared(), &MathCache::ready, this, [this, key](const QString &k) {
        if (k == key)
            refresh();
    });
    refresh();
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
}

void MathDisplayRow::refresh()
{
    m_formula->resize(m_formula->sizeHint());
    m_formula->update();
    updateGeometry();
}

QSize MathDisplayRow::sizeHint() const
{
    const QSize f = m_formula->sizeHint();
    const int bar = horizontalScrollBar()->maximum() > 0 ? horizontalScrollBar()->sizeHint().height() : 0;
    return QSize(f.width(), f.height() + 12 + bar);
}

QSize MathDisplayRow::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

} // namespace lumaroq
