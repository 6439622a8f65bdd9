// Owns the worker thread: started with the window, quit and joined when it goes.
#ifndef BRINDLE_CONTROLLER_H
#define BRINDLE_CONTROLLER_H

#include <QObject>
#include <QString>
#include <QThread>

#include "portconfiguration.h"

class Worker;

class Controller : public QObject {
    Q_OBJECT

public:
    Controller();
    ~Controller() override;

    Worker* workerObject() const { return worker; }

signals:
    void doWork(QString parameter);
    void doOpenPort(WyIOPortConfiguration port);

private:
    QThread workerThread;
    Worker* worker;  // lives on workerThread and deletes itself there when it finishes
};

#endif
