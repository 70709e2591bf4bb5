#include "vexarin_ai/features/connections/connections_screen.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_ai/features/connections/connections_controller.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/error_text_of.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/ui/vexarin_dialog.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

// A chain link of two rounded halves, at 45 degrees; broken, the halves stand apart with a gap.
QPixmap linkIcon(const QColor &colour, bool broken, qreal dpr)
{
    const int size = 24;
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.translate(size / 2.0, size / 2.0);
    p.rotate(-45);
    const qreal apart = broken ? 3.5 : 0;
    p.drawRoundedRect(QRectF(-10 - apart, -3.5, 11, 7), 3.5, 3.5);
    p.drawRoundedRect(QRectF(-1 + apart, -3.5, 11, 7), 3.5, 3.5);
    if (broken) {
        p.rotate(45);
        p.drawLine(QPointF(-8, -8), QPointF(-5.5, -5.5));
        p.drawLine(QPointF(8, 8), QPointF(5.5, 5.5));
    } else {
        p.drawLine(QPointF(-4, 0), QPointF(4, 0));
    }
    return pixmap;
}

QString statusText(const AppStrings &strings, ConnectionStatus status)
{
    switch (status) {
    case ConnectionStatus::active:
        return strings.connectionActive();
    case ConnectionStatus::needsReauth:
        return strings.connectionNeedsReauth();
    case ConnectionStatus::revoked:
        return strings.connectionRevoked();
    case ConnectionStatus::notConnected:
        break;
    }
    return strings.connectionNotConnected();
}

} // namespace

ConnectionsScreen::ConnectionsScreen(AppServices &services, ConnectionDirectory &directory, QWidget *parent,
                                     AppLocalizations l10n)
    : PageFrame(QStringLiteral("connections"), l10n.strings.back(), parent), m_l10n(std::move(l10n)),
      m_controller(new ConnectionsController(services.api(), directory, services))
{
    title()->setText(m_l10n.strings.connections());
    addReload(m_l10n.strings.retry(), [this] { detach(m_controller->refresh()); });
    connect(m_controller, &ConnectionsController::changed, this, &ConnectionsScreen::rebuild);
    rebuild();
    detach(m_controller->refresh());
}

ConnectionsScreen::~ConnectionsScreen()
{
    // Answers still on their way find a disposed controller, which no longer notifies this page
    // but lives until they have been dealt with.
    m_controller->release();
}

void ConnectionsScreen::rebuild()
{
    announcePendingReturn();
    const QList<Connection> items = m_controller->items();
    if (m_controller->loading() && items.isEmpty()) {
        showProgress();
        return;
    }
    if (m_controller->error() && items.isEmpty()) {
        showFailure(m_l10n, m_controller->error(), [this] { detach(m_controller->refresh()); });
        return;
    }

    const AppTheme theme = HouseStyle::themeOf(this);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("connections-list"));
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, padding, 0, padding);
    list->setSpacing(8);
    if (m_controller->error()) {
        auto *failure = vexarinPlainLabel(errorTextOf(m_l10n, m_controller->error()), column);
        failure->setObjectName(QStringLiteral("connections-error"));
        failure->setWordWrap(true);
        setTextColour(failure, &TonalScheme::error);
        list->addWidget(failure);
    }
    if (items.isEmpty()) {
        auto *empty = new QLabel(m_l10n.strings.noConnections(), column);
        empty->setObjectName(QStringLiteral("connections-empty"));
        empty->setAlignment(Qt::AlignCenter);
        list->addStretch(1);
        list->addWidget(empty);
        list->addStretch(1);
    } else {
        for (const Connection &c : items)
            list->addWidget(card(c, m_controller->busyServer() == c.server, column));
        list->addStretch(1);
    }
    setColumn(column);
}

