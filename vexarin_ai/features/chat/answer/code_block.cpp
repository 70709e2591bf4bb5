#include "vexarin_ai/features/chat/answer/code_block.h"

#include "vexarin_ai/features/chat/markdown/preview_page.h"
#include "vexarin_ai/features/chat/answer/open_preview.h"
#include "vexarin_ai/features/chat/answer/script_worker.h"
#include "vexarin_ai/features/chat/answer/selectable_text.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {

std::function<bool(const QString &)> writeCodeToClipboard = [](const QString &text) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return true;
};

namespace {

constexpr int kPad = 12;
constexpr int kCut = 8;

enum class Icon { Copy, Check, Wrap, OpenInNew, Panel, Expand, Collapse };

QIcon iconOf(Icon kind, const QColor &colour)
{
    QPixmap pm(QSize(36, 36));
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (kind) {
    case Icon::Copy:
        paintLineIcon(p, LineIcon::Copy, QRectF(0, 0, 18, 18), colour);
        break;
    case Icon::Check:
        p.drawPolyline(QPolygonF({QPointF(3.5, 9.5), QPointF(7.5, 13.5), QPointF(14.5, 5)}));
        break;
    case Icon::Wrap:
        p.drawLine(QPointF(3, 5), QPointF(15, 5));
        p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(13, 9)}));
        p.drawArc(QRectF(10, 9, 5, 5), 90 * 16, -180 * 16);
        p.drawPolyline(QPolygonF({QPointF(12.5, 14), QPointF(9, 14)}));
        p.drawPolyline(QPolygonF({QPointF(10.5, 12.5), QPointF(9, 14), QPointF(10.5, 15.5)}));
        p.drawLine(QPointF(3, 13), QPointF(6, 13));
        break;
    case Icon::OpenInNew:
        p.drawPolyline(QPolygonF({QPointF(8, 4), QPointF(4, 4), QPointF(4, 14), QPointF(14, 14), QPointF(14, 10)}));
        p.drawLine(QPointF(9, 9), QPointF(14, 4));
        p.drawPolyline(QPolygonF({QPointF(10, 4), QPointF(14, 4), QPointF(14, 8)}));
        break;
    case Icon::Panel:
        p.drawRect(QRectF(3, 4, 12, 10));
        p.drawLine(QPointF(10, 4), QPointF(10, 14));
        break;
    case Icon::Expand:
        paintLineIcon(p, LineIcon::ChevronDown, QRectF(0, 0, 18, 18), colour);
        break;
    case Icon::Collapse:
        paintLineIcon(p, LineIcon::ChevronUp, QRectF(0, 0, 18, 18), colour);
        break;
    }
    return QIcon(pm);
}

QToolButton *iconButton(const QString &key, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(key);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(18, 18));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton *textButton(const QString &key, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(key);
    b->setProperty("houseVariant", QStringLiteral("text"));
    b->setFlat(true);
    b->setIconSize(QSize(18, 18));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The code itself: a text document drawn with a sideways scroll bar of its own while lines are longer than the
// block; with wrap on, as tall as the wrapped text.
class CodeBlock::Body : public QWidget, public SelectableText {
public:
    Body(const MarkdownStyleSheet &style, QWidget *parent)
        : QWidget(parent), m_bar(new QScrollBar(Qt::Horizontal, this)), m_lineFormat(codeLineFormat(style))
    {
        setUpCodeDocument(m_doc, style);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_bar->hide();
        connect(m_bar, &QScrollBar::valueChanged, this, [this] { update(); });
    }

    void setRuns(const QList<CodeRun> &runs)
    {
        writeCodeRuns(m_doc, runs, m_lineFormat);
        noteContentChanged();
        relayout();
    }
    void setWrap(bool wrap)
    {
        QTextOption o = m_doc.defaultTextOption();
        o.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        m_doc.setDefaultTextOption(o);
        m_wrap = wrap;
        relayout();
    }
    QString text() const { return m_doc.toPlainText(); }

    QWidget *textWidget() override { return this; }
    const QTextDocument &textDocument() const override
    {
        layoutAt(width());
        return m_doc;
    }
    QPointF textOrigin() const override { return QPointF(kPad - (m_bar->isVisible() ? m_bar->value() : 0), kPad); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        layoutAt(width);
        const bool bar = !m_wrap && m_doc.idealWidth() > width - 2 * kPad;
        return qCeil(m_doc.size().height()) + 2 * kPad + (bar ? m_bar->sizeHint().height() : 0);
    }
    QSize sizeHint() const override
    {
        const int w = width() > 0 ? width() : 400;
        return QSize(w, heightForWidth(w));
    }
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(width() > 0 ? width() : 400)); }

