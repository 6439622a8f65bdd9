// Runs on the worker thread: the only place where the window opens ports, so that a slow
// connect never blocks the window.
#ifndef BRINDLE_WORKER_H
#define BRINDLE_WORKER_H

#include <QObject>
#include <QString>

#include "portconfiguration.h"

class Worker : public QObject {
    Q_OBJECT

public slots:
    void doWork(QString parameter);
    void doOpenPort(WyIOPortConfiguration port);

signals:
    void doWorkFinished(QString result);
    // h is the new printer handle, or null when the open failed; str is the listened
    // Bluetooth address for a listen, empty for every other kind.
    void doOpenPortFinished(void* h, QString str);
};

#endif
