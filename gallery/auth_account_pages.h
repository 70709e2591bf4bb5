#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>

class QWidget;
class VexarinAuthController;
class VexarinAuthFlow;

namespace lumaroq {

// The account screens past the sign-in page (verification, forgotten and reset password, the
// password sheet, deletion, terms), each walked to one state: for looking at them, not part of the
// program.
QStringList accountPageNames();

// Opens the page for screen over the flow's sign-in page and walks it to its state. answer queues
// the scripted service's next answer (status and body).
void showAccountPage(const QString &screen, VexarinAuthFlow &flow, VexarinAuthController &controller,
                     const std::function<void(int status, QByteArray body)> &answer, QWidget *window);

} // namespace lumaroq
