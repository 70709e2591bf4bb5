#include "vexarin_ai/features/welcome/welcome_screen.h"

#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/format_helpers.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/product_mark.h"
#include "vexarin_kit/fold/vexarin_readable_width.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

// The two small line icons of the cards, painted in the primary colour.
class CardIcon : public QWidget {
public:
    enum Kind { wallet, hub };
    CardIcon(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
    {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor colour = HouseStyle::themeOf(this).colors.primary;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, 2));
        if (m_kind == wallet) {
            p.drawRoundedRect(QRectF(3, 6, 18, 13), 2, 2);
            p.drawLine(QPointF(5, 6), QPointF(16, 3));
            p.setBrush(colour);
            p.drawEllipse(QPointF(17, 12.5), 1.5, 1.5);
        } else {
            p.drawEllipse(QPointF(12, 12), 3, 3);
            const QPointF ends[] = {{4, 5}, {20, 5}, {4, 19}, {20, 19}, {12, 3}};
            for (const QPointF &end : ends) {
                p.drawLine(QPointF(12, 12) + (end - QPointF(12, 12)) * 0.35, end);
                p.drawEllipse(end, 1.5, 1.5);
            }
        }
    }

private:
    Kind m_kind;
};

QFrame *infoCard(CardIcon::Kind icon, QLabel *text, const AppTheme &theme, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new CardIcon(icon, card), 0, Qt::AlignTop);
    text->setFont(theme.text[VexarinTextTheme::BodyLarge].font);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return card;
}

} // namespace

WelcomeScreen::WelcomeScreen(MeController &me, std::function<void()> onStart, std::function<void()> onConnect,
                             QWidget *parent)
    : QWidget(parent), m_me(me), m_balance(vexarinPlainLabel()), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("welcome-screen"));
    const AppStrings strings = AppStrings::forLocale(QLocale());
    const AppTheme theme = HouseStyle::themeOf(this);

    m_column = new QWidget;
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 32, 0, 32);
    column->setSpacing(0);
    column->addWidget(new ProductMark(56, std::nullopt, m_column), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *title = new QLabel(strings.welcomeTitle(), m_column);
    title->setFont(theme.text[VexarinTextTheme::HeadlineMedium].font);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(24);
    m_balance->setObjectName(QStringLiteral("welcome-balance"));
    m_balanceCard = infoCard(CardIcon::wallet, m_balance, theme, m_column);
    column->addWidget(m_balanceCard);
    column->addSpacing(12);
    column->addWidget(infoCard(CardIcon::hub, new QLabel(strings.welcomeConnect()), theme, m_column));
    column->addSpacing(24);
    auto *connect = new QPushButton(strings.welcomeConnectButton(), m_column);
    connect->setObjectName(QStringLiteral("welcome-connect"));
    connect->setProperty(HouseStyle::variantProperty, QStringLiteral("outlined"));
    column->addWidget(connect);
    column->addSpacing(8);
    auto *start = new QPushButton(strings.welcomeStart(), m_column);
    start->setObjectName(QStringLiteral("welcome-start"));
    start->setDefault(true);
    column->addWidget(start);
    column->addStretch(1);

    m_scroll->setWidget(m_column);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    QObject::connect(start, &QPushButton::clicked, this, [onStart] { onStart(); });
    QObject::connect(connect, &QPushButton::clicked, this, [onConnect] { onConnect(); });
    QObject::connect(&m_me, &MeController::changed, this, &WelcomeScreen::showBalance);
    showBalance();
}

void WelcomeScreen::showBalance()
{
    // Until the summary is known the card stays away: an amount of 0 would tell a paying user
    // that the money is gone.
    const auto &me = m_me.me();
    m_balanceCard->setVisible(me.has_value());
    if (me)
        m_balance->setText(AppStrings::forLocale(QLocale()).welcomeBalance(
            formatEur(AppStrings::forLocale(QLocale()), me->balance.availableEur)));
}

void WelcomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QMarginsF insets = VexarinReadableWidth::insetsFor(width());
    m_column->setContentsMargins(qRound(insets.left()), 32, qRound(insets.right()), 32);
}

} // namespace lumaroq
