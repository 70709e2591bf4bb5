#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace lumaroq {

struct AppLocalizations;
class VoiceInputController;

// Stands in for the model picker while a take records ("voice-recording"): a red dot that pulses
// (steady when animations are off), the take's time ("voice-elapsed", equal-width figures) and a
// cancel button ("voice-cancel").
class RecordingIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int pulseMs = 900;

    RecordingIndicator(const AppLocalizations &l10n, VoiceInputController &voice, QWidget *parent = nullptr);

    qreal dotOpacity() const { return m_opacity; }
    QLabel *elapsedLabel() const { return m_elapsed; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    VoiceInputController &m_voice;
    QLabel *m_elapsed;
    QToolButton *m_cancel;
    QVariantAnimation *m_pulse;
    qreal m_opacity = 1.0;
};

} // namespace lumaroq
