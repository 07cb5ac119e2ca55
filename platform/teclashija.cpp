#include "platform/teclashija.h"

#include "platform/formularios.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace {

// The menu bar's letters and a child window's controls' letters are all
// shortcuts of the main window, so where they share one Qt's shortcut map
// finds both and sends an ambiguous shortcut event to whichever registered
// first: the bar then opens its menu, a button only takes the focus. Qt
// itself must keep acting on the control (a button clicked, a tab shown, a
// label's buddy focused), so nothing here copies those reactions. When the
// bar gets such an event while the keyboard is in a child window, its part
// of the letter is switched off by the id the event carries and the key
// goes through the map again (a key press sent by the program passes the
// map first). The window's control is then found alone, as for a letter
// that clashes with nothing. Only when nothing of the window takes the key
// does the bar's event go on as before. If the window's control comes
// first, it hands its turn on: the same key again reaches the next holder
// of the letter, and so the bar.
//
// The bar's and its menus' own keys pass here too: a letter that several
// items of a menu share, and the keys that leave the bar or a menu.
class TeclasHija : public QObject {
public:
    explicit TeclasHija(QMenuBar* barra) : QObject(barra), barra_(barra) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && MenuDeHija(o, static_cast<QKeyEvent*>(e))) return true;
        // The key sent again, when no shortcut took it, types nothing.
        if (e->type() == QEvent::KeyPress && e == repetida_) return true;
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            return TeclaDeMenus(o, e) || LetraSinDueño(o, e);
        if (e->type() != QEvent::Shortcut) return false;
        auto* s = static_cast<QShortcutEvent*>(e);
        if (o == barra_ && !s->isAmbiguous() && apartada_ == 0 && TituloApagado(s->key())) return true;
        QWidget* marco = MarcoConFoco();
        if (!marco) return false;
        if (o == barra_)
            return ((s->isAmbiguous() || apartada_ > 0) && Aparta(s)) || (apartada_ == 0 && TituloApagado(s->key()));
        if (apartada_ > 0) {
            // With the bar's part switched off only the window's own controls act.
            alcanzada_ = alcanzada_ || Dentro(o, marco);
            return !Dentro(o, marco);
        }
        if (!s->isAmbiguous() || !Dentro(o, marco) || !BarraTiene(s->key()) || turnos_ >= kTurnos) return false;
        ++turnos_;
        Repite(s->key());
        --turnos_;
        return true;
    }

