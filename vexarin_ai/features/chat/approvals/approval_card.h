#pragma once

#include "vexarin_ai/api/records/approval.h"
#include "vexarin_ai/l10n/app_localizations.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumaroq {

class ConnectionDirectory;
class DeviceService;
class LocalFilesApprovalDetails;

// The display text of a tool call's arguments: JSON indented by two spaces per level with members
// in the order received; a text is read as JSON and written the same way, or returned as it is when
// it is not JSON.
QString prettyArguments(const Json &arguments);

// Collaborators of an approval card found above it; each may be absent.
struct ApprovalCardContext {
    ConnectionDirectory *directory = nullptr; // the server's display name (loads on first use)
    DeviceService *device = nullptr;          // this PC's workspace folders for the change preview
    std::function<QDateTime()> clock;         // empty: the current local time
    AppLocalizations l10n = AppLocalizations::forLocale(QLocale());
};

// A pending tool-call approval with its approve and reject buttons. The card sends nothing itself:
// the host passes its actions and its deciding flag. It holds no timer: expiry is decided on every
// build (setApproval, setDeciding, rebuild, and when the directory or the device service
// notifies), and an expired approval cannot be answered from it. Calls of this PC's local files
// server that write, edit or run get the local details in place of the raw arguments.
//
// Key texts: "approval-card", "approval-server", "approval-tool", "approval-risk",
// "approval-expired", "approval-expires", "approval-arguments", "approval-approve",
// "approval-reject", and "local-details-" followed by the approval id.
class ApprovalCard : public QFrame {
    Q_OBJECT
public:
    ApprovalCard(Approval approval, std::function<void()> onApprove, std::function<void()> onReject, bool deciding,
                 ApprovalCardContext context = {}, QWidget *parent = nullptr);

    const Approval &approval() const { return m_approval; }
    // A newly received approval (every poll of a waiting task delivers one).
    void setApproval(Approval approval);
    void setDeciding(bool deciding);
    // Builds again with the clock's time.
    void rebuild();

    bool expired() const { return m_expired; }
    LocalFilesApprovalDetails *localDetails() const { return m_details; }

private:
    void build(bool newlyReceived);
    // Tab walks the card as it reads: its content is made after the buttons, and again on every build.
    void orderFocus();
    QDateTime now() const;
    QStringList workspaces() const;
    QString serverText() const;

    Approval m_approval;
    std::function<void()> m_onApprove;
    std::function<void()> m_onReject;
    bool m_deciding;
    ApprovalCardContext m_context;
    QPointer<ConnectionDirectory> m_directory;
    QPointer<DeviceService> m_device;
    bool m_expired = false;

    QLabel *m_title;
    QLabel *m_server;
    QLabel *m_tool;
    QLabel *m_risk;
    QLabel *m_expiry;
    QWidget *m_body;
    QVBoxLayout *m_bodyHolder;
    QWidget *m_argumentsBody = nullptr;
    LocalFilesApprovalDetails *m_details = nullptr;
    QPushButton *m_reject;
    QPushButton *m_approve;
};

} // namespace lumaroq
