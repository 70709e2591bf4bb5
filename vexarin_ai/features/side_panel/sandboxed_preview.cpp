#include "vexarin_ai/features/side_panel/sandboxed_preview.h"

#include "vexarin_ai/features/chat/answer/link_opener.h"
#include "vexarin_ai/features/side_panel/preview_engine.h"
#include "vexarin_ai/features/side_panel/preview_engine_loader.h"
#include "vexarin_ai/features/side_panel/preview_navigation.h"
#include "vexarin_ai/features/side_panel/preview_unavailable.h"
#include "vexarin_ai/features/side_panel/preview_view_factory.h"
#include "vexarin_ai/ui/progress_ring.h"

#include <QPointer>
#include <QVBoxLayout>

namespace lumaroq {

SandboxedPreview::SandboxedPreview(QString page, AnswerContext context, QWidget *parent)
    : QWidget(parent), m_page(std::move(page)), m_context(std::move(context))
{
    setObjectName(QStringLiteral("sandboxed-preview"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_progress = new ProgressRing(28, this);
    m_progress->setObjectName(QStringLiteral("preview-progress"));
    column->addWidget(m_progress, 0, Qt::AlignCenter);

    waitForEngine();
}

QCoro::Task<> SandboxedPreview::waitForEngine()
{
    QPointer<SandboxedPreview> self(this);
    const auto engine = PreviewEngineLoader::shared();
    PreviewEngine *loaded = co_await engine;
    if (self)
        self->build(loaded);
}

void SandboxedPreview::build(PreviewEngine *engine)
{
    delete m_progress;
    m_progress = nullptr;
    if (engine)
        m_view = engine->createView(m_page, [self = QPointer<SandboxedPreview>(this)](const QUrl &address) {
            if (self)
                self->toBrowser(address);
        }, this);
    if (m_view) {
        m_view->setObjectName(QStringLiteral("preview-web-view"));
        layout()->addWidget(m_view);
    } else {
        m_fallback = new PreviewUnavailable(m_page, m_context.strings, this);
        layout()->addWidget(m_fallback);
    }
    emit readyChanged();
}

void SandboxedPreview::toBrowser(const QUrl &address)
{
    if (address.isEmpty() || previewNavigation(address, true) != PreviewNavigation::browser)
        return;
    linkOpener(m_context)(address);
}

void installSandboxedPreview()
{
    previewViewFactory = [](const QString &page, const AnswerContext &context, QWidget *parent) {
        return static_cast<QWidget *>(new SandboxedPreview(page, context, parent));
    };
}

} // namespace lumaroq
