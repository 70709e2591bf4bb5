#include "vexarin_ai/features/chat/message/generated_image.h"

#include "vexarin_ai/features/chat/message/generated_image_viewer.h"
#include "vexarin_ai/features/chat/answer/script_worker.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/api/vexarin_api_exception.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QBuffer>
#include <QEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QtConcurrent/QtConcurrentRun>

namespace lumaroq {

namespace {

constexpr int kMaxPlaceholder = 320;
constexpr qreal kTileCut = 14;
constexpr qreal kNoteCut = 8;
constexpr int kRing = 22;
constexpr int kNoteIcon = 18;
constexpr int kNotePadX = 12;
constexpr int kNotePadY = 8;
constexpr int kNoteGap = 8;

} // namespace

QImage decodeGeneratedImage(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader keeps Qt's allocation limit, so a small file that claims a huge picture is refused
    // instead of taking the memory.
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // One image pixel per logical pixel, whatever density the file claims.
    image.setDevicePixelRatio(1.0);
    return image;
}

// The expired or failed note: a compact box with an icon and a text, which retries on a click when
// it offers a retry.
class GeneratedImage::Note : public QWidget {
public:
    explicit Note(QWidget *parent) : QWidget(parent) {}

    void set(bool failed, bool retry, const AppStrings &strings)
    {
        m_retry = retry;
        m_text = failed ? strings.imageLoadFailed() : strings.imageExpired();
        setAccessibleName(m_text);
        setCursor(retry ? Qt::PointingHandCursor : Qt::ArrowCursor);
        updateGeometry();
        update();
    }
    bool offersRetry() const { return m_retry; }
    const QString &text() const { return m_text; }
    std::function<void()> onRetry;

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return QSize(kNotePadX + kNoteIcon + kNoteGap + fm.horizontalAdvance(m_text) + kNotePadX,
                     qMax(kNoteIcon, fm.height()) + 2 * kNotePadY);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme theme = HouseStyle::themeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        VexarinCutBorder {.cut = kNoteCut}.fill(&p, QRectF(rect()), theme.colors.surfaceContainerHighest);
        const QColor ink = theme.colors.onSurfaceVariant;
        const auto place = [&](QRect r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
        const QRect icon = place(QRect(kNotePadX, (height() - kNoteIcon) / 2, kNoteIcon, kNoteIcon));
        paintLineIcon(p, m_retry ? LineIcon::Refresh : LineIcon::ImageOff, QRectF(icon), ink);
        const int textX = kNotePadX + kNoteIcon + kNoteGap;
        const QRect text = place(QRect(textX, 0, width() - textX - kNotePadX, height()));
        p.setPen(ink);
        p.setFont(font());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, m_text);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_retry && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onRetry)
            onRetry();
    }

private:
    bool m_retry = false;
    QString m_text;
};

GeneratedImage::GeneratedImage(GeneratedFile file, FileBytes fileBytes, AppStrings strings, QWidget *parent)
    : QWidget(parent), m_file(std::move(file)), m_fileBytes(std::move(fileBytes)), m_strings(std::move(strings))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_note = new Note(this);
    m_note->onRetry = [this] { retry(); };
    m_note->hide();
    auto *ring = new ProgressRing(kRing, this);
    ring->setStrokeWidth(2);
    ring->hide();
    m_ring = ring;
    applyFont();
    start();
}

GeneratedImage::~GeneratedImage() = default;

void GeneratedImage::applyFont()
{
    m_note->setFont(HouseStyle::themeOf(this).text[VexarinTextTheme::BodySmall].font);
}

void GeneratedImage::setFile(GeneratedFile file)
{
    const bool other = file.id != m_file.id;
    m_file = std::move(file);
    if (other)
        start();
    else if (m_state == State::shown)
        setAccessibleName(m_file.name);
}

void GeneratedImage::setStrings(const AppStrings &strings)
{
    m_strings = strings;
    setState(m_state);
}

void GeneratedImage::retry()
{
    start();
}

void GeneratedImage::start()
{
    const quint64 generation = ++m_generation;
    m_bytes.clear();
    // The expiry is looked at only here: an image already on screen stays when it passes.
    if (m_file.expired() || !m_fileBytes) {
        m_load.reset();
        m_image = QImage();
        setState(State::expired);
        return;
    }
    m_load = m_fileBytes(m_file.id);
    m_image = QImage();
    setState(State::loading);
    await(*m_load, generation);
}

