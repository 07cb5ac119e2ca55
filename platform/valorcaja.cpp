#include "platform/valorcaja.h"

#include "platform/formularios.h"

#include <QApplication>
#include <QLineEdit>

namespace {

bool gDevolviendo = false;

// Watches one box; a child of the box, so it goes with it.
class VigiaCaja : public QObject {
public:
    VigiaCaja(QLineEdit* caja, ManejadorValidate validate) : QObject(caja), caja_(caja), validate_(std::move(validate)) {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* ahora) {
            if (antes == caja_ && Dejada(ahora)) Toma();
        });
    }

    bool Toma() {
        bool cancel = false;
        validate_(cancel);
        if (cancel && caja_->isEnabled()) DevuelveFoco(caja_);
        return !cancel;
    }

private:
    // Left for another control of its window, for the window's frame, or
    // for nothing while its window stays active (its page turned, the box
    // hidden or switched off). Not for a box, a pop-up, another window or
    // another program: the box still holds its window's keyboard.
    bool Dejada(QWidget* ahora) const {
        if (gDevolviendo) return false;
        Formulario* f = FormularioDe(caja_);
        if (!f || !f->Cargado()) return false;
        if (!ahora) return QApplication::activeWindow() == caja_->window();
        return FormularioDe(ahora) == f || ahora == f->Marco();
    }

    QLineEdit* caja_;
    ManejadorValidate validate_;
};

}  // namespace

void ConectaValidate(QLineEdit* caja, ManejadorValidate validate) { new VigiaCaja(caja, std::move(validate)); }

bool TomaValorDeCaja(QWidget* ventana) {
    QWidget* caja = QApplication::focusWidget();
    if (!ventana->isAncestorOf(caja))
        if (auto* f = qobject_cast<Formulario*>(ventana)) caja = f->ControlRecordado();
    for (QObject* o : caja ? caja->children() : QObjectList())
        if (auto* vigia = dynamic_cast<VigiaCaja*>(o)) return vigia->Toma();
    return true;
}

void DevuelveFoco(QWidget* control) {
    // A control out of sight (on another page) is not given the keyboard.
    if (!control->isVisible()) return;
    const bool antes = gDevolviendo;
    gDevolviendo = true;
    DaTeclado(control);
    gDevolviendo = antes;
}

bool DevolviendoFoco() { return gDevolviendo; }
