#include "vexarin_ai/features/side_panel/side_panel_view.h"

#include "vexarin_ai/features/chat/answer/highlight_spans.h"
#include "vexarin_ai/features/chat/answer/markdown_style_sheet.h"
#include "vexarin_ai/features/chat/answer/script_worker.h"
#include "vexarin_ai/features/side_panel/panel_header.h"
#include "vexarin_ai/features/side_panel/preview_view_factory.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

// A hairline in the outline-variant colour.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), HouseStyle::themeOf(this).colors.outlineVariant);
    }
};

// The code as the answers' code blocks set it.
MarkdownStyleSheet codeStyleOf(const QWidget *widget)
{
    const AppTheme theme = HouseStyle::themeOf(widget);
    return MarkdownStyleSheet::of(theme, theme.text[VexarinTextTheme::BodyMedium]);
}

QTextEdit *makeCodeView(QWidget *parent)
{
    auto *view = new QTextEdit(parent);
    view->setObjectName(QStringLiteral("panel-code"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setLineWrapMode(QTextEdit::NoWrap);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
    const MarkdownStyleSheet style = codeStyleOf(parent);
    // The editor hands its own font to the document on every font change.
    view->setFont(style.code);
    setUpCodeDocument(*view->document(), style);
    return view;
}

} // namespace

SidePanelView::SidePanelView(SidePanelController &panel, std::function<void()> closeAction, AnswerContext context,
                             QWidget *parent)
    : QWidget(parent), m_panel(&panel), m_close(std::move(closeAction)), m_context(std::move(context))
{
    setObjectName(QStringLiteral("side-panel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_line = new Hairline(this);
    m_column->addWidget(m_line);
    m_code = makeCodeView(this);
    m_column->addWidget(m_code, 1);
    connect(&panel, &SidePanelController::changed, this, &SidePanelView::rebuild);
    onThemeChange(this, [this](const AppTheme &) {
        // The colour map follows the theme's brightness.
        m_shownCode.reset();
        rebuild();
    });
}

void SidePanelView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), HouseStyle::themeOf(this).shellBackground);
}


void SidePanelView::rebuild()
{
    if (!m_panel || !m_code)
        return;
    const auto &content = m_panel->content();
    if (!content) {
        // The header goes with its copied state; the next content gets a fresh one.
        delete m_header;
        m_header = nullptr;
        delete m_preview;
        m_line->hide();
        m_code->hide();
        m_code->clear();
        m_shownCode.reset();
        return;
    }
    if (!m_header) {
        m_header = new PanelHeader(*m_panel, m_close, m_context, this);
        m_column->insertWidget(0, m_header);
        m_header->show(); // at once, not when the layout gets round to it
    }
    m_header->refresh();
    m_line->show();

    const auto &page = m_panel->page();
    if (m_panel->tab() == SidePanelTab::preview && m_panel->canPreview() && page) {
        if (!m_preview || m_previewPage != *page) {
            delete m_preview;
            auto *holder = new QWidget(this);
            holder->setObjectName(QStringLiteral("panel-preview"));
            auto *box = new QVBoxLayout(holder);
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(previewViewFactory(*page, m_context, holder));
            m_column->insertWidget(m_column->indexOf(m_code), holder, 1);
            holder->show();
            m_preview = holder;
            m_previewPage = *page;
        }
        m_code->hide();
        return;
    }
    delete m_preview;
    showCode(*content);
    m_code->show();
}

void SidePanelView::showCode(const SidePanelContent &content)
{
    if (m_shownCode && m_shownCode->code == content.code && m_shownCode->language == content.language)
        return;
    m_shownCode = content;
    m_code->horizontalScrollBar()->setValue(0);
    m_code->verticalScrollBar()->setValue(0);
    restyleCode();
}

void SidePanelView::restyleCode()
{
    if (!m_shownCode)
        return;
    const MarkdownStyleSheet style = codeStyleOf(this);
    const CodeColours &map = codeColoursFor(style.dark);
    QList<CodeRun> runs;
    const auto cached = cachedHighlightSpans(m_shownCode->code, m_shownCode->language, map);
    if (cached)
        runs = codeRuns(*cached, map);
    else
        runs.append(CodeRun{m_shownCode->code, map.value(QStringLiteral("_base"))});

    QTextDocument *doc = m_code->document();
    QScrollBar *across = m_code->horizontalScrollBar();
    QScrollBar *down = m_code->verticalScrollBar();
    const int x = across->value();
    const int y = down->value();
    writeCodeRuns(*doc, runs, codeLineFormat(style));
    // The editor's cursor rode along to the end of the text as it was written; left there, the editor's first
    // showing (or a key) scrolls to the end of the last line. The highlighter's answer keeps the reader's place.
    m_code->setTextCursor(QTextCursor(doc));
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setLeftMargin(16);
    frame.setRightMargin(16);
    frame.setTopMargin(12);
    frame.setBottomMargin(16);
    doc->rootFrame()->setFrameFormat(frame);
    across->setValue(x);
    down->setValue(y);

    const bool was = m_highlighted;
    m_highlighted = cached.has_value();
    if (m_highlighted != was || m_highlighted)
        emit highlightedChanged();
    if (!cached)
        requestHighlight();
}

void SidePanelView::requestHighlight()
{
    // One request at a time: when it comes back the view asks again for whatever it shows by then.
    if (m_highlighting || !m_shownCode)
        return;
    m_highlighting = true;
    const CodeColours &map = codeColoursFor(HouseStyle::themeOf(this).isDark);
    whenFinished(highlightSpansAsync(m_shownCode->code, m_shownCode->language, map), this,
                 [this](const QList<CodeSpan> &) {
                     m_highlighting = false;
                     restyleCode();
                 });
}

} // namespace lumaroq
