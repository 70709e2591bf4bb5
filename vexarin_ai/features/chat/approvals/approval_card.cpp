#include "vexarin_ai/features/chat/approvals/approval_card.h"

#include "vexarin_ai/bridge/device_service.h"
#include "vexarin_ai/features/chat/approvals/local_files_approval_details.h"
#include "vexarin_ai/features/chat/approvals/mono_box.h"
#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_ai/ui/format_helpers.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

const QString kLocalFiles = QStringLiteral("local-files");

bool hasDetails(const Approval &approval)
{
    static const QStringList tools {QStringLiteral("write_file"), QStringLiteral("edit_file"),
                                    QStringLiteral("run_command")};
    return approval.server == kLocalFiles && tools.contains(approval.tool);
}

QLabel *valueLabel(QWidget *parent, const char *key)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(key));
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setWordWrap(true);
    return l;
}

} // namespace

QString prettyArguments(const Json &arguments)
{
    // Texts the service could not encode are shown with replacement characters, not a failure.
    constexpr auto replace = nlohmann::detail::error_handler_t::replace;
    if (arguments.is_string()) {
        const std::string &text = arguments.get_ref<const std::string &>();
        const Json parsed = Json::parse(text, nullptr, false);
        if (parsed.is_discarded())
            return QString::fromStdString(text);
        return QString::fromStdString(parsed.dump(2, ' ', false, replace));
    }
    return QString::fromStdString(arguments.dump(2, ' ', false, replace));
}

ApprovalCard::ApprovalCard(Approval approval, std::function<void()> onApprove, std::function<void()> onReject,
                           bool deciding, ApprovalCardContext context, QWidget *parent)
    : QFrame(parent), m_approval(std::move(approval)), m_onApprove(std::move(onApprove)),
      m_onReject(std::move(onReject)), m_deciding(deciding), m_context(std::move(context)),
      m_directory(m_context.directory), m_device(m_context.device)
{
    setObjectName(QStringLiteral("approval-card"));
    setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    const AppStrings &strings = m_context.l10n.strings;
    const AppTheme theme = HouseStyle::themeOf(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    m_title = new QLabel(strings.approvalTitle(), this);
    m_title->setFont(theme.text[VexarinTextTheme::TitleMedium].font);
    column->addWidget(m_title);
    column->addSpacing(8);

    auto *rows = new QGridLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setHorizontalSpacing(0);
    rows->setVerticalSpacing(4);
    rows->setColumnMinimumWidth(0, 72);
    rows->setColumnStretch(1, 1);
    // A reader reads the card in the order of its widgets: each label is made before its value.
    const auto addRow = [&](int row, const QString &name, const char *key) {
        auto *label = new QLabel(name, this);
        label->setFont(theme.text[VexarinTextTheme::LabelMedium].font);
        label->setFixedWidth(72);
        setTextColour(label, &TonalScheme::onSurfaceVariant);
        QLabel *value = valueLabel(this, key);
        value->setFont(theme.text[VexarinTextTheme::BodyMedium].font);
        rows->addWidget(label, row, 0, Qt::AlignTop);
        rows->addWidget(value, row, 1, Qt::AlignTop);
        return value;
    };
    m_server = addRow(0, strings.approvalServer(), "approval-server");
    m_tool = addRow(1, strings.approvalTool(), "approval-tool");
    m_risk = addRow(2, strings.approvalRisk(), "approval-risk");
    column->addLayout(rows);
    column->addSpacing(4);

    m_expiry = vexarinPlainLabel(QString(), this);
    m_expiry->setWordWrap(true);
    m_expiry->setFont(theme.text[VexarinTextTheme::BodySmall].font);
    column->addWidget(m_expiry);
    column->addSpacing(8);

    // What is asked comes before the buttons that answer it, for a reader as on the screen, though its
    // content is made on every build after them.
    m_body = new QWidget(this);
    m_bodyHolder = new QVBoxLayout(m_body);
    m_bodyHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);
    column->addSpacing(12);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_reject = new QPushButton(this);
    m_reject->setObjectName(QStringLiteral("approval-reject"));
    m_reject->setProperty(HouseStyle::variantProperty, QStringLiteral("outlined"));
    m_approve = new QPushButton(this);
    m_approve->setObjectName(QStringLiteral("approval-approve"));
    buttons->addWidget(m_reject);
    buttons->addWidget(m_approve);
    column->addLayout(buttons);
    connect(m_reject, &QPushButton::clicked, this, [this] {
        if (m_onReject)
            m_onReject();
    });
    connect(m_approve, &QPushButton::clicked, this, [this] {
        if (m_onApprove)
            m_onApprove();
    });

    if (m_directory)
        connect(m_directory, &ConnectionDirectory::changed, this, &ApprovalCard::rebuild);
    if (m_device)
        connect(m_device, &DeviceService::changed, this, &ApprovalCard::rebuild);
    // Only the first build is of a newly received card.
    onThemeChange(this, [this, fresh = true](const AppTheme &) mutable { build(std::exchange(fresh, false)); });
}

void ApprovalCard::setApproval(Approval approval)
{
    m_approval = std::move(approval);
    build(true);
}