QCoro::Task<> GeneratedImage::await(VexarinSharedFuture<QByteArray> load, quint64 generation)
{
    QPointer<GeneratedImage> self(this);
    std::optional<State> failure;
    QByteArray bytes;
    try {
        bytes = co_await load;
    } catch (const VexarinApiException &e) {
        failure = e.statusCode == 404 ? State::expired : State::failed;
    } catch (...) {
        failure = State::failed;
    }
    if (!self || generation != m_generation)
        co_return;
    if (failure) {
        setState(*failure);
        co_return;
    }
    // Decoded away from the UI thread; the frame shown now stays until the new one is ready.
    whenFinished(QtConcurrent::run(decodeGeneratedImage, bytes), this,
                 [this, bytes, generation](QImage image) { decoded(std::move(image), bytes, generation); });
}

void GeneratedImage::decoded(QImage image, QByteArray bytes, quint64 generation)
{
    if (generation != m_generation)
        return;
    if (image.isNull()) {
        setState(State::undecodable);
        return;
    }
    m_bytes = std::move(bytes);
    m_image = std::move(image);
    m_scaled = QPixmap();
    setState(State::shown);
}

void GeneratedImage::setState(State state)
{
    m_state = state;
    const QString &id = m_file.id;
    const bool note = state == State::expired || state == State::failed || state == State::undecodable;
    if (note) {
        setObjectName(QStringLiteral("image-note-") + id);
        m_note->setObjectName(QStringLiteral("image-expired-") + id);
        m_note->set(state != State::expired, state == State::failed, m_strings);
        m_note->show();
    } else {
        m_note->setObjectName(QString());
        m_note->hide();
        setObjectName((state == State::loading ? QStringLiteral("image-loading-") : QStringLiteral("image-")) + id);
    }
    m_ring->setVisible(state == State::loading);
    setAccessibleName(state == State::shown ? m_file.name : QString());
    setCursor(state == State::shown ? Qt::PointingHandCursor : Qt::ArrowCursor);
    placeChildren();
    updateGeometry();
    update();
}

QSize GeneratedImage::shownSize(int width) const
{
    if (m_state == State::loading) {
        const int side = qMax(0, qMin(width, kMaxPlaceholder));
        return QSize(side, side);
    }
    if (m_state == State::shown) {
        const QSize natural = m_image.size();
        if (natural.width() <= width || natural.width() <= 0)
            return natural;
        return QSize(width, qMax(1, int(qint64(natural.height()) * width / natural.width())));
    }
    const QSize note = m_note->sizeHint();
    return QSize(qMin(note.width(), width), note.height());
}

int GeneratedImage::heightForWidth(int width) const
{
    return shownSize(width).height();
}

QSize GeneratedImage::sizeHint() const
{
    const int width = m_state == State::shown ? m_image.width()
                      : m_state == State::loading ? kMaxPlaceholder
                                                   : m_note->sizeHint().width();
    return QSize(width, heightForWidth(width));
}

QSize GeneratedImage::minimumSizeHint() const
{
    return QSize(0, 0);
}

QRect GeneratedImage::contentRect() const
{
    const QSize size = shownSize(width());
    return QStyle::visualRect(layoutDirection(), rect(), QRect(QPoint(0, 0), size));
}

void GeneratedImage::placeChildren()
{
    const QRect content = contentRect();
    m_note->setGeometry(content);
    m_ring->move(content.center() - QPoint(kRing / 2, kRing / 2));
}

void GeneratedImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scaled = QPixmap();
    placeChildren();
}

void GeneratedImage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyFont();
        update();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        placeChildren();
    }
}

void GeneratedImage::paintEvent(QPaintEvent *)
{
    const QRect content = contentRect();
    if (content.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = VexarinCutBorder::cutPath(QRectF(content), kTileCut);
    if (m_state == State::loading) {
        p.fillPath(shape, HouseStyle::themeOf(this).colors.surfaceContainerHighest);
        return;
    }
    if (m_state != State::shown)
        return;
    if (m_scaled.isNull() || m_scaled.size() != content.size()) {
        // Scaled once per size, not on every paint.
        m_scaled = QPixmap::fromImage(
            m_image.size() == content.size()
                ? m_image
                : m_image.scaled(content.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(1.0);
    }
    p.setClipPath(shape);
    p.drawPixmap(content.topLeft(), m_scaled);
}

void GeneratedImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_state != State::shown || event->button() != Qt::LeftButton
        || !contentRect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    openViewer();
}

void GeneratedImage::openViewer()
{
    (void)showGeneratedImage(this, m_file, m_bytes, m_strings);
}

} // namespace lumaroq
