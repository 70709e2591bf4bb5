#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Values for a text's placeholders, name to value, applied in the order given.
using VexarinTextArgs = QList<QPair<QString, QString>>;

// One language's texts of one library: a JSON object of key to text, read from the resources.
class VexarinTextTable {
public:
    // The table at `resourcePath` (":/…/en.json"), parsed once per process and shared; none when
    // there is no such file or it is not an object of texts. Safe to call from any thread.
    static std::shared_ptr<const VexarinTextTable> load(const QString &resourcePath);

    // A table from JSON text; none when it is not an object whose members are all texts.
    static std::shared_ptr<const VexarinTextTable> fromJson(const QByteArray &json);

    // Keys in the order the table lists them.
    const QStringList &keys() const { return m_keys; }
    std::optional<QString> value(const QString &key) const;
    bool contains(const QString &key) const { return m_texts.contains(key); }

    // The text of `key` in `table`, else in `english`, else the key itself; then each argument in
    // turn replaces every "{name}" by its value. Placeholders without an argument stay.
    static QString lookup(const VexarinTextTable *table, const VexarinTextTable *english, const QString &key,
                          const VexarinTextArgs &args = {});
    static QString fill(QString text, const VexarinTextArgs &args);

    // The placeholder names a text holds ("{n}" gives "n"), sorted, each once.
    static QStringList placeholders(const QString &text);

private:
    QStringList m_keys;
    QHash<QString, QString> m_texts;
};
