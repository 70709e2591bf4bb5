#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace lumaroq {

class ChatController;
class ConversationListController;
class ProjectLabel;
class ProjectsController;

// The title a chat's bar shows: the library's for the conversation when it lists one with a title
// (a rename made there shows at once), else the controller's.
QString chatTitleOf(const ChatController &chat, const ConversationListController *library);

// The bar of a conversation (the wide pane's, and a chat page's with its back button as the tools), 48 high: the collapsed sidebar's tools (when given), then the title
// on one line cut with an ellipsis ("chat-title"), filling the free width, and the chip naming the
// conversation's project ("chat-project"), which hides itself without a project or a projects list.
class ChatTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit ChatTitleBar(QWidget *tools = nullptr, QWidget *parent = nullptr, ProjectsController *projects = nullptr);

    void setTitle(const QString &title);
    const QString &title() const { return m_title; }
    void setProjectId(std::optional<QString> projectId);
    const std::optional<QString> &projectId() const { return m_projectId; }
    QWidget *tools() const { return m_tools; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QPointer<QWidget> m_tools;
    QLabel *m_label;
    ProjectLabel *m_project;
    QString m_title;
    std::optional<QString> m_projectId;
};

} // namespace lumaroq
