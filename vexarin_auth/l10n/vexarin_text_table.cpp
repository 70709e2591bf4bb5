#include "vexarin_auth/l10n/vexarin_text_table.h"

#include "vexarin_kit/api/vexarin_json.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcVexarinTexts, "vexarin.texts")

namespace {

struct TableCache {
    QMutex mutex;
    // A path without a usable table is cached as null so it is not read again.
    QHash<QString, std::shared_ptr<const VexarinTextTable>> tables;
};

TableCache &cache()
{
    static TableCache instance;
    return instance;
}

} // namespace

std::shared_ptr<const VexarinTextTable> VexarinTextTable::load(const QString &resourcePath)
{
    auto &c = cache();
    QMutexLocker lock(&c.mutex);
    if (auto it = c.tables.constFind(resourcePath); it != c.tables.constEnd())
        return it.value();

    std::shared_ptr<const VexarinTextTable> table;
    QFile file(resourcePath);
    if (file.open(QIODevice::ReadOnly)) {
        table = fromJson(file.readAll());
        if (!table)
            qCWarning(lcVexarinTexts) << "not a table of texts:" << resourcePath;
    }
    // A failed load is not remembered: a table asked for during static initialisation, before the
    // resources are registered, is found on a later call.
    if (table)
        c.tables.insert(resourcePath, table);
    return table;
}

std::shared_ptr<const VexarinTextTable> VexarinTextTable::fromJson(const QByteArray &json)
{
    const Json doc = Json::parse(json.constBegin(), json.constEnd(), nullptr, false);
    if (!doc.is_object())
        return nullptr;
    auto table = std::make_shared<VexarinTextTable>();
    for (const auto &[key, text] : doc.items()) {
        if (!text.is_string())
            return nullptr;
        const QString k = json::qs(key);
        table->m_keys.append(k);
        table->m_texts.insert(k, json::qs(text.get<std::string>()));
    }
    return table;
}

std::optional<QString> VexarinTextTable::value(const QString &key) const
{
    if (auto it = m_texts.constFind(key); it != m_texts.constEnd())
        return it.value();
    return std::nullopt;
}

QString VexarinTextTable::lookup(const VexarinTextTable *table, const VexarinTextTable *english, const QString &key,
                                 const VexarinTextArgs &args)
{
    std::optional<QString> text;
    if (table)
        text = table->value(key);
    if (!text && english)
        text = english->value(key);
    return fill(text.value_or(key), args);
}

QString VexarinTextTable::fill(QString text, const VexarinTextArgs &args)
{
    // One argument after the other: a value holding a later argument's placeholder gets it
    // replaced too, which is how the tables' callers expect it.
    for (const auto &[name, value] : args)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}

QStringList VexarinTextTable::placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QStringList names;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!names.contains(name))
            names.append(name);
    }
    names.sort();
    return names;
}
