#include "platform/audio_recorder/audio_recorder.h"
#include "platform/audio_recorder/wav_writer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QObject>

#include <stdexcept>

namespace lumaroq {

namespace {

// QAudioSource records in pull mode only: the device it hands out is read whenever it has data.
class QtAudioRecorder : public AudioRecorder {
public:
    ~QtAudioRecorder() override { dispose(); }

    bool hasPermission() override { return !QMediaDevices::defaultAudioInput().isNull(); }

    void start(const QString &path, const AudioRecordConfig &config) override
    {
        dispose();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            throw std::runtime_error("there is no audio input device");
        QAudioFormat format;
        format.setSampleRate(config.sampleRate);
        format.setChannelCount(config.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            throw std::runtime_error("the audio input does not record 16-bit PCM at that rate");
        m_writer = std::make_unique<WavWriter>(config.sampleRate, config.channels);
        if (!m_writer->open(path)) {
            m_writer.reset();
            throw std::runtime_error("cannot create the recording's file");
        }
        m_path = path;
        m_source = std::make_unique<QAudioSource>(device, format);
        m_input = m_source->start();
        if (!m_input || m_source->error() != QAudio::NoError) {
            m_writer->abandon();
            m_writer.reset();
            m_source.reset();
            throw std::runtime_error("the audio input did not start");
        }
        QObject::connect(m_input, &QIODevice::readyRead, m_input, [this] { drain(); });
    }

    std::optional<QString> stop() override
    {
        if (!m_source)
            return std::nullopt;
        drain();
        m_source->stop();
        m_source.reset();
        m_input = nullptr;
        const bool ok = m_writer && m_writer->finish();
        m_writer.reset();
        if (!ok)
            return std::nullopt;
        return m_path;
    }

    bool isRecording() const override { return m_source != nullptr; }

    void cancel() override
    {
        if (m_source) {
            m_source->stop();
            m_source.reset();
            m_input = nullptr;
        }
        if (m_writer) {
            m_writer->abandon();
            m_writer.reset();
        }
    }

    void dispose() override { cancel(); }

private:
    void drain()
    {
        if (!m_input || !m_writer)
            return;
        const QByteArray bytes = m_input->readAll();
        if (!bytes.isEmpty())
            m_writer->write(bytes.constData(), bytes.size());
    }

    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_input = nullptr; // owned by the source
    std::unique_ptr<WavWriter> m_writer;
    QString m_path;
};

} // namespace

std::unique_ptr<AudioRecorder> createQtAudioRecorder()
{
    return std::make_unique<QtAudioRecorder>();
}

} // namespace lumaroq
