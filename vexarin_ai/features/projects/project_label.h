#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

namespace lumaroq {

class ProjectsController;

// The small chip that names a chat's project: a folder icon and the name in the primary colour on
// a faint primary background, in the house shape (cut 8), at most 200 pixels wide, a long name cut
// with an ellipsis. It follows the projects list, so a rename shows at once and a deleted project
// makes it go. Without a list, for an unknown id or an empty name it is hidden and takes no room.
// It has no action.
//
// Key text: "chat-project".
class ProjectLabel : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 200;

    ProjectLabel(ProjectsController *projects, std::optional<QString> projectId, QWidget *parent = nullptr);

    void setProjectId(std::optional<QString> projectId);
    const std::optional<QString> &projectId() const { return m_projectId; }
    // The name shown; empty while hidden.
    const QString &name() const { return m_name; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void follow();

    QPointer<ProjectsController> m_projects;
    std::optional<QString> m_projectId;
    QString m_name;
};

} // namespace lumaroq
