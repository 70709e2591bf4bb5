#include "vexarin_ai/tests/l10n/painted_text.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace lumaroq::test {

namespace {

QString readable(QString text)
{
    text.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    return text;
}

class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(Painted &out) : QPaintEngine(QPaintEngine::AllFeatures), m_out(out) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override
    {
        m_out.pictures.append(m_transform.mapRect(r));
    }
    void drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {
        m_out.pictures.append(m_transform.mapRect(r));
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QString text = readable(item.text());
        if (text.trimmed().isEmpty())
            return;
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        m_out.texts.append({text, m_transform.mapRect(box)});
    }
    // Shapes are not what these tests read.
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}

private:
    Painted &m_out;
    QTransform m_transform;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(QSize size, Painted &out) : m_size(size), m_engine(out) {}
    ~RecordingDevice() override = default;
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable RecordingEngine m_engine;
};

} // namespace

QList<PaintedText> Painted::within(const QRectF &area) const
{
    QList<PaintedText> out;
    for (const PaintedText &run : texts) {
        if (area.contains(run.rect.center()))
            out.append(run);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const PaintedText &a, const PaintedText &b) { return a.rect.left() < b.rect.left(); });
    return out;
}

QString Painted::seenIn(const QRectF &area) const
{
    QString seen;
    for (const PaintedText &run : within(area))
        seen += run.text;
    return seen;
}

PaintedText Painted::find(const QString &text) const
{
    for (const PaintedText &run : texts) {
        if (run.text.contains(text))
            return run;
    }
    return {};
}

Painted paintedBy(QWidget &widget)
{
    Painted out;
    RecordingDevice device(widget.size(), out);
    QPainter painter(&device);
    // On screen every widget's painter starts in the application's direction; render() alone would give it none,
    // and each text would then take the side of its own letters.
    painter.setLayoutDirection(QGuiApplication::layoutDirection());
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return out;
}

} // namespace lumaroq::test
