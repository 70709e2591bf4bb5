#include "vexarin_ai/features/settings/desktop_bridge_view.h"

#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/bridge/mcp/server_registry.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/error_text_of.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/house_switch.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_kit/ui/vexarin_dialog.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

// One application's texts, links and keys on this page.
struct ServerTexts {
    LineIcon icon;
    QString body;
    QString reachable;
    QString unreachable;
    QString allowCodeTitle;
    QString allowCodeBody;
    QString warning;
    QString allowCodeKey;
    QString setupTitle;
    QStringList steps;
    QString linkLabel;
    QString linkKey;
    QString link;

    // "rhino" and "sketchup" have their own; every other key gets Blender's.
    static ServerTexts of(const AppStrings &s, const BridgeServerSpec &spec)
    {
        if (spec.key == QLatin1String("rhino"))
            return ServerTexts {
                LineIcon::Architecture, s.bridgeRhinoBody(spec.version), s.bridgeAppReachable(spec.name),
                s.bridgeRhinoUnreachable(),
                s.bridgeAllowCodeTools({QStringLiteral("execute_rhinoscript_python_code"),
                                        QStringLiteral("execute_rhinocommon_csharp_code"), QStringLiteral("run_command")}),
                s.bridgeRhinoAllowCodeBody(), s.bridgeRhinoAllowCodeWarning(), QStringLiteral("bridge-allow-code-rhino"),
                s.bridgeRhinoSetupTitle(), {s.bridgeRhinoStep1(), s.bridgeRhinoStep2()}, s.bridgeRhinoOpenPlugin(),
                QStringLiteral("bridge-open-rhino-plugin"), ServerRegistry::rhinoPluginUrl()};
        if (spec.key == QLatin1String("sketchup"))
            return ServerTexts {
                LineIcon::House, s.bridgeSketchupBody(spec.version), s.bridgeAppReachable(spec.name),
                s.bridgeSketchupUnreachable(), s.bridgeAllowCodeTools({QStringLiteral("eval_ruby")}),
                s.bridgeSketchupAllowCodeBody(), s.bridgeSketchupAllowCodeWarning(),
                QStringLiteral("bridge-allow-code-sketchup"), s.bridgeSketchupSetupTitle(),
                {s.bridgeSketchupStep1(), s.bridgeSketchupStep2(), s.bridgeSketchupStep3()},
                s.bridgeSketchupOpenPlugin(), QStringLiteral("bridge-open-sketchup-plugin"),
                ServerRegistry::sketchupReleasesUrl()};
        return ServerTexts {
            LineIcon::Cube, s.bridgeBlenderBody(spec.version), s.bridgeBlenderReachable(), s.bridgeBlenderUnreachable(),
            s.bridgeAllowCode(), s.bridgeAllowCodeBody(), s.bridgeAllowCodeWarning(), QStringLiteral("bridge-allow-code"),
            s.bridgeSetupTitle(), {s.bridgeStep1(), s.bridgeStep2(), s.bridgeStep3()}, s.bridgeOpenAddon(),
            QStringLiteral("bridge-open-addon"), ServerRegistry::blenderAddonUrl()};
    }
};

