#include "vexarin_ai/features/models/model_picker.h"

#include "vexarin_ai/features/models/model_picker_list.h"
#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include "vexarin_kit/ui/vexarin_sheet.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace lumaroq {

QString modelLabel(const AppLocalizations &l10n, const ModelCatalog &catalog, const QString &key)
{
    if (const std::optional<AiModel> model = catalog.find(key))
        return model->model.isEmpty() ? model->key : model->model;
    return l10n.strings.modelAuto();
}

QCoro::Task<std::optional<QString>> showModelPicker(QWidget *context, const AppLocalizations &l10n,
                                                    ModelCatalog catalog, QString selected,
                                                    std::optional<QString> note)
{
    QPointer<VexarinSheet> sheet = new VexarinSheet(context);
    sheet->setObjectName(QStringLiteral("model-picker-sheet"));
    sheet->setHeightFraction(0.75);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 8);
    column->setSpacing(8);
    if (note && !note->isEmpty()) {
        const AppTheme theme = HouseStyle::themeOf(context);
        auto *label = vexarinPlainLabel(*note, content);
        label->setObjectName(QStringLiteral("model-picker-note"));
        label->setWordWrap(true);
        label->setContentsMargins(24, 0, 24, 4);
        label->setFont(theme.text[VexarinTextTheme::BodyMedium].font);
        setTextColour(label, &TonalScheme::error);
        column->addWidget(label);
    }
    VexarinSheet *raw = sheet;
    auto *list = new ModelPickerList(l10n, catalog, selected, [raw](const QString &key) { raw->finish(key); }, content);
    column->addWidget(list, 1);
    sheet->setContent(content);

    const QVariant result = co_await sheet->run();
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace lumaroq
