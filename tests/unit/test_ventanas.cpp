// The keyboard's rules over every window the program opens. The windows are
// found as a user finds them: each command of the main window's menus that
// is on, chosen on every node of the explorer and on an object of every
// list it shows; a window that a command opens for the first time is
// walked. A window added later is walked without a line here.
//
// On each page of each window: Shift+Tab goes round from the control that
// has the keyboard back to it, and Tab goes the same way forwards (a query
// text keeps Tab as a character); a grid is left by Tab on its last cell
// and by Shift+Tab on its first; Ctrl+PgDown and Ctrl+PgUp, from the main
// block and the keypad, turn the pages that are on where there are pages
// and from any control change no value and send nothing; a box's value
// typed and then left by a page key is the value shown and the value the
// window took (the box shows it when it has the keyboard again); a control
// switched off while it has the keyboard leaves it on the page's start.

#include "platform/controlpestanas.h"
#include "support/explorador_prueba.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

#include <iostream>
#include <map>

namespace {

QWidget* Foco() { return QApplication::focusWidget(); }

QString Nombre(const QObject* w) {
    if (!w) return QStringLiteral("(nothing)");
    return w->objectName().isEmpty() ? QString::fromUtf8(w->metaObject()->className()) : w->objectName();
}

// A grid: a view that keeps Tab for its cells.
QAbstractItemView* Rejilla(QWidget* w) {
    auto* v = qobject_cast<QAbstractItemView*>(w);
    return v && v->tabKeyNavigation() ? v : nullptr;
}

// A box the user types a value into.
QString Texto(QWidget* w) {
    if (auto* c = qobject_cast<QLineEdit*>(w)) return c->text();
    if (auto* c = qobject_cast<QAbstractSpinBox*>(w)) return c->text();
    return {};
}
// A box the user types a value into: empty or showing a number (a name
// typed into a box that shows one makes a new object, an index or a
// relation).
bool EsCaja(QWidget* w) {
    auto* c = qobject_cast<QLineEdit*>(w);
    bool numero = false;
    if (c) c->text().toDouble(&numero);
    return (c && !c->isReadOnly() && (numero || c->text().isEmpty())) || qobject_cast<QAbstractSpinBox*>(w);
}

// Every value the window shows: texts, choices, ticks, and each list's and
// grid's cells, selection and cursor (a cursor that is on no cell yet
// counts only once it is on one).
using Vista = std::map<std::pair<QWidget*, bool>, QString>;  // (control, its cursor): value
Vista Valores(QWidget* v) {
    Vista r;
    for (QWidget* w : v->findChildren<QWidget*>()) {
        QString& s = r[{w, false}];
        if (auto* c = qobject_cast<QComboBox*>(w)) s = QString::number(c->currentIndex()) + u' ' + c->currentText();
        else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)) s = Texto(w);
        else if (auto* c = qobject_cast<QAbstractButton*>(w)) s = c->isChecked() ? "on" : "off";
        else if (auto* c = qobject_cast<QPlainTextEdit*>(w)) s = c->toPlainText();
        else if (auto* c = qobject_cast<QTextEdit*>(w)) s = c->toPlainText();
        else if (auto* c = qobject_cast<QAbstractItemView*>(w); c && c->model() && !qobject_cast<QHeaderView*>(w)) {
            const QAbstractItemModel* m = c->model();
            for (int f = 0; f < std::min(m->rowCount(), 60); ++f)
                for (int k = 0; k < m->columnCount(); ++k)
                    s += u'|' + m->index(f, k).data().toString() + m->index(f, k).data(Qt::CheckStateRole).toString();
            for (const QModelIndex& x : c->selectionModel() ? c->selectionModel()->selectedIndexes() : QModelIndexList{})
                s += QStringLiteral(" selected %1,%2").arg(x.row()).arg(x.column());
            if (const QModelIndex i = c->currentIndex(); i.isValid())
                r[{w, true}] = QStringLiteral("cursor %1,%2").arg(i.row()).arg(i.column());
        } else r.erase({w, false});
    }
    return r;
}

