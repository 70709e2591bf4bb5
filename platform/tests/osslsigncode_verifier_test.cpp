#include "platform/code_signing/osslsigncode_verifier.h"

#include "testing/async_test.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace lumaroq::test {

namespace {

template<typename T>
void put(QByteArray &bytes, int offset, T value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// The smallest program file the signing tool takes: the DOS stub's header, the PE signature, the
// file header, a PE32+ optional header with its 16 data directories, one code section holding a
// single return, each padded to the file alignment of 512.
QByteArray minimalProgram()
{
    constexpr int peOffset = 64, optionalSize = 112 + 16 * 8, alignment = 0x200;
    QByteArray bytes(2 * alignment, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put<quint32>(bytes, 0x3c, peOffset);
    bytes.replace(peOffset, 4, QByteArray("PE\0\0", 4));
    const int file = peOffset + 4;
    put<quint16>(bytes, file, 0x8664);       // x86-64
    put<quint16>(bytes, file + 2, 1);        // one section
    put<quint16>(bytes, file + 16, optionalSize);
    put<quint16>(bytes, file + 18, 0x0022);  // executable, large addresses
    const int opt = file + 20;
    put<quint16>(bytes, opt, 0x20b);         // PE32+
    put<quint32>(bytes, opt + 16, 0x1000);   // entry point
    put<quint32>(bytes, opt + 20, 0x1000);   // base of code
    put<quint64>(bytes, opt + 24, 0x140000000ULL);
    put<quint32>(bytes, opt + 32, 0x1000);   // section alignment
    put<quint32>(bytes, opt + 36, alignment);
    put<quint16>(bytes, opt + 40, 6);        // operating system version
    put<quint16>(bytes, opt + 48, 6);        // subsystem version
    put<quint32>(bytes, opt + 56, 0x2000);   // size of image
    put<quint32>(bytes, opt + 60, alignment); // size of headers
    put<quint16>(bytes, opt + 68, 2);        // windows GUI
    put<quint64>(bytes, opt + 72, 0x100000); // stack and heap, reserved and committed
    put<quint64>(bytes, opt + 80, 0x1000);
    put<quint64>(bytes, opt + 88, 0x100000);
    put<quint64>(bytes, opt + 96, 0x1000);
    put<quint32>(bytes, opt + 108, 16);      // data directories
    const int section = opt + optionalSize;
    bytes.replace(section, 5, QByteArray(".text"));
    put<quint32>(bytes, section + 8, 0x1000);  // virtual size
    put<quint32>(bytes, section + 12, 0x1000); // virtual address
    put<quint32>(bytes, section + 16, alignment);
    put<quint32>(bytes, section + 20, alignment);
    put<quint32>(bytes, section + 36, 0x60000020); // code, readable, executable
    bytes[alignment] = char(0xc3);
    return bytes;
}

struct ToolRun {
    int code = -1;
    QByteArray output;
};

ToolRun run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

} // namespace

// Two throwaway code-signing certificates made at test time, and a program signed with each.
class OsslsigncodeVerifierTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString unsignedFile, signedByMaker, signedByOther, trustedRoots;
    QString makerThumbprint, otherThumbprint;

    QString at(const QString &name) const { return dir.filePath(name); }

    QString certificate(const QString &name)
    {
        const ToolRun made = run(QStringLiteral("openssl"),
                             {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                              "/CN=Lumaroq test " + name, "-addext", "keyUsage=digitalSignature", "-addext",
                              "extendedKeyUsage=codeSigning", "-keyout", at(name + ".key"), "-out", at(name + ".crt")});
        EXPECT_EQ(made.code, 0) << made.output.toStdString();
        const ToolRun fingerprint = run(QStringLiteral("openssl"),
                                    {"x509", "-in", at(name + ".crt"), "-noout", "-fingerprint", "-sha1"});
        EXPECT_EQ(fingerprint.code, 0);
        QString text = QString::fromLatin1(fingerprint.output).trimmed();
        return text.mid(text.indexOf(QLatin1Char('=')) + 1).remove(QLatin1Char(':'));
    }

    QString sign(const QString &name, const QString &out)
    {
        const ToolRun signing = run(QStringLiteral("osslsigncode"),
                                {"sign", "-certs", at(name + ".crt"), "-key", at(name + ".key"), "-in", unsignedFile,
                                 "-out", at(out)});
        EXPECT_EQ(signing.code, 0) << signing.output.toStdString();
        return at(out);
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("osslsigncode")).isEmpty());
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty());
        unsignedFile = at(QStringLiteral("unsigned.exe"));
        QFile program(unsignedFile);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write(minimalProgram());
        program.close();
        makerThumbprint = certificate(QStringLiteral("maker"));
        otherThumbprint = certificate(QStringLiteral("other"));
        ASSERT_EQ(makerThumbprint.size(), 40);
        signedByMaker = sign(QStringLiteral("maker"), QStringLiteral("maker.exe"));
        signedByOther = sign(QStringLiteral("other"), QStringLiteral("other.exe"));
        // Both roots are trusted, so that only the signer tells the two apart.
        trustedRoots = at(QStringLiteral("roots.pem"));
        QFile roots(trustedRoots);
        ASSERT_TRUE(roots.open(QIODevice::WriteOnly));
        for (const char *name : {"maker.crt", "other.crt"}) {
            QFile crt(at(QString::fromLatin1(name)));
            ASSERT_TRUE(crt.open(QIODevice::ReadOnly));
            roots.write(crt.readAll());
        }
    }

    OsslsigncodeVerifier verifier() const
    {
        return OsslsigncodeVerifier(OsslsigncodeVerifier::Settings {.caFile = trustedRoots});
    }
};

TEST_F(OsslsigncodeVerifierTest, AcceptsOnlyAValidSignatureOfTheExpectedSigner)
{
    const QString changed = at(QStringLiteral("changed.exe"));
    ASSERT_TRUE(QFile::copy(signedByMaker, changed));
    QFile file(changed);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(0x200);
    file.write("\x90", 1); // the code changed after signing
    file.close();

    struct Case { const char *why; QString path; QString thumbprint; bool accepted; };
    const Case cases[] = {
        {"the maker's signature", signedByMaker, makerThumbprint, true},
        {"the thumbprint in lower case", signedByMaker, makerThumbprint.toLower(), true},
        {"a valid signature of another signer", signedByOther, makerThumbprint, false},
        {"the maker's file, asked for another signer", signedByMaker, otherThumbprint, false},
        {"an unsigned file", unsignedFile, makerThumbprint, false},
        {"a file changed after signing", changed, makerThumbprint, false},
        {"a missing file", at(QStringLiteral("none.exe")), makerThumbprint, false},
        {"a thumbprint that is not one", signedByMaker, QStringLiteral("-CAfile"), false},
    };
    auto check = verifier();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(await(check.verify(c.path, c.thumbprint)), c.accepted);
    }
}

TEST_F(OsslsigncodeVerifierTest, ASignatureThatChainsToNoTrustedRootIsRefused)
{
    // The system's roots do not know the throwaway certificate.
    OsslsigncodeVerifier systemRoots;
    EXPECT_FALSE(await(systemRoots.verify(signedByMaker, makerThumbprint)));
}

TEST_F(OsslsigncodeVerifierTest, AMissingToolProvesNothing)
{
    OsslsigncodeVerifier missing(OsslsigncodeVerifier::Settings {.program = at(QStringLiteral("no-such-tool")),
                                                                 .caFile = trustedRoots});
    EXPECT_FALSE(await(missing.verify(signedByMaker, makerThumbprint)));
}

} // namespace lumaroq::test