QWidget *ConnectionsScreen::card(const Connection &c, bool busy, QWidget *parent)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;
    auto *card = new QFrame(parent);
    card->setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    card->setObjectName(QStringLiteral("connection-card-") + c.server);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);

    const bool active = c.status == ConnectionStatus::active;
    auto *icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("connection-icon-") + c.server);
    icon->setProperty("broken", !active);
    icon->setPixmap(linkIcon(active ? theme.colors.primary : theme.colors.onSurfaceVariant, !active, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = vexarinPlainLabel(ownLine(c.name.isEmpty() ? c.server : c.name, card->layoutDirection()), card);
    title->setObjectName(QStringLiteral("connection-title-") + c.server);
    title->setFont(theme.text[VexarinTextTheme::TitleMedium].font);
    auto *status = new QLabel(statusText(strings, c.status), card);
    status->setObjectName(QStringLiteral("connection-status-") + c.server);
    status->setFont(theme.text[VexarinTextTheme::BodyMedium].font);
    setTextColour(status, &TonalScheme::onSurfaceVariant);
    texts->addWidget(title);
    texts->addWidget(status);
    row->addLayout(texts, 1);

    if (busy) {
        auto *spinner = new ProgressRing(20, card);
        spinner->setStrokeWidth(2);
        spinner->setObjectName(QStringLiteral("connection-busy-") + c.server);
        row->addWidget(spinner, 0, Qt::AlignVCenter);
        return card;
    }
    const bool connected = active || c.status == ConnectionStatus::needsReauth;
    // Every card has the same buttons: a reader hears which connection each one acts on.
    const QString shownName = c.name.isEmpty() ? c.server : c.name;
    if (c.connectUrl) {
        auto *button = new QPushButton(connected ? strings.reconnect() : strings.connect(), card);
        button->setObjectName(QStringLiteral("connection-connect-") + c.server);
        button->setAccessibleName(strings.namedAction(button->text(), shownName));
        button->setProperty(HouseStyle::variantProperty, QStringLiteral("outlined"));
        const QString server = c.server;
        connect(button, &QPushButton::clicked, this, [this, server] { startConnect(server); });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    if (connected) {
        auto *button = new QPushButton(strings.disconnect(), card);
        button->setObjectName(QStringLiteral("connection-disconnect-") + c.server);
        button->setAccessibleName(strings.namedAction(button->text(), shownName));
        button->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
        const QString server = c.server;
        const QString name = c.name;
        connect(button, &QPushButton::clicked, this, [this, server, name] { startDisconnect(server, name); });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    return card;
}

void ConnectionsScreen::startConnect(const QString &server)
{
    // Taken first, so that the message shows even when the page has been closed meanwhile.
    QPointer<VexarinSnackBarHost> snacks(VexarinSnackBarHost::of(this));
    const QString opened = m_l10n.strings.connectOpened();
    // An address the program does not open would otherwise leave the user waiting for nothing; one that no
    // application took the opener has told of already, with the address to copy.
    const QString refused = m_l10n.strings.connectResultFailed(m_controller->nameOf(server));
    QPointer<ConnectionsController> controller(m_controller);
    [](QPointer<ConnectionsController> controller, QString server, QPointer<VexarinSnackBarHost> snacks,
       QString opened, QString refused) -> QCoro::Task<> {
        if (!controller)
            co_return;
        const ConnectAttempt attempt = co_await controller->attemptConnect(std::move(server));
        if (!snacks)
            co_return;
        if (attempt == ConnectAttempt::opened) {
            (void)snacks->showSnackBar(opened);
        } else if (attempt == ConnectAttempt::refused) {
            snacks->hideCurrent();
            (void)snacks->showSnackBar(refused);
        }
    }(controller, server, snacks, opened, refused);
}

void ConnectionsScreen::startDisconnect(const QString &server, const QString &name)
{
    const AppStrings &strings = m_l10n.strings;
    auto *dialog = new VexarinDialog(this);
    dialog->setObjectName(QStringLiteral("disconnect-dialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(24);
    auto *question = vexarinPlainLabel(strings.disconnectConfirm(name), content);
    question->setObjectName(QStringLiteral("disconnect-question"));
    question->setWordWrap(true);
    question->setFont(HouseStyle::themeOf(this).text[VexarinTextTheme::TitleMedium].font);
    column->addWidget(question);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(strings.cancel(), content);
    cancel->setObjectName(QStringLiteral("disconnect-cancel"));
    cancel->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
    auto *confirm = new QPushButton(strings.disconnect(), content);
    confirm->setObjectName(QStringLiteral("disconnect-confirm"));
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    dialog->setContent(content);
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(false); });
    connect(confirm, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });

    QPointer<ConnectionsController> controller(m_controller);
    [](QPointer<ConnectionsController> controller, QString server, VexarinDialog *dialog) -> QCoro::Task<> {
        const QVariant answer = co_await dialog->run();
        // Only an explicit yes goes on; Escape, the barrier and closing give none.
        if (!controller || !answer.isValid() || !answer.toBool())
            co_return;
        co_await controller->disconnect(std::move(server));
    }(controller, server, dialog);
}

void ConnectionsScreen::announcePendingReturn()
{
    const ConnectionReturnPtr pending = m_controller->pendingReturn();
    if (!pending)
        return;
    m_controller->returnShown();
    const QString name = m_controller->nameOf(pending->server);
    const AppStrings &strings = m_l10n.strings;
    const QString text = pending->result == ConnectionResult::connected ? strings.connectResultConnected(name)
                         : pending->result == ConnectionResult::denied  ? strings.connectResultDenied(name)
                                                                        : strings.connectResultFailed(name);
    // After the frame, and only while the page is still shown.
    QTimer::singleShot(0, this, [this, text] {
        if (!isVisible())
            return;
        if (auto *snacks = VexarinSnackBarHost::of(this)) {
            snacks->hideCurrent();
            (void)snacks->showSnackBar(text);
        }
    });
}

void ConnectionsScreen::restyle()
{
    if (column())
        rebuild();
}

} // namespace lumaroq
