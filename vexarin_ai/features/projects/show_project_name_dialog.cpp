#include "vexarin_ai/features/projects/show_project_name_dialog.h"

#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_dialog.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

QCoro::Task<std::optional<QString>> showProjectNameDialog(QWidget *context, AppLocalizations l10n, QString title,
                                                          QString initial)
{
    if (!context)
        co_return std::nullopt;
    const AppStrings &strings = l10n.strings;
    const AppTheme theme = HouseStyle::themeOf(context);
    auto *dialog = new VexarinDialog(context);
    dialog->setObjectName(QStringLiteral("project-name-dialog"));
    auto *content = new QWidget;
    content->setMinimumWidth(360);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *heading = vexarinPlainLabel(title, content);
    heading->setObjectName(QStringLiteral("project-name-title"));
    heading->setFont(theme.text[VexarinTextTheme::TitleLarge].font);
    column->addWidget(heading);
    column->addSpacing(8);

    auto *label = new QLabel(strings.projectName(), content);
    label->setFont(theme.text[VexarinTextTheme::LabelLarge].font);
    setTextColour(label, &TonalScheme::onSurfaceVariant);
    auto *field = new QLineEdit(content);
    field->setObjectName(QStringLiteral("project-name"));
    field->setMaxLength(projectNameMaxLength);
    field->setText(initial.left(projectNameMaxLength));
    field->selectAll();
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);

    auto *count = new QLabel(content);
    count->setObjectName(QStringLiteral("project-name-count"));
    count->setFont(theme.text[VexarinTextTheme::BodySmall].font);
    count->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    setTextColour(count, &TonalScheme::onSurfaceVariant);
    const auto showCount = [count](const QString &text) {
        count->setText(QStringLiteral("%1/%2").arg(text.size()).arg(projectNameMaxLength));
    };
    showCount(field->text());
    QObject::connect(field, &QLineEdit::textChanged, count, showCount);
    column->addWidget(count);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(strings.cancel(), content);
    cancel->setObjectName(QStringLiteral("project-name-cancel"));
    cancel->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
    cancel->setAutoDefault(false);
    auto *save = new QPushButton(strings.save(), content);
    save->setObjectName(QStringLiteral("project-name-save"));
    save->setAutoDefault(false);
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);
    dialog->setContent(content);

    const auto submit = [dialog, field] { dialog->finish(field->text().trimmed()); };
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->dismiss(); });
    QObject::connect(save, &QPushButton::clicked, dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);

    QPointer<QLineEdit> focusTarget(field);
    QTimer::singleShot(0, field, [focusTarget] {
        if (focusTarget) {
            focusTarget->setFocus(Qt::PopupFocusReason);
            focusTarget->selectAll();
        }
    });
    const QVariant answer = co_await dialog->run();
    if (!answer.isValid())
        co_return std::nullopt;
    const QString name = answer.toString().trimmed();
    if (name.isEmpty())
        co_return std::nullopt;
    co_return name;
}

} // namespace lumaroq