// The next page that is on, round from the last to the first.
int Pagina(const QTabWidget* p, int paso) {
    for (int i = 1; i < p->count(); ++i)
        if (const int k = ((p->currentIndex() + paso * i) % p->count() + p->count()) % p->count(); p->isTabEnabled(k))
            return k;
    return p->currentIndex();
}

// Where Qt's focus chain goes next from w inside the window, for going on
// after a control that keeps the keyboard.
QWidget* Vecino(QWidget* v, QWidget* w, bool adelante) {
    for (QWidget* x = adelante ? w->nextInFocusChain() : w->previousInFocusChain(); x && x != w;
         x = adelante ? x->nextInFocusChain() : x->previousInFocusChain())
        if (v->isAncestorOf(x) && PuedeTomarTeclado(x) && (x->focusPolicy() & Qt::TabFocus) && !x->focusProxy())
            return x;
    return w;
}

}  // namespace

class Ventanas : public PruebaExplorador {
protected:
    // The key pressed and released on the control with the keyboard, as
    // the desktop delivers it.
    void Pulsa(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        if (QWidget* w = Foco()) QTest::keyClick(w, tecla, mods);
        QCoreApplication::processEvents();
    }
    // The keyboard given to a control as a click gives it.
    void Pon(QWidget* c) {
        if (pestanas_ && pestanas_->currentIndex() != pagina_) pestanas_->setCurrentIndex(pagina_);
        c->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
    // Tab or Shift+Tab from a grid's last or first cell.
    void Tabula(bool adelante) {
        if (Rejilla(Foco())) Pulsa(adelante ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
        Pulsa(adelante ? Qt::Key_Tab : Qt::Key_Backtab, adelante ? Qt::NoModifier : Qt::ShiftModifier);
    }
    void Falla(const QWidget* c, const QString& que) {
        ADD_FAILURE() << donde_.toStdString() << ", " << Nombre(c).toStdString() << ": " << que.toStdString();
    }

    // The controls Shift+Tab goes through from the one with the keyboard
    // round to it, in Tab's order.
    QList<QWidget*> Vuelta() {
        completa_ = false;
        QList<QWidget*> r{Foco()};
        for (int n = 0; n < 80; ++n) {
            QWidget* w = Foco();
            Tabula(false);
            QWidget* s = Foco();
            if (!s || FormularioDe(s) != v_) {
                Falla(w, "Shift+Tab leaves the window for " + Nombre(s));
                return r;
            }
            if (s == w || w->isAncestorOf(s)) {
                Falla(w, Rejilla(w) ? "Shift+Tab on its first cell stays in it" : "Shift+Tab stays on it");
                Pon(s = Vecino(v_, w, false));
            }
            if (s == r.last()) {
                completa_ = true;
                return r;
            }
            if (r.contains(s)) {
                Falla(s, "Shift+Tab goes round without " + Nombre(r.last()));
                return r;
            }
            r.prepend(s);
        }
        Falla(Foco(), "Shift+Tab never comes back");
        return r;
    }

    void RecorrePagina(QWidget* inicio) {
        const QList<QWidget*> orden = Vuelta();
        // Tab forwards, the same way round.
        for (int i = 0; completa_ && i < orden.size(); ++i) {
            QWidget* c = orden[i];
            Pon(c);
            Tabula(true);
            if (Foco() != orden[(i + 1) % orden.size()]) {
                Falla(c, (Rejilla(c) ? "Tab on its last cell goes to " : "Tab goes to ") + Nombre(Foco()) +
                             ", not " + Nombre(orden[(i + 1) % orden.size()]));
            }
        }
        // The page keys, from each control.
        for (QWidget* c : orden) {
            for (const auto teclado : {Qt::NoModifier, Qt::KeypadModifier}) {
                Pon(c);
                const Vista valores = Valores(v_);
                const qsizetype enviadas = conexion->Enviadas.size();
                for (const int paso : {1, -1}) {
                    const int pagina = pestanas_ ? Pagina(pestanas_, paso) : -1;
                    Pulsa(paso > 0 ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::ControlModifier | teclado);
                    const QString tecla = QString(teclado ? "keypad " : "") + (paso > 0 ? "Ctrl+PgDown" : "Ctrl+PgUp");
                    if (pestanas_ && pestanas_->currentIndex() != pagina)
                        Falla(c, tecla + " shows page " + QString::number(pestanas_->currentIndex()));
                    if (!pestanas_ && Foco() != c) Falla(c, tecla + " moves the keyboard to " + Nombre(Foco()));
                    if (Foco() && FormularioDe(Foco()) != v_) Falla(c, tecla + " leaves the window");
                    const Vista despues = Valores(v_);
                    for (const auto& [w, valor] : valores)
                        if (!despues.count(w) || despues.at(w) != valor)
                            Falla(c, tecla + " changes " + Nombre(w.first) + (w.second ? " (its cursor)" : ""));
                    if (conexion->Enviadas.size() != enviadas)
                        Falla(c, tecla + " sends " + conexion->Enviadas.mid(enviadas).join(u';').left(120));
                }
            }
        }
        // A control switched off while it has the keyboard.
        for (QWidget* c : orden) {
            if (qobject_cast<QTabBar*>(c)) continue;
            Pon(c);
            c->setEnabled(false);
            QCoreApplication::processEvents();
            auto* cp = qobject_cast<ControlPestanas*>(pestanas_);
            QWidget* esperado = cp && cp->currentWidget()->isAncestorOf(c) ? cp->InicioDePagina()
                                : !cp && PuedeTomarTeclado(inicio)         ? inicio
                                                                           : nullptr;
            if (!Foco() || FormularioDe(Foco()) != v_ || (esperado && Foco() != esperado))
                Falla(c, "switched off, leaves the keyboard on " + Nombre(Foco()) + ", not " + Nombre(esperado));
            c->setEnabled(true);
        }
        // A value typed, then a page key: shown, and taken by the window.
        for (QWidget* c : orden) {
            if (!EsCaja(c)) continue;
            Pon(c);
            Pulsa(Qt::Key_A, Qt::ControlModifier);
            Escribe(QStringLiteral("61"));
            const QString tecleado = Texto(c);
            Pulsa(Qt::Key_PageDown, Qt::ControlModifier);
            Pulsa(Qt::Key_PageUp, Qt::ControlModifier);
            if (Texto(c) != tecleado) Falla(c, "shows " + Texto(c) + " after a page key, not " + tecleado);
            Pon(c);
            Pulsa(Qt::Key_Tab);
            if (Texto(c) != tecleado) Falla(c, "shows " + Texto(c) + " once back, not " + tecleado);
        }
    }

    void Recorre(Formulario* v, const QString& nombre) {
        v_ = v;
        donde_ = nombre;
        QApplication::setActiveWindow(v->window());
        QCoreApplication::processEvents();
        QWidget* inicio = Foco();
        if (!inicio || FormularioDe(inicio) != v) Falla(inicio, "has the keyboard as the window opens");
        pestanas_ = v->findChild<QTabWidget*>();
        for (pagina_ = 0; pagina_ < (pestanas_ ? pestanas_->count() : 1); ++pagina_) {
            if (pestanas_) {
                if (!pestanas_->isTabEnabled(pagina_)) continue;
                Clic(pestanas_->tabBar(), pestanas_->tabBar()->tabRect(pagina_).center());
                donde_ = nombre + " page " + pestanas_->tabText(pagina_);
            }
            QCoreApplication::processEvents();
            if (!Foco() || FormularioDe(Foco()) != v) v->DevuelveTeclado();
            RecorrePagina(inicio);
        }
        // The boxes the walk raised.
        for (const QString& t : TextosCajas()) Falla(v, "shows the box " + t);
        mensajes.Cajas().clear();
    }

    // The commands of the main window's menus that can be chosen now, but
    // those that end the program or drop what the explorer shows.
    QList<QAction*> Ordenes() {
        QList<QAction*> r;
        for (QAction* menu : m()->menuBar()->actions())
            if (menu->menu() && menu->isEnabled())
                for (QAction* a : menu->menu()->actions())
                    if (!a->isSeparator() && a->isEnabled() && a != m()->mnuSalir && a != m()->mnuEliminar) r << a;
        return r;
    }

    // Chooses each command that is on once the explorer shows what elige
    // selects; walks each window a command opens for the first time.
    void Prueba(const QString& desde, const std::function<void()>& elige) {
        QApplication::setActiveWindow(m());
        elige();
        for (QAction* a : Ordenes()) {
            QApplication::setActiveWindow(m());
            elige();
            if (!a->isEnabled()) continue;
            const QList<QWidget*> antes = ventanas::Cargadas();
            a->trigger();
            QCoreApplication::processEvents();
            for (QWidget* w : ventanas::Cargadas()) {
                auto* v = qobject_cast<Formulario*>(w);
                const QString clave = a->objectName() + " > " + (v ? v->Name() : QString());
                if (v && !antes.contains(w) && !vistas_.contains(clave)) {
                    vistas_ << clave;
                    Recorre(v, clave + " (from " + desde + ")");
                }
            }
            for (QWidget* w : ventanas::Cargadas())
                if (auto* v = qobject_cast<Formulario*>(w); v && v != frmAdministrador::SiExiste())
                    v->DescargaSinPreguntar();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            mensajes.Cajas().clear();
        }
    }

    Formulario* v_ = nullptr;
    bool completa_ = false;  // Shift+Tab came round
    QString donde_;
    QTabWidget* pestanas_ = nullptr;
    int pagina_ = 0;
    QStringList vistas_;
};

TEST_F(Ventanas, EveryWindowKeepsTheKeyboardsRules) {
    m()->mnuAnalizadorConsultas->setEnabled(true);  // as after a connect
    AbreTienda();
    // Clientes has a column and an index on it, so that its boxes are on.
    conexion->RespondePatron("sysobjects  where type = 'U' and name = 'Clientes'", {"name", "id"}, {{"Clientes", 100}});
    conexion->RespondePatron("syscolumns  where id = 100 ", {"name", "xtype", "length", "prec", "scale", "isnullable", "cdefault", "collation"},
                             {{"id", 56, 4, 10, 0, 0, 0, QVariant()}});
    conexion->RespondePatron("syscolumns where id=100 and colid=1", {"name"}, {{"id"}});
    conexion->RespondePatron("sysindexes  where id = 100 ", {"name", "indid", "status", "groupid", "origfillfactor", "keys"},
                             {{"IX_Clientes", 2, 0, 1, 75, "k"}});
    conexion->RespondePatron("sysindexkeys  where id = 100 ", {"colid"}, {{1}});
    frmAdministrador::SiExiste()->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::setActiveWindow(m());
    // The main window's own commands, then those on what the explorer shows.
    Prueba(QStringLiteral("the main window"), [] {});
    m()->mnuAdministrador->trigger();
    auto* f = frmAdministrador::SiExiste();
    ASSERT_TRUE(f);
    for (const QString& nodo : f->trvBD->Nodes().Claves()) {
        auto clic = [&](Qt::MouseButton b) {
            f->Activa();
            QApplication::setActiveWindow(m());
            ClicNodo(f, nodo, b);
        };
        Prueba(nodo, [&] { clic(Qt::RightButton); });
        clic(Qt::LeftButton);
        if (f->ltvTablas->ListItems().Count() > 0)
            Prueba(nodo + " " + f->ltvTablas->ListItems().Item(1).Key(), [&] {
                clic(Qt::LeftButton);
                ClicFila(f, 0, Qt::RightButton);
            });
    }
    // The windows walked, for whoever reads the log.
    std::cout << vistas_.join(u'\n').toStdString() << std::endl;
    EXPECT_GE(vistas_.size(), 10);
}
