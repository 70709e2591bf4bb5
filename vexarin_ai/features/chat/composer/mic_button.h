#pragma once

#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace lumaroq {

struct AppLocalizations;
class ProgressRing;
class VoiceInputController;

// The microphone in the composer's row ("voice-mic"): a click starts a take and the next click ends
// it; holding it down records until it is let go (that release is not also a click). While the take
// uploads a progress ring ("voice-uploading") stands in its place and nothing reacts.
class MicButton : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds longPress {500};

    MicButton(const AppLocalizations &l10n, VoiceInputController &voice, QWidget *parent = nullptr);

    QToolButton *button() const { return m_button; }
    // Redraws for the controller's state.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tap();

    const AppLocalizations &m_l10n;
    VoiceInputController &m_voice;
    QToolButton *m_button;
    ProgressRing *m_ring;
    QTimer m_holdTimer;
    bool m_held = false;
};

} // namespace lumaroq
