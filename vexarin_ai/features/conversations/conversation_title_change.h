#pragma once

#include <QMetaType>
#include <QString>

namespace lumaroq {

// A rename made in the conversation library: the conversation and its new title.
struct ConversationTitleChange {
    QString id;
    QString title;

    bool operator==(const ConversationTitleChange &) const = default;
};

} // namespace lumaroq

Q_DECLARE_METATYPE(lumaroq::ConversationTitleChange)
