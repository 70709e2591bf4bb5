#include "vexarin_ai/features/chat/composer/attachment_chip.h"

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/error_text_of.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr qreal kCut = 8;

// The image scaled to cover the square, cropped to its middle.
QPixmap cover(const QImage &image, int side)
{
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return QPixmap::fromImage(scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side));
}

// The dark veil under the upload's ring.
class Veil : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 110));
    }
};

} // namespace

AttachmentChip::AttachmentChip(const AppLocalizations &l10n, const PendingAttachment &attachment,
                               std::function<void()> onRemove, QWidget *parent)
    : QFrame(parent), m_l10n(l10n), m_attachment(attachment), m_onRemove(std::move(onRemove)),
      m_thumbnail(new QLabel(this)), m_veil(new Veil(m_thumbnail)), m_ring(new ProgressRing(20, m_veil)),
      m_label(vexarinPlainLabel(QString(), this)), m_error(vexarinPlainLabel(QString(), this)), m_remove(new QToolButton(this))
{
    m_thumbnail->setFixedSize(thumbnailSize, thumbnailSize);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    m_veil->setGeometry(0, 0, thumbnailSize, thumbnailSize);
    m_ring->setObjectName(QStringLiteral("attachment-uploading"));
    m_ring->setColour(Qt::white);
    m_ring->move((thumbnailSize - 20) / 2, (thumbnailSize - 20) / 2);

    m_label->setMaximumWidth(textWidth);
    // As wide as the two lines it is measured for.
    m_error->setFixedWidth(textWidth);
    m_error->setWordWrap(true);
    m_remove->setObjectName(QStringLiteral("attachment-remove"));
    m_remove->setAutoRaise(true);
    m_remove->setIconSize(QSize(14, 14));
    m_remove->setCursor(Qt::PointingHandCursor);
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (m_onRemove)
            m_onRemove();
    });

    auto *text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    text->addStretch(1);
    text->addWidget(m_label);
    text->addWidget(m_error);
    text->addStretch(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 4, 6);
    row->setSpacing(10);
    row->addWidget(m_thumbnail);
    row->addLayout(text);
    row->addWidget(m_remove, 0, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
}

QString AttachmentChip::keyOf(const PendingAttachment &attachment)
{
    if (!attachment.name.isEmpty())
        return QStringLiteral("attachment-") + attachment.name;
    return QStringLiteral("attachment-") + (attachment.uploaded ? attachment.uploaded->id : QString());
}

void AttachmentChip::setAttachment(const PendingAttachment &attachment)
{
    m_attachment = attachment;
    rebuild();
}

QString AttachmentChip::label() const
{
    return m_attachment.name.isEmpty() ? m_l10n.strings.attachedImage() : m_attachment.name;
}

bool AttachmentChip::showsRing() const
{
    return !m_veil->isHidden();
}

QString AttachmentChip::errorText() const
{
    return m_error->isHidden() ? QString() : errorTextOf(m_l10n, m_attachment.error);
}

void AttachmentChip::rebuild()
{
    setObjectName(keyOf(m_attachment));
    const AppTheme theme = HouseStyle::themeOf(this);
    const bool failed = m_attachment.error != nullptr;

    QImage image;
    if (m_attachment.isImage() && m_attachment.bytes && !m_attachment.bytes->isEmpty())
        image = QImage::fromData(*m_attachment.bytes);
    m_hasImage = !image.isNull();
    if (m_hasImage) {
        // Under the same key as the file icon, so that a theme switch does not bring the icon back.
        onThemeChange(
            m_thumbnail, [thumbnail = m_thumbnail, picture = cover(image, thumbnailSize)](const AppTheme &) {
                thumbnail->setPixmap(picture);
            },
            "themePicture");
    } else {
        setThemePicture(m_thumbnail, LineIcon::File, failed ? &TonalScheme::error : &TonalScheme::onSurfaceVariant, 28);
    }
    m_veil->setVisible(m_attachment.uploading());

    const QString name = label();
    m_label->setFont(theme.text[VexarinTextTheme::LabelLarge].font);
    m_label->setText(m_label->fontMetrics().elidedText(name, Qt::ElideRight, textWidth));
    vexarinSetPlainToolTip(m_label, name);
    m_error->setVisible(failed);
    if (failed) {
        m_error->setFont(theme.text[VexarinTextTheme::BodySmall].font);
        const QString text = errorTextOf(m_l10n, m_attachment.error);
        // Two lines at most: what does not fit ends in an ellipsis.
        const QFontMetrics fm(m_error->font());
        QString shown = text;
        const int twoLines = 2 * fm.lineSpacing() + 1;
        if (fm.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text).height() > twoLines) {
            while (shown.size() > 1
                   && fm.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, shown + QStringLiteral("…")).height()
                          > twoLines)
                shown.chop(1);
            shown += QStringLiteral("…");
        }
        m_error->setText(shown);
        vexarinSetPlainToolTip(m_error, text);
        setTextColour(m_error, &TonalScheme::error);
    }
    setThemeIcon(m_remove, LineIcon::Close, &TonalScheme::onSurfaceVariant, 14);
    vexarinSetPlainToolTip(m_remove, m_l10n.strings.removeAttachment(name));
    update();
}

void AttachmentChip::paintEvent(QPaintEvent *)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const bool failed = m_attachment.error != nullptr;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal width = failed ? 2.0 : 1.0;
    const VexarinCutBorder border {
        .cut = kCut,
        .side = {.color = failed ? theme.colors.error : theme.colors.outlineVariant, .width = width},
    };
    border.fill(&p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme.colors.surfaceContainerHigh);
}

} // namespace lumaroq
