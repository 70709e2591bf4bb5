#include "vexarin_ai/features/side_panel/panel_header.h"

#include "vexarin_ai/features/chat/answer/code_block.h"
#include "vexarin_ai/features/chat/answer/open_preview.h"
#include "vexarin_ai/features/side_panel/file_extension_for.h"
#include "vexarin_ai/features/side_panel/save_code_file.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"
#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <exception>

namespace lumaroq {

namespace {

constexpr int kIcon = 18;
constexpr qreal kCut = 8;

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

QToolButton *headerButton(const QString &key, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(key);
    b->setAutoRaise(true);
    b->setIconSize(QSize(kIcon, kIcon));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

PanelTabChip::PanelTabChip(const QString &label, QWidget *parent)
    : QAbstractButton(parent), m_fade(new QVariantAnimation(this))
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = HouseStyle::themeOf(this).text[VexarinTextTheme::LabelMedium].font;
    f.setWeight(QFont::DemiBold); // measured semi-bold, so that selecting does not widen the chip
    setFont(f);
    m_fade->setDuration(200);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_shown = v.toReal();
        update();
    });
}

void PanelTabChip::setSelected(bool selected)
{
    setChecked(selected);
    const qreal target = selected ? 1.0 : 0.0;
    if (m_fade->state() == QAbstractAnimation::Running && m_fade->endValue().toReal() == target)
        return;
    m_fade->stop();
    if (!isVisible()) {
        m_shown = target;
        update();
        return;
    }
    m_fade->setStartValue(m_shown);
    m_fade->setEndValue(target);
    m_fade->start();
}

QSize PanelTabChip::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text()) + 24, fontMetrics().height() + 10);
}

void PanelTabChip::paintEvent(QPaintEvent *)
{
    const TonalScheme &c = HouseStyle::themeOf(this).colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = c.primary;
    fill.setAlphaF(0.12 * m_shown);
    const QColor border = mix(c.outlineVariant, c.primary, m_shown);
    const QColor label = mix(c.onSurfaceVariant, c.primary, m_shown);
    VexarinCutBorder{.cut = kCut, .side = {.color = border, .width = 1.0}}
        .fill(&p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), fill);
    if (hasFocus())
        VexarinCutBorder{.cut = kCut, .side = {.color = c.primary, .width = 2.0}}.paint(&p, QRectF(rect()));
    QFont f = font();
    f.setWeight(m_shown >= 0.5 ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(label);
    p.drawText(rect(), Qt::AlignCenter, text());
}

PanelHeader::PanelHeader(SidePanelController &panel, std::function<void()> closeAction, AnswerContext context,
                         QWidget *parent)
    : QWidget(parent), m_panel(panel), m_close(std::move(closeAction)), m_context(std::move(context))
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &s = m_context.strings;
    const auto muted = &TonalScheme::onSurfaceVariant;

    connect(&m_copied, &CopiedState::changed, this, &PanelHeader::updateCopy);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 8, 8);
    column->setSpacing(6);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *icon = new QLabel(this);
    setThemePicture(icon, LineIcon::Code, muted, kIcon);
    row->addWidget(icon);
    row->addSpacing(8);
    m_title = new OneLineLabel(QString(), this);
    m_title->setObjectName(QStringLiteral("panel-title"));
    QFont titleFont = theme.text[VexarinTextTheme::TitleSmall].font;
    titleFont.setFamily(VexarinFonts::mono());
    m_title->setFont(titleFont);
    row->addWidget(m_title, 1);
    row->addSpacing(4);

    m_copy = headerButton(QStringLiteral("panel-copy"), this);
    connect(m_copy, &QToolButton::clicked, this, &PanelHeader::copy);
    row->addWidget(m_copy);
    m_save = headerButton(QStringLiteral("panel-save"), this);
    m_save->setToolTip(s.saveAsFile());
    setThemeIcon(m_save, LineIcon::Download, muted, kIcon);
    connect(m_save, &QToolButton::clicked, this, [this] { save(); });
    row->addWidget(m_save);
    m_browser = headerButton(QStringLiteral("panel-browser"), this);
    m_browser->setToolTip(s.openInBrowser());
    setThemeIcon(m_browser, LineIcon::OpenInNew, muted, kIcon);
    connect(m_browser, &QToolButton::clicked, this, [this] {
        if (const auto &page = m_panel.page())
            openPreviewFrom(this, m_context.strings, *page);
    });
    row->addWidget(m_browser);
    m_closeButton = headerButton(QStringLiteral("panel-close"), this);
    m_closeButton->setToolTip(s.close() + QStringLiteral(" (Esc)"));
    setThemeIcon(m_closeButton, LineIcon::Close, muted, kIcon);
    connect(m_closeButton, &QToolButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
    row->addWidget(m_closeButton);
    column->addLayout(row);

    m_tabs = new QWidget(this);
    auto *tabs = new QHBoxLayout(m_tabs);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(6);
    m_codeTab = new PanelTabChip(s.code(), m_tabs);
    m_codeTab->setObjectName(QStringLiteral("panel-tab-code"));
    connect(m_codeTab, &QAbstractButton::clicked, this, [this] { m_panel.select(SidePanelTab::code); });
    tabs->addWidget(m_codeTab);
    m_previewTab = new PanelTabChip(s.preview(), m_tabs);
    m_previewTab->setObjectName(QStringLiteral("panel-tab-preview"));
    connect(m_previewTab, &QAbstractButton::clicked, this, [this] { m_panel.select(SidePanelTab::preview); });
    tabs->addWidget(m_previewTab);
    tabs->addStretch(1);
    column->addWidget(m_tabs);

    updateCopy();
    refresh();
}

void PanelHeader::refresh()
{
    const auto &content = m_panel.content();
    m_title->setText(content ? content->title : QString());
    m_browser->setVisible(m_panel.page().has_value());
    m_tabs->setVisible(m_panel.canPreview());
    m_codeTab->setSelected(m_panel.tab() == SidePanelTab::code);
    m_previewTab->setSelected(m_panel.tab() == SidePanelTab::preview);
}

void PanelHeader::updateCopy()
{
    m_copy->setToolTip(m_copied.on() ? m_context.strings.copied() : m_context.strings.copy());
    setThemeIcon(m_copy, m_copied.on() ? LineIcon::Check : LineIcon::Copy, &TonalScheme::onSurfaceVariant, kIcon);
}

void PanelHeader::copy()
{
    const auto &content = m_panel.content();
    if (!content || !writeCodeToClipboard(content->code))
        return;
    m_copied.start();
}

QCoro::Task<> PanelHeader::save()
{
    const auto content = m_panel.content();
    if (!content)
        co_return;
    // Found before the dialog: the message still reaches the window when the panel closed meanwhile.
    QPointer<VexarinSnackBarHost> host(VexarinSnackBarHost::of(this));
    const QString name = QStringLiteral("code.") + fileExtensionFor(content->language);
    const AppStrings strings = m_context.strings;
    QString message;
    try {
        auto saving = saveCodeFile(name, content->code.toUtf8());
        const std::optional<QString> path = co_await std::move(saving);
        if (!path)
            co_return;
        message = strings.fileSaved();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    if (!host)
        co_return;
    host->hideCurrent();
    host->showSnackBar(message);
}

} // namespace lumaroq
