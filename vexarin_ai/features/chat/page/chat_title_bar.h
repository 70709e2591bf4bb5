#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace lumaroq {

class ProjectLabel;
class ProjectsController;

// The conversation pane's bar, 48 high: the collapsed sidebar's tools (when given), then the title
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
