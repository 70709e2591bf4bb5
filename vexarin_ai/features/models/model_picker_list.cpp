#include "vexarin_ai/features/models/model_picker_list.h"

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/format_helpers.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr int kCheckSize = 20;

} // namespace

ModelPickerRow::ModelPickerRow(const QString &title, const QString &subtitle, bool checked, QWidget *parent)
    : QAbstractButton(parent), m_check(new QLabel(this)), m_title(vexarinPlainLabel(ownLine(title, layoutDirection()), this)),
      m_subtitle(vexarinPlainLabel(subtitle, this)), m_selection(checked)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setText(title);
    m_check->setFixedSize(kCheckSize, kCheckSize);
    m_subtitle->setWordWrap(true);
    for (QLabel *label : {m_check, m_title, m_subtitle})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    row->addLayout(column, 1);
    onThemeChange(this, [this](const AppTheme &) { applyColours(); });
}

QString ModelPickerRow::title() const
{
    return m_title->text();
}

QString ModelPickerRow::subtitle() const
{
    return m_subtitle->text();
}

QSize ModelPickerRow::sizeHint() const
{
    return layout()->sizeHint();
}

void ModelPickerRow::applyColours()
{
    const AppTheme theme = HouseStyle::themeOf(this);
    // The same room stays empty without the mark, so that the titles line up.
    m_check->setPixmap(m_selection ? lineIcon(LineIcon::Check, theme.colors.primary, kCheckSize).pixmap(kCheckSize)
                                   : QPixmap());
    m_title->setFont(theme.text[VexarinTextTheme::BodyLarge].font);
    m_subtitle->setFont(theme.text[VexarinTextTheme::BodySmall].font);
    setTextColour(m_subtitle, &TonalScheme::onSurfaceVariant);
}


void ModelPickerRow::paintEvent(QPaintEvent *)
{
    if (!underMouse() && !hasFocus() && !isDown())
        return;
    const AppTheme theme = HouseStyle::themeOf(this);
    QPainter p(this);
    QColor veil = theme.colors.onSurface;
    veil.setAlphaF(isDown() ? 0.12 : 0.06);
    p.fillRect(rect(), veil);
}

QString modelSubtitle(const AppLocalizations &l10n, const AiModel &model)
{
    QStringList parts {l10n.strings.modelPrice(formatEur(l10n, model.inputEurPer1M), formatEur(l10n, model.outputEurPer1M))};
    if (model.vision)
        parts.append(l10n.strings.modelVision());
    if (!model.tools)
        parts.append(l10n.strings.modelNoTools());
    return parts.join(QStringLiteral(" · "));
}

ModelPickerList::ModelPickerList(const AppLocalizations &l10n, const ModelCatalog &catalog, const QString &selected,
                                 std::function<void(const QString &key)> onSelected, QWidget *parent)
    : QScrollArea(parent), m_effective(catalog.find(selected) ? selected : QStringLiteral("auto")),
      m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("model-picker-list"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);

    auto addRow = [&](const QString &objectName, const QString &title, const QString &subtitle, const QString &key) {
        auto *row = new ModelPickerRow(title, subtitle, key == m_effective, content);
        row->setObjectName(objectName);
        connect(row, &QAbstractButton::clicked, this, [this, key] {
            if (m_onSelected)
                m_onSelected(key);
        });
        column->addWidget(row);
    };

    addRow(QStringLiteral("model-auto"), l10n.strings.modelAuto(), l10n.strings.modelAutoHint(), QStringLiteral("auto"));
    const AppTheme theme = HouseStyle::themeOf(this);
    for (const ModelCatalog::Group &group : catalog.groups()) {
        auto *header = vexarinPlainLabel(group.maker.toUpper(), content);
        header->setObjectName(QStringLiteral("model-maker-") + group.maker);
        header->setFont(theme.text[VexarinTextTheme::LabelSmall].font);
        setTextColour(header, &TonalScheme::onSurfaceVariant);
        header->setContentsMargins(16, 14, 16, 4);
        column->addWidget(header);
        for (const AiModel &model : group.models) {
            addRow(QStringLiteral("model-") + model.key, model.model.isEmpty() ? model.key : model.model,
                   modelSubtitle(l10n, model), model.key);
        }
    }
    column->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

} // namespace lumaroq
