// A bare modal dialog with "OK" and "CANCEL": the caller adds and places its own fields,
// runs it, and then reads okPressed, since both buttons end the run by closing the
// dialog and the run's result is therefore always "rejected".
#ifndef BRINDLE_EKINPUTDIALOG_H
#define BRINDLE_EKINPUTDIALOG_H

#include <QDialog>

class QPushButton;

namespace Ui {
class EkInputDialog;
}

class EkInputDialog : public QDialog {
    Q_OBJECT

public:
    explicit EkInputDialog(QWidget* parent = nullptr);
    ~EkInputDialog() override;

private:
    Ui::EkInputDialog* ui;

public:
    bool okPressed;  // set by "OK", never cleared
    QPushButton* btnOk;
    QPushButton* btnCancel;

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
};

#endif