QLabel *textLine(const QString &text, const QString &key, const QFont &font, QWidget *parent)
{
    auto *label = vexarinPlainLabel(text, parent);
    if (!key.isEmpty())
        label->setObjectName(key);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

QLabel *iconLabel(LineIcon icon, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(lineIcon(icon, colour, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QFrame *newCard(QWidget *parent, QVBoxLayout **column)
{
    auto *card = new QFrame(parent);
    card->setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(20, 16, 20, 16);
    (*column)->setSpacing(8);
    return card;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    onThemeChange(line, [line](const AppTheme &theme) {
        QPalette p = line->palette();
        p.setColor(QPalette::Window, theme.colors.outlineVariant);
        line->setPalette(p);
    });
    return line;
}

QPushButton *button(const QString &text, const QString &key, const char *variant, LineIcon icon, const QColor &iconColour,
                    QWidget *parent)
{
    auto *b = new QPushButton(lineIcon(icon, iconColour), text, parent);
    b->setObjectName(key);
    b->setProperty(HouseStyle::variantProperty, QString::fromLatin1(variant));
    return b;
}

} // namespace

DesktopBridgeView::DesktopBridgeView(DeviceService &service, Options options, QWidget *parent, AppLocalizations l10n)
    : QWidget(parent), m_service(service), m_options(std::move(options)), m_l10n(std::move(l10n))
{
    setObjectName(QStringLiteral("desktop-bridge"));
    if (!m_options.pickWorkspaceFolder) {
        m_options.pickWorkspaceFolder = [this]() -> std::optional<QString> {
            const QString folder = QFileDialog::getExistingDirectory(this);
            if (folder.isEmpty())
                return std::nullopt;
            return folder;
        };
    }
    m_page = new QVBoxLayout(this);
    m_page->setContentsMargins(0, 0, 0, 0);
    connect(&m_service, &DeviceService::changed, this, &DesktopBridgeView::rebuild);
    // The cards' icons and switch pictures are drawn in the theme's colours: a switch builds them again, once.
    onThemeChange(this, [this, dark = std::optional<bool>()](const AppTheme &now) mutable {
        if (dark == now.isDark)
            return;
        dark = now.isDark;
        rebuild();
    });
}

void DesktopBridgeView::rebuild()
{
    // The window's focus, which it keeps while a dialog over it has the keyboard.
    QWidget *focused = window()->focusWidget();
    const QString focusKey = m_list && focused && m_list->isAncestorOf(focused) ? focused->objectName() : QString();
    const AppTheme theme = HouseStyle::themeOf(this);
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("bridge-list"));
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(16);
    list->addWidget(textLine(m_l10n.strings.bridgeIntro(), QStringLiteral("bridge-intro"),
                             theme.text[VexarinTextTheme::BodyLarge].font, column));
    list->addWidget(pairingCard(column));
    if (m_service.device()) {
        for (const BridgeServerSpec &spec : ServerRegistry::all())
            list->addWidget(serverCard(spec, column));
        list->addWidget(localFilesCard(column));
    }
    for (const BridgeServerSpec &spec : ServerRegistry::all())
        list->addWidget(setupCard(spec, column));
    m_page->addWidget(column);
    // The control the keyboard was on goes with the old list: its namesake in the new one takes the
    // focus, so that a switch or a button used by keyboard keeps it through the change it asked for.
    // Pair and Unpair are one control to the keyboard: the card's button, whichever it is now. While it waits
    // for the service it is disabled and the card holds the focus, so that the keys do not wander down the list.
    const bool onPairing = focusKey == QStringLiteral("bridge-pair") || focusKey == QStringLiteral("bridge-unpair")
        || focusKey == QStringLiteral("bridge-pairing-card");
    QWidget *target = nullptr;
    if (onPairing) {
        target = column->findChild<QWidget *>(m_service.device() ? QStringLiteral("bridge-unpair") : QStringLiteral("bridge-pair"));
        if (!target || !target->isEnabled())
            target = column->findChild<QWidget *>(QStringLiteral("bridge-pairing-card"));
    } else if (!focusKey.isEmpty()) {
        if (auto *again = column->findChild<QWidget *>(focusKey); again && again->focusPolicy() != Qt::NoFocus)
            target = again;
    }
    if (target) {
        column->show();
        target->setFocus(Qt::OtherFocusReason);
    }
    // A control of the old list may have asked for this build: it goes once its handler is done.
    if (m_list) {
        m_page->removeWidget(m_list);
        m_list->hide();
        m_list->setParent(nullptr);
        m_list->deleteLater();
    }
    m_list = column;
}

QWidget *DesktopBridgeView::pairingCard(QWidget *parent)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &s = m_l10n.strings;
    QVBoxLayout *column = nullptr;
    QFrame *card = newCard(parent, &column);
    card->setObjectName(QStringLiteral("bridge-pairing-card"));
    const auto &device = m_service.device();
    const std::optional<bool> online = m_service.online();

    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    const QColor iconColour = device && online == true ? theme.colors.primary : theme.colors.onSurfaceVariant;
    row->addWidget(iconLabel(device ? LineIcon::Link : LineIcon::LinkOff, iconColour, 24, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(textLine(device ? s.bridgePairedAs(device->name) : s.bridgeNotPaired(),
                              QStringLiteral("bridge-pairing"), theme.text[VexarinTextTheme::TitleMedium].font, card));
    if (device) {
        QString status = s.bridgeIdle();
        if (m_service.running())
            status = !online ? s.bridgeConnecting() : *online ? s.bridgeConnected() : s.bridgeDisconnected();
        auto *line = textLine(status, QStringLiteral("bridge-status"), theme.text[VexarinTextTheme::BodyMedium].font, card);
        setTextColour(line, &TonalScheme::onSurfaceVariant);
        texts->addWidget(line);
    }
    if (m_service.planRequired()) {
        auto *line = textLine(s.bridgePlanRequired(), QStringLiteral("bridge-plan-required"),
                              theme.text[VexarinTextTheme::BodyMedium].font, card);
        setTextColour(line, &TonalScheme::error);
        texts->addWidget(line);
    }
    if (const std::exception_ptr failure = m_service.lastError()) {
        auto *line = textLine(errorTextOf(m_l10n, failure), QStringLiteral("bridge-error"),
                              theme.text[VexarinTextTheme::BodyMedium].font, card);
        setTextColour(line, &TonalScheme::error);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    DeviceService *service = &m_service;
    if (device) {
        auto *unpair = button(s.bridgeUnpair(), QStringLiteral("bridge-unpair"), "outlined", LineIcon::LinkOff,
                              theme.colors.primary, card);
        unpair->setEnabled(!m_service.busy());
        connect(unpair, &QPushButton::clicked, this, [service] { detach(service->unpair()); });
        row->addWidget(unpair, 0, Qt::AlignVCenter);
    } else {
        auto *pair = button(s.bridgePair(), QStringLiteral("bridge-pair"), "filled", LineIcon::AddLink,
                            theme.colors.onPrimary, card);
        pair->setEnabled(m_service.restored() && !m_service.busy());
        connect(pair, &QPushButton::clicked, this, [service] { detach(service->pair()); });
        row->addWidget(pair, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    return card;
}

QWidget *DesktopBridgeView::serverCard(const BridgeServerSpec &spec, QWidget *parent)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &s = m_l10n.strings;
    const ServerTexts texts = ServerTexts::of(s, spec);
    QVBoxLayout *column = nullptr;
    QFrame *card = newCard(parent, &column);
    card->setObjectName(QStringLiteral("bridge-card-") + spec.key);
    DeviceService *service = &m_service;
    const QString key = spec.key;
    const QString prefix = QStringLiteral("bridge-") + key;

    const bool enabled = m_service.isEnabled(key);
    auto *toggle = new HouseSwitchRow(prefix, lineIcon(texts.icon, theme.colors.onSurface, 24).pixmap(24, 24), spec.name,
                                      texts.body, enabled, card);
    connect(toggle->toggle(), &HouseSwitch::toggled, this,
            [service, key](bool on) { detach(service->setServerEnabled(key, on)); });
    column->addWidget(toggle);

    if (enabled) {
        const BridgeServerStatus status = m_service.statusOf(key);
        const QFont body = theme.text[VexarinTextTheme::BodyMedium].font;
        QLabel *line = nullptr;
        switch (status.state) {
        case BridgeServerState::stopped:
            break;
        case BridgeServerState::starting:
            line = textLine(s.bridgeServerStarting(), prefix + QStringLiteral("-server"), body, card);
            break;
        case BridgeServerState::running:
            line = textLine(s.bridgeServerRunning(status.toolCount), prefix + QStringLiteral("-server"), body, card);
            break;
        case BridgeServerState::failed:
            line = textLine(s.bridgeServerFailed(status.error.value_or(QString())), prefix + QStringLiteral("-server"),
                            body, card);
            setTextColour(line, &TonalScheme::error);
            break;
        }
        if (line)
            column->addWidget(line);

        const bool reachable = m_service.reachable(key) == true;
        auto *reach = new QHBoxLayout;
        reach->setSpacing(10);
        reach->addWidget(iconLabel(reachable ? LineIcon::Check : LineIcon::Error,
                                   reachable ? theme.colors.primary : theme.colors.error, 18, card),
                         0, Qt::AlignVCenter);
        reach->addWidget(textLine(reachable ? texts.reachable : texts.unreachable, prefix + QStringLiteral("-reachable"),
                                  body, card),
                         1);
        auto *again = new QPushButton(s.bridgeCheckAgain(), card);
        again->setObjectName(prefix + QStringLiteral("-check"));
        again->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
        connect(again, &QPushButton::clicked, this, [service] { detach(service->checkReachability()); });
        reach->addWidget(again, 0, Qt::AlignVCenter);
        column->addLayout(reach);
    }

    column->addWidget(divider(card));
    const bool allowed = m_service.dangerousAllowed(key);
    auto *code = new HouseSwitchRow(texts.allowCodeKey,
                                    lineIcon(LineIcon::Code, allowed ? theme.colors.error : theme.colors.onSurface, 24)
                                        .pixmap(24, 24),
                                    texts.allowCodeTitle, texts.allowCodeBody, allowed, card);
    HouseSwitch *codeSwitch = code->toggle();
    const BridgeServerSpec *specRef = ServerRegistry::byKey(key);
    connect(codeSwitch, &HouseSwitch::toggled, this, [this, service, key, codeSwitch, specRef, spec](bool on) {
        if (!on) {
            detach(service->setDangerousAllowed(key, false));
            return;
        }
        // Only a yes in the warning turns it on.
        const QSignalBlocker quiet(codeSwitch);
        codeSwitch->setChecked(false);
        askToAllowCode(specRef ? *specRef : spec);
    });
    column->addWidget(code);
    return card;
}

void DesktopBridgeView::askToAllowCode(const BridgeServerSpec &spec)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &s = m_l10n.strings;
    const ServerTexts texts = ServerTexts::of(s, spec);
    auto *dialog = new VexarinDialog(this);
    dialog->setObjectName(QStringLiteral("bridge-allow-code-dialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    column->addWidget(iconLabel(LineIcon::Warning, theme.colors.error, 28, content), 0, Qt::AlignHCenter);
    column->addWidget(textLine(s.bridgeAllowCodeTitle(), QStringLiteral("bridge-allow-code-title"),
                               theme.text[VexarinTextTheme::TitleLarge].font, content));
    column->addWidget(textLine(texts.warning, QStringLiteral("bridge-allow-code-warning"),
                               theme.text[VexarinTextTheme::BodyMedium].font, content));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(s.cancel(), content);
    cancel->setObjectName(QStringLiteral("bridge-allow-code-cancel"));
    cancel->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
    auto *allow = new QPushButton(s.bridgeAllow(), content);
    allow->setObjectName(QStringLiteral("bridge-allow-code-confirm"));
    actions->addWidget(cancel);
    actions->addWidget(allow);
    column->addLayout(actions);
    dialog->setContent(content);
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(false); });
    connect(allow, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
    QPointer<DeviceService> service(&m_service);
    [](QPointer<DeviceService> service, QString key, VexarinDialog *dialog) -> QCoro::Task<> {
        const QVariant answer = co_await dialog->run();
        // Escape, the barrier and closing give none, which counts as no.
        if (!service || !answer.isValid() || !answer.toBool())
            co_return;
        co_await service->setDangerousAllowed(key, true);
    }(service, spec.key, dialog);
}

QWidget *DesktopBridgeView::localFilesCard(QWidget *parent)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &s = m_l10n.strings;
    QVBoxLayout *column = nullptr;
    QFrame *card = newCard(parent, &column);
    card->setObjectName(QStringLiteral("bridge-local-files-card"));
    DeviceService *service = &m_service;
    const bool on = m_service.localFilesEnabled();
    auto *toggle = new HouseSwitchRow(QStringLiteral("bridge-local-files"),
                                      lineIcon(LineIcon::Terminal, theme.colors.onSurface, 24).pixmap(24, 24),
                                      s.bridgeLocalFiles(), s.bridgeLocalFilesBody(), on, card);
    connect(toggle->toggle(), &HouseSwitch::toggled, this, [service](bool value) { detach(service->setLocalFilesEnabled(value)); });
    column->addWidget(toggle);
    if (!on)
        return card;
    column->addWidget(divider(card));
    column->addWidget(textLine(s.bridgeWorkspaces(), {}, theme.text[VexarinTextTheme::TitleSmall].font, card));
    const QStringList folders = m_service.workspaces();
    if (folders.isEmpty()) {
        auto *none = textLine(s.bridgeNoWorkspaces(), QStringLiteral("bridge-no-workspaces"),
                              theme.text[VexarinTextTheme::BodyMedium].font, card);
        setTextColour(none, &TonalScheme::error);
        column->addWidget(none);
    }
    for (const QString &path : folders) {
        auto *row = new QWidget(card);
        row->setObjectName(QStringLiteral("bridge-workspace-") + path);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(iconLabel(LineIcon::Folder, theme.colors.onSurfaceVariant, 18, row));
        line->addWidget(textLine(path, {}, theme.text[VexarinTextTheme::BodyMedium].font, row), 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("bridge-remove-workspace-") + path);
        remove->setIcon(lineIcon(LineIcon::Close, theme.colors.onSurfaceVariant));
        remove->setToolTip(s.bridgeRemoveFolder());
        remove->setAccessibleName(s.namedAction(s.bridgeRemoveFolder(), path));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [service, path] { detach(service->removeWorkspace(path)); });
        line->addWidget(remove);
        column->addWidget(row);
    }
    auto *add = button(s.bridgeAddFolder(), QStringLiteral("bridge-add-workspace"), "outlined", LineIcon::NewFolder,
                       theme.colors.primary, card);
    connect(add, &QPushButton::clicked, this, [this, service] {
        const std::optional<QString> folder = m_options.pickWorkspaceFolder();
        if (folder && !folder->isEmpty())
            detach(service->addWorkspace(*folder));
    });
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch(1);
    column->addLayout(addRow);
    return card;
}

QWidget *DesktopBridgeView::setupCard(const BridgeServerSpec &spec, QWidget *parent)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const ServerTexts texts = ServerTexts::of(m_l10n.strings, spec);
    QVBoxLayout *column = nullptr;
    QFrame *card = newCard(parent, &column);
    card->setObjectName(QStringLiteral("bridge-setup-") + spec.key);
    column->addWidget(textLine(texts.setupTitle, {}, theme.text[VexarinTextTheme::TitleMedium].font, card));
    auto *steps = new QGridLayout;
    steps->setHorizontalSpacing(8);
    steps->setVerticalSpacing(6);
    steps->setColumnMinimumWidth(0, 22);
    steps->setColumnStretch(1, 1);
    const QFont body = theme.text[VexarinTextTheme::BodyMedium].font;
    for (int i = 0; i < texts.steps.size(); ++i) {
        steps->addWidget(textLine(QString::number(i + 1) + QLatin1Char('.'), {}, body, card), i, 0, Qt::AlignTop);
        steps->addWidget(textLine(texts.steps.at(i), {}, body, card), i, 1);
    }
    column->addLayout(steps);
    auto *open = button(texts.linkLabel, texts.linkKey, "outlined", LineIcon::OpenInNew, theme.colors.primary, card);
    const QUrl link(texts.link);
    connect(open, &QPushButton::clicked, this, [this, link] {
        if (m_options.openExternal)
            m_options.openExternal(link);
    });
    auto *openRow = new QHBoxLayout;
    openRow->addWidget(open);
    openRow->addStretch(1);
    column->addLayout(openRow);
    return card;
}

} // namespace lumaroq
