#pragma once

// A composer over a chat whose service calls the test answers by hand, inside a shown window.

#include "vexarin_ai/features/chat/turn/chat_controller.h"
#include "vexarin_ai/features/chat/composer/composer.h"
#include "vexarin_ai/tests/support/chat_fakes.h"
#include "vexarin_ai/tests/features/chat/composer/voice_fakes.h"

#include "testing/async_test.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace lumaroq::test {

class ComposerTest : public ::testing::Test {
protected:
    void make(std::optional<QString> conversationId = QStringLiteral("c1"))
    {
        chat = std::make_unique<ChatController>(service.calls(), std::move(conversationId), service.create(), nullptr,
                                                [] {}, std::nullopt);
        window = std::make_unique<QWidget>();
        window->resize(720, 400);
        auto *column = new QVBoxLayout(window.get());
        field = new QPlainTextEdit(window.get());
        ComposerInputs inputs {.field = field, .chat = *chat};
        inputs.onSend = [this] { sends.append(field->toPlainText()); };
        inputs.onAttach = [this] { ++attachClicks; };
        inputs.onEditLast = [this] {
            ++editCalls;
            return editable;
        };
        inputs.transcribe = [this](QByteArray, QString) -> QCoro::Task<Transcription> {
            if (transcribeFailure)
                std::rethrow_exception(transcribeFailure);
            co_return Transcription {transcript};
        };
        composer = new Composer(l10n, std::move(inputs), window.get());
        column->addStretch(1);
        column->addWidget(composer);
        snacks = new VexarinSnackBarHost(window.get());
        window->show();
        QApplication::setActiveWindow(window.get());
        field->setFocus();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        window.reset();
        if (chat)
            chat->dispose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template<typename T = QWidget>
    T *find(const QString &key) const
    {
        return window->findChild<T *>(key);
    }

    // A file in the test's folder, of `size` bytes (the content is a real PNG when `png`).
    QString file(const QString &name, qint64 size = 16, bool png = false);

    AppLocalizations l10n = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    FakeChatService service;
    FakeRecorders recorders;
    std::unique_ptr<ChatController> chat;
    std::unique_ptr<QWidget> window;
    QPlainTextEdit *field = nullptr;
    Composer *composer = nullptr;
    VexarinSnackBarHost *snacks = nullptr;
    QStringList sends;
    std::optional<bool> sent; // of a send the test starts itself
    int attachClicks = 0;
    int editCalls = 0;
    bool editable = true;
    QString transcript = QStringLiteral("dictated");
    std::exception_ptr transcribeFailure;
    QTemporaryDir folder;
};

} // namespace lumaroq::test
