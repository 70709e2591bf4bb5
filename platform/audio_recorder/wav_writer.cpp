#include "platform/audio_recorder/wav_writer.h"

#include <QtEndian>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace lumaroq {

namespace {

constexpr int kHeaderBytes = 44;
constexpr int kBitsPerSample = 16;

void put32(char *at, quint32 v)
{
    qToLittleEndian<quint32>(v, at);
}

void put16(char *at, quint16 v)
{
    qToLittleEndian<quint16>(v, at);
}

} // namespace

WavWriter::WavWriter(int sampleRate, int channels) : m_sampleRate(sampleRate), m_channels(channels) {}

bool WavWriter::open(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    m_dataBytes = 0;
    const QByteArray room(kHeaderBytes, '\0');
    return m_file.write(room) == kHeaderBytes;
}

bool WavWriter::write(const char *data, qint64 size)
{
    if (!m_file.isOpen() || m_file.write(data, size) != size)
        return false;
    m_dataBytes += size;
    return true;
}

bool WavWriter::finish()
{
    if (!m_file.isOpen())
        return false;
    char h[kHeaderBytes];
    const int blockAlign = m_channels * kBitsPerSample / 8;
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, quint32(36 + m_dataBytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, quint16(m_channels));
    put32(h + 24, quint32(m_sampleRate));
    put32(h + 28, quint32(m_sampleRate * blockAlign));
    put16(h + 32, quint16(blockAlign));
    put16(h + 34, kBitsPerSample);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, quint32(m_dataBytes));
    const bool ok = m_file.seek(0) && m_file.write(h, kHeaderBytes) == kHeaderBytes && m_file.flush();
    m_file.close();
    return ok;
}

void WavWriter::abandon()
{
    m_file.close();
}

} // namespace lumaroq
