#pragma once
// A tabbed control: pages of controls, one in front. A tab switched off
// cannot be brought to the front by the user. A page brought to the front
// while the window's keyboard is in the pages takes it on its start.

#include <QTabWidget>

class ControlPestanas : public QTabWidget {
    Q_OBJECT
public:
    explicit ControlPestanas(QWidget* padre = nullptr);

    // The tab in front, from 0.
    int PestañaActual() const { return currentIndex(); }
    void PestañaActual(int pestaña) { setCurrentIndex(pestaña); }
    // Switches a tab on or off; failure 9 for a tab that does not exist.
    void PestañaActiva(int pestaña, bool si);
    bool PestañaActiva(int pestaña) const;
    QString TabCaption(int pestaña) const;
    void TabCaption(int pestaña, const QString& titulo);

    // Where the page in front starts: the control its window names for it
    // (a window names it where the first control is a list whose change
    // acts at once), else its first control that can take the keyboard; the
    // tabs themselves on a page without any.
    QWidget* InicioDePagina();
    // Ctrl+PgDown (paso 1) and Ctrl+PgUp (-1): the next or previous page that
    // is switched on, round from the last to the first. With the keyboard on
    // the tabs themselves, the new page's start takes it.
    void PasaPagina(int paso);
    // Ctrl+PgDown and Ctrl+PgUp, from the main block or the keypad, sent to
    // any control of a window (a list, a grid, a box, the tabs): the key
    // turns the window's pages (those around the control, else the
    // window's), and in a window without pages does nothing; no control
    // takes it for itself. False for any other key, and for a key sent
    // outside the windows (a combobox's open list keeps its keys).
    static bool TeclaDePagina(QWidget* control, QEvent* tecla);
    // A turn under way: the tabs show the new page, the old one is hidden
    // and the new one not up yet (a box the old page raises on the way).
    bool Pasando() const;

private:
    void Existe(int pestaña) const;
};
