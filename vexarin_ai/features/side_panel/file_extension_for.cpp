#include "vexarin_ai/features/side_panel/file_extension_for.h"

#include <QHash>
#include <QRegularExpression>

namespace lumaroq {

namespace {

const QHash<QString, QString> &knownExtensions()
{
    static const QHash<QString, QString> table = [] {
        struct Row {
            const char *names[4];
            const char *extension;
        };
        static const Row rows[] = {
            {{"", "text", "plaintext", "txt"}, "txt"},
            {{"html", "htm"}, "html"},
            {{"svg"}, "svg"},
            {{"mermaid", "mmd"}, "mmd"},
            {{"javascript", "js"}, "js"},
            {{"typescript", "ts"}, "ts"},
            {{"tsx"}, "tsx"},
            {{"jsx"}, "jsx"},
            {{"python", "py"}, "py"},
            {{"json"}, "json"},
            {{"yaml", "yml"}, "yaml"},
            {{"markdown", "md"}, "md"},
            {{"css"}, "css"},
            {{"scss"}, "scss"},
            {{"bash", "sh", "shell", "zsh"}, "sh"},
            {{"powershell", "ps1"}, "ps1"},
            {{"sql"}, "sql"},
            {{"php"}, "php"},
            {{"ruby", "rb"}, "rb"},
            {{"go"}, "go"},
            {{"rust", "rs"}, "rs"},
            {{"java"}, "java"},
            {{"kotlin", "kt"}, "kt"},
            {{"swift"}, "swift"},
            {{"c"}, "c"},
            {{"cpp", "c++"}, "cpp"},
            {{"csharp", "cs", "c#"}, "cs"},
            {{"xml"}, "xml"},
            {{"csv"}, "csv"},
            {{"toml"}, "toml"},
        };
        QHash<QString, QString> map;
        for (const Row &row : rows) {
            for (const char *name : row.names) {
                if (name)
                    map.insert(QString::fromLatin1(name), QString::fromLatin1(row.extension));
            }
        }
        return map;
    }();
    return table;
}

} // namespace

QString fileExtensionFor(const std::optional<QString> &language)
{
    const QString txt = QStringLiteral("txt");
    if (!language)
        return txt;
    const QString name = language->toLower().trimmed();
    const auto hit = knownExtensions().constFind(name);
    if (hit != knownExtensions().constEnd())
        return *hit;
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
    return plain.match(name).hasMatch() ? name : txt;
}

} // namespace lumaroq
