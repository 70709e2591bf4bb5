#include "vexarin_ai/features/models/model_picker_button.h"

#include "vexarin_ai/features/models/model_picker.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"

#include <QEvent>
#include <QPointer>

namespace lumaroq {

ModelPickerButton::ModelPickerButton(const AppLocalizations &l10n, std::function<void(const QString &key)> onSelected,
                                     QWidget *parent)
    : QPushButton(parent), m_l10n(l10n), m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("model-picker"));
    setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(18, 18));
    onThemeChange(this, [this](const AppTheme &) { relabel(); });
    connect(this, &QPushButton::clicked, this, [this] { pick(); });
}

void ModelPickerButton::setCatalog(const ModelCatalog &catalog)
{
    if (catalog == m_catalog)
        return;
    m_catalog = catalog;
    relabel();
}

void ModelPickerButton::setSelected(const QString &key)
{
    if (key == m_selected)
        return;
    m_selected = key;
    relabel();
}

void ModelPickerButton::relabel()
{
    setText(m_l10n.strings.modelLabel() + QStringLiteral(": ") + modelLabel(m_l10n, m_catalog, m_selected));
    const AppTheme theme = HouseStyle::themeOf(this);
    setIcon(lineIcon(LineIcon::Tune, isEnabled() ? theme.colors.primary : theme.colors.onSurfaceVariant));
}

void ModelPickerButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        relabel();
}

QCoro::Task<> ModelPickerButton::pick()
{
    QPointer<ModelPickerButton> self(this);
    const std::optional<QString> key = co_await showModelPicker(this, m_l10n, m_catalog, m_selected);
    if (!self || !key)
        co_return;
    if (m_onSelected)
        m_onSelected(*key);
}

} // namespace lumaroq
