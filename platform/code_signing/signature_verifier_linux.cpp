#include "platform/code_signing/osslsigncode_verifier.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include <qcoro/qcorosignal.h>

#include <chrono>
#include <memory>

Q_LOGGING_CATEGORY(lcCodeSigning, "lumaroq.codesigning")

namespace lumaroq {

bool isThumbprint(const QString &text)
{
    if (text.size() != 40)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

OsslsigncodeVerifier::OsslsigncodeVerifier() : OsslsigncodeVerifier(Settings {})
{
}

OsslsigncodeVerifier::OsslsigncodeVerifier(Settings settings) : m_settings(std::move(settings))
{
}

QStringList OsslsigncodeVerifier::arguments(const QString &path, const QString &thumbprint) const
{
    QStringList args {QStringLiteral("verify"), QStringLiteral("-in"), path, QStringLiteral("-require-leaf-hash"),
                      QStringLiteral("sha1:") + thumbprint.toUpper()};
    if (!m_settings.caFile.isEmpty())
        args << QStringLiteral("-CAfile") << m_settings.caFile;
    return args;
}

QCoro::Task<bool> OsslsigncodeVerifier::verify(QString path, QString thumbprint)
{
    // Anything but a thumbprint could be read by the tool as an option of its own.
    if (!isThumbprint(thumbprint) || !QFileInfo(path).isFile())
        co_return false;
    auto process = std::make_unique<QProcess>();
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const QStringList args = arguments(QFileInfo(path).absoluteFilePath(), thumbprint);
    process->start(m_settings.program, args, QIODevice::ReadOnly);
    // A run ends in NotRunning whether it finished or never started.
    const auto deadline = std::chrono::steady_clock::now() + m_settings.timeout;
    while (process->state() != QProcess::NotRunning) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            process->kill();
            process->waitForFinished(1000);
            qCDebug(lcCodeSigning) << m_settings.program << "took too long";
            co_return false;
        }
        co_await qCoro(process.get(), &QProcess::stateChanged, left);
    }
    if (process->error() != QProcess::UnknownError) {
        qCDebug(lcCodeSigning) << "cannot run" << m_settings.program << process->errorString();
        co_return false;
    }
    co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

std::unique_ptr<SignatureVerifier> createSignatureVerifier()
{
    return std::make_unique<OsslsigncodeVerifier>();
}

} // namespace lumaroq
