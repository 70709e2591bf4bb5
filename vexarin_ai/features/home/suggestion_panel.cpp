#include "vexarin_ai/features/home/suggestion_panel.h"

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

// One suggestion: a north-west arrow and the text on at most two lines, at least 40 high,
// highlighted under the pointer.
class TaskRow : public QAbstractButton {
public:
    TaskRow(const QString &text, QWidget *parent) : QAbstractButton(parent)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFont(HouseStyle::themeOf(this).text[VexarinTextTheme::BodyMedium].font);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The text as shown: trailing white space goes, the line breaks inside stay.
    QString shownText() const
    {
        QString shown = text();
        while (!shown.isEmpty() && shown.back().isSpace())
            shown.chop(1);
        return shown;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return std::max(minimumRowHeight, int(std::ceil(layoutLines(width - textLeft - padding).second)) + 2 * 8);
    }
    QSize sizeHint() const override { return QSize(240, heightForWidth(480)); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractButton::resizeEvent(event);
        const int wanted = heightForWidth(width());
        if (wanted != height())
            setFixedHeight(wanted);
    }

    void paintEvent(QPaintEvent *) override
    {
        const AppTheme theme = HouseStyle::themeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            QColor hover = theme.colors.primary;
            hover.setAlphaF(hasFocus() ? 0.12 : 0.08);
            VexarinCutBorder {.cut = 8}.fill(&p, QRectF(rect()), hover);
        }
        paintLineIcon(p, LineIcon::ArrowNorthWest, QRectF(padding, (height() - 16) / 2.0, 16, 16),
                      theme.colors.onSurfaceVariant);
        const auto [lines, textHeight] = layoutLines(width() - textLeft - padding);
        p.setPen(theme.colors.onSurface);
        const qreal top = (height() - textHeight) / 2.0;
        for (const auto &[line, y] : lines)
            p.drawText(QPointF(textLeft, top + y + fontMetrics().ascent()), line);
    }

private:
    static constexpr int minimumRowHeight = 40;
    static constexpr int padding = 12;
    static constexpr int textLeft = padding + 16 + 12;

    // The lines to draw, each with its top, and their height: two at most, the second cut with an
    // ellipsis when more would follow.
    std::pair<QList<std::pair<QString, qreal>>, qreal> layoutLines(int width) const
    {
        QList<std::pair<QString, qreal>> out;
        const QFontMetrics metrics = fontMetrics();
        const QString shown = QString(shownText()).replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(shown, font());
        layout.beginLayout();
        qreal y = 0;
        while (out.size() < 2) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(1, width));
            QString part = shown.mid(line.textStart(), line.textLength());
            if (out.size() == 1 && line.textStart() + line.textLength() < shown.size())
                part = metrics.elidedText(shown.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' ')),
                                          Qt::ElideRight, width);
            while (!part.isEmpty() && (part.back().isSpace() || part.back() == QChar::LineSeparator))
                part.chop(1);
            out.append({part, y});
            y += metrics.lineSpacing();
        }
        layout.endLayout();
        return {out, y};
    }
};

} // namespace

const QList<SuggestionGroup> &suggestionGroups()
{
    static const QList<SuggestionGroup> groups = {
        {QStringLiteral("write"), LineIcon::Pencil, false},
        {QStringLiteral("code"), LineIcon::Code, false},
        {QStringLiteral("files"), LineIcon::File, false},
        {QStringLiteral("blender"), LineIcon::Cube, true},
        {QStringLiteral("products"), LineIcon::Hub, false},
        {QStringLiteral("plan"), LineIcon::Bulb, false},
    };
    return groups;
}

SuggestionPanel::SuggestionPanel(const AppLocalizations &l10n, const SuggestionGroup &group,
                                 std::function<void()> onClose, std::function<void(const QString &)> onPick,
                                 QWidget *parent)
    : QFrame(parent), m_groupId(group.id)
{
    setObjectName(QStringLiteral("suggestion-panel-") + group.id);
    const AppTheme theme = HouseStyle::themeOf(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 8, 12);
    column->setSpacing(2);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 0, 4);
    header->setSpacing(8);
    auto *icon = new QLabel(this);
    setThemePicture(icon, group.icon, &TonalScheme::primary);
    header->addWidget(icon);
    auto *title = new QLabel(l10n.strings.suggestGroup(group.id), this);
    title->setFont(theme.text[VexarinTextTheme::TitleSmall].font);
    header->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("suggestion-panel-close"));
    setThemeIcon(close, LineIcon::Close, &TonalScheme::onSurfaceVariant);
    close->setAutoRaise(true);
    // The toolkit's own word for closing, in the UI's language.
    close->setToolTip(QCoreApplication::translate("QPlatformTheme", "Close"));
    connect(close, &QToolButton::clicked, this, [onClose] {
        if (onClose)
            onClose();
    });
    header->addWidget(close);
    column->addLayout(header);

    for (int n = 1; n <= 5; ++n) {
        const QString text = l10n.strings.suggestTask(group.id, n);
        auto *row = new TaskRow(text, this);
        row->setObjectName(QStringLiteral("suggestion-task-%1-%2").arg(group.id).arg(n));
        connect(row, &QAbstractButton::clicked, this, [onPick, text] {
            if (onPick)
                onPick(text);
        });
        column->addWidget(row);
    }
}

void SuggestionPanel::paintEvent(QPaintEvent *)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    VexarinCutBorder {.cut = 14, .side = {.color = theme.colors.outlineVariant, .width = 1.0}}.fill(
        &p, QRectF(rect()), theme.colors.surface);
}

} // namespace lumaroq
