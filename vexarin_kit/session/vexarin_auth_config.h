#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// How the application configures the account library.
struct VexarinAuthConfig {
    // Base URL of the service's site.
    QString site;
    // Inserted for {product} in the account texts.
    QString productName;
    // Builds the product mark shown on the pre-login pages.
    std::function<QWidget *(QWidget *parent)> mark;
    // Google client id for Apple platforms.
    std::optional<QString> googleIosClientId;
    // Path of the account service under the site.
    QString authPath;
    // The "device_name" sent to the account service.
    QString deviceName;
    // Opens an external URL (the terms and privacy links); true when it was opened.
    std::function<QCoro::Task<bool>(QUrl)> openUrl;
};
