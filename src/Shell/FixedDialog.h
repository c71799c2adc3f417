#pragma once

#include <QDialog>
#include <QKeyEvent>

// A dialog that neither Enter nor Escape closes: only its own buttons and the close box do.
class FixedDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
        }
    }
};