protected:
    void resizeEvent(QResizeEvent *) override { placeBar(); }
    void paintEvent(QPaintEvent *event) override
    {
        layoutAt(width());
        QPainter p(this);
        p.setClipRect(QRect(kPad, 0, width() - 2 * kPad, height()));
        p.translate(kPad - (m_bar->isVisible() ? m_bar->value() : 0), kPad);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(event->rect()).translated(m_bar->isVisible() ? m_bar->value() : 0, 0);
        ctx.palette = palette();
        addSelection(ctx, palette());
        m_doc.documentLayout()->draw(&p, ctx);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        if (m_bar->isVisible() && event->angleDelta().x() != 0)
            m_bar->setValue(m_bar->value() - event->angleDelta().x() / 2);
        else
            QWidget::wheelEvent(event);
    }

private:
    void layoutAt(int width) const
    {
        const qreal w = m_wrap ? qMax(1, width - 2 * kPad) : -1;
        if (w != m_doc.textWidth())
            m_doc.setTextWidth(w);
    }
    void relayout()
    {
        m_doc.setTextWidth(-2); // forces the next layoutAt
        updateGeometry();
        placeBar();
        update();
    }
    void placeBar()
    {
        layoutAt(width());
        const int overflow = m_wrap ? 0 : qCeil(m_doc.idealWidth()) - (width() - 2 * kPad);
        if (overflow > 0) {
            const int h = m_bar->sizeHint().height();
            m_bar->setGeometry(0, height() - h, width(), h);
            m_bar->setRange(0, overflow);
            m_bar->setPageStep(width());
            m_bar->show();
        } else {
            m_bar->setValue(0);
            m_bar->hide();
        }
    }

    mutable QTextDocument m_doc;
    QScrollBar *m_bar;
    QTextBlockFormat m_lineFormat;
    bool m_wrap = false;
};