void ApprovalCard::setDeciding(bool deciding)
{
    m_deciding = deciding;
    build(false);
}

void ApprovalCard::rebuild()
{
    build(false);
}

QDateTime ApprovalCard::now() const
{
    return m_context.clock ? m_context.clock() : QDateTime::currentDateTime();
}

QStringList ApprovalCard::workspaces() const
{
    return m_device ? m_device->workspaces() : QStringList();
}

QString ApprovalCard::serverText() const
{
    const QString &id = m_approval.server;
    const QString name = ConnectionDirectory::nameIn(m_directory, id);
    return name == id ? id : name + QStringLiteral(" (") + id + u')';
}

void ApprovalCard::build(bool newlyReceived)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppLocalizations &l10n = m_context.l10n;
    const AppStrings &strings = l10n.strings;
    const bool localFiles = m_approval.server == kLocalFiles;
    m_expired = m_approval.isExpired(now());

    m_server->setText(serverText());
    m_tool->setText(m_approval.tool);
    const bool destructive = m_approval.risk == ApprovalRisk::destructive;
    m_risk->setText((destructive ? QStringLiteral("destructive") : QStringLiteral("write")) + QStringLiteral(" — ")
                    + strings.risk(m_approval.risk));
    QFont riskFont = theme.text[VexarinTextTheme::BodyMedium].font;
    riskFont.setWeight(QFont::DemiBold);
    m_risk->setFont(riskFont);
    setTextColour(m_risk, destructive ? &TonalScheme::error : &TonalScheme::primary);

    if (m_expired) {
        m_expiry->setObjectName(QStringLiteral("approval-expired"));
        m_expiry->setText(strings.approvalExpired());
        setTextColour(m_expiry, &TonalScheme::error);
        m_expiry->show();
    } else if (m_approval.expiresAt) {
        m_expiry->setObjectName(QStringLiteral("approval-expires"));
        m_expiry->setText(strings.approvalExpires(formatDateTime(l10n, *m_approval.expiresAt)));
        setTextColour(m_expiry, &TonalScheme::onSurfaceVariant);
        m_expiry->show();
    } else {
        m_expiry->setObjectName(QString());
        m_expiry->clear();
        m_expiry->hide();
    }

    const QString detailsKey = QStringLiteral("local-details-") + m_approval.id;
    if (hasDetails(m_approval)) {
        if (m_argumentsBody) {
            delete m_argumentsBody;
            m_argumentsBody = nullptr;
        }
        if (m_details && m_details->objectName() != detailsKey) {
            delete m_details;
            m_details = nullptr;
        }
        if (!m_details) {
            m_details = new LocalFilesApprovalDetails(m_approval.tool, m_approval.arguments, workspaces(), strings, m_body);
            m_details->setObjectName(detailsKey);
            connect(m_details, &LocalFilesApprovalDetails::rendered, this, &ApprovalCard::orderFocus);
            m_bodyHolder->addWidget(m_details);
        } else {
            m_details->update(m_approval.tool, m_approval.arguments, workspaces(), newlyReceived);
        }
    } else {
        if (m_details) {
            delete m_details;
            m_details = nullptr;
        }
        // Built afresh when the text changes: the box takes its size from text set before it.
        const QString shown = prettyArguments(m_approval.arguments);
        auto *current = m_argumentsBody ? m_argumentsBody->findChild<MonoText *>(QStringLiteral("approval-arguments")) : nullptr;
        if (!current || current->toPlainText() != shown) {
            delete m_argumentsBody;
            m_argumentsBody = new QWidget(m_body);
            auto *column = new QVBoxLayout(m_argumentsBody);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(4);
            auto *label = new QLabel(strings.approvalArguments(), m_argumentsBody);
            label->setFont(theme.text[VexarinTextTheme::LabelMedium].font);
            column->addWidget(label);
            auto *text = new MonoText;
            text->setObjectName(QStringLiteral("approval-arguments"));
            text->setAccessibleName(strings.approvalArguments());
            text->setMonoText(shown, theme.colors.onSurface);
            column->addWidget(new MonoBox(text, m_argumentsBody));
            m_bodyHolder->addWidget(m_argumentsBody);
        }
    }

    m_reject->setText(localFiles ? strings.deny() : strings.reject());
    m_approve->setText(localFiles ? strings.allowOnce() : strings.approve());
    const bool answerable = !m_deciding && !m_expired;
    m_reject->setEnabled(answerable);
    m_approve->setEnabled(answerable);
    orderFocus();
}

void ApprovalCard::orderFocus()
{
    QWidget *previous = nullptr;
    const auto chain = [&previous](const auto &self, QWidget *parent) -> void {
        for (QObject *child : parent->children()) {
            auto *w = qobject_cast<QWidget *>(child);
            if (!w || w->isWindow())
                continue;
            if (w->focusPolicy() != Qt::NoFocus && !w->focusProxy()) {
                if (previous)
                    QWidget::setTabOrder(previous, w);
                previous = w;
            }
            self(self, w);
        }
    };
    chain(chain, this);
}


} // namespace lumaroq
