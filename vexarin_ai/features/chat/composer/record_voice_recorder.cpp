#include "vexarin_ai/features/chat/composer/record_voice_recorder.h"

#include "platform/private_temp_folder/private_temp_folder.h"

#include <chrono>
#include <QFile>
#include <QFileInfo>

namespace lumaroq {

RecordVoiceRecorder::RecordVoiceRecorder() : RecordVoiceRecorder(createAudioRecorder()) {}

RecordVoiceRecorder::RecordVoiceRecorder(std::unique_ptr<AudioRecorder> platform) : m_platform(std::move(platform)) {}

QString RecordVoiceRecorder::folder()
{
    return privateTempFolder(QStringLiteral("vexarin-ai-voice"));
}

QCoro::Task<bool> RecordVoiceRecorder::hasPermission()
{
    co_return m_platform->hasPermission();
}

QCoro::Task<> RecordVoiceRecorder::start()
{
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch()).count();
    const QString path = folder() + QStringLiteral("/voice-") + QString::number(micros) + QStringLiteral(".wav");
    m_path = path;
    m_platform->start(path, AudioRecordConfig {});
    co_return;
}

QCoro::Task<std::optional<QByteArray>> RecordVoiceRecorder::stop()
{
    const std::optional<QString> written = m_platform->stop();
    const std::optional<QString> path = written ? written : m_path;
    if (!path)
        co_return std::nullopt;
    m_path = path;
    QFile file(*path);
    if (!QFileInfo(*path).isFile() || !file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return file.readAll();
}

QCoro::Task<> RecordVoiceRecorder::discard()
{
    if (m_platform->isRecording()) {
        try {
            m_platform->cancel();
        } catch (...) {
        }
    }
    const std::optional<QString> path = std::exchange(m_path, std::nullopt);
    if (path && QFileInfo::exists(*path))
        QFile::remove(*path);
    co_return;
}

QCoro::Task<> RecordVoiceRecorder::dispose()
{
    m_platform->dispose();
    co_return;
}

} // namespace lumaroq
