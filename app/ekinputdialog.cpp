/*
 * Sets up the designer form and exposes its two buttons for the caller to place; OK records
 * okPressed before closing.
 */
#include "ekinputdialog.h"

#include "ui_ekinputdialog.h"

EkInputDialog::EkInputDialog(QWidget* parent) : QDialog(parent), ui(new Ui::EkInputDialog), okPressed(false) {
    ui->setupUi(this);
    btnOk = ui->btnOk;
    btnCancel = ui->btnCancel;
}

EkInputDialog::~EkInputDialog() { delete ui; }

void EkInputDialog::on_btnOk_clicked() {
    okPressed = true;
    close();
}

void EkInputDialog::on_btnCancel_clicked() { close(); }
