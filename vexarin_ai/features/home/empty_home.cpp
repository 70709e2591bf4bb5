#include "vexarin_ai/features/home/empty_home.h"

#include "vexarin_ai/features/home/suggestion_group_chip.h"
#include "vexarin_ai/features/home/suggestion_panel.h"
#include "vexarin_ai/ui/flow_layout.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/product_mark.h"

#include "vexarin_kit/visuals/vexarin_fonts.h"
#include "vexarin_kit/visuals/vexarin_glow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace lumaroq {

namespace {

constexpr int maxColumnWidth = 760;
constexpr int panelGap = 12;

// The product mark on a surface tile of the house shape (cut 14).
class MarkTile : public QWidget {
public:
    explicit MarkTile(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(72, 72);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new ProductMark(40, std::nullopt, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        VexarinCutBorder {.cut = 14}.fill(&p, QRectF(rect()), HouseStyle::themeOf(this).colors.surface);
    }
};

} // namespace

EmptyHome::EmptyHome(const AppLocalizations &l10n, QWidget *content, Suggest suggest, bool bridgeProvided,
                     QWidget *parent)
    : QWidget(parent), m_l10n(l10n), m_suggest(std::move(suggest)), m_content(content),
      m_scroll(new QScrollArea(this)), m_inner(new QWidget), m_innerLayout(new QVBoxLayout(m_inner)),
      m_column(new QWidget(m_inner)), m_panelArea(new QWidget(m_column)), m_panelHeight(new QVariantAnimation(this)),
      m_scrollAnimation(new QVariantAnimation(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_inner->setAutoFillBackground(false);
    m_scroll->setWidget(m_inner);
    outer->addWidget(m_scroll);
    // The viewport gets its width after the home's own resize: the margins follow the viewport's.
    m_scroll->viewport()->installEventFilter(this);

    m_column->setObjectName(QStringLiteral("empty-home"));
    m_column->setMaximumWidth(maxColumnWidth);
    m_innerLayout->addWidget(m_column);
    m_innerLayout->addStretch(1);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *glow = new VexarinGlow(new MarkTile, m_column);
    glow->setFixedSize(72, 72);
    column->addWidget(glow, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    auto *greeting = new QLabel(l10n.strings.emptyGreeting(), m_column);
    greeting->setObjectName(QStringLiteral("empty-home-greeting"));
    QFont greetingFont(VexarinFonts::display());
    greetingFont.setPixelSize(28);
    greetingFont.setWeight(QFont::DemiBold);
    greeting->setFont(greetingFont);
    greeting->setAlignment(Qt::AlignHCenter);
    greeting->setWordWrap(true);
    column->addWidget(greeting);
    column->addSpacing(24);

    if (content) {
        content->setParent(m_column);
        column->addWidget(content);
        column->addSpacing(16);
    }

    auto *chipsBox = new QWidget(m_column);
    m_chips = new FlowLayout(chipsBox, 8);
    m_chips->setCentred(true);
    for (const SuggestionGroup &group : suggestionGroups()) {
        if (group.needsBridge && !bridgeProvided)
            continue;
        auto *chip = new SuggestionGroupChip(group.icon, l10n.strings.suggestGroup(group.id), chipsBox);
        chip->setObjectName(QStringLiteral("suggestion-group-") + group.id);
        connect(chip, &QAbstractButton::clicked, this, [this, id = group.id] { toggle(id); });
        m_chips->addWidget(chip);
        m_chipViews.append({group.id, chip});
    }
    column->addWidget(chipsBox);

    m_panelArea->setObjectName(QStringLiteral("suggestion-panel-area"));
    m_panelArea->setFixedHeight(0);
    m_panelArea->installEventFilter(this);
    column->addWidget(m_panelArea);

    m_panelHeight->setDuration(panelAnimationMs);
    m_panelHeight->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_panelHeight, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_panelArea->setFixedHeight(value.toInt());
    });
    // The scroll range reaches an opened panel's end only once the panel has grown and its layout has run, however
    // late a busy machine's frames come.
    connect(m_panelHeight, &QAbstractAnimation::finished, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_open && m_panel) {
                m_revealing = true;
                scrollPanelIntoView();
            }
        });
    });
    // The range can still lag behind a panel that grew in one frame: the scroll follows it until the end is in reach.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_revealing && m_open && m_panel)
            scrollPanelIntoView();
    });
    m_scrollAnimation->setDuration(200);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_scroll->verticalScrollBar()->setValue(value.toInt()); });

    updateMargins();
}

