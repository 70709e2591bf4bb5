#pragma once

#include <QObject>
#include <QString>

// For `--report-first-frame NAME`: once a widget of that object name has been painted, prints
// "first-frame-ns <monotonic clock in ns> rss-kb <resident memory>" on standard output and ends
// the program, so that a benchmark can time the start-up from outside.
class FirstFrameProbe : public QObject {
    Q_OBJECT
public:
    explicit FirstFrameProbe(QString objectName, QObject *parent = nullptr);

    // The process's resident memory in kB, from /proc.
    static qint64 residentKb();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_name;
    bool m_seen = false;
};
