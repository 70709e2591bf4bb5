#pragma once

#include <QFile>
#include <QString>

namespace lumaroq {

// Writes 16-bit little-endian PCM into a WAV file: the header goes first with room for the sizes,
// which finish() fills in. The file is created new and readable by the user alone.
class WavWriter {
public:
    WavWriter(int sampleRate, int channels);

    // False when the file exists already or cannot be made.
    bool open(const QString &path);
    bool write(const char *data, qint64 size);
    // Fills in the sizes and closes the file.
    bool finish();
    // Closes without completing the header.
    void abandon();
    bool isOpen() const { return m_file.isOpen(); }
    qint64 dataBytes() const { return m_dataBytes; }

private:
    QFile m_file;
    int m_sampleRate;
    int m_channels;
    qint64 m_dataBytes = 0;
};

} // namespace lumaroq