EmptyHome::~EmptyHome() = default;

QStringList EmptyHome::shownGroups() const
{
    QStringList ids;
    for (const auto &[id, chip] : m_chipViews)
        ids.append(id);
    return ids;
}

void EmptyHome::toggle(const QString &groupId)
{
    m_open = m_open == groupId ? std::nullopt : std::optional<QString>(groupId);
    m_revealing = false;
    rebuildPanel();
    if (!m_open)
        return;
    // Escape must reach this view while a panel is open.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || (focused != this && !isAncestorOf(focused)))
        setFocus(Qt::OtherFocusReason);
}

void EmptyHome::close()
{
    if (!m_open)
        return;
    m_open.reset();
    m_revealing = false;
    rebuildPanel();
}

bool EmptyHome::handleKey(const QKeyEvent &event)
{
    if (!m_open || event.type() != QEvent::KeyPress || event.isAutoRepeat() || event.key() != Qt::Key_Escape)
        return false;
    close();
    return true;
}

void EmptyHome::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(*event))
        event->accept();
    else
        QWidget::keyPressEvent(event); // ignored: on to the chat around
}

void EmptyHome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMargins();
}

bool EmptyHome::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        updateMargins();
    if (watched == m_panelArea && event->type() == QEvent::Resize) {
        placePanel();
        // A new width wraps the rows anew: outside the animation the area follows at once.
        const int target = panelTargetHeight();
        if (m_panelHeight->state() != QAbstractAnimation::Running && m_panelArea->height() != target)
            m_panelArea->setFixedHeight(target);
    }
    return QWidget::eventFilter(watched, event);
}

void EmptyHome::rebuildPanel()
{
    const int from = m_panelArea->height();
    for (const auto &[id, chip] : m_chipViews)
        chip->setSelected(m_open == id);
    const auto groups = suggestionGroups();
    const auto group = std::find_if(groups.begin(), groups.end(), [&](const SuggestionGroup &g) {
        return m_open == g.id && shownGroups().contains(g.id);
    });
    if (m_panel && (group == groups.end() || m_panel->groupId() != group->id)) {
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    if (group != groups.end() && !m_panel) {
        m_panel = new SuggestionPanel(m_l10n, *group, [this] { close(); },
                                      [this](const QString &text) {
                                          close();
                                          if (m_suggest)
                                              m_suggest(text);
                                      },
                                      m_panelArea);
        placePanel();
        m_panel->show();
    }
    m_panelHeight->stop();
    m_panelHeight->setStartValue(from);
    m_panelHeight->setEndValue(panelTargetHeight());
    m_panelHeight->start();
}

int EmptyHome::panelTargetHeight() const
{
    if (!m_panel)
        return 0;
    const int width = std::max(1, m_panelArea->width());
    const int height = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width) : m_panel->sizeHint().height();
    return panelGap + height;
}

void EmptyHome::placePanel()
{
    if (!m_panel)
        return;
    // Anchored at the top: the area's changing height uncovers the panel from its header down.
    const int target = panelTargetHeight();
    m_panel->setGeometry(0, panelGap, m_panelArea->width(), target - panelGap);
}

void EmptyHome::updateMargins()
{
    // The column fills the width up to 760 and is centred beyond that.
    const int available = m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width() : width();
    const int side = std::max(available >= 600 ? 24 : 16, (available - maxColumnWidth) / 2);
    const int top = std::max(24, int(height() * 0.38 - 120));
    m_innerLayout->setContentsMargins(side, top, side, 24);
}

void EmptyHome::scrollPanelIntoView()
{
    // Only as far as needed to show the panel's end.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int end = m_panelArea->mapTo(m_inner, QPoint(0, panelTargetHeight())).y();
    const int goal = std::max(bar->value(), end - m_scroll->viewport()->height());
    if (goal <= bar->maximum())
        m_revealing = false;
    const int wanted = std::min(bar->maximum(), goal);
    if (wanted == bar->value() || (m_scrollAnimation->state() == QAbstractAnimation::Running
                                   && m_scrollAnimation->endValue().toInt() == wanted))
        return;
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(wanted);
    m_scrollAnimation->start();
}

} // namespace lumaroq