CodeBlock::CodeBlock(const QString &code, const std::optional<QString> &language, const MarkdownStyleSheet &style,
                     const AnswerContext &context, QWidget *parent)
    : QFrame(parent), m_code(code), m_language(language), m_style(style), m_context(context)
{
    setObjectName(QStringLiteral("code-block"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&m_copied, &CopiedState::changed, this, &CodeBlock::rebuild);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    m_header = new QWidget(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(kPad, 2, 4, 2);
    row->setSpacing(2);
    m_label = vexarinPlainLabel(QString(), m_header);
    m_label->setObjectName(QStringLiteral("code-language"));
    m_label->setFont(style.codeLabel);
    QPalette lp = m_label->palette();
    lp.setColor(QPalette::WindowText, style.muted);
    m_label->setPalette(lp);
    row->addWidget(m_label);
    row->addStretch(1);
    m_preview = textButton(QStringLiteral("preview-code"), m_header);
    m_preview->setText(context.strings.preview());
    m_preview->setIcon(iconOf(Icon::OpenInNew, style.muted));
    connect(m_preview, &QPushButton::clicked, this, [this] { preview(); });
    row->addWidget(m_preview);
    if (context.openInPanel) {
        m_panel = iconButton(QStringLiteral("open-in-panel"), context.strings.openInPanel(), m_header);
        m_panel->setIcon(iconOf(Icon::Panel, style.muted));
        connect(m_panel, &QToolButton::clicked, this, [this] { openInPanel(false); });
        row->addWidget(m_panel);
    }
    m_wrapButton = iconButton(QStringLiteral("wrap-code"), context.strings.wrapLines(), m_header);
    m_wrapButton->setCheckable(true);
    m_wrapButton->setIcon(iconOf(Icon::Wrap, style.muted));
    connect(m_wrapButton, &QToolButton::clicked, this, [this] {
        m_wrap = !m_wrap;
        rebuild();
    });
    row->addWidget(m_wrapButton);
    m_copy = textButton(QStringLiteral("copy-code"), m_header);
    connect(m_copy, &QPushButton::clicked, this, [this] { copy(); });
    row->addWidget(m_copy);
    column->addWidget(m_header);

    m_body = new Body(style, this);
    column->addWidget(m_body);

    m_fold = textButton(QStringLiteral("unfold-code"), this);
    connect(m_fold, &QPushButton::clicked, this, [this] {
        m_expanded = !m_expanded;
        rebuild();
    });
    column->addWidget(m_fold, 0, Qt::AlignLeft);

    rebuild();
}

int CodeBlock::lineCount() const
{
    return int(m_code.count(QLatin1Char('\n'))) + 1;
}

QString CodeBlock::shownText() const
{
    if (!folded())
        return m_code;
    qsizetype at = -1;
    for (int i = 0; i < kFoldedLines; ++i)
        at = m_code.indexOf(QLatin1Char('\n'), at + 1);
    return m_code.left(at);
}

void CodeBlock::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    rebuild();
}

void CodeBlock::rebuild()
{
    const AppStrings &s = m_context.strings;
    m_label->setVisible(m_language.has_value());
    m_label->setText(m_language.value_or(QString()));
    m_preview->setVisible(previewPage(m_code, m_language).has_value());
    m_wrapButton->setChecked(m_wrap);
    m_copy->setText(m_copied.on() ? s.copied() : s.copy());
    m_copy->setIcon(iconOf(m_copied.on() ? Icon::Check : Icon::Copy, m_style.muted));
    const int lines = lineCount();
    m_fold->setVisible(lines > kFoldedLines);
    m_fold->setText(m_expanded ? s.showFewerLines() : s.showAllLines(lines));
    m_fold->setIcon(iconOf(m_expanded ? Icon::Collapse : Icon::Expand, m_style.muted));
    m_body->setWrap(m_wrap);
    showBody();
}

void CodeBlock::showBody()
{
    const QString shown = shownText();
    const CodeColours &map = codeColoursFor(m_style.dark);
    if (auto cached = cachedHighlightSpans(shown, m_language, map)) {
        m_runs = codeRuns(*cached, map);
        m_runsText = shown;
        m_highlighted = true;
        m_body->setRuns(m_runs);
        emit highlightedChanged();
        return;
    }
    // Until the spans arrive: what was highlighted before, when the code only grew, and the rest plain.
    QList<CodeRun> runs;
    QString rest = shown;
    if (!m_runsText.isEmpty() && shown.startsWith(m_runsText)) {
        runs = m_runs;
        rest = shown.mid(m_runsText.size());
    }
    if (!rest.isEmpty())
        runs.append(CodeRun{rest, map.value(QStringLiteral("_base"))});
    m_highlighted = false;
    m_body->setRuns(runs);
    requestHighlight();
}

void CodeBlock::requestHighlight()
{
    // One request at a time: a streamed block asks again for its latest text when the answer comes.
    if (m_highlighting)
        return;
    m_highlighting = true;
    const QString shown = shownText();
    whenFinished(highlightSpansAsync(shown, m_language, codeColoursFor(m_style.dark)), this,
                 [this](const QList<CodeSpan> &) {
                     m_highlighting = false;
                     showBody();
                 });
}

void CodeBlock::copy()
{
    if (!writeCodeToClipboard(m_code))
        return;
    m_copied.start();
}

void CodeBlock::openInPanel(bool preview)
{
    if (!m_context.openInPanel)
        return;
    m_context.openInPanel(SidePanelRequest{
        .code = m_code,
        .language = m_language,
        .preview = preview,
        .title = m_language.value_or(m_context.strings.code()),
    });
}

void CodeBlock::preview()
{
    if (m_context.openInPanel) {
        openInPanel(true);
        return;
    }
    if (const auto page = previewPage(m_code, m_language))
        openPreviewFrom(this, m_context.strings, *page);
}

void CodeBlock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = VexarinCutBorder::cutPath(r, kCut);
    p.fillPath(shape, m_style.codeBody);
    p.save();
    p.setClipPath(shape);
    p.fillRect(QRectF(0, 0, width(), m_header->geometry().bottom() + 1), m_style.codeHeader);
    p.restore();
    p.setPen(QPen(m_style.codeFrame, 1));
    p.drawPath(shape);
}

} // namespace lumaroq
