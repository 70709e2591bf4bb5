#pragma once

#include <QObject>
#include <QString>
#include <QList>

// For `--report-first-frame NAME`: once a widget of that object name (any widget for "*": the
// window's first frame, whatever it shows) has been painted, prints
// "first-frame-ns <monotonic clock in ns> rss-kb <resident memory> libraries <count>" on standard
// output, then a line "library <resident kB> <path>" for each shared library mapped and one for all
// the rest, and ends the program, so that a benchmark can time the start-up from outside and see
// what it loaded and where its memory went.
class FirstFrameProbe : public QObject {
    Q_OBJECT
public:
    explicit FirstFrameProbe(QString objectName, QObject *parent = nullptr);

    // The process's resident memory in kB, from /proc.
    static qint64 residentKb();
    // The shared libraries the process has mapped, in the order of their addresses, each with what
    // of it is resident, from /proc; the mappings of no library are summed in one without a name.
    struct Mapping {
        QString library;
        qint64 residentKb = 0;
    };
    static QList<Mapping> residentMappings();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_name;
    bool m_seen = false;
};