private:
    static constexpr int kTurnos = 8;

    // Alt+- (hyphen) opens the own menu of the child window in front
    // (restore, move, size, minimise, maximise, close), minimised or not, as
    // in any multiple-document window; it types nothing.
    bool MenuDeHija(QObject* o, const QKeyEvent* k) const {
        if (k->key() != Qt::Key_Minus || (k->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->window() != barra_->window() || QApplication::activePopupWidget()) return false;
        auto* area = barra_->window()->findChild<QMdiArea*>();
        QMdiSubWindow* marco = area ? area->activeSubWindow() : nullptr;
        if (!marco || !marco->systemMenu()) return false;
        marco->showSystemMenu();
        return true;
    }

    // The frame of the child window that has the keyboard, in the bar's window.
    QWidget* MarcoConFoco() const {
        if (!barra_->isVisible() || !barra_->isEnabled()) return nullptr;
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (w->windowType() == Qt::SubWindow) return w->window() == barra_->window() ? w : nullptr;
            if (w->isWindow()) return nullptr;
        }
        return nullptr;
    }
    static bool Dentro(QObject* o, QWidget* marco) {
        for (; o; o = o->parent())
            if (o == marco) return true;
        return false;
    }
    // The letter of a menu switched off, that no menu switched on shares: the
    // bar would light its title up and keep the keyboard, showing nothing.
    bool TituloApagado(const QKeySequence& tecla) const {
        bool apagado = false;
        for (QAction* a : barra_->actions()) {
            if (!a->isVisible() || QKeySequence::mnemonic(a->text()) != tecla) continue;
            if (a->isEnabled()) return false;
            apagado = true;
        }
        return apagado;
    }
    bool BarraTiene(const QKeySequence& tecla) const {
        for (QAction* a : barra_->actions())
            if (QKeySequence::mnemonic(a->text()) == tecla) return true;
        return false;
    }
    // A shortcut of the bar's that comes again while its first one is off
    // is switched off as well; the first one decides whether the bar acts.
    bool Aparta(QShortcutEvent* s) {
        const bool primera = apartada_ == 0;
        if (primera) alcanzada_ = false;
        ++apartada_;
        barra_->setShortcutEnabled(s->shortcutId(), false);
        Repite(s->key());
        barra_->setShortcutEnabled(s->shortcutId(), true);
        --apartada_;
        return !primera || alcanzada_;
    }
    void Repite(const QKeySequence& tecla) {
        QWidget* foco = QApplication::focusWidget();
        if (!foco || tecla.isEmpty()) return;
        QKeyEvent pulsa(QEvent::KeyPress, tecla[0].key(), tecla[0].keyboardModifiers());
        QEvent* antes = repetida_;
        repetida_ = &pulsa;
        QCoreApplication::sendEvent(foco, &pulsa);
        repetida_ = antes;
    }

    // An Alt key that no control and no menu claims reaches the control with
    // the keyboard as a plain key: it types nothing there. In an open menu
    // it still picks the item of its letter.
    static bool LetraSinDueño(QObject* o, QEvent* e) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        return e->type() == QEvent::KeyPress && mods == Qt::AltModifier && o->isWidgetType() &&
               !qobject_cast<QMenu*>(o) && !qobject_cast<QMenuBar*>(o) && !k->text().isEmpty() &&
               k->text().at(0).isPrint();
    }

    bool TeclaDeMenus(QObject* o, QEvent* e) {
        if (entregando_ || !o->isWidgetType()) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;  // the keyboard's watch moves it
        auto* w = static_cast<QWidget*>(o);
        if (qobject_cast<QMenuBar*>(w)) return EntregaAMenus(w, e);
        auto* menu = qobject_cast<QMenu*>(w);
        if (!menu || e->type() != QEvent::KeyPress) return false;
        if (LetraCompartida(menu, k)) return true;
        // Escape in a menu of the bar, opened by its letter or a click:
        // Qt closes the menu and leaves the bar holding the keyboard.
        if (k->key() == Qt::Key_Escape) return EntregaAMenus(w, e);
        return false;
    }

    // A letter that several items of a menu share, one of them switched off:
    // Qt stops on the first of them even when it is off, so the others can
    // never be reached by it. The letter goes round the items that are on
    // instead, and, as for any shared letter, acts on none: Enter does.
    static bool LetraCompartida(QMenu* menu, const QKeyEvent* k) {
        if (k->text().size() != 1 || !k->text().at(0).isLetterOrNumber()) return false;
        if (k->modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier)) return false;
        const int letra = k->text().at(0).toUpper().unicode();
        QList<QAction*> todas, encendidas;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            const QKeySequence mnemonico = QKeySequence::mnemonic(a->text());
            if (mnemonico.isEmpty() || (mnemonico[0].toCombined() & 0xffff) != letra) continue;
            todas << a;
            if (a->isEnabled()) encendidas << a;
        }
        if (todas.size() < 2 || encendidas.size() == todas.size()) return false;
        if (!encendidas.isEmpty())
            menu->setActiveAction(encendidas[(encendidas.indexOf(menu->activeAction()) + 1) % encendidas.size()]);
        return true;
    }

    // Escape leaves the menu bar, and Qt gives the keyboard back to the
    // control it came from; but the letter of a disabled menu, pressed in
    // between, makes the bar forget that control and keep the keyboard with
    // nothing highlighted, and Escape in one of its menus closes the menu
    // and leaves the bar holding the keyboard. The bar and its menus take
    // their keys here; once the bar has nothing highlighted, or its menu
    // went with Escape, it holds the keyboard no longer.
    bool EntregaAMenus(QWidget* w, QEvent* e) {
        const bool escapeEnMenu = qobject_cast<QMenu*>(w) != nullptr;
        entregando_ = true;
        QCoreApplication::sendEvent(w, e);
        entregando_ = false;
        e->accept();  // delivered whole: the key goes to no other widget
        auto* barra = qobject_cast<QMenuBar*>(QApplication::focusWidget());
        if (barra && !QApplication::activePopupWidget() && (escapeEnMenu || !barra->activeAction())) {
            SueltaBarra(barra);
            ventanas::DevuelveTeclado(barra->window());
            // No control to give it to: a minimised window in front keeps it
            // on its frame, as Qt leaves it there, so that Ctrl+Tab still
            // reaches the other windows; with no window in front, nothing.
            if (QApplication::focusWidget() == barra) {
                AnfitrionHijas* anfitrion = ventanas::Anfitrion();
                Formulario* hija = anfitrion ? anfitrion->HijaActiva() : nullptr;
                QWidget* marco = hija ? hija->Marco() : nullptr;
                if (marco && marco != hija && marco->isVisible()) marco->setFocus(Qt::OtherFocusReason);
                else barra->clearFocus();
            }
        }
        return true;
    }

    // The bar lets go of its title and of the keyboard as its own Escape
    // does. setActiveAction(nullptr) would leave it as if a menu were open:
    // the pointer crossing a title would open that menu, and the click on
    // the title would close it again.
    void SueltaBarra(QMenuBar* barra) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        const bool antes = entregando_;
        entregando_ = true;
        QCoreApplication::sendEvent(barra, &escape);
        entregando_ = antes;
    }

    QMenuBar* barra_;
    bool entregando_ = false;  // a key of the bar or a menu delivered here
    int apartada_ = 0;       // depth of the runs with the bar's part switched off
    bool alcanzada_ = false;  // the window's own control took the key in that run
    int turnos_ = 0;
    QEvent* repetida_ = nullptr;
};

}  // namespace

void PrioridadTeclasHija(QMenuBar* barra) { new TeclasHija(barra); }
