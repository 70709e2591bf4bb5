#include "vexarin_ai/ui/confirm_dialog.h"

#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_dialog.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumaroq {

QCoro::Task<bool> askToConfirm(QWidget *over, ConfirmDialogSpec spec)
{
    if (!over)
        co_return false;
    auto *dialog = new VexarinDialog(over);
    dialog->setObjectName(spec.key);
    auto *content = new QWidget;
    content->setMaximumWidth(440);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *heading = vexarinPlainLabel(spec.title, content);
    heading->setWordWrap(true);
    heading->setFont(HouseStyle::themeOf(over).text[VexarinTextTheme::TitleLarge].font);
    column->addWidget(heading);
    if (!spec.body.isEmpty()) {
        auto *text = vexarinPlainLabel(spec.body, content);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(spec.cancel, content);
    cancel->setObjectName(spec.cancelKey);
    cancel->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
    auto *confirm = new QPushButton(spec.confirm, content);
    confirm->setObjectName(spec.confirmKey);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    dialog->setContent(content);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(false); });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });

    const QVariant answer = co_await dialog->run();
    co_return answer.isValid() && answer.toBool();
}

} // namespace lumaroq
