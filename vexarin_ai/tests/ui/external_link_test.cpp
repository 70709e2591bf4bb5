#include "vexarin_ai/features/chat/answer/link_opener.h"
#include "vexarin_ai/ui/external_link.h"

#include <QDesktopServices>

#include <gtest/gtest.h>

namespace lumaroq {
namespace {

TEST(ExternalLinkTest, PassesWebAddressesAndTheHarmlessPartOfMailLinks)
{
    struct Case { const char *why; const char *uri; const char *target; };
    const Case cases[] = {
        {"web addresses as they are", "https://example.org/a?attach=x#f", "https://example.org/a?attach=x#f"},
        {"plain http", "http://example.org", "http://example.org"},
        {"a plain mail link", "mailto:ada@example.org", "mailto:ada@example.org"},
        {"recipients and fields stay, in order",
         "mailto:ada@example.org,bob@example.org?cc=c@example.org&bcc=d@example.org&subject=Hi%26bye&body=a%20b",
         "mailto:ada@example.org,bob@example.org?cc=c@example.org&bcc=d@example.org&subject=Hi%26bye&body=a%20b"},
        {"a recipient given as a field", "mailto:?to=ada@example.org", "mailto:?to=ada@example.org"},
        {"an attachment goes", "mailto:ada@example.org?attach=/etc/passwd", "mailto:ada@example.org"},
        {"whatever its case or encoding", "mailto:a@example.org?ATTACH=x&%61ttachment=y&Subject=s",
         "mailto:a@example.org?Subject=s"},
        {"other fields go too", "mailto:a@example.org?in-reply-to=x&body=b&x-header=y", "mailto:a@example.org?body=b"},
        {"a local file is refused", "file:///etc/passwd", nullptr},
        {"a program's scheme is refused", "smb://host/share", nullptr},
        {"nothing", "", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto target = externalTarget(QUrl(QString::fromUtf8(c.uri)));
        if (!c.target)
            EXPECT_FALSE(target.has_value()) << target->toString().toStdString();
        else
            EXPECT_EQ(target.value_or(QUrl()).toString(QUrl::FullyEncoded), QString::fromUtf8(c.target));
    }
}

// Receives what the platform's URL launcher is asked to open.
class LaunchRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

TEST(ExternalLinkTest, TheLinkOpenerWithoutServicesKeepsTheSameRule)
{
    LaunchRecorder recorder;
    for (const char *scheme : {"file", "mailto", "smb", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    const auto open = linkOpener(AnswerContext());
    open(QUrl(QStringLiteral("file:///etc/passwd")));
    open(QUrl(QStringLiteral("smb://host/share")));
    open(QUrl(QStringLiteral("mailto:ada@example.org?attach=/etc/passwd&subject=s")));
    open(QUrl(QStringLiteral("https://example.org/docs")));
    for (const char *scheme : {"file", "mailto", "smb", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    EXPECT_EQ(recorder.opened, (QList<QUrl>{QUrl(QStringLiteral("mailto:ada@example.org?subject=s")),
                                            QUrl(QStringLiteral("https://example.org/docs"))}));
}

} // namespace
} // namespace lumaroq

#include "external_link_test.moc"
