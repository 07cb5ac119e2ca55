#include "platform/valorcaja.h"

#include "platform/formularios.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QShortcutEvent>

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

VigiaCaja* VigiaDe(QWidget* caja) {
    for (QObject* o : caja ? caja->children() : QObjectList())
        if (auto* vigia = dynamic_cast<VigiaCaja*>(o)) return vigia;
    return nullptr;
}

// A button's Alt key clicks it while the keyboard stays in the box: the box
// takes its value before the button acts, and a value refused stops the
// click. An Alt key that two controls share only moves the keyboard to the
// button, and the box is left as for any other move.
class VigiaAtajos : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Shortcut || static_cast<QShortcutEvent*>(e)->isAmbiguous()) return false;
        auto* boton = qobject_cast<QAbstractButton*>(o);
        QWidget* foco = QApplication::focusWidget();
        if (!boton || !foco || foco == boton || foco->window() != boton->window()) return false;
        VigiaCaja* vigia = VigiaDe(foco);
        return vigia && !vigia->Toma();
    }
};

}  // namespace

void ConectaValidate(QLineEdit* caja, ManejadorValidate validate) {
    InstalaVigia<VigiaAtajos>();
    new VigiaCaja(caja, std::move(validate));
}

bool TomaValorDeCaja(QWidget* ventana) {
    QWidget* caja = QApplication::focusWidget();
    if (!ventana->isAncestorOf(caja))
        if (auto* f = qobject_cast<Formulario*>(ventana)) caja = f->ControlRecordado();
    VigiaCaja* vigia = VigiaDe(caja);
    return !vigia || vigia->Toma();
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
