/*
 * Creates the worker, moves it onto the controller's own thread and forwards both signals to it,
 * so open-port and work requests run off the GUI thread.
 */
#include "controller.h"

#include "worker.h"

Controller::Controller() : QObject(nullptr), workerThread(nullptr), worker(new Worker) {
    worker->moveToThread(&workerThread);
    connect(&workerThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &Controller::doWork, worker, &Worker::doWork);
    connect(this, &Controller::doOpenPort, worker, &Worker::doOpenPort);
    workerThread.start();
}

Controller::~Controller() {
    workerThread.quit();
    workerThread.wait();
}
