#include "platform/controlpestanas.h"

#include "platform/errores.h"
#include "platform/formularios.h"

#include <QKeyEvent>
#include <QTabBar>


ControlPestanas::ControlPestanas(QWidget* padre) : QTabWidget(padre) {
    // Qt gives the page brought to the front the control it last had there,
    // or its first one, which may be a list that acts at its change; with
    // the keyboard passing through the window's frame on the way it may
    // even end outside the pages. The window's own control tells whether
    // the keyboard was in the pages: then the page's start takes it.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        // A page coming back would give the keyboard for a moment to the
        // control it had when it went (a grid whose leaving asks a
        // question) before its start takes it: the pages behind forget it.
        for (int i = 0; i < count(); ++i)
            if (QWidget* suyo = i != currentIndex() ? widget(i)->focusWidget() : nullptr; suyo && !suyo->hasFocus())
                suyo->clearFocus();
        Formulario* f = FormularioDe(this);
        QWidget* propio = f ? f->ControlRecordado() : nullptr;
        if (!propio) return;
        for (int i = 0; i < count(); ++i) {
            if (widget(i) == propio || widget(i)->isAncestorOf(propio)) {
                DaTeclado(InicioDePagina());
                return;
            }
        }
    });
}

QWidget* ControlPestanas::InicioDePagina() {
    QWidget* pagina = currentWidget();
    if (!pagina) return nullptr;
    if (Formulario* f = FormularioDe(this)) {
        QWidget* propio = f->InicioDePagina(this, currentIndex());
        if (propio && pagina->isAncestorOf(propio) && PuedeTomarTeclado(propio)) return propio;
    }
    if (QWidget* primero = PrimerControl(pagina)) return primero;
    return tabBar();
}

void ControlPestanas::PasaPagina(int paso) {
    const bool enLasPestanas = tabBar()->hasFocus();
    for (int i = 1; i < count(); ++i) {
        const int pagina = ((currentIndex() + paso * i) % count() + count()) % count();
        if (!isTabEnabled(pagina)) continue;
        setCurrentIndex(pagina);
        break;
    }
    if (enLasPestanas) DaTeclado(InicioDePagina());
}

bool ControlPestanas::TeclaDePagina(QWidget* control, QEvent* tecla) {
    if (tecla->type() != QEvent::KeyPress && tecla->type() != QEvent::KeyRelease) return false;
    const auto* k = static_cast<QKeyEvent*>(tecla);
    // The keypad's PgDn and PgUp (NumLock off) are the same keys.
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    const int paso = k->key() == Qt::Key_PageDown ? 1 : k->key() == Qt::Key_PageUp ? -1 : 0;
    Formulario* f = paso ? FormularioDe(control) : nullptr;
    if (!f) return false;
    ControlPestanas* pestanas = nullptr;
    for (QWidget* p = control; p && p != f && !pestanas; p = p->parentWidget())
        pestanas = qobject_cast<ControlPestanas*>(p);
    if (!pestanas) pestanas = f->findChild<ControlPestanas*>();
    if (pestanas && pestanas->isVisible() && tecla->type() == QEvent::KeyPress) pestanas->PasaPagina(paso);
    return true;  // a window without pages eats it
}

bool ControlPestanas::Pasando() const {
    const QWidget* pagina = currentWidget();
    return pagina && isVisible() && (indexOf(pagina) != currentIndex() || !pagina->isVisible());
}

void ControlPestanas::Existe(int pestaña) const {
    if (pestaña < 0 || pestaña >= count()) FallaNumero(errnum::FueraDeIntervalo);
}

void ControlPestanas::PestañaActiva(int pestaña, bool si) {
    Existe(pestaña);
    setTabEnabled(pestaña, si);
}

bool ControlPestanas::PestañaActiva(int pestaña) const {
    Existe(pestaña);
    return isTabEnabled(pestaña);
}

QString ControlPestanas::TabCaption(int pestaña) const {
    Existe(pestaña);
    return tabText(pestaña);
}

void ControlPestanas::TabCaption(int pestaña, const QString& titulo) {
    Existe(pestaña);
    setTabText(pestaña, titulo);
}
